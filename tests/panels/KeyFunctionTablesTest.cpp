// The keyboard key table: the rows key capture and macro recording find by scan code.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "model/KeyFunctionTables.h"

namespace {

struct ScanCase {
    std::uint8_t scanCode;
    bool extended;
    std::size_t row;
};

// Right Ctrl shares left Ctrl's scan code 1D and differs only by the extended flag, as Enter does
// from keypad Enter and Pause from Num Lock. Extended A and kNoScanCode find no row.
TEST(KeyboardKeyTable, CapturedKeysFindTheirRowByScanCodeAndExtendedFlag) {
    const ScanCase cases[] = {
        {0x1D, false, 0},    // left Ctrl
        {0x1D, true, 4},     // right Ctrl: same scan code, extended
        {0x36, true, 5},     // right Shift is reported extended
        {0x38, true, 6},     // right Alt
        {0x1E, false, 8},    // A
        {0x2E, false, 10},   // C
        {0x1C, false, 44},   // Enter
        {0x1C, true, 91},    // keypad Enter
        {0x45, false, 75},   // Pause
        {0x45, true, 86},    // Num Lock
        {0x35, true, 87},    // keypad /
        {0x58, false, 72},   // F12
        {0x72, false, 112},  // K151
    };
    for (const ScanCase& c : cases) {
        const KeyboardKeyRow* row = FindKeyRowByScanCode(c.scanCode, c.extended);
        ASSERT_NE(row, nullptr) << int(c.scanCode);
        EXPECT_EQ(KeyRowIndex(*row), c.row) << int(c.scanCode) << " " << c.extended;
    }
    EXPECT_EQ(FindKeyRowByScanCode(0x1E, true), nullptr);
    EXPECT_EQ(FindKeyRowByScanCode(kNoScanCode, false), nullptr);
}

TEST(KeyboardKeyTable, EveryCapturableKeyHasItsOwnScanCodeAndEveryRowItsOwnBytes) {
    std::set<std::pair<int, bool>> scans;
    // The first kCapturableRowCount rows each need a real scan code, a scan code and extended pair
    // no other row has, and the keyboard key type, so a lookup finds only one row.
    for (std::size_t r = 0; r < kCapturableRowCount; ++r) {
        const KeyboardKeyRow& row = kKeyboardKeyRows[r];
        EXPECT_NE(row.scanCode, kNoScanCode) << r;
        EXPECT_TRUE(scans.insert({row.scanCode, row.extended}).second) << r;
        EXPECT_EQ(row.type, KeyFunction::KeyboardKey) << r;
    }
    std::set<std::tuple<int, int, int>> bytes;
    // Across all rows the three bytes differ, so shown bytes map to a single row. Each name key
    // starts with keyboard_key_ except wed_stop.
    for (const KeyboardKeyRow& row : kKeyboardKeyRows) {
        EXPECT_TRUE(bytes.insert({row.type, row.param1, row.param2}).second) << row.nameKey;
        EXPECT_TRUE(row.nameKey.starts_with("keyboard_key_") || row.nameKey == "wed_stop");
    }
}

TEST(KeyboardKeyTable, LeftAndRightModifiersShareAnOption) {
    // Row r of the modifier rows has parameter 1 equal to 1 shifted left by r and parameter 2
    // zero. Rows 4 to 7 reuse options 1 to 4 of rows 0 to 3.
    const int options[kModifierRowCount] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (std::size_t r = 0; r < kModifierRowCount; ++r) {
        EXPECT_EQ(ModifierOptionOfRow(r), options[r]) << r;
        EXPECT_EQ(kKeyboardKeyRows[r].param1, 1u << r) << r;
        EXPECT_EQ(kKeyboardKeyRows[r].param2, 0) << r;
    }
}

}  // namespace
