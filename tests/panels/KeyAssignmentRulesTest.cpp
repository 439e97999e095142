// The key assignment panel's rules on plain values: the bytes each editor page makes, which
// page and controls show an assignment, captured keys, and the names of assignments.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/KeyFunctionTables.h"
#include "panels/PanelRoute.h"
#include "panels/keyset/KeyAssignmentRules.h"

namespace {

// The keyboard key category as the page index the editor state holds.
constexpr int kKeyboardPage = static_cast<int>(KeyCategory::KeyboardKey);

// Formats type and both parameters as uppercase hex, as in 20 00 04; the position is left out, so
// tests compare only the three bytes.
std::string Bytes(const KeyAssignment& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.type, a.param1, a.param2);
    return text;
}

// A right button whose default is the right button and which now types "A".
KeyRecord RightButtonTypingA() {
    // Position 1 lets the build tests check that the position survives, and 20 00 04 is what a
    // case that changes nothing expects back.
    return {{1, 0x20, 0x00, 0x04}, {1, 0x10, 0x02, 0x00}};
}

// Every page with something chosen, so that each case changes only what it tests.
KeyEditorState FilledEditor() {
    // Every control starts selected, so a case that clears one control shows what that control
    // alone does.
    KeyEditorState state;
    state.mouseButton = 2;
    state.swing = {0, "1", "2", "3"};
    state.wheel = {0, "1", "2", "3"};
    state.dpiAction = 0;
    state.fireInterval = "10";
    state.fireCount = "3";
    state.modifier = 0;
    state.keyName = "keyboard_key_A";
    state.media = 0;
    state.system = 0;
    state.macro = 0;
    state.macroItems = 3;
    state.macroRepeat = 0;
    state.macroCount = "2";
    state.gunKey = 0;
    state.combination = 0;
    return state;
}

// One build case: the page to select, a change to the filled editor, and the expected bytes.
struct BuildCase {
    const char* name;
    int category;
    std::function<void(KeyEditorState&)> choose;
    const char* bytes;  // type, parameter 1, parameter 2
};

