/*
 * Holds the constant tables that link each function a key or button can be given (a type byte and
 * two parameter bytes) to the language key of its name. The KeyFunction constants are the type
 * bytes. Each combo array lists its panel combo's choices in item order, so an item index picks a
 * row directly. kKeyboardKeyRows also gives its first 113 rows a set-1 scan code and extended
 * flag: FindKeyRowByScanCode searches those, KeyRowIndex turns a found row back into its number,
 * and ModifierOptionOfRow maps rows 0..7 to a modifier option. kMouseEventRows does the same job
 * for mouse events in macros.
 */
#pragma once
// The functions a key or button can be given, as bytes (function type, parameter 1,
// parameter 2) with the language key of each one's name, and the keyboard key table that
// key capture and macro recording look pressed keys up in (set-1 scan code and extended
// flag, as the capture layer reports them). The combo tables are in the order of the
// items of the key assignment panel's combos.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Function types.
namespace KeyFunction {
// A function type of 0x00 is the empty assignment; kSpecialRows names A0 00 separately, not this
// type.
inline constexpr std::uint8_t Nothing = 0x00;
// Types 0x10..0x16 are mouse-side functions. For MouseButton, parameter 1 holds a single button
// bit, as in kMouseButtonRows: left 0x01, right 0x02, middle 0x04, back 0x08, forward 0x10.
inline constexpr std::uint8_t MouseButton = 0x10;
inline constexpr std::uint8_t Swing = 0x11;
inline constexpr std::uint8_t Wheel = 0x12;
// Parameter 1 picks the action, as in kDpiActionRows: 1 add, 2 sub, 3 loop.
inline constexpr std::uint8_t DpiAction = 0x13;
inline constexpr std::uint8_t Fire = 0x14;
inline constexpr std::uint8_t MouseMove = 0x15;
inline constexpr std::uint8_t DpiShift = 0x16;
// Parameter 1 holds modifier bits, the param1 values of keyboard rows 0..7, and parameter 2 a key
// code. Ctrl+O in kCombinationRows is 20 01 12: bit 0x01 from row 0 and 0x12 from row 22.
inline constexpr std::uint8_t KeyboardKey = 0x20;
// kEditCommandRows gives this type with parameter 1 at 0 and the row number 0..8 in parameter 2.
inline constexpr std::uint8_t EditCommand = 0x22;
inline constexpr std::uint8_t ShowWindow = 0x23;
// The 16-bit usage is split across the two parameters. For example "media_text" is 30 83 01, which
// is usage 0x0183: parameter 2 is the high byte.
inline constexpr std::uint8_t Consumer = 0x30;
// Parameter 1 holds one bit per row in kSystemRows and keyboard rows 131..133: 0x01, 0x02 and
// 0x04.
inline constexpr std::uint8_t System = 0x40;
// The two macro types are the ones IsMacroFunction accepts. Their parameter 1 indexes a macro.
inline constexpr std::uint8_t MacroRepeatMode = 0x70;
inline constexpr std::uint8_t MacroRepeatCount = 0x71;
inline constexpr std::uint8_t GunKey = 0x72;
// Special rows use parameter 1 to choose the function. kSpecialRows names A0 02 and A0 00, and
// keyboard rows 139 and 140 use A0 01 and A0 1B.
inline constexpr std::uint8_t Special = 0xA0;
// kCombinationRows builds its Ctrl combos with KeyboardKey and a modifier bit, not with this type.
inline constexpr std::uint8_t Combination = 0xB0;
// Keyboard rows 134..138 use this type with parameter 1 at 0xA2 and parameter 2 counting 1..5.
inline constexpr std::uint8_t MacroKey = 0xD0;
}  // namespace KeyFunction

// True for the two macro function types, whose parameter 1 is a macro index.
constexpr bool IsMacroFunction(std::uint8_t type) {
    // Only 0x70 and 0x71 count. MacroKey (0xD0) returns false, so the M1..M5 keyboard rows do not
    // count as macro functions here.
    return type == KeyFunction::MacroRepeatMode || type == KeyFunction::MacroRepeatCount;
}

