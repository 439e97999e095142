/*
 * Tests how key assignments are read from and written to a record's KeyList array. Each element
 * holds Assignment and DefaultAssignment numbers, and each is unpacked into a KeyAssignment. In
 * that unpacking, bits 16-23 give type, bits 8-15 give param1 and bits 0-7 give param2, and the
 * position comes from the element's index. Reading tolerates malformed elements and lists, writing
 * changes only Assignment, and CompleteKeyList fills a short list from a table of defaults.
 * IsOnlyLeftButtonKey is checked against every shape of list.
 */
#include "profile/KeyRecords.h"

#include <gtest/gtest.h>

#include "SectionTestJson.h"

namespace {

TEST(KeyRecords, AssignmentsCompareByFunctionOnly) {
    // Position 3 against 7 is ignored by ==; only the three function bytes count.
    EXPECT_EQ((KeyAssignment{3, 0x10, 0x01, 0x00}), (KeyAssignment{7, 0x10, 0x01, 0x00}));
    EXPECT_NE((KeyAssignment{3, 0x10, 0x01, 0x00}), (KeyAssignment{3, 0x10, 0x01, 0x01}));
}

TEST(KeyRecords, ReadUnpacksBothHalves) {
    // Worked numbers: 2097158 is 0x200006, giving 0x20, 0x00, 0x06. -1 keeps its low 24 bits,
    // 0xFFFFFF. 16777217 is 0x1000001 and keeps only 0x000001. 10502144 is 0xA04000.
    const auto keys = ReadKeyList(ParseTestJson(R"({"KeyList":[
        {"Assignment":2097158,"DefaultAssignment":1048832},
        {"Assignment":-1},
        {"Assignment":4294967296,"DefaultAssignment":"65536"},
        null,
        {"Assignment":16777217,"DefaultAssignment":10502144}]})"));
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].current.type, 0x20);  // 0x20 * 65536 + 6: the C key
    EXPECT_EQ(keys[0].current.param1, 0x00);
    EXPECT_EQ(keys[0].current.param2, 0x06);
    EXPECT_EQ(keys[0].defaults, (KeyAssignment{0, 0x10, 0x01, 0x00}));
    EXPECT_EQ(keys[1].current, (KeyAssignment{1, 0xFF, 0xFF, 0xFF}));  // low 24 bits
    EXPECT_EQ(keys[1].defaults, KeyAssignment{});
    EXPECT_EQ(keys[2].current, KeyAssignment{});   // beyond 32 bits, low bits are 0
    EXPECT_EQ(keys[2].defaults, KeyAssignment{});  // text is not a number
    EXPECT_EQ(keys[3].current, KeyAssignment{});
    EXPECT_EQ(keys[4].current, (KeyAssignment{4, 0x00, 0x00, 0x01}));
    EXPECT_EQ(keys[4].defaults, (KeyAssignment{4, 0xA0, 0x40, 0x00}));
    // Every element, including null and unreadable ones, gets its own index as position in both
    // halves.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].current.position, i);
        EXPECT_EQ(keys[i].defaults.position, i);
    }
}

TEST(KeyRecords, MissingOrMalformedListsReadEmpty) {
    // None of these has an array under the exact key KeyList: null, an array root, an empty
    // object, an object list, a number, and a lower-case key.
    for (const char* text : {"null", "[]", "{}", R"({"KeyList":{"0":{"Assignment":1}}})",
                             R"({"KeyList":5})", R"({"keylist":[{"Assignment":1}]})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ReadKeyList(ParseTestJson(text)).empty());
    }
}

TEST(KeyRecords, AHugeListIsCutAtTheKeyPositionLimit) {
    Json::Value record;
    // jsoncpp fills the array with nulls up to this index; the read stops after kMaxKeyPositions
    // entries.
    record["KeyList"][static_cast<Json::ArrayIndex>(kMaxKeyPositions + 10)] = 0;
    EXPECT_EQ(ReadKeyList(record).size(), kMaxKeyPositions);
}

TEST(KeyRecords, WriteStoresCurrentHalvesAndLeavesDefaults) {
    Json::Value record = ParseTestJson(R"({"KeyList":[
        {"Assignment":1048832,"DefaultAssignment":1048832},
        {"Assignment":1049088,"DefaultAssignment":1049088,"Note":"kept"}]})");
    std::vector<KeyRecord> keys = ReadKeyList(record);
    // Key 0 becomes 0x20, 0x00, 0x06, which packs to 2097158.
    keys[0].current = {0, 0x20, 0x00, 0x06};
    keys[1].defaults = {1, 0x01, 0x02, 0x03};  // never written
    // A record beyond the stored list is appended as a new element holding only Assignment:
    // 0x130100 is 1245440.
    keys.push_back({{2, 0x13, 0x01, 0x00}, {2, 0x13, 0x01, 0x00}});
    WriteKeyList(record, keys);
    // The stored DefaultAssignment values stay as they were, and the extra Note member survives.
    EXPECT_SAME_JSON(record, ParseTestJson(R"({"KeyList":[
        {"Assignment":2097158,"DefaultAssignment":1048832},
        {"Assignment":1049088,"DefaultAssignment":1049088,"Note":"kept"},
        {"Assignment":1245440}]})"));
}