TEST(KeyAssignmentBuild, EachPageMakesItsBytesAndClampsItsNumbers) {
    using S = KeyEditorState&;
    // Pages 0, kNoCategory and kCategoryCount all give the defaults 10 02 00. A page with nothing
    // usable chosen keeps the stored 20 00 04. Keyboard modifier options 1 to 4 become bits 01,
    // 02, 04 and 08 of parameter 1.
    const BuildCase cases[] = {
        {"default page", 0, [](S) {}, "10 02 00"},
        {"no page", kNoCategory, [](S) {}, "10 02 00"},
        {"a page past the last", kCategoryCount, [](S) {}, "10 02 00"},
        {"middle button", 1, [](S s) { s.mouseButton = 1; }, "10 04 00"},
        {"no button chosen keeps the bytes", 1, [](S s) { s.mouseButton = kNoItem; }, "20 00 04"},
        {"swing right", 2,
         [](S s) {
             // Delay 3 and speed 4 share parameter 1 as 34, and count 5 goes to parameter 2 with
             // 0x80 added for the right direction.
             s.swing = {1, "5", "3", "4"};
         },
         "11 34 85"},
        {"swing left", 2,
         [](S s) {
             s.swing = {0, "5", "3", "4"};
         },
         "11 34 05"},
        {"swing clamps", 2,
         [](S s) {
             // Count 200 clamps to 127, delay 99 to 15, and the non-number x to 0.
             s.swing = {0, "200", "99", "x"};
         },
         "11 F0 7F"},
        {"wheel up", 3,
         [](S s) {
             // The wheel packs delay and speed into parameter 1 the same way, 1 and 2 as 12, with
             // count 7 in parameter 2.
             s.wheel = {0, "7", "1", "2"};
         },
         "12 12 07"},
        {"wheel down 5", 3,
         [](S s) {
             // The down direction stores 256 minus the count, so 5 becomes FB. At 200 the count
             // first clamps to 127, giving 81.
             s.wheel = {1, "5", "0", "0"};
         },
         "12 00 FB"},
        {"wheel down past 127", 3,
         [](S s) {
             s.wheel = {1, "200", "0", "0"};
         },
         "12 00 81"},
        {"wheel negative", 3,
         [](S s) {
             // Negative text clamps to 0 and speed 16 clamps to 15.
             s.wheel = {0, "-4", "-1", "16"};
         },
         "12 0F 00"},
        {"DPI cycle", 4, [](S s) { s.dpiAction = 2; }, "13 03 00"},
        {"fire", 5, [](S s) { s.fireInterval = "20", s.fireCount = "300"; }, "14 14 FF"},
        {"fire overlong", 5, [](S s) { s.fireInterval = "99999999999999999999"; }, "14 FF 03"},
        {"key with Shift", 6, [](S s) { s.modifier = 2; }, "20 02 04"},
        {"key with Win", 6, [](S s) { s.modifier = 4; }, "20 08 04"},
        {"key without modifier", 6, [](S s) { s.modifier = kNoItem; }, "20 00 04"},
        {"empty key edit", 6, [](S s) { s.modifier = 1, s.keyName.clear(); }, "20 01 00"},
        {"media play", 7, [](S s) { s.media = 1; }, "30 CD 00"},
        {"sleep", 8, [](S s) { s.system = 1; }, "40 02 00"},
        {"macro mode", 9, [](S s) { s.macro = 1, s.macroRepeat = 2; }, "70 01 02"},
        {"macro without mode", 9, [](S s) { s.macroRepeat = kNoItem; }, "70 00 FF"},
        {"macro count", 9, [](S s) { s.macro = 2, s.macroRepeat = 4, s.macroCount = "300"; },
         "71 02 FF"},
        {"macro past the list", 9, [](S s) { s.macro = 3; }, "20 00 04"},
        {"no macro chosen", 9, [](S s) { s.macro = kNoItem; }, "20 00 04"},
        {"no macros", 9, [](S s) { s.macroItems = 0; }, "20 00 04"},
        {"gun key", 10, [](S s) { s.gunKey = 3; }, "72 03 00"},
        {"Ctrl+C", 11, [](S s) { s.combination = 4; }, "20 01 06"},
        {"no shortcut chosen", 11, [](S s) { s.combination = kNoItem; }, "20 00 04"},
    };
    // BuildAssignment writes the new bytes into the stored record as well as returning them, keeps
    // position 1, and leaves the defaults alone.
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyEditorState state = FilledEditor();
        state.category = c.category;
        c.choose(state);
        KeyRecord stored = RightButtonTypingA();
        const KeyRecord built = BuildAssignment(state, stored);
        EXPECT_EQ(Bytes(built.current), c.bytes);
        EXPECT_EQ(built.current.position, 1);
        EXPECT_EQ(Bytes(stored.current), c.bytes);
        EXPECT_EQ(Bytes(built.defaults), "10 02 00");
    }
}

// The clamped numbers are written back into the edits: wheel count 200 as 127, x as 0, an
// eleven-digit speed as 15, and fire count 300 as 255.
TEST(KeyAssignmentBuild, EditsShowTheNumberTheBytesCarry) {
    KeyEditorState state = FilledEditor();
    state.category = static_cast<int>(KeyCategory::Wheel);
    state.wheel = {1, "200", "x", "99999999999"};
    KeyRecord stored = RightButtonTypingA();
    BuildAssignment(state, stored);
    EXPECT_EQ(state.wheel.count, "127");
    EXPECT_EQ(state.wheel.delay, "0");
    EXPECT_EQ(state.wheel.speed, "15");

    state.category = static_cast<int>(KeyCategory::Fire);
    state.fireCount = "300";
    BuildAssignment(state, stored);
    EXPECT_EQ(state.fireCount, "255");
}

// ---- Show ----

