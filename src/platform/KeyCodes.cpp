// Linux key codes to the codes a Windows keyboard reports, and keystrokes to records.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

#include "platform/InputCapture.h"

namespace {

// The kernel's list has no name for it; a set-1 keyboard sends it for Alt+Print.
constexpr std::uint32_t kKeyAltSysRq = 84;

// One key: its Linux code, its set-1 code, whether that code carries the E0 prefix, and its
// virtual key.
struct KeyRow {
    std::uint32_t evdev;
    std::uint32_t scanCode;
    bool extended;
    std::uint32_t vkCode;
};

// Named so the extended column of each row reads as a word, not a bare boolean.
constexpr bool kExtended = true;
constexpr bool kPlain = false;

// Up to KEY_F12 the Linux code is the set-1 code; the rows after it are the keys whose
// codes differ. Sorted by Linux code.
constexpr std::array kKeyRows = std::to_array<KeyRow>({
    {KEY_ESC, 0x01, kPlain, 0x1B},
    {KEY_1, 0x02, kPlain, 0x31},
    {KEY_2, 0x03, kPlain, 0x32},
    {KEY_3, 0x04, kPlain, 0x33},
    {KEY_4, 0x05, kPlain, 0x34},
    {KEY_5, 0x06, kPlain, 0x35},
    {KEY_6, 0x07, kPlain, 0x36},
    {KEY_7, 0x08, kPlain, 0x37},
    {KEY_8, 0x09, kPlain, 0x38},
    {KEY_9, 0x0A, kPlain, 0x39},
    {KEY_0, 0x0B, kPlain, 0x30},
    {KEY_MINUS, 0x0C, kPlain, 0xBD},
    {KEY_EQUAL, 0x0D, kPlain, 0xBB},
    {KEY_BACKSPACE, 0x0E, kPlain, 0x08},
    {KEY_TAB, 0x0F, kPlain, 0x09},
    {KEY_Q, 0x10, kPlain, 0x51},
    {KEY_W, 0x11, kPlain, 0x57},
    {KEY_E, 0x12, kPlain, 0x45},
    {KEY_R, 0x13, kPlain, 0x52},
    {KEY_T, 0x14, kPlain, 0x54},
    {KEY_Y, 0x15, kPlain, 0x59},
    {KEY_U, 0x16, kPlain, 0x55},
    {KEY_I, 0x17, kPlain, 0x49},
    {KEY_O, 0x18, kPlain, 0x4F},
    {KEY_P, 0x19, kPlain, 0x50},
    {KEY_LEFTBRACE, 0x1A, kPlain, 0xDB},
    {KEY_RIGHTBRACE, 0x1B, kPlain, 0xDD},
    {KEY_ENTER, 0x1C, kPlain, 0x0D},
    {KEY_LEFTCTRL, 0x1D, kPlain, 0xA2},
    {KEY_A, 0x1E, kPlain, 0x41},
    {KEY_S, 0x1F, kPlain, 0x53},
    {KEY_D, 0x20, kPlain, 0x44},
    {KEY_F, 0x21, kPlain, 0x46},
    {KEY_G, 0x22, kPlain, 0x47},
    {KEY_H, 0x23, kPlain, 0x48},
    {KEY_J, 0x24, kPlain, 0x4A},
    {KEY_K, 0x25, kPlain, 0x4B},
    {KEY_L, 0x26, kPlain, 0x4C},
    {KEY_SEMICOLON, 0x27, kPlain, 0xBA},
    {KEY_APOSTROPHE, 0x28, kPlain, 0xDE},
    {KEY_GRAVE, 0x29, kPlain, 0xC0},
    {KEY_LEFTSHIFT, 0x2A, kPlain, 0xA0},
    {KEY_BACKSLASH, 0x2B, kPlain, 0xDC},
    {KEY_Z, 0x2C, kPlain, 0x5A},
    {KEY_X, 0x2D, kPlain, 0x58},
    {KEY_C, 0x2E, kPlain, 0x43},
    {KEY_V, 0x2F, kPlain, 0x56},
    {KEY_B, 0x30, kPlain, 0x42},
    {KEY_N, 0x31, kPlain, 0x4E},
    {KEY_M, 0x32, kPlain, 0x4D},
    {KEY_COMMA, 0x33, kPlain, 0xBC},
    {KEY_DOT, 0x34, kPlain, 0xBE},
    {KEY_SLASH, 0x35, kPlain, 0xBF},
    {KEY_RIGHTSHIFT, 0x36, kExtended, 0xA1},
    {KEY_KPASTERISK, 0x37, kPlain, 0x6A},
    {KEY_LEFTALT, 0x38, kPlain, 0xA4},
    {KEY_SPACE, 0x39, kPlain, 0x20},
    {KEY_CAPSLOCK, 0x3A, kPlain, VirtualKey::CapsLock},
    {KEY_F1, 0x3B, kPlain, 0x70},
    {KEY_F2, 0x3C, kPlain, 0x71},
    {KEY_F3, 0x3D, kPlain, 0x72},
    {KEY_F4, 0x3E, kPlain, 0x73},
    {KEY_F5, 0x3F, kPlain, 0x74},
    {KEY_F6, 0x40, kPlain, 0x75},
    {KEY_F7, 0x41, kPlain, 0x76},
    {KEY_F8, 0x42, kPlain, 0x77},
    {KEY_F9, 0x43, kPlain, 0x78},
    {KEY_F10, 0x44, kPlain, 0x79},
    {KEY_NUMLOCK, 0x45, kExtended, VirtualKey::NumLock},
    {KEY_SCROLLLOCK, 0x46, kPlain, VirtualKey::ScrollLock},
    {KEY_KP7, 0x47, kPlain, 0x67},
    {KEY_KP8, 0x48, kPlain, 0x68},
    {KEY_KP9, 0x49, kPlain, 0x69},
    {KEY_KPMINUS, 0x4A, kPlain, 0x6D},
    {KEY_KP4, 0x4B, kPlain, 0x64},
    {KEY_KP5, 0x4C, kPlain, 0x65},
    {KEY_KP6, 0x4D, kPlain, 0x66},
    {KEY_KPPLUS, 0x4E, kPlain, 0x6B},
    {KEY_KP1, 0x4F, kPlain, 0x61},
    {KEY_KP2, 0x50, kPlain, 0x62},
    {KEY_KP3, 0x51, kPlain, 0x63},
    {KEY_KP0, 0x52, kPlain, 0x60},
    {KEY_KPDOT, 0x53, kPlain, 0x6E},
    {kKeyAltSysRq, 0x54, kPlain, 0x2C},
    {KEY_ZENKAKUHANKAKU, 0x55, kPlain, 0xF3},
    {KEY_102ND, 0x56, kPlain, 0xE2},
    {KEY_F11, 0x57, kPlain, 0x7A},
    {KEY_F12, 0x58, kPlain, 0x7B},
    {KEY_RO, 0x73, kPlain, 0xC1},
    {KEY_HENKAN, 0x79, kPlain, 0x1C},
    {KEY_KATAKANAHIRAGANA, 0x70, kPlain, 0x15},
    {KEY_MUHENKAN, 0x7B, kPlain, 0x1D},
    {KEY_KPENTER, 0x1C, kExtended, 0x0D},
    {KEY_RIGHTCTRL, 0x1D, kExtended, 0xA3},
    {KEY_KPSLASH, 0x35, kExtended, 0x6F},
    {KEY_SYSRQ, 0x37, kExtended, 0x2C},
    {KEY_RIGHTALT, 0x38, kExtended, 0xA5},
    {KEY_HOME, 0x47, kExtended, 0x24},
    {KEY_UP, 0x48, kExtended, 0x26},
    {KEY_PAGEUP, 0x49, kExtended, 0x21},
    {KEY_LEFT, 0x4B, kExtended, 0x25},
    {KEY_RIGHT, 0x4D, kExtended, 0x27},
    {KEY_END, 0x4F, kExtended, 0x23},
    {KEY_DOWN, 0x50, kExtended, 0x28},
    {KEY_PAGEDOWN, 0x51, kExtended, 0x22},
    {KEY_INSERT, 0x52, kExtended, 0x2D},
    {KEY_DELETE, 0x53, kExtended, 0x2E},
    {KEY_PAUSE, 0x45, kPlain, 0x13},
    {KEY_KPCOMMA, 0x7E, kPlain, 0xC2},
    {KEY_HANGEUL, 0x72, kPlain, 0x15},
    {KEY_HANJA, 0x71, kPlain, 0x19},
    {KEY_YEN, 0x7D, kPlain, 0xDC},
    {KEY_LEFTMETA, 0x5B, kExtended, 0x5B},
    {KEY_RIGHTMETA, 0x5C, kExtended, 0x5C},
    {KEY_COMPOSE, 0x5D, kExtended, 0x5D},
});

// Evaluated at compile time, so a row added out of order fails the build instead of making lookups
// silently miss.
constexpr bool RowsSorted() {
    return std::is_sorted(kKeyRows.begin(), kKeyRows.end(),
                          [](const KeyRow& a, const KeyRow& b) { return a.evdev < b.evdev; });
}
static_assert(RowsSorted(), "the key rows are looked up by binary search");

// Both the left and the right key count, and each is tracked separately in the held list.
bool IsAltKey(std::uint32_t evdevCode) {
    return evdevCode == KEY_LEFTALT || evdevCode == KEY_RIGHTALT;
}

bool IsCtrlKey(std::uint32_t evdevCode) {
    return evdevCode == KEY_LEFTCTRL || evdevCode == KEY_RIGHTCTRL;
}

// A repeat gives a key-down, like the press it repeats. The final return covers an action value
// outside the enumerators.
std::uint32_t MessageOf(KeyAction action, bool system) {
    switch (action) {
        case KeyAction::Press:
        case KeyAction::Repeat:
            return system ? KeyMessage::SysKeyDown : KeyMessage::KeyDown;
        case KeyAction::Release:
            return system ? KeyMessage::SysKeyUp : KeyMessage::KeyUp;
    }
    return KeyMessage::KeyDown;
}

}  // namespace