// One function with the language key of its name.
struct FunctionRow {
    // The language key of the row's name. It is empty in kCombinationRows, whose names come from
    // the skin, so a lookup by name must not rely on it there.
    std::string_view nameKey;
    // One of the KeyFunction values; the three bytes together are what a KeyAssignment stores as
    // type, param1 and param2.
    std::uint8_t type;
    std::uint8_t param1;
    std::uint8_t param2;
};

// "keyset_mousekey_combo": HID mouse button bits.
inline constexpr std::array<FunctionRow, 5> kMouseButtonRows{{
    {"mouse_key_left", KeyFunction::MouseButton, 0x01, 0x00},
    {"mouse_key_middle", KeyFunction::MouseButton, 0x04, 0x00},
    {"mouse_key_right", KeyFunction::MouseButton, 0x02, 0x00},
    {"mouse_key_forward", KeyFunction::MouseButton, 0x10, 0x00},
    {"mouse_key_back", KeyFunction::MouseButton, 0x08, 0x00},
}};

// "keyset_mousedpi_combo".
inline constexpr std::array<FunctionRow, 3> kDpiActionRows{{
    {"mouse_key_DPI_add", KeyFunction::DpiAction, 0x01, 0x00},
    {"mouse_key_DPI_sub", KeyFunction::DpiAction, 0x02, 0x00},
    {"mouse_key_DPI_loop", KeyFunction::DpiAction, 0x03, 0x00},
}};

// "keyset_media_combo": the 16-bit HID consumer usage, low byte in parameter 1.
inline constexpr std::array<FunctionRow, 18> kMediaRows{{
    {"media_text", KeyFunction::Consumer, 0x83, 0x01},
    {"media_play", KeyFunction::Consumer, 0xCD, 0x00},
    {"media_stop", KeyFunction::Consumer, 0xB7, 0x00},
    {"media_prev", KeyFunction::Consumer, 0xB6, 0x00},
    {"media_next", KeyFunction::Consumer, 0xB5, 0x00},
    {"media_vol_sub", KeyFunction::Consumer, 0xEA, 0x00},
    {"media_vol_add", KeyFunction::Consumer, 0xE9, 0x00},
    {"media_mute", KeyFunction::Consumer, 0xE2, 0x00},
    {"web_text", KeyFunction::Consumer, 0x23, 0x02},
    {"web_refresh", KeyFunction::Consumer, 0x27, 0x02},
    {"wed_stop", KeyFunction::Consumer, 0x26, 0x02},
    {"wed_back", KeyFunction::Consumer, 0x24, 0x02},
    {"wed_forward", KeyFunction::Consumer, 0x25, 0x02},
    {"wed_favorite", KeyFunction::Consumer, 0x2A, 0x02},
    {"web_search", KeyFunction::Consumer, 0x21, 0x02},
    {"media_mypc", KeyFunction::Consumer, 0x94, 0x01},
    {"media_calc", KeyFunction::Consumer, 0x92, 0x01},
    {"media_mail", KeyFunction::Consumer, 0x8A, 0x01},
}};

// "keyset_system_combo".
inline constexpr std::array<FunctionRow, 3> kSystemRows{{
    {"system_power", KeyFunction::System, 0x01, 0x00},
    {"system_sleep", KeyFunction::System, 0x02, 0x00},
    {"system_wake_up", KeyFunction::System, 0x04, 0x00},
}};

// "keyset_combokey_combo": left Ctrl with a key. The names come from the skin.
inline constexpr std::array<FunctionRow, 11> kCombinationRows{{
    {"", KeyFunction::KeyboardKey, 0x01, 0x12},  // O
    {"", KeyFunction::KeyboardKey, 0x01, 0x11},  // N
    {"", KeyFunction::KeyboardKey, 0x01, 0x1D},  // Z
    {"", KeyFunction::KeyboardKey, 0x01, 0x16},  // S
    {"", KeyFunction::KeyboardKey, 0x01, 0x06},  // C
    {"", KeyFunction::KeyboardKey, 0x01, 0x1B},  // X
    {"", KeyFunction::KeyboardKey, 0x01, 0x19},  // V
    {"", KeyFunction::KeyboardKey, 0x01, 0x09},  // F
    {"", KeyFunction::KeyboardKey, 0x01, 0x04},  // A
    {"", KeyFunction::KeyboardKey, 0x01, 0x2D},  // -
    {"", KeyFunction::KeyboardKey, 0x01, 0x2E},  // =
}};