KeyEditorState Shown(const KeyAssignment& shown, KeyRecord& stored, int macroItems = 3) {
    // macroItems sets how many macros exist, which decides whether a shown macro index is in the
    // list.
    KeyEditorState state = FilledEditor();
    state.macroItems = macroItems;
    ShowAssignment(state, stored, shown);
    return state;
}

TEST(KeyAssignmentShow, EachTypeShowsItsPage) {
    struct Case {
        KeyAssignment shown;
        int category;
    };
    // Type 20 shows the keyboard page, but with parameter 1 at 81 it shows the combination page.
    // Types 70 and 71 both show the macro page, and 16 and A0 have no page.
    const Case cases[] = {
        {{0, 0x00, 0, 0}, 0},
        {{0, 0x10, 0x04, 0}, 1},
        {{0, 0x11, 0x12, 0x03}, 2},
        {{0, 0x12, 0, 0x05}, 3},
        {{0, 0x13, 0x01, 0}, 4},
        {{0, 0x14, 9, 9}, 5},
        {{0, 0x20, 0, 0x04}, 6},
        {{0, 0x20, 0x81, 0}, 11},
        {{0, 0x30, 0xCD, 0}, 7},
        {{0, 0x40, 0x01, 0}, 8},
        {{0, 0x70, 0, 0}, 9},
        {{0, 0x71, 0, 5}, 9},
        {{0, 0x72, 2, 0}, 10},
        {{0, 0xB0, 0, 0}, 11},
        {{0, 0x16, 0x90, 1}, kNoCategory},
        {{0, 0xA0, 0x1B, 0}, kNoCategory},
    };
    for (const Case& c : cases) {
        KeyRecord stored = RightButtonTypingA();
        EXPECT_EQ(Shown(c.shown, stored).category, c.category) << Bytes(c.shown);
    }
}

// Bytes equal to the defaults show the default page, although 10 02 00 has a mouse button page,
// and the mouse button control is left as it was.
TEST(KeyAssignmentShow, TheDefaultShowsTheDefaultPageEvenWhenItsTypeHasAPage) {
    KeyRecord stored = RightButtonTypingA();
    const KeyEditorState state = Shown(stored.defaults, stored);
    EXPECT_EQ(state.category, static_cast<int>(KeyCategory::Default));
    EXPECT_EQ(state.mouseButton, FilledEditor().mouseButton);  // untouched
}

// Button bit 10 shows as option 3. Ctrl+C as 20 01 06 reads as Ctrl plus a key on the keyboard
// page and leaves the combination alone, while 20 81 06 matches no combination and clears it.
// Media 24 02 is item 11, and gun key 7 selects nothing.
TEST(KeyAssignmentShow, ControlsOfThePageShowTheBytes) {
    KeyRecord stored = RightButtonTypingA();
    KeyEditorState state = Shown({0, 0x10, 0x10, 0}, stored);
    EXPECT_EQ(state.mouseButton, 3);
    state = Shown({0, 0x11, 0x34, 0x85}, stored);
    EXPECT_EQ(state.swing.direction, 1);
    EXPECT_EQ(state.swing.count, "5");
    EXPECT_EQ(state.swing.delay, "3");
    EXPECT_EQ(state.swing.speed, "4");
    state = Shown({0, 0x14, 20, 7}, stored);
    EXPECT_EQ(state.fireInterval, "20");
    EXPECT_EQ(state.fireCount, "7");
    state = Shown({0, 0x20, 0x01, 0x06}, stored);
    EXPECT_EQ(state.combination, FilledEditor().combination);  // Ctrl+C shows as a key
    EXPECT_EQ(state.modifier, 1);
    state = Shown({0, 0x20, 0x81, 0x06}, stored);
    EXPECT_EQ(state.combination, kNoItem);
    state = Shown({0, 0x30, 0x24, 0x02}, stored);
    EXPECT_EQ(state.media, 11);
    state = Shown({0, 0x72, 7, 0}, stored);
    EXPECT_EQ(state.gunKey, kNoItem);
}