bool IsLockKey(std::uint32_t vkCode) {
    return vkCode == VirtualKey::CapsLock || vkCode == VirtualKey::NumLock ||
           vkCode == VirtualKey::ScrollLock;
}

// lower_bound finds the first row whose code is not below evdevCode. Example: 30 (KEY_A) hits its
// own row, giving scan code 0x1E, plain, virtual key 0x41. Code 0 lands on the KEY_ESC row (1), so
// the code check rejects it and nothing is returned.
std::optional<WindowsKeyCode> TranslateEvdevKey(std::uint32_t evdevCode) {
    const auto it =
        std::lower_bound(kKeyRows.begin(), kKeyRows.end(), evdevCode,
                         [](const KeyRow& row, std::uint32_t code) { return row.evdev < code; });
    if (it == kKeyRows.end() || it->evdev != evdevCode) return std::nullopt;
    return WindowsKeyCode{it->scanCode, it->extended, it->vkCode};
}

std::optional<KeyHookEvent> CKeyRecordBuilder::Next(const KeyStroke& stroke) {
    const std::uint32_t code = stroke.evdevCode;
    // Erasing before any push keeps each modifier listed at most once, so a Repeat adds no
    // duplicate, and a Release just removes it. This runs before the lookup, so held state is
    // tracked even for a stroke that returns nothing.
    if (IsAltKey(code) || IsCtrlKey(code)) {
        std::erase(m_heldModifiers, code);
        if (stroke.action != KeyAction::Release) m_heldModifiers.push_back(code);
    }
    const std::optional<WindowsKeyCode> key = TranslateEvdevKey(code);
    if (!key) return std::nullopt;

    // As Windows does: the system forms while Alt is held, but not with Ctrl (AltGr).
    const bool altHeld = std::ranges::any_of(m_heldModifiers, IsAltKey);
    const bool ctrlHeld = std::ranges::any_of(m_heldModifiers, IsCtrlKey);
    KeyHookEvent event;
    // With AltGr, RightAlt plus a Ctrl key both held, altHeld && !ctrlHeld is false. The message
    // is then the plain KeyDown or KeyUp, yet kAltDownFlag below is still set.
    event.message = MessageOf(stroke.action, altHeld && !ctrlHeld);
    event.record.vkCode = key->vkCode;
    event.record.scanCode = key->scanCode;
    event.record.time = stroke.time;
    if (key->extended) event.record.flags |= kExtendedKeyFlag;
    if (altHeld) event.record.flags |= kAltDownFlag;
    if (stroke.action == KeyAction::Release) event.record.flags |= kKeyUpFlag;
    return event;
}

// Without this, a modifier whose release the builder never saw would keep every later key in the
// system form.
void CKeyRecordBuilder::Reset() {
    m_heldModifiers.clear();
}
