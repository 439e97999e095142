// The mouse firmware model: what it reports, what it keeps, how it reads the state record
// the host writes, and its DPI button.
#include <gtest/gtest.h>

#include "sim/MouseFirmware.h"
#include "tests/support/HexBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sends `bytes` to `address` with `command` in 56-byte chunks; the status of each reply.
std::vector<std::uint8_t> Write(CMouseFirmware& firmware, Command command, std::uint16_t address,
                                const Bytes& bytes) {
    std::vector<std::uint8_t> statuses;
    // Steps through the bytes in chunks of kChunkSize, with the last chunk shorter. For example,
    // the 66-byte state record goes as 56 bytes at address 0 and 10 bytes at address 56, so two
    // statuses come back.
    for (std::size_t done = 0; done < bytes.size(); done += kChunkSize) {
        const std::size_t length = std::min(kChunkSize, bytes.size() - done);
        const Report request = BuildRequest(
            command, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(address + done),
            std::span<const std::uint8_t>(bytes).subspan(done, length));
        const SimResponse response = firmware.Receive(request);
        // A chunk that gets no reply records 0xEE, which no test expects. A missing reply then
        // fails the status comparison instead of indexing an empty list.
        statuses.push_back(response.replies.empty() ? 0xEE : response.replies[0][Offset::Status]);
    }
    return statuses;
}

// Slot 0 as the host writes it: breathing (mode 1), brightness 3, speed 2, direction 1,
// multicolour off, colour 10 20 30; polling index 3; stages 1-3 at indexes 6, 14, 50 and
// 4-5 unused; stage 2 active; stage colours ff0000, 00ff00, 0000ff.
const Bytes kStateRecord = FromHex(
    "00 01 03 02 01 00 10 20 30 00 00 00 00 00 03 06"
    "0e 32 00 01 00 00 00 00 ff 00 00 00 ff 00 00 00"
    "ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00");