// FB shows as count 5 in the second direction, and building those controls gives FB again. 05 in
// the first direction also shows as 5.
TEST(KeyAssignmentShow, TheSecondWheelDirectionCountsDownFrom128) {
    KeyRecord stored = RightButtonTypingA();
    KeyEditorState state = Shown({0, 0x12, 0x21, 0xFB}, stored);
    EXPECT_EQ(state.wheel.direction, 1);
    EXPECT_EQ(state.wheel.count, "5");
    EXPECT_EQ(state.wheel.delay, "2");
    EXPECT_EQ(state.wheel.speed, "1");
    EXPECT_EQ(Bytes(BuildAssignment(state, stored).current), "12 21 FB");  // and back
    state = Shown({0, 0x12, 0, 0x05}, stored);
    EXPECT_EQ(state.wheel.direction, 0);
    EXPECT_EQ(state.wheel.count, "5");
}

// Macro index 2 with two macros is past the list. The page still switches to macro, but neither
// combo is selected and the count field is hidden.
TEST(KeyAssignmentShow, AMacroPastTheListLeavesBothMacroCombosUnselected) {
    for (const std::uint8_t type : {KeyFunction::MacroRepeatMode, KeyFunction::MacroRepeatCount}) {
        KeyRecord stored = RightButtonTypingA();
        KeyEditorState state = FilledEditor();
        state.macroCountShown = true;
        state.macroItems = 2;
        ShowAssignment(state, stored, {0, type, 2, 1});
        EXPECT_EQ(state.category, static_cast<int>(KeyCategory::Macro)) << int(type);
        EXPECT_EQ(state.macro, kNoItem) << int(type);
        EXPECT_EQ(state.macroRepeat, kNoItem) << int(type);
        EXPECT_FALSE(state.macroCountShown) << int(type);
    }
}

// Type 70 shows the repeat mode from parameter 2. Type 71 selects the count item and shows
// parameter 2 as the count text.
TEST(KeyAssignmentShow, MacroModesAndCounts) {
    KeyRecord stored = RightButtonTypingA();
    KeyEditorState state = Shown({0, 0x70, 2, 3}, stored);
    EXPECT_EQ(state.macro, 2);
    EXPECT_EQ(state.macroRepeat, 3);
    EXPECT_FALSE(state.macroCountShown);
    state = Shown({0, 0x71, 1, 9}, stored);
    EXPECT_EQ(state.macro, 1);
    EXPECT_EQ(state.macroRepeat, kMacroRepeatCountItem);
    EXPECT_EQ(state.macroCount, "9");
    EXPECT_TRUE(state.macroCountShown);
}

struct KeyShowCase {
    const char* name;
    KeyAssignment shown;
    int modifier;
    const char* keyName;
    const char* storedAfter;
};

// Left and right modifiers show one option, so right Ctrl (10) shows as 1. Only one modifier bit
// can show: 03 shows none, and the stored bytes drop it to 20 00 06. A key byte not in the table
// clears the name and stored key, and with neither modifier nor key the modifier is unselected.
TEST(KeyAssignmentShow, KeyboardKeysShowOneModifierAndTheKeyName) {
    const KeyShowCase cases[] = {
        {"A", {0, 0x20, 0x00, 0x04}, 0, "keyboard_key_A", "20 00 04"},
        {"right Ctrl and A", {0, 0x20, 0x10, 0x04}, 1, "keyboard_key_A", "20 10 04"},
        {"left Alt alone", {0, 0x20, 0x04, 0x00}, 3, "", "20 04 00"},
        {"two modifiers show none", {0, 0x20, 0x03, 0x06}, 0, "keyboard_key_C", "20 00 06"},
        {"an unknown key is cleared", {0, 0x20, 0x00, 0xEE}, kNoItem, "", "20 00 00"},
        {"nothing", {0, 0x20, 0x00, 0x00}, kNoItem, "", "20 00 00"},
    };
    for (const KeyShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRecord stored = RightButtonTypingA();
        stored.current = c.shown;
        const KeyEditorState state = Shown(stored.current, stored);
        EXPECT_EQ(state.category, kKeyboardPage);
        EXPECT_EQ(state.modifier, c.modifier);
        EXPECT_EQ(state.keyName, c.keyName);
        EXPECT_EQ(Bytes(stored.current), c.storedAfter);
    }
}

