// The key code table, keystrokes to records, mouse records, and the choice of the
// keyboard capture backend with its fall-backs.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <optional>

#include "TestSupport.h"
#include "platform/InputCapture.h"

namespace {

// A key to translate. An empty expected value means the evdev code has no Windows code.
struct KeyCase {
    const char* name;
    std::uint32_t evdev;
    std::optional<WindowsKeyCode> expected;
};

// Names for the extended flag, to keep the table below readable.
constexpr bool kExt = true;
constexpr bool kPlain = false;

// The same scan code can appear twice, told apart by the extended flag: Ctrl is 0x1D, Enter is
// 0x1C, and 0x45 is Pause when plain and Num Lock when extended. Keys outside the table,
// KEY_RESERVED and codes past KEY_MAX give no translation.
TEST(KeyCodeTable, TranslatesLinuxKeysToWindowsCodes) {
    const KeyCase cases[] = {
        {"A", KEY_A, WindowsKeyCode{0x1E, kPlain, 0x41}},
        {"left Ctrl", KEY_LEFTCTRL, WindowsKeyCode{0x1D, kPlain, 0xA2}},
        {"right Ctrl", KEY_RIGHTCTRL, WindowsKeyCode{0x1D, kExt, 0xA3}},
        {"left Shift", KEY_LEFTSHIFT, WindowsKeyCode{0x2A, kPlain, 0xA0}},
        {"right Shift", KEY_RIGHTSHIFT, WindowsKeyCode{0x36, kExt, 0xA1}},
        {"Enter", KEY_ENTER, WindowsKeyCode{0x1C, kPlain, 0x0D}},
        {"keypad Enter", KEY_KPENTER, WindowsKeyCode{0x1C, kExt, 0x0D}},
        {"Pause", KEY_PAUSE, WindowsKeyCode{0x45, kPlain, 0x13}},
        {"Num Lock", KEY_NUMLOCK, WindowsKeyCode{0x45, kExt, VirtualKey::NumLock}},
        {"Caps Lock", KEY_CAPSLOCK, WindowsKeyCode{0x3A, kPlain, VirtualKey::CapsLock}},
        {"Scroll Lock", KEY_SCROLLLOCK, WindowsKeyCode{0x46, kPlain, VirtualKey::ScrollLock}},
        {"Up", KEY_UP, WindowsKeyCode{0x48, kExt, 0x26}},
        {"Left", KEY_LEFT, WindowsKeyCode{0x4B, kExt, 0x25}},
        {"keypad 8", KEY_KP8, WindowsKeyCode{0x48, kPlain, 0x68}},
        {"left Super", KEY_LEFTMETA, WindowsKeyCode{0x5B, kExt, 0x5B}},
        {"Menu", KEY_COMPOSE, WindowsKeyCode{0x5D, kExt, 0x5D}},
        {"F12", KEY_F12, WindowsKeyCode{0x58, kPlain, 0x7B}},
        {"ISO extra key", KEY_102ND, WindowsKeyCode{0x56, kPlain, 0xE2}},
        {"Henkan", KEY_HENKAN, WindowsKeyCode{0x79, kPlain, 0x1C}},
        {"Yen", KEY_YEN, WindowsKeyCode{0x7D, kPlain, 0xDC}},
        {"F13", KEY_F13, std::nullopt},
        {"Mute", KEY_MUTE, std::nullopt},
        {"no key", KEY_RESERVED, std::nullopt},
        {"beyond every key", KEY_MAX + 1, std::nullopt},
    };
    // Presence is asserted first, so the fields are compared only when both sides have a code.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WindowsKeyCode> got = TranslateEvdevKey(c.evdev);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->scanCode, c.expected->scanCode);
        EXPECT_EQ(got->extended, c.expected->extended);
        EXPECT_EQ(got->vkCode, c.expected->vkCode);
    }
}

// The table is typed by hand: up to F12 the codes agree but for right Shift and Num Lock.
TEST(KeyCodeTable, UpToF12TheLinuxCodeIsTheScanCode) {
    // ASSERT_TRUE ends the test at the first code in the range that does not translate.
    for (std::uint32_t code = KEY_ESC; code <= KEY_F12; ++code) {
        SCOPED_TRACE(code);
        const std::optional<WindowsKeyCode> key = TranslateEvdevKey(code);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->scanCode, code);
        EXPECT_EQ(key->extended, code == KEY_RIGHTSHIFT || code == KEY_NUMLOCK);
    }
}

// Strokes fed in order to one builder, with the messages expected back.
struct StrokeCase {
    const char* name;
    std::vector<KeyStroke> strokes;
    std::vector<std::uint32_t> messages;  // one per stroke of a known key
};