// Edit commands: parameter 2 is the row number.
inline constexpr std::array<FunctionRow, 9> kEditCommandRows{{
    {"custem_cut", KeyFunction::EditCommand, 0x00, 0x00},
    {"custem_copy", KeyFunction::EditCommand, 0x00, 0x01},
    {"custem_paste", KeyFunction::EditCommand, 0x00, 0x02},
    {"custem_undo", KeyFunction::EditCommand, 0x00, 0x03},
    {"custem_select_all", KeyFunction::EditCommand, 0x00, 0x04},
    {"custem_find", KeyFunction::EditCommand, 0x00, 0x05},
    {"custem_new", KeyFunction::EditCommand, 0x00, 0x06},
    {"custem_save", KeyFunction::EditCommand, 0x00, 0x07},
    {"custem_open", KeyFunction::EditCommand, 0x00, 0x08},
}};

// Names of special functions, searched by type and parameter 1. Middle and right carry
// 02 and 04 here, the reverse of the mouse button rows; the table names only types 16,
// 23, A0 and D0, so the reversal never shows.
inline constexpr std::array<FunctionRow, 15> kSpecialRows{{
    {"mouse_key_left", 0x10, 0x01, 0x00},
    {"mouse_key_middle", 0x10, 0x02, 0x00},
    {"mouse_key_right", 0x10, 0x04, 0x00},
    {"mouse_key_forward", 0x10, 0x10, 0x00},
    {"mouse_key_back", 0x10, 0x08, 0x00},
    {"mouse_key_fire_key", 0x14, 0x50, 0x02},
    {"mouse_key_shortcut_key", 0x20, 0x00, 0x00},
    {"win_key_text", 0x20, 0x80, 0x00},
    {"mouse_key_smart_key", 0xA0, 0x02, 0x00},
    {"close_text", 0xA0, 0x00, 0x00},
    {"mouse_key_DPI_loop", 0x13, 0x03, 0x00},
    {"mouse_key_DPI_add", 0x13, 0x01, 0x00},
    {"mouse_key_DPI_sub", 0x13, 0x02, 0x00},
    {"mouse_key_DPI_shift", 0x16, 0x00, 0x00},
    {"show_window", 0x23, 0x00, 0x00},
}};

// One key of the keyboard key table. Rows 0..112 carry the key's set-1 scan code and
// extended flag; the later rows cannot be captured.
inline constexpr std::uint8_t kNoScanCode = 0;
// A function row of the keyboard key table, plus the key's scan code and extended flag. Those two
// fields are what FindKeyRowByScanCode matches on.
struct KeyboardKeyRow {
    std::string_view nameKey;
    std::uint8_t type;
    // Non-zero only in modifier rows 0..7 (one bit each, 0x01..0x80) and in the consumer, system,
    // macro and special rows from 113 on.
    std::uint8_t param1;
    // For rows 8..112 this is the key code. The codes do not rise with the row number (row 103 has
    // 0x65 and row 104 has 0x64), so a row cannot be worked out from the code.
    std::uint8_t param2;
    // kNoScanCode (0) in rows 113..140. No capturable row uses 0, so a lookup for scan code 0
    // finds nothing.
    std::uint8_t scanCode;
    // Tells apart keys that share a scan code. LCtrl and RCtrl are both 0x1D, with false and true;
    // Enter and Num Enter are both 0x1C.
    bool extended;
};

// Rows below this are modifiers, whose function is a bit in parameter 1 rather than a key code in
// parameter 2. ModifierOptionOfRow is defined only for them.
inline constexpr std::size_t kModifierRowCount = 8;      // rows 0..7
// FindKeyRowByScanCode stops its loop at this row. This keeps the kNoScanCode rows out of the
// search.
inline constexpr std::size_t kCapturableRowCount = 113;  // rows 0..112