// ---- Captured keys ----

CapturedKey Pressed(std::uint32_t scanCode, bool extended, std::uint32_t message = 0x0100) {
    // 0x0100 is the plain press here; the ignore test marks 0x0101 and 0x0105 as releases and
    // 0x0104 as a press with Alt held.
    return {message, scanCode, extended, 0};
}

// An editor on the keyboard page with only a modifier chosen.
KeyEditorState KeyboardPage(int modifier) {
    KeyEditorState state;
    state.category = kKeyboardPage;
    state.modifier = modifier;
    return state;
}

// Capturing right Ctrl stores its own bit 10 at once and clears the key name. The editor can show
// only option 1, so building from it gives left Ctrl's 01.
TEST(KeyAssignmentCapture, RightCtrlChoosesTheCtrlOptionAndAppliesLeftCtrl) {
    KeyEditorState state = KeyboardPage(kNoItem);
    state.keyName = "keyboard_key_B";
    KeyRecord stored = RightButtonTypingA();
    ASSERT_TRUE(CaptureKey(state, stored, Pressed(0x1D, true)));
    EXPECT_EQ(state.modifier, 1);
    EXPECT_EQ(state.keyName, "");
    EXPECT_EQ(Bytes(stored.current), "20 10 00");
    EXPECT_EQ(Bytes(BuildAssignment(state, stored).current), "20 01 00");
}

TEST(KeyAssignmentCapture, AKeyKeepsTheChosenModifier) {
    struct Case {
        int modifier;
        CapturedKey key;
        int modifierAfter;
        const char* keyName;
        const char* applied;
    };
    // An unselected modifier becomes option 0, and extended 1C is keypad Enter, 58. In every case
    // the captured bytes match what a later build gives.
    const Case cases[] = {
        {2, Pressed(0x1E, false), 2, "keyboard_key_A", "20 02 04"},
        {kNoItem, Pressed(0x1E, false), 0, "keyboard_key_A", "20 00 04"},
        {0, Pressed(0x1C, true), 0, "keyboard_key_Num Enter", "20 00 58"},
        {3, Pressed(0x3E, false, 0x0104), 3, "keyboard_key_F4", "20 04 3D"},  // with Alt held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied);
        KeyEditorState state = KeyboardPage(c.modifier);
        KeyRecord stored = RightButtonTypingA();
        ASSERT_TRUE(CaptureKey(state, stored, c.key));
        EXPECT_EQ(state.modifier, c.modifierAfter);
        EXPECT_EQ(state.keyName, c.keyName);
        EXPECT_EQ(Bytes(stored.current), c.applied);
        EXPECT_EQ(stored.current.position, 1);
        EXPECT_EQ(Bytes(BuildAssignment(state, stored).current), c.applied);
    }
}

TEST(KeyAssignmentCapture, ReleasesAndKeysOutsideTheTableAreIgnored) {
    // A refused capture leaves the chosen modifier and the stored bytes as they were; 0x11E is not
    // cut down to 1E.
    const CapturedKey ignored[] = {
        Pressed(0x1E, false, 0x0101),                         // A released
        Pressed(0x1E, false, 0x0105),                         // A released with Alt held
        Pressed(0x1E, true),                                  // no extended A
        Pressed(0x00, false),         Pressed(0x11E, false),  // a scan code past one byte is not A
    };
    for (const CapturedKey& key : ignored) {
        KeyEditorState state = KeyboardPage(2);
        KeyRecord stored = RightButtonTypingA();
        EXPECT_FALSE(CaptureKey(state, stored, key)) << key.message << " " << key.scanCode;
        EXPECT_EQ(state.modifier, 2);
        EXPECT_EQ(Bytes(stored.current), "20 00 04");
    }
}

// ---- Names ----