// Stroke makers with time 0. The third field is the time copied into the record, as the right Ctrl
// release below shows.
constexpr KeyStroke Down(std::uint32_t code) {
    return {code, KeyAction::Press, 0};
}
constexpr KeyStroke Up(std::uint32_t code) {
    return {code, KeyAction::Release, 0};
}
constexpr KeyStroke Again(std::uint32_t code) {
    return {code, KeyAction::Repeat, 0};
}

// The message form follows the modifier state after the stroke is applied. It is a system form
// while some Alt is held and no Ctrl is. So the Alt press itself is SysKeyDown but the last Alt
// release is KeyUp, and releasing Ctrl while Alt stays down gives SysKeyUp. A repeat is reported
// as another KeyDown.
TEST(KeyRecordBuilder, UsesTheSystemFormsWhileAltIsHeldWithoutCtrl) {
    using namespace KeyMessage;
    const StrokeCase cases[] = {
        {"plain key", {Down(KEY_A), Again(KEY_A), Up(KEY_A)}, {KeyDown, KeyDown, KeyUp}},
        {"Alt+Tab",
         {Down(KEY_LEFTALT), Down(KEY_TAB), Up(KEY_TAB), Up(KEY_LEFTALT)},
         {SysKeyDown, SysKeyDown, SysKeyUp, KeyUp}},
        {"right Alt counts as Alt",
         {Down(KEY_RIGHTALT), Down(KEY_F4), Up(KEY_F4)},
         {SysKeyDown, SysKeyDown, SysKeyUp}},
        {"one Alt still held",
         {Down(KEY_LEFTALT), Down(KEY_RIGHTALT), Up(KEY_LEFTALT), Down(KEY_X)},
         {SysKeyDown, SysKeyDown, SysKeyUp, SysKeyDown}},
        {"Ctrl+Alt",
         {Down(KEY_LEFTCTRL), Down(KEY_LEFTALT), Down(KEY_Q), Up(KEY_LEFTCTRL), Down(KEY_Q)},
         {KeyDown, KeyDown, KeyDown, SysKeyUp, SysKeyDown}},
        {"Alt released before the key",
         {Down(KEY_LEFTALT), Down(KEY_A), Up(KEY_LEFTALT), Up(KEY_A)},
         {SysKeyDown, SysKeyDown, KeyUp, KeyUp}},
        {"an unknown key between",
         {Down(KEY_LEFTALT), Down(KEY_F13), Down(KEY_A)},
         {SysKeyDown, SysKeyDown}},
    };
    // A new builder for each case, so held modifiers do not carry over.
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CKeyRecordBuilder builder;
        std::vector<std::uint32_t> messages;
        for (const KeyStroke& stroke : c.strokes)
            if (const std::optional<KeyHookEvent> event = builder.Next(stroke))
                messages.push_back(event->message);
        EXPECT_EQ(messages, c.messages);
    }
}

// Releasing right Ctrl while left Alt is held sets the extended, Alt-down and key-up flags
// together. After Reset the builder no longer counts Alt as held, so A gives a plain KeyDown with
// no flags.
TEST(KeyRecordBuilder, FillsTheRecordAndForgetsModifiersOnReset) {
    CKeyRecordBuilder builder;
    builder.Next(Down(KEY_LEFTALT));
    const std::optional<KeyHookEvent> up = builder.Next({KEY_RIGHTCTRL, KeyAction::Release, 1234});
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->record.vkCode, 0xA3u);
    EXPECT_EQ(up->record.scanCode, 0x1Du);
    EXPECT_EQ(up->record.flags, kExtendedKeyFlag | kAltDownFlag | kKeyUpFlag);
    EXPECT_EQ(up->record.time, 1234u);

    builder.Reset();
    const std::optional<KeyHookEvent> down = builder.Next(Down(KEY_A));
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->message, KeyMessage::KeyDown);
    EXPECT_EQ(down->record.flags, 0u);
}