// Row order is fixed: KeyRowIndex returns positions in this array, ModifierOptionOfRow reads rows
// 0..7, and the two count constants mark the modifier and capturable ranges. Rows 113..130 are
// consumer functions, 131..133 system, 134..138 MacroKey and 139..140 special.
inline constexpr std::array<KeyboardKeyRow, 141> kKeyboardKeyRows{{
    {"keyboard_key_LCtrl", 0x20, 0x01, 0x00, 0x1D, false},                       // 0
    {"keyboard_key_LShift", 0x20, 0x02, 0x00, 0x2A, false},                      // 1
    {"keyboard_key_LAlt", 0x20, 0x04, 0x00, 0x38, false},                        // 2
    {"keyboard_key_LWin", 0x20, 0x08, 0x00, 0x5B, true},                         // 3
    {"keyboard_key_RCtrl", 0x20, 0x10, 0x00, 0x1D, true},                        // 4
    {"keyboard_key_RShift", 0x20, 0x20, 0x00, 0x36, true},                       // 5
    {"keyboard_key_RAlt", 0x20, 0x40, 0x00, 0x38, true},                         // 6
    {"keyboard_key_RWin", 0x20, 0x80, 0x00, 0x5C, true},                         // 7
    {"keyboard_key_A", 0x20, 0x00, 0x04, 0x1E, false},                           // 8
    {"keyboard_key_B", 0x20, 0x00, 0x05, 0x30, false},                           // 9
    {"keyboard_key_C", 0x20, 0x00, 0x06, 0x2E, false},                           // 10
    {"keyboard_key_D", 0x20, 0x00, 0x07, 0x20, false},                           // 11
    {"keyboard_key_E", 0x20, 0x00, 0x08, 0x12, false},                           // 12
    {"keyboard_key_F", 0x20, 0x00, 0x09, 0x21, false},                           // 13
    {"keyboard_key_G", 0x20, 0x00, 0x0A, 0x22, false},                           // 14
    {"keyboard_key_H", 0x20, 0x00, 0x0B, 0x23, false},                           // 15
    {"keyboard_key_I", 0x20, 0x00, 0x0C, 0x17, false},                           // 16
    {"keyboard_key_J", 0x20, 0x00, 0x0D, 0x24, false},                           // 17
    {"keyboard_key_K", 0x20, 0x00, 0x0E, 0x25, false},                           // 18
    {"keyboard_key_L", 0x20, 0x00, 0x0F, 0x26, false},                           // 19
    {"keyboard_key_M", 0x20, 0x00, 0x10, 0x32, false},                           // 20
    {"keyboard_key_N", 0x20, 0x00, 0x11, 0x31, false},                           // 21
    {"keyboard_key_O", 0x20, 0x00, 0x12, 0x18, false},                           // 22
    {"keyboard_key_P", 0x20, 0x00, 0x13, 0x19, false},                           // 23
    {"keyboard_key_Q", 0x20, 0x00, 0x14, 0x10, false},                           // 24
    {"keyboard_key_R", 0x20, 0x00, 0x15, 0x13, false},                           // 25
    {"keyboard_key_S", 0x20, 0x00, 0x16, 0x1F, false},                           // 26
    {"keyboard_key_T", 0x20, 0x00, 0x17, 0x14, false},                           // 27
    {"keyboard_key_U", 0x20, 0x00, 0x18, 0x16, false},                           // 28
    {"keyboard_key_V", 0x20, 0x00, 0x19, 0x2F, false},                           // 29
    {"keyboard_key_W", 0x20, 0x00, 0x1A, 0x11, false},                           // 30
    {"keyboard_key_X", 0x20, 0x00, 0x1B, 0x2D, false},                           // 31
    {"keyboard_key_Y", 0x20, 0x00, 0x1C, 0x15, false},                           // 32
    {"keyboard_key_Z", 0x20, 0x00, 0x1D, 0x2C, false},                           // 33
    {"keyboard_key_1", 0x20, 0x00, 0x1E, 0x02, false},                           // 34
    {"keyboard_key_2", 0x20, 0x00, 0x1F, 0x03, false},                           // 35
    {"keyboard_key_3", 0x20, 0x00, 0x20, 0x04, false},                           // 36
    {"keyboard_key_4", 0x20, 0x00, 0x21, 0x05, false},                           // 37
    {"keyboard_key_5", 0x20, 0x00, 0x22, 0x06, false},                           // 38
    {"keyboard_key_6", 0x20, 0x00, 0x23, 0x07, false},                           // 39
    {"keyboard_key_7", 0x20, 0x00, 0x24, 0x08, false},                           // 40
    {"keyboard_key_8", 0x20, 0x00, 0x25, 0x09, false},                           // 41
    {"keyboard_key_9", 0x20, 0x00, 0x26, 0x0A, false},                           // 42
    {"keyboard_key_0", 0x20, 0x00, 0x27, 0x0B, false},                           // 43
    {"keyboard_key_Enter", 0x20, 0x00, 0x28, 0x1C, false},                       // 44
    {"keyboard_key_Esc", 0x20, 0x00, 0x29, 0x01, false},                         // 45
    {"keyboard_key_BackSpace", 0x20, 0x00, 0x2A, 0x0E, false},                   // 46
    {"keyboard_key_Tab", 0x20, 0x00, 0x2B, 0x0F, false},                         // 47
    {"keyboard_key_Space", 0x20, 0x00, 0x2C, 0x39, false},                       // 48
    {"keyboard_key_-", 0x20, 0x00, 0x2D, 0x0C, false},                           // 49
    {"keyboard_key_=", 0x20, 0x00, 0x2E, 0x0D, false},                           // 50
    {"keyboard_key_[", 0x20, 0x00, 0x2F, 0x1A, false},                           // 51
    {"keyboard_key_]", 0x20, 0x00, 0x30, 0x1B, false},                           // 52
    {"keyboard_key_xiegang", 0x20, 0x00, 0x31, 0x2B, false},                     // 53
    {"keyboard_key_;", 0x20, 0x00, 0x33, 0x27, false},                           // 54
    {"keyboard_key_'", 0x20, 0x00, 0x34, 0x28, false},                           // 55
    {"keyboard_key_`", 0x20, 0x00, 0x35, 0x29, false},                           // 56
    {"keyboard_key_<", 0x20, 0x00, 0x36, 0x33, false},                           // 57
    {"keyboard_key_.", 0x20, 0x00, 0x37, 0x34, false},                           // 58
    {"keyboard_key_/", 0x20, 0x00, 0x38, 0x35, false},                           // 59
    {"keyboard_key_Caplk", 0x20, 0x00, 0x39, 0x3A, false},                       // 60
    {"keyboard_key_F1", 0x20, 0x00, 0x3A, 0x3B, false},                          // 61
    {"keyboard_key_F2", 0x20, 0x00, 0x3B, 0x3C, false},                          // 62
    {"keyboard_key_F3", 0x20, 0x00, 0x3C, 0x3D, false},                          // 63
    {"keyboard_key_F4", 0x20, 0x00, 0x3D, 0x3E, false},                          // 64
    {"keyboard_key_F5", 0x20, 0x00, 0x3E, 0x3F, false},                          // 65
    {"keyboard_key_F6", 0x20, 0x00, 0x3F, 0x40, false},                          // 66
    {"keyboard_key_F7", 0x20, 0x00, 0x40, 0x41, false},                          // 67
    {"keyboard_key_F8", 0x20, 0x00, 0x41, 0x42, false},                          // 68
    {"keyboard_key_F9", 0x20, 0x00, 0x42, 0x43, false},                          // 69
    {"keyboard_key_F10", 0x20, 0x00, 0x43, 0x44, false},                         // 70
    {"keyboard_key_F11", 0x20, 0x00, 0x44, 0x57, false},                         // 71
    {"keyboard_key_F12", 0x20, 0x00, 0x45, 0x58, false},                         // 72
    {"keyboard_key_Print Scr", 0x20, 0x00, 0x46, 0x37, true},                    // 73
    {"keyboard_key_Scroll Lock", 0x20, 0x00, 0x47, 0x46, false},                 // 74
    {"keyboard_key_Pause", 0x20, 0x00, 0x48, 0x45, false},                       // 75
    {"keyboard_key_Insert", 0x20, 0x00, 0x49, 0x52, true},                       // 76
    {"keyboard_key_Home", 0x20, 0x00, 0x4A, 0x47, true},                         // 77
    {"keyboard_key_Page Up", 0x20, 0x00, 0x4B, 0x49, true},                      // 78
    {"keyboard_key_Delete", 0x20, 0x00, 0x4C, 0x53, true},                       // 79
    {"keyboard_key_End", 0x20, 0x00, 0x4D, 0x4F, true},                          // 80
    {"keyboard_key_Page Down", 0x20, 0x00, 0x4E, 0x51, true},                    // 81
    {"keyboard_key_Right", 0x20, 0x00, 0x4F, 0x4D, true},                        // 82
    {"keyboard_key_Left", 0x20, 0x00, 0x50, 0x4B, true},                         // 83
    {"keyboard_key_Down", 0x20, 0x00, 0x51, 0x50, true},                         // 84
    {"keyboard_key_Up", 0x20, 0x00, 0x52, 0x48, true},                           // 85
    {"keyboard_key_Num Lock", 0x20, 0x00, 0x53, 0x45, true},                     // 86
    {"keyboard_key_Num /", 0x20, 0x00, 0x54, 0x35, true},                        // 87
    {"keyboard_key_Num *", 0x20, 0x00, 0x55, 0x37, false},                       // 88
    {"keyboard_key_Num -", 0x20, 0x00, 0x56, 0x4A, false},                       // 89
    {"keyboard_key_Num +", 0x20, 0x00, 0x57, 0x4E, false},                       // 90
    {"keyboard_key_Num Enter", 0x20, 0x00, 0x58, 0x1C, true},                    // 91
    {"keyboard_key_Num 1", 0x20, 0x00, 0x59, 0x4F, false},                       // 92
    {"keyboard_key_Num 2", 0x20, 0x00, 0x5A, 0x50, false},                       // 93
    {"keyboard_key_Num 3", 0x20, 0x00, 0x5B, 0x51, false},                       // 94
    {"keyboard_key_Num 4", 0x20, 0x00, 0x5C, 0x4B, false},                       // 95
    {"keyboard_key_Num 5", 0x20, 0x00, 0x5D, 0x4C, false},                       // 96
    {"keyboard_key_Num 6", 0x20, 0x00, 0x5E, 0x4D, false},                       // 97
    {"keyboard_key_Num 7", 0x20, 0x00, 0x5F, 0x47, false},                       // 98
    {"keyboard_key_Num 8", 0x20, 0x00, 0x60, 0x48, false},                       // 99
    {"keyboard_key_Num 9", 0x20, 0x00, 0x61, 0x49, false},                       // 100
    {"keyboard_key_Num 0", 0x20, 0x00, 0x62, 0x52, false},                       // 101
    {"keyboard_key_Decimal", 0x20, 0x00, 0x63, 0x53, false},                     // 102
    {"keyboard_key_App", 0x20, 0x00, 0x65, 0x5D, true},                          // 103
    {"keyboard_key_K45", 0x20, 0x00, 0x64, 0x56, false},                         // 104
    {"keyboard_key_K56", 0x20, 0x00, 0x87, 0x73, false},                         // 105
    {"keyboard_key_K14", 0x20, 0x00, 0x89, 0x7D, false},                         // 106
    {"keyboard_key_K107", 0x20, 0x00, 0x85, 0x7E, false},                        // 107
    {"keyboard_key_K131", 0x20, 0x00, 0x8B, 0x7B, false},                        // 108
    {"keyboard_key_K132", 0x20, 0x00, 0x8A, 0x79, false},                        // 109
    {"keyboard_key_K133", 0x20, 0x00, 0x88, 0x70, false},                        // 110
    {"keyboard_key_K150", 0x20, 0x00, 0x91, 0x71, false},                        // 111
    {"keyboard_key_K151", 0x20, 0x00, 0x90, 0x72, false},                        // 112
    {"keyboard_key_Launch App2", 0x30, 0x92, 0x01, kNoScanCode, false},          // 113
    {"keyboard_key_Browaer Home", 0x30, 0x23, 0x02, kNoScanCode, false},         // 114
    {"keyboard_key_Media Play Pause", 0x30, 0xCD, 0x00, kNoScanCode, false},     // 115
    {"keyboard_key_Browser Search", 0x30, 0x21, 0x02, kNoScanCode, false},       // 116
    {"keyboard_key_Launch Mail", 0x30, 0x8A, 0x01, kNoScanCode, false},          // 117
    {"keyboard_key_Volume Up", 0x30, 0xE9, 0x00, kNoScanCode, false},            // 118
    {"keyboard_key_Volume Mute", 0x30, 0xE2, 0x00, kNoScanCode, false},          // 119
    {"keyboard_key_Media Stop", 0x30, 0xB7, 0x00, kNoScanCode, false},           // 120
    {"keyboard_key_Volume Down", 0x30, 0xEA, 0x00, kNoScanCode, false},          // 121
    {"keyboard_key_Browser Favorites", 0x30, 0x2A, 0x02, kNoScanCode, false},    // 122
    {"keyboard_key_Browser ForWard", 0x30, 0x25, 0x02, kNoScanCode, false},      // 123
    {"keyboard_key_Browser Back", 0x30, 0x24, 0x02, kNoScanCode, false},         // 124
    {"keyboard_key_Media Prev Track", 0x30, 0xB6, 0x00, kNoScanCode, false},     // 125
    {"keyboard_key_Media Next Track", 0x30, 0xB5, 0x00, kNoScanCode, false},     // 126
    {"keyboard_key_Computer", 0x30, 0x94, 0x01, kNoScanCode, false},             // 127
    {"keyboard_key_Browser Refresh", 0x30, 0x27, 0x02, kNoScanCode, false},      // 128
    {"wed_stop", 0x30, 0x26, 0x02, kNoScanCode, false},                          // 129
    {"keyboard_key_Launch Media Select", 0x30, 0x83, 0x01, kNoScanCode, false},  // 130
    {"keyboard_key_Power", 0x40, 0x01, 0x00, kNoScanCode, false},                // 131
    {"keyboard_key_Sleep", 0x40, 0x02, 0x00, kNoScanCode, false},                // 132
    {"keyboard_key_Wakeup", 0x40, 0x04, 0x00, kNoScanCode, false},               // 133
    {"keyboard_key_M1", 0xD0, 0xA2, 0x01, kNoScanCode, false},                   // 134
    {"keyboard_key_M2", 0xD0, 0xA2, 0x02, kNoScanCode, false},                   // 135
    {"keyboard_key_M3", 0xD0, 0xA2, 0x03, kNoScanCode, false},                   // 136
    {"keyboard_key_M4", 0xD0, 0xA2, 0x04, kNoScanCode, false},                   // 137
    {"keyboard_key_M5", 0xD0, 0xA2, 0x05, kNoScanCode, false},                   // 138
    {"keyboard_key_FN", 0xA0, 0x01, 0x00, kNoScanCode, false},                   // 139
    {"keyboard_key_GM", 0xA0, 0x1B, 0x00, kNoScanCode, false},                   // 140
}};