TEST(MouseFirmware, InformationBlock) {
    CMouseFirmware firmware;
    const DeviceInfoBlock info = firmware.Device().Info();
    // The expected block is 34 bytes (16 + 18), the same length that the information read in the
    // device tests asks for as 0x22.
    EXPECT_EQ(Bytes(info.begin(), info.end()),
              FromHex("00 00 00 00 00 10 20 00 00 00 00 64 00 00 c8 00"
                      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(MouseFirmware, FactoryKeyTableHoldsEachButtonOnceBesideOtherControls) {
    CMouseFirmware firmware;
    const Bytes table = firmware.Device().KeyTable();
    // Sixteen key slots of three bytes each.
    ASSERT_EQ(table.size(), 48u);
    struct Case {
        const char* button;
        Bytes code;
        std::size_t slot;
    };
    const Case cases[] = {
        {"left", FromHex("10 01 00"), 0},       {"right", FromHex("10 02 00"), 1},
        {"middle", FromHex("10 04 00"), 2},     {"forward", FromHex("10 10 00"), 4},
        {"back", FromHex("10 08 00"), 3},       {"DPI add", FromHex("13 01 00"), 5},
        {"DPI sub", FromHex("13 02 00"), 6},    {"DPI loop", FromHex("13 03 00"), 9},
        {"game mode", FromHex("a0 1b 00"), 10}, {"M8", FromHex("16 90 01"), 11},
    };
    // Marks the slots that the listed buttons claim, so the check after the loop can confirm that
    // the remaining slots hold no button.
    std::vector<bool> taken(16, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each code must sit in its own slot and in no other, so a button that is placed twice or
        // moved fails here.
        for (std::size_t slot = 0; slot < 16; ++slot) {
            const Bytes held(table.begin() + 3 * slot, table.begin() + 3 * slot + 3);
            EXPECT_EQ(held == c.code, slot == c.slot) << "slot " << slot;
        }
        taken[c.slot] = true;
    }
    for (const std::size_t slot : {7, 8, 12, 13, 14, 15}) EXPECT_FALSE(taken[slot]);
    // Slots 7 and 8 start at byte 21 (3 × 7) and must hold these two codes, which match none of
    // the listed buttons.
    EXPECT_EQ(Bytes(table.begin() + 21, table.begin() + 27), FromHex("11 01 00 11 ff 00"));
}

TEST(MouseFirmware, PowerStatusIsTheShortRead) {
    CMouseFirmware firmware;
    // A short read of 6 bytes at address 0. The test compares seven data bytes: 0x55 followed by
    // six zeros.
    const Report request = BuildRequest(Command::ReadShort, 6, 0);
    const SimResponse response = firmware.Receive(request);
    ASSERT_EQ(response.replies.size(), 1u);
    EXPECT_EQ(Bytes(response.replies[0].begin() + Offset::Data,
                    response.replies[0].begin() + Offset::Data + 7),
              FromHex("55 00 00 00 00 00 00"));
}

TEST(MouseFirmware, DecodesTheStateRecordWrittenToSlotZero) {
    CMouseFirmware firmware;
    std::vector<MouseState> seen;
    // The listener copies every state it is handed, so the test can count the notifications and
    // compare the last one with State().
    firmware.SetStateListener([&seen](const MouseState& state) { seen.push_back(state); });
    // The 66 bytes go as two chunks, so two zero statuses mean both chunks were accepted.
    EXPECT_EQ(Write(firmware, Command::WriteMemory, 0, kStateRecord), Bytes({0x00, 0x00}));
    // The record is kept in memory byte for byte, as well as being decoded.
    EXPECT_EQ(firmware.Device().Memory(0, 66), kStateRecord);
    // Byte 19 holds the active stage counting from 0, so 01 prints as stage 2. Stage indexes 6, 14
    // and 50 show as 800, 1600 and 5400 dpi, and the key table is the factory one because the
    // record does not touch it.
    EXPECT_EQ(FormatMouseState(firmware.State()),
              "current slot: 0\n"
              "active stage: 2\n"
              "stage 1: 800 dpi (index 6), colour ff0000\n"
              "stage 2: 1600 dpi (index 14), colour 00ff00\n"
              "stage 3: 5400 dpi (index 50), colour 0000ff\n"
              "stage 4: unused\n"
              "stage 5: unused\n"
              "polling rate: 1000 Hz (index 3)\n"
              "lighting: mode 1, brightness 3, speed 2, direction 1, multicolour 0, "
              "colour 102030\n"
              "key table: 10 01 00 | 10 02 00 | 10 04 00 | 10 08 00 | 10 10 00 | 13 01 00 | "
              "13 02 00 | 11 01 00 | 11 ff 00 | 13 03 00 | a0 1b 00 | 16 90 01 | 12 01 00 | "
              "12 02 00 | 00 00 00 | 00 00 00\n"
              "macros: none sent\n"
              "recoil: none sent\n");
    // Once when the listener is set, then once per chunk that changed something.
    ASSERT_GE(seen.size(), 2u);
    // The last notification carries the state as it stands after the second chunk.
    EXPECT_EQ(seen.back(), firmware.State());
}

TEST(MouseFirmware, ShowsTheKeyTableAndTheMacrosTheHostSent) {
    CMouseFirmware firmware;
    Bytes table = FactoryMouseKeyTable();
    // Slot 2 spans bytes 6 to 8 of the table, three bytes per slot.
    table[6] = 0x20;  // slot 2 (middle) now types A
    table[7] = 0x00;
    table[8] = 0x04;
    // The 48-byte table fits in one chunk, so one status comes back.
    EXPECT_EQ(Write(firmware, Command::WriteKeyBlock, 0, table), Bytes({0x00}));
    // Two macros: A down, 120 ms, A up; and one left click.
    const Bytes image = FromHex(
        "aa 55 28 00 02 00 00 00 00 00 00 00 00 00 00 00"
        "14 00 20 00"
        "02 00 00 00 78 00 8a 04 00 00 0a 04"
        "01 00 00 00 05 00 81 01");
    // The header gives a total length of 0x28 = 40 and a count of 2, followed by one 16-bit offset
    // per macro (20 and 32). Each macro is a 4-byte event count followed by 4-byte events, so 16 +
    // 4 + 12 + 8 = 40. In the event 78 00 8a 04, the first two bytes are the delay (120), and 8a
    // 04 prints as down 10/04.
    EXPECT_EQ(Write(firmware, Command::WriteMacroData, 0, image), Bytes({0x00}));
    const std::string text = FormatMouseState(firmware.State());
    // Only slot 2 changed; slots 0, 1 and 3 keep their factory codes.
    EXPECT_NE(text.find("key table: 10 01 00 | 10 02 00 | 20 00 04 | 10 08 00 |"),
              std::string::npos)
        << text;
    EXPECT_TRUE(
        text.ends_with("macros: 2\n"
                       "macro 1: 2 events: down 10/04 +120 ms, up 10/04 +0 ms\n"
                       "macro 2: 1 events: down 1/01 +5 ms\n"
                       "recoil: none sent\n"))
        << text;
    // A shorter image later leaves the longer one's tail in memory; the header says where
    // it ends.
    const Bytes shorter =
        FromHex("aa 55 16 00 01 00 00 00 00 00 00 00 00 00 00 00 12 00 00 00 00 00");
    // The header declares a length of 0x16 = 22 and one macro at offset 18 with a count of 0.
    // Decoding therefore stops at byte 22 and ignores the older image's remaining bytes.
    EXPECT_EQ(Write(firmware, Command::WriteMacroData, 0, shorter), Bytes({0x00}));
    EXPECT_TRUE(FormatMouseState(firmware.State())
                    .ends_with("macros: 1\nmacro 1: 0 events\nrecoil: none sent\n"));
    // Three bytes without the aa 55 start are reported as not well formed rather than decoded.
    EXPECT_EQ(FormatMacroImage(FromHex("00 11 22")), "macros: image not well formed\n");
}

TEST(MouseFirmware, DpiIndexesAtTheEdges) {
    struct Case {
        std::uint8_t index;
        int dpi;
    };
    // Up to index 48, indexes step by 100 from 200 (48 → 200 + 4800 = 5000). Above 48 they step by
    // 200, so 49 → 5200 and 73 → 5000 + 25 × 200 = 10000.
    const Case cases[] = {{0, 200}, {1, 300}, {48, 5000}, {49, 5200}, {73, 10000}};
    // The unary plus prints the uint8_t index as a number rather than as a character.
    for (const Case& c : cases) EXPECT_EQ(MouseDpiOfIndex(c.index, 100), c.dpi) << +c.index;
}

TEST(MouseFirmware, DpiButtonStepsThroughTheUsedStages) {
    struct Case {
        const char* name;
        Bytes stageBytes;  // bytes 15..20: indexes of stages 1-4, active stage, stage 5
        std::uint8_t nextActive;
    };
    // Active stages count from 0, and a stage index of 0 marks the stage as unused. The button
    // moves to the next used stage and wraps from the last used one to the first. In "skips
    // unused", only stages 1 and 4 are used, so 0 → 3; with no stage used, the active stage stays
    // 0.
    const Case cases[] = {
        {"first to second", FromHex("06 0e 32 00 00 00"), 1},
        {"last used wraps", FromHex("06 0e 32 00 02 00"), 0},
        {"skips unused", FromHex("06 00 00 0a 00 00"), 3},
        {"stage 5", FromHex("06 00 00 00 00 14"), 4},
        {"from stage 5", FromHex("06 00 00 00 04 14"), 0},
        {"nothing used", FromHex("00 00 00 00 00 00"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMouseFirmware firmware;
        std::vector<Bytes> sent;
        firmware.SetNotifier([&sent](std::span<const std::uint8_t> report) {
            sent.emplace_back(report.begin(), report.end());
        });
        // Offset 15 falls in slot 0's record, because byte 0 (the current slot) is left at 0.
        firmware.Device().SetMemory(15, c.stageBytes);
        firmware.PressDpiButton();
        EXPECT_EQ(firmware.Device().Memory(19, 1), Bytes{c.nextActive});
        EXPECT_EQ(firmware.State().activeStage, c.nextActive);
        // Each press sends the same single notification report, whichever stage it lands on.
        EXPECT_EQ(sent, std::vector<Bytes>{FromHex("01 01 04")});
    }
}

TEST(MouseFirmware, DpiButtonChangesTheCurrentSlot) {
    CMouseFirmware firmware;
    // Byte 0 selects the current slot; slot 2's record begins at 256.
    firmware.Device().SetMemory(0, FromHex("02"));
    // Slot 2 uses stages 1 and 2 with stage 1 active, so the press moves the active byte to 1.
    firmware.Device().SetMemory(256 + 15, FromHex("06 0e 00 00 00 00"));
    firmware.PressDpiButton();
    EXPECT_EQ(firmware.Device().Memory(256 + 19, 1), FromHex("01"));
    // Slot 0's active byte is left untouched.
    EXPECT_EQ(firmware.Device().Memory(19, 1), FromHex("00"));
    EXPECT_EQ(firmware.State().slot, 2);
    EXPECT_EQ(firmware.State().activeStage, 1);
}

TEST(MouseFirmware, MacroImagesMustFitTheMacroMemory) {
    // Two macros of 3 and 5 events: 60 bytes.
    const Bytes twoMacros = FromHex(
        "aa 55 3c 00 02 00 00 00 00 00 00 00 00 00 00 00"
        "14 00 24 00"
        "03 00 00 00 0a 00 81 04 0a 00 01 04 00 00 81 05"
        "05 00 00 00 01 00 81 01 01 00 01 01 02 00 81 02 02 00 01 02 03 00 81 03");
    // In twoMacros the offsets are 0x14 = 20 and 0x24 = 36: 20 + 4 + 3 × 4 = 36, and 36 + 4 + 5 ×
    // 4 = 60, the declared 0x3c.
    struct Case {
        const char* name;
        std::uint16_t address;
        Bytes chunk;
        std::uint8_t status;
    };
    // The capacity is 4096 bytes. A header declaring 0x1004 = 4100 is refused on its first chunk,
    // while one declaring 0x1000 is accepted from the 16-byte header alone. A raw chunk at 4090
    // may run to 4096 but not to 4097.
    const Case cases[] = {
        {"fits", 0, twoMacros, 0x00},
        {"declares 4100 bytes", 0, FromHex("aa 55 04 10 00 00 00 00 00 00 00 00 00 00 00 00"),
         0xFF},
        // 16 + 6 x 2 + 4 x 1017 events
        {"declares exactly 4096 bytes", 0,
         FromHex("aa 55 00 10 02 00 00 00 00 00 00 00 00 00 00 00"), 0x00},
        {"ends past 4096", 4090, FromHex("00 00 00 00 00 00 00"), 0xFF},
        {"ends at 4096", 4090, FromHex("00 00 00 00 00 00"), 0x00},
        {"wrong magic", 0, FromHex("55 aa 10 00 00 00 00 00 00 00 00 00 00 00 00 00"), 0xFF},
        {"shorter than its macros", 0, FromHex("aa 55 10 00 01 00 00 00 00 00 00 00 00 00 00 00"),
         0xFF},
        {"events cut in half", 0, FromHex("aa 55 18 00 01 00 00 00 00 00 00 00 00 00 00 00 12 00"),
         0xFF},
    };
    // In the malformed headers, 55 aa is the wrong start, and a length of 16 leaves no room for
    // one macro's 2-byte offset. A length of 24 with a macro at 18 leaves 2 bytes after that
    // macro's 4-byte count, which is half an event.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMouseFirmware firmware;
        for (const std::uint8_t status :
             Write(firmware, Command::WriteMacroData, c.address, c.chunk))
            EXPECT_EQ(status, c.status);
        // The image starts at address 0, so only a write there can equal the chunk.
        if (c.status == 0x00 && c.address == 0) {
            EXPECT_EQ(firmware.Device().MacroImage(), c.chunk);
        }
        if (c.status != 0x00) {
            // A refused chunk stores nothing, which leaves the image empty.
            EXPECT_TRUE(firmware.Device().MacroImage().empty());
        }
    }
}

TEST(MouseFirmware, MacroMemoryFollowsTheInformationBlock) {
    CMouseFirmware firmware;
    DeviceInfoBlock info = firmware.Device().Info();
    info[6] = 0;  // no macro memory
    firmware.Device().SetInfo(info);
    // The capacity comes from the block set after construction, so even a bare 16-byte header is
    // refused.
    EXPECT_EQ(Write(firmware, Command::WriteMacroData, 0,
                    FromHex("aa 55 10 00 00 00 00 00 00 00 00 00 00 00 00 00")),
              Bytes{0xFF});
}

TEST(MouseFirmware, ShootImagesHoldFourGuns) {
    struct Case {
        const char* name;
        Bytes image;
        std::uint8_t status;
    };
    // The shoot image uses the same header, followed by offsets 24, 28, 32 and 36 for four guns,
    // each with a zero 4-byte count: 16 + 8 + 16 = 40 = 0x28. The three-gun image adds up as well
    // (16 + 6 + 12 = 34 = 0x22) and is refused only because of its count.
    const Case cases[] = {
        {"four empty guns",
         FromHex("aa 55 28 00 04 00 00 00 00 00 00 00 00 00 00 00"
                 "18 00 1c 00 20 00 24 00"
                 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
         0x00},
        {"three guns",
         FromHex("aa 55 22 00 03 00 00 00 00 00 00 00 00 00 00 00"
                 "16 00 1a 00 1e 00 00 00 00 00 00 00 00 00 00 00 00 00"),
         0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMouseFirmware firmware;
        EXPECT_EQ(Write(firmware, Command::WriteShootData, 0, c.image), Bytes{c.status});
        // Accepted images are kept whole; refused ones leave nothing behind.
        EXPECT_EQ(firmware.Device().ShootImage().size(), c.status == 0x00 ? c.image.size() : 0u);
    }
}

TEST(MouseFirmware, ShowsTheRecoilPatternsTheHostSent) {
    CMouseFirmware firmware;
    // Gun 1: two bullets (left 3 down 9, 85 ms; right 0 up 4, 60 ms) and one event more;
    // gun 2: a bullet of null events; guns 3 and 4 empty.
    const Bytes image = FromHex(
        "aa 55 74 00 04 00 00 00 00 00 00 00 00 00 00 00"
        "18 00 50 00 6c 00 70 00"
        "0d 00 00 00"
        "0a 00 81 01 00 00 01 01 05 00 84 03 55 00 05 09 00 00 84 00 00 00 05 00"
        "0a 00 81 01 00 00 01 01 05 00 04 00 3c 00 85 04 00 00 04 00 00 00 85 00"
        "0a 00 81 01"
        "06 00 00 00"
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 00 00 00 00 00 00");
    // The offsets are 24, 80, 108 and 112. Gun 1 holds 0x0d = 13 events (24 + 4 + 52 = 80), gun 2
    // holds 6 (80 + 4 + 24 = 108), and guns 3 and 4 hold only a zero count.
    ASSERT_EQ(image.size(), 0x74u);
    // The 116 bytes go as chunks of 56, 56 and 4, hence three statuses.
    EXPECT_EQ(Write(firmware, Command::WriteShootData, 0, image), Bytes({0x00, 0x00, 0x00}));
    const std::string text = FormatMouseState(firmware.State());
    // Gun 1's 13 events print as 2 bullets plus 1 event left over, and gun 2's 6 events print as
    // one bullet.
    EXPECT_TRUE(text.ends_with(
        "macros: none sent\n"
        "recoil: gun 1: 2 bullets and 1 events: left 3 down 9 +85 ms, right 0 up 4 +60 ms\n"
        "recoil: gun 2: 1 bullets: right 0 down 0 +0 ms\n"
        "recoil: gun 3: 0 bullets\n"
        "recoil: gun 4: 0 bullets\n"))
        << text;
    // The header declares 16 bytes and 3 guns, but only 6 bytes are given.
    EXPECT_EQ(FormatShootImage(FromHex("aa 55 10 00 03 00")), "recoil: image not well formed\n");
}

}  // namespace