TEST(KeyRecords, WriteReplacesAListOfTheWrongType) {
    Json::Value record = ParseTestJson(R"({"KeyList":{"a":1},"Other":2})");
    // The object under KeyList is replaced by an array while Other stays; 0xA01B00 packs to
    // 10492672.
    WriteKeyList(record, {{{0, 0xA0, 0x1B, 0x00}, {}}});
    EXPECT_SAME_JSON(record, ParseTestJson(R"({"KeyList":[{"Assignment":10492672}],"Other":2})"));
}

TEST(KeyRecords, ShortListIsCompletedFromTheDefaults) {
    std::vector<KeyRecord> keys =
        ReadKeyList(ParseTestJson(R"({"KeyList":[{"Assignment":1,"DefaultAssignment":2}]})"));
    const KeyAssignment defaults[] = {
        {9, 0x10, 0x01, 0x00}, {9, 0x10, 0x02, 0x00}, {9, 0x10, 0x04, 0x00}};
    // Entries already read stay as they are. Positions 1 and 2 take both halves from the table,
    // with the table's position 9 replaced by the entry's index.
    CompleteKeyList(keys, defaults);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].current, (KeyAssignment{0, 0, 0, 1}));  // read records stay
    EXPECT_EQ(keys[0].defaults, (KeyAssignment{0, 0, 0, 2}));
    for (std::size_t i = 1; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].current, defaults[i]);
        EXPECT_EQ(keys[i].defaults, defaults[i]);
        EXPECT_EQ(keys[i].current.position, i);
        EXPECT_EQ(keys[i].defaults.position, i);
    }
    // A table shorter than the list does not remove entries.
    CompleteKeyList(keys, std::span<const KeyAssignment>(defaults, 2));  // never shrinks
    EXPECT_EQ(keys.size(), 3u);
}

TEST(KeyRecords, ListElementHoldsBothHalves) {
    // 0x169001 packs to 1478657 and 0x100100 to 1048832.
    EXPECT_SAME_JSON(MakeKeyListElement({{0, 0x16, 0x90, 0x01}, {0, 0x10, 0x01, 0x00}}),
                     ParseTestJson(R"({"Assignment":1478657,"DefaultAssignment":1048832})"));
}

}  // namespace

namespace {

// 1048832 is 0x10 << 16 | 1 << 8: the left button; 1049088 the right one.
TEST(KeyRecords, OnlyTheSoleLeftButtonKeyIsProtected) {
    struct Case {
        const char* record;
        int key;
        bool only;
    };
    // Only one element may hold 1048832 as a JSON number, and the key asked about must be that
    // element. Two left buttons, a text value, another number, an index past the list and a
    // non-array list all give false.
    const Case cases[] = {
        {R"({"KeyList":[{"Assignment":1048832},{"Assignment":1049088}]})", 0, true},
        {R"({"KeyList":[{"Assignment":1048832},{"Assignment":1049088}]})", 1, false},
        {R"({"KeyList":[{"Assignment":1048832},{"Assignment":1048832}]})", 0, false},
        {R"({"KeyList":[{"Assignment":1049088},{"Assignment":1048832}]})", 1, true},
        {R"({"KeyList":[{"Assignment":"1048832"},{"Assignment":1049088}]})", 0, false},
        {R"({"KeyList":[{"Assignment":17825792}]})", 0, false},  // 0x01100100: not the same
        {R"({"KeyList":[{"Assignment":1048832}]})", 5, false},
        {R"({"KeyList":{"Assignment":1048832}})", 0, false},
        {R"({})", 0, false},
        {R"([])", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " key " << c.key);
        EXPECT_EQ(IsOnlyLeftButtonKey(ParseTestJson(c.record), c.key), c.only);
    }
}

}  // namespace