// The row of a captured key: scan code and extended flag both match, among rows 0..112.
constexpr const KeyboardKeyRow* FindKeyRowByScanCode(std::uint8_t scanCode, bool extended) {
    // A linear search that returns the first row matching both fields. For example, 0x1D with
    // extended true skips row 0 (extended false) and returns row 4.
    for (std::size_t r = 0; r < kCapturableRowCount; ++r) {
        const KeyboardKeyRow& row = kKeyboardKeyRows[r];
        if (row.scanCode == scanCode && row.extended == extended) return &row;
    }
    // Returned when nothing matches, for example an unlisted scan code or scan code 0. Callers
    // must check for null before passing the result to KeyRowIndex.
    return nullptr;
}

// Works by pointer subtraction from the array's start. The row must be an element of
// kKeyboardKeyRows, such as a pointer from FindKeyRowByScanCode; any other reference gives
// undefined behaviour. The LCtrl row gives 0 and the A row gives 8.
constexpr std::size_t KeyRowIndex(const KeyboardKeyRow& row) {
    return static_cast<std::size_t>(&row - kKeyboardKeyRows.data());
}

// The modifier option ("key_ComBox_check_" 1..4: Ctrl, Shift, Alt, Win) of modifier row
// 0..7; left and right modifiers share an option.
constexpr int ModifierOptionOfRow(std::size_t row) {
    // The shift by one makes left rows 0..3 map to options 1..4 through the remainder alone.
    const int r = static_cast<int>(row) + 1;
    // Traced: row 0 gives r=1 and 1+0 = 1. Row 4 (RCtrl) gives r=5 and 0+1 = 1. Row 5 gives r=6
    // and 1+1 = 2. Row 7 gives r=8 and 3+1 = 4. Row 8 would give 5, outside the four options, so
    // the row must be below kModifierRowCount.
    return r % 5 + r / 5;
}