std::string Bracketed(std::string_view key) {
    // Wraps the name key in brackets so the tests see which key was looked up.
    return "[" + std::string(key) + "]";
}

TEST(KeyAssignmentText, EachTypeNamesWhatTheKeyDoes) {
    struct Case {
        KeyAssignment a;
        const char* text;  // null: the key keeps its name
    };
    // A macro type names the macro at parameter 1 in the list: 70 01 gives Jump, while index 2 is
    // past the two names and gives no text. Unknown type 99 and 20 00 00 both give close_text. A
    // key with two modifier bits is named by its key alone.
    const Case cases[] = {
        {{0, 0x00, 0x00, 0x04}, "[keyboard_key_A]"},
        {{0, 0x20, 0x00, 0x00}, "[close_text]"},
        {{0, 0x20, 0x01, 0x00}, "[keyboard_key_LCtrl]"},
        {{0, 0x20, 0x03, 0x06}, "[keyboard_key_C]"},
        {{0, 0x20, 0x11, 0x2E}, "[keyboard_key_=]"},
        {{0, 0x20, 0x90, 0x46}, "[keyboard_key_Print Scr]"},
        {{0, 0x10, 0x04, 0x00}, "[mouse_key_middle]"},
        {{0, 0x10, 0x03, 0x00}, nullptr},
        {{0, 0x11, 0x34, 0x05}, "[mouse_key_left_Swing]"},
        {{0, 0x11, 0x34, 0x85}, "[mouse_key_right_Swing]"},
        {{0, 0x12, 0x00, 0x05}, "[mouse_key_up_Swing]"},
        {{0, 0x12, 0x00, 0xFB}, "[mouse_key_down_Swing]"},
        {{0, 0x13, 0x02, 0x00}, "[mouse_key_DPI_sub]"},
        {{0, 0x14, 0x50, 0x02}, "[mouse_key_fire_key]"},
        {{0, 0x16, 0x90, 0x01}, "[mouse_key_DPI_shift]"},
        {{0, 0x22, 0x00, 0x03}, "[custem_undo]"},
        {{0, 0x23, 0x00, 0x00}, "[show_window]"},
        {{0, 0x30, 0x2A, 0x02}, "[wed_favorite]"},
        {{0, 0x40, 0x04, 0x00}, "[system_wake_up]"},
        {{0, 0x70, 0x01, 0x00}, "Jump"},
        {{0, 0x71, 0x00, 0x09}, "Run"},
        {{0, 0x71, 0x02, 0x09}, nullptr},
        {{0, 0xA0, 0x02, 0x00}, "[mouse_key_smart_key]"},
        {{0, 0xA0, 0x1B, 0x00}, "[keyboard_key_GM]"},
        {{0, 0xD0, 0xA2, 0x03}, "[keyboard_key_M3]"},
        {{0, 0xA0, 0x77, 0x00}, nullptr},
        {{0, 0x15, 0x00, 0x00}, nullptr},
        {{0, 0x21, 0x00, 0x00}, nullptr},
        {{0, 0x50, 0x00, 0x00}, nullptr},
        {{0, 0x60, 0x00, 0x00}, nullptr},
        {{0, 0xB0, 0x01, 0x06}, nullptr},
        {{0, 0xC0, 0x00, 0x00}, nullptr},
        {{0, 0x99, 0x00, 0x00}, "[close_text]"},
    };
    const std::vector<std::string> macros = {"Run", "Jump"};
    for (const Case& c : cases) {
        const std::optional<std::string> text = AssignmentText(c.a, macros, Bracketed);
        if (c.text == nullptr)
            EXPECT_FALSE(text.has_value()) << Bytes(c.a) << " " << text.value_or("");
        else
            EXPECT_EQ(text.value_or("(none)"), c.text) << Bytes(c.a);
    }
    // Tooltip text is the translated Key_Set label followed directly by the name.
    EXPECT_EQ(KeyToolTipText("Jump", Bracketed), "[Key_Set]Jump");
}

}  // namespace
