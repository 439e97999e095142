/*
 * Checks how a mouse key table, read as three-byte slots, becomes a per-button slot map and is
 * then rewritten from button key records. BuildButtonSlotMap finds each button's slot by its
 * factory bytes and marks buttons it cannot find with 7e. MakeKeyTableImage accepts only a read
 * whose length fits the slot count. ComposeKeyTable copies that image and overwrites only the
 * slots the map points at, so the image and map must come from the same read and count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "device/mouse/MouseKeyTable.h"
#include "tests/support/HexBytes.h"

namespace {

// Twelve slots: the left button's code twice, no DPI-loop code, two unknown functions.
const std::vector<std::uint8_t> kTwelveSlots = FromHex(
    "10 01 00"   // 0: left
    " 10 02 00"  // 1: right
    " 13 01 00"  // 2: DPI add
    " 10 04 00"  // 3: middle
    " 70 05 00"  // 4: a macro
    " 10 01 00"  // 5: left again
    " 10 08 00"  // 6: back
    " 10 10 00"  // 7: forward
    " 13 02 00"  // 8: DPI sub
    " a0 1b 00"  // 9: game mode
    " 16 90 01"  // 10: M8
    " 55 66 77"  // 11: unknown
);

TEST(BuildButtonSlotMap, FindsEachButtonByItsFactoryCode) {
    // Left is in slot 0 and again in slot 5, and the map takes slot 0, so the first match wins.
    const auto map = BuildButtonSlotMap(kTwelveSlots, 12);
    ASSERT_TRUE(map);
    // left right middle forward back dpi+ dpi- loop GM M8, then slots 10 and 11
    EXPECT_EQ(*map, FromHex("00 01 03 07 06 02 08 7e 09 0a 7e 7e"));
}

TEST(BuildButtonSlotMap, SearchesOnlyTheCountedSlots) {
    struct Case {
        const char* name;
        int slotCount;
        std::vector<std::uint8_t> expected;
    };
    // The map keeps ten button entries even for zero slots, and with 20 slots it grows to 20, the
    // extra entries 7e. Four slots find left, right, DPI add and middle only. Slots 12 to 19 lie
    // past the read and match nothing.
    const Case cases[] = {
        {"no slots", 0, FromHex("7e 7e 7e 7e 7e 7e 7e 7e 7e 7e")},
        {"four slots", 4, FromHex("00 01 03 7e 7e 02 7e 7e 7e 7e")},
        {"more slots than the table holds", 20,
         FromHex("00 01 03 07 06 02 08 7e 09 0a 7e 7e 7e 7e 7e 7e 7e 7e 7e 7e")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildButtonSlotMap(kTwelveSlots, c.slotCount), c.expected);
    }
}

TEST(BuildButtonSlotMap, RefusesSlotCountsAboveTheKeyTable) {
    // The limit is on the count, not on the table: 170 slots pass, while 171 or a negative count
    // give no map.
    const std::vector<std::uint8_t> table(kMaxBlockSize + 3, 0);
    EXPECT_TRUE(BuildButtonSlotMap(table, 170));
    EXPECT_FALSE(BuildButtonSlotMap(table, 171));
    EXPECT_FALSE(BuildButtonSlotMap(table, -1));
}

TEST(MakeKeyTableImage, OnlyFromAWholeRead) {
    struct Case {
        const char* name;
        std::size_t readSize;
        int slotCount;
        bool accepted;
    };
    // A read must hold exactly three bytes per slot. Four slots need 12 bytes, so 9 and 15 are
    // refused. 170 slots with 510 bytes pass, 171 with 513 do not, and zero slots with an empty
    // read count as whole.
    for (const Case c : {Case{"whole", 12, 4, true}, Case{"short", 9, 4, false},
                         Case{"long", 15, 4, false}, Case{"170 slots", 510, 170, true},
                         Case{"171 slots", 513, 171, false}, Case{"empty", 0, 0, true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> read(c.readSize, 0x42);
        const auto image = MakeKeyTableImage(read, c.slotCount);
        ASSERT_EQ(image.has_value(), c.accepted);
        if (image) {
            EXPECT_EQ(image->slotCount, c.slotCount);
        }
    }
}

KeyRecord Record(std::uint8_t type, std::uint8_t param1, std::uint8_t param2) {
    KeyRecord key;
    key.current = {0, type, param1, param2};
    // Any EE in a composed table would show that defaults were written instead of current bytes.
    key.defaults = {0, 0xEE, 0xEE, 0xEE};  // never written
    return key;
}

// Five slots: left, right, a macro no button owns, middle, back.
const std::vector<std::uint8_t> kFiveSlots =
    FromHex("10 01 00 10 02 00 70 03 00 10 04 00 10 08 00");

TEST(ComposeKeyTable, WritesOnlyTheMappedSlots) {
    const auto image = MakeKeyTableImage(kFiveSlots, 5);
    ASSERT_TRUE(image);
    const auto map = BuildButtonSlotMap(kFiveSlots, 5);
    ASSERT_TRUE(map);
    std::vector<KeyRecord> keys;
    // Button b's record carries b in parameter 1, so each written slot names its button: middle
    // (2) lands in slot 3, forward has no slot and writes nothing, and back (4) lands in slot 4.
    for (std::uint8_t b = 0; b < kMouseButtonCount; ++b) keys.push_back(Record(0x20, b, 0xB0));
    EXPECT_EQ(ComposeKeyTable(*image, 5, *map, keys),
              FromHex("20 00 b0"      // slot 0: button 0
                      " 20 01 b0"     // slot 1: button 1
                      " 70 03 00"     // slot 2: no button, as read
                      " 20 02 b0"     // slot 3: button 2
                      " 20 04 b0"));  // slot 4: button 4
}

TEST(ComposeKeyTable, ButtonsWithoutARecordKeepTheirSlot) {
    const auto image = MakeKeyTableImage(kFiveSlots, 5);
    ASSERT_TRUE(image);
    const auto map = BuildButtonSlotMap(kFiveSlots, 5);
    ASSERT_TRUE(map);
    // Only buttons 0 and 1 have records, so middle and back keep the bytes read in slots 3 and 4.
    const std::vector<KeyRecord> keys = {Record(0x21, 0x22, 0x23), Record(0x31, 0x32, 0x33)};
    EXPECT_EQ(ComposeKeyTable(*image, 5, *map, keys),
              FromHex("21 22 23 31 32 33 70 03 00 10 04 00 10 08 00"));
}

TEST(ComposeKeyTable, SlotsOutsideTheImageAreNotWritten) {
    const auto image = MakeKeyTableImage(FromHex("10 01 00 10 02 00"), 2);
    ASSERT_TRUE(image);
    // Button 0 maps to slot 1 and is written. Button 1 maps to slot 2 and button 2 to 7d, both
    // past the two-slot image, so the result stays six bytes.
    const std::vector<std::uint8_t> map = FromHex("01 02 7d");  // a map from a larger table
    const std::vector<KeyRecord> keys(3, Record(0x20, 0x21, 0x22));
    EXPECT_EQ(ComposeKeyTable(*image, 2, map, keys), FromHex("10 01 00 20 21 22"));
}

TEST(ComposeKeyTable, RefusesAnotherSlotCountThanTheImageWasReadWith) {
    const auto image = MakeKeyTableImage(kFiveSlots, 5);
    ASSERT_TRUE(image);
    const auto map = BuildButtonSlotMap(kFiveSlots, 5);
    ASSERT_TRUE(map);
    const std::vector<KeyRecord> keys(kMouseButtonCount, Record(0x20, 0x21, 0x22));
    // Only the count the image was made with, 5, is accepted.
    for (const int deviceCount : {0, 4, 6, 170, 171}) {
        SCOPED_TRACE(deviceCount);
        EXPECT_FALSE(ComposeKeyTable(*image, deviceCount, *map, keys));
    }
    // An image never read (default-constructed) holds no slots and writes nothing.
    EXPECT_FALSE(ComposeKeyTable(KeyTableImage{}, 5, *map, keys));
}

}  // namespace