// Mouse events of macros: the window message of the event, the button bit, the device
// byte (event kind, bit 7 set for a press) and the name. Rows 0..9 are button presses and
// releases, 10..13 moves, 14 the wheel.
struct MouseEventRow {
    // Rows 6..9 share the ExtraDown and ExtraUp messages; only the button bit (0x10 or 0x08) tells
    // forward from back. The move rows all hold 0, so a message cannot identify them.
    std::uint32_t message;  // 0 for moves
    std::uint8_t button;
    // In button rows 0..9 this is 0x01 with kPressBit added for a press (0x81) and without it for
    // a release. The move rows use 0x04 and 0x05 families instead.
    std::uint8_t deviceByte;
    std::string_view nameKey;
    // Matches the KeyFunction values: 0x10 MouseButton for rows 0..9, 0x15 MouseMove for rows
    // 10..13, and 0x12 Wheel for row 14.
    std::uint8_t functionType;
};

namespace MouseMessage {
// Down and up messages come in pairs; each up value is its down value plus one.
inline constexpr std::uint32_t LeftDown = 0x0201;
inline constexpr std::uint32_t LeftUp = 0x0202;
inline constexpr std::uint32_t RightDown = 0x0204;
inline constexpr std::uint32_t RightUp = 0x0205;
inline constexpr std::uint32_t MiddleDown = 0x0207;
inline constexpr std::uint32_t MiddleUp = 0x0208;
inline constexpr std::uint32_t Wheel = 0x020A;
inline constexpr std::uint32_t ExtraDown = 0x020B;
inline constexpr std::uint32_t ExtraUp = 0x020C;
}  // namespace MouseMessage