// Back and Forward share the extra-button messages and are told apart by mouseData, which is 1 or
// 2 shifted left by 16. The other buttons leave mouseData at 0. Position and time pass through
// unchanged, even a negative x.
TEST(MouseHookEvent, NamesTheButtonByMessageAndExtraButtonNumber) {
    struct Case {
        CaptureButton button;
        bool pressed;
        std::uint32_t message;
        std::uint32_t mouseData;
    };
    const Case cases[] = {
        {CaptureButton::Left, true, MouseHookMessage::LeftDown, 0},
        {CaptureButton::Left, false, MouseHookMessage::LeftUp, 0},
        {CaptureButton::Right, true, MouseHookMessage::RightDown, 0},
        {CaptureButton::Middle, false, MouseHookMessage::MiddleUp, 0},
        {CaptureButton::Back, true, MouseHookMessage::ExtraDown, 0x10000},
        {CaptureButton::Forward, false, MouseHookMessage::ExtraUp, 0x20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const MouseHookEvent event = MakeMouseHookEvent({c.button, c.pressed, -5, 700, 99});
        EXPECT_EQ(event.message, c.message);
        EXPECT_EQ(event.record.mouseData, c.mouseData);
        EXPECT_EQ(event.record.x, -5);
        EXPECT_EQ(event.record.y, 700);
        EXPECT_EQ(event.record.time, 99u);
    }
}

// With the variable unset or set to auto, the xcb platform tries x11 first and other platforms try
// the window backend. A named backend is used on any platform, whatever its letter case, and the
// unknown value here gives window. No backend is running before Start.
TEST(KeyCaptureChoice, FollowsTheVariableAndThePlatform) {
    struct Case {
        const char* value;
        const char* platform;
        std::string_view firstTried;
    };
    const Case cases[] = {
        {nullptr, "xcb", "x11"},   {nullptr, "wayland", "window"},
        {"auto", "xcb", "x11"},    {"window", "xcb", "window"},
        {"X11", "wayland", "x11"}, {"evdev", "wayland", "evdev"},
        {"evdev", "xcb", "evdev"}, {"joystick", "offscreen", "window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "unset") + " on " + c.platform);
        // Sets the variable for this case only; nullptr leaves it unset.
        const CScopedEnv env(kCaptureVariable, c.value);
        const auto capture = MakeKeyCapture(CaptureChoiceFromEnvironment(), c.platform);
        EXPECT_EQ(capture->Name(), c.firstTried);
        EXPECT_FALSE(capture->IsRunning());
    }
}

// A test backend that can be told to fail, for the chain's order.
std::unique_ptr<CInjectedKeyCapture> Injected(bool startFails) {
    // Start on this backend fails when startFails is true.
    auto capture = std::make_unique<CInjectedKeyCapture>();
    capture->SetStartFails(startFails);
    return capture;
}

// Evdev fails because the folder's only file is not a device, the window backend fails without a
// GUI application, and the first injected backend is set to fail, so the last one runs. Its Feed
// gives true while it runs and false after Stop.
TEST(KeyCaptureFallback, RunsTheFirstBackendThatStarts) {
    const CTempFolder devices;
    WriteText(devices / "event0", "not a device");  // opens, but answers no device question
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends;
    backends.push_back(MakeEvdevKeyCapture(devices.Path(), devices / "uinput"));
    backends.push_back(MakeWindowKeyCapture());  // no GUI application here
    backends.push_back(Injected(true));
    auto last = Injected(false);
    CInjectedKeyCapture& injected = *last;
    backends.push_back(std::move(last));
    const auto capture = MakeFallbackKeyCapture(std::move(backends));

    std::vector<std::uint32_t> seen;
    ASSERT_TRUE(capture->Start([&](const KeyStroke& s) {
        seen.push_back(s.evdevCode);
        return true;
    }));
    EXPECT_TRUE(capture->IsRunning());
    EXPECT_EQ(capture->Name(), "injected");
    EXPECT_EQ(injected.Feed({Down(KEY_B)}), std::vector<bool>{true});
    EXPECT_EQ(seen, std::vector<std::uint32_t>{KEY_B});

    capture->Stop();
    EXPECT_FALSE(injected.IsRunning());
    EXPECT_EQ(capture->Name(), "injected") << "the one that ran last";
    EXPECT_EQ(injected.Feed({Down(KEY_B)}), std::vector<bool>{false});
}

// An empty folder and a missing one both keep evdev from starting, and the last backend is set to
// fail, so Start fails and nothing runs.
TEST(KeyCaptureFallback, FailsWhenNoBackendStarts) {
    const CTempFolder empty;
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends;
    backends.push_back(MakeEvdevKeyCapture(empty.Path(), empty / "uinput"));
    backends.push_back(MakeEvdevKeyCapture(empty / "missing", empty / "uinput"));
    backends.push_back(Injected(true));
    const auto capture = MakeFallbackKeyCapture(std::move(backends));
    EXPECT_FALSE(capture->Start([](const KeyStroke&) { return true; }));
    EXPECT_FALSE(capture->IsRunning());
    EXPECT_EQ(capture->Name(), "evdev") << "the first one tried";
}

// The factories set here decide what MakeKeyCapture and MakeMouseCapture build. Setting empty
// functions brings back the default makers, as the last two checks show.
TEST(KeyCaptureFactory, TestsSubstituteWhatTheProgramMakes) {
    SetKeyCaptureFactory([] { return std::make_unique<CInjectedKeyCapture>(); });
    SetMouseCaptureFactory([] { return std::make_unique<CInjectedMouseCapture>(); });
    EXPECT_EQ(MakeKeyCapture()->Name(), "injected");
    EXPECT_TRUE(MakeMouseCapture()->Start([](const MouseClick&) {}));

    SetKeyCaptureFactory({});
    SetMouseCaptureFactory({});
    EXPECT_NE(MakeKeyCapture()->Name(), "injected");
    EXPECT_FALSE(MakeMouseCapture()->Start([](const MouseClick&) {}))
        << "the window source needs a GUI application";
}

}  // namespace