// Set in a button row's device byte for a press: 0x01 | 0x80 = 0x81.
inline constexpr std::uint8_t kPressBit = 0x80;
// Rows below this carry a real message and button bit; rows from here on have a button of 0.
inline constexpr std::size_t kMouseButtonEventRows = 10;  // rows 0..9
inline constexpr std::size_t kFirstMouseMoveRow = 10;     // rows 10..13

// Row order is fixed by the two row-count constants. Each button takes two adjacent rows, press
// first and release second, so a press row's release is the next row.
inline constexpr std::array<MouseEventRow, 15> kMouseEventRows{{
    {MouseMessage::LeftDown, 0x01, 0x81, "mouse_key_left", 0x10},
    {MouseMessage::LeftUp, 0x01, 0x01, "mouse_key_left", 0x10},
    {MouseMessage::RightDown, 0x02, 0x81, "mouse_key_right", 0x10},
    {MouseMessage::RightUp, 0x02, 0x01, "mouse_key_right", 0x10},
    {MouseMessage::MiddleDown, 0x04, 0x81, "mouse_key_middle", 0x10},
    {MouseMessage::MiddleUp, 0x04, 0x01, "mouse_key_middle", 0x10},
    {MouseMessage::ExtraDown, 0x10, 0x81, "mouse_key_forward", 0x10},
    {MouseMessage::ExtraUp, 0x10, 0x01, "mouse_key_forward", 0x10},
    {MouseMessage::ExtraDown, 0x08, 0x81, "mouse_key_back", 0x10},
    {MouseMessage::ExtraUp, 0x08, 0x01, "mouse_key_back", 0x10},
    {0, 0x00, 0x84, "mouse_move_to_left_text", 0x15},
    {0, 0x00, 0x04, "mouse_move_to_right_text", 0x15},
    {0, 0x00, 0x85, "mouse_move_to_up_text", 0x15},
    {0, 0x00, 0x05, "mouse_move_to_down_text", 0x15},
    {MouseMessage::Wheel, 0x00, 0x00, "mouse_cursor_text", 0x12},
}};
