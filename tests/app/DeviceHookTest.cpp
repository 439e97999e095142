// The main window's keyboard and mouse hooks: what reaches the window in each mode, which
// keys are kept from other programs, and the in-window capture on real Qt events.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <vector>

#include "AppTestSupport.h"
#include "app/DeviceHook.h"

namespace {

// One delivered message. Only the record that matches the message kind in wParam is filled; the
// other one stays default-constructed.
struct HookMessage {
    std::uint32_t msg = 0;
    WPARAM wParam = 0;
    KeyHookRecord key;
    MouseHookRecord mouse;
};

// Decides which record type lParam points to. Any wParam outside these four codes is read as a
// mouse record, so the key codes must not share values with the mouse hook message codes.
bool IsKeyMessage(WPARAM wParam) {
    return wParam == KeyMessage::KeyDown || wParam == KeyMessage::KeyUp ||
           wParam == KeyMessage::SysKeyDown || wParam == KeyMessage::SysKeyUp;
}

// A window that copies each record while the hook's call lasts.
class CHookTarget : public IMessageTarget {
public:
    // The window handle exists only while this object does: it is registered in the constructor
    // and unregistered in the destructor.
    CHookTarget() : m_window(RegisterMessageTarget(this)) {}
    ~CHookTarget() override { UnregisterMessageTarget(m_window); }
    WindowHandle Window() const { return m_window; }

    // The record behind lParam is copied into the message before anything else runs, because it is
    // valid only during this call. The message is pushed before onMessage runs, so the order of
    // messages holds even when the callback re-installs or removes the hook.
    LRESULT HandleMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        HookMessage received{msg, wParam, {}, {}};
        if (IsKeyMessage(wParam))
            received.key = *reinterpret_cast<const KeyHookRecord*>(lParam);
        else
            received.mouse = *reinterpret_cast<const MouseHookRecord*>(lParam);
        messages.push_back(received);
        // A copy: the call may replace onMessage.
        if (const auto call = onMessage) call(received);
        // Marks every message as consumed, so no default handling follows for it.
        handled = true;
        return 0;
    }

    std::vector<HookMessage> messages;
    std::function<void(const HookMessage&)> onMessage;

private:
    WindowHandle m_window;
};

// Tests find the id the hook posted with by registering the same name again. This relies on equal
// names always giving equal ids.
std::uint32_t Registered(std::string_view name) {
    return RegisterWindowMessage(name);
}

// Strokes built with Down and Up carry a time of 0. Tests that check timestamps build their
// strokes directly instead.
KeyStroke Down(std::uint32_t code) {
    return {code, KeyAction::Press, 0};
}
KeyStroke Up(std::uint32_t code) {
    return {code, KeyAction::Release, 0};
}

class DeviceHookTest : public ::testing::Test {
protected:
    // Raw pointers to the captures are taken before ownership moves into the hook. They stay
    // usable for injecting events only as long as hook is alive.
    DeviceHookTest() {
        auto keyCapture = std::make_unique<CInjectedKeyCapture>();
        auto mouseCapture = std::make_unique<CInjectedMouseCapture>();
        keys = keyCapture.get();
        mouse = mouseCapture.get();
        hook = std::make_unique<CDeviceHook>(std::move(keyCapture), std::move(mouseCapture));
    }

    // Lists the message ids in the order they arrived, so a test can compare them with a single
    // vector.
    std::vector<std::uint32_t> Msgs() const {
        std::vector<std::uint32_t> msgs;
        for (const HookMessage& m : target.messages) msgs.push_back(m.msg);
        return msgs;
    }
    std::vector<WPARAM> WParams() const {
        std::vector<WPARAM> codes;
        for (const HookMessage& m : target.messages) codes.push_back(m.wParam);
        return codes;
    }

    CHookTarget target;
    CInjectedKeyCapture* keys = nullptr;     // owned by the hook
    CInjectedMouseCapture* mouse = nullptr;  // owned by the hook
    // Declared after target, so it is destroyed first, and the hook never outlives the window it
    // reports to.
    std::unique_ptr<CDeviceHook> hook;
};

// KEY_A is expected to arrive as scan code 0x1E and virtual key 0x41 with no extended flag. The
// auto-repeat stroke is reported as a second KeyDown rather than a separate code. Each stroke's
// time value is carried unchanged into the record's time field.
TEST_F(DeviceHookTest, MacroKeysArriveWithTheirMessageCodeAndRecord) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroAppend, target.Window(), true, false));
    EXPECT_TRUE(hook->IsInstalled());

    // Feed returns one flag per stroke, saying whether the capture kept that stroke from other
    // programs. In this mode all three strokes are expected to be kept.
    const std::vector<bool> kept = keys->Feed({{KEY_A, KeyAction::Press, 1000},
                                               {KEY_A, KeyAction::Repeat, 1030},
                                               {KEY_A, KeyAction::Release, 1100}});

    EXPECT_EQ(kept, (std::vector<bool>{true, true, true}));
    const std::uint32_t macro = Registered(HookMessageName::KeyMacro);
    EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{macro, macro, macro}));
    EXPECT_EQ(WParams(),
              (std::vector<WPARAM>{KeyMessage::KeyDown, KeyMessage::KeyDown, KeyMessage::KeyUp}));
    ASSERT_EQ(target.messages.size(), 3u);
    const KeyHookRecord& down = target.messages[0].key;
    EXPECT_EQ(down.scanCode, 0x1Eu);
    EXPECT_EQ(down.vkCode, 0x41u);
    EXPECT_EQ(down.flags & kExtendedKeyFlag, 0u);
    EXPECT_EQ(down.time, 1000u);
    EXPECT_EQ(target.messages[2].key.time, 1100u);
}

// While Alt is down, Alt's own press and the Tab press and release use the Sys forms. The final
// release of Alt itself arrives as a plain KeyUp, because Alt is no longer held at that point.
TEST_F(DeviceHookTest, KeysWhileAltIsHeldArriveInTheSystemForms) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroAppend, target.Window(), true, false));
    keys->Feed({Down(KEY_LEFTALT), Down(KEY_TAB), Up(KEY_TAB), Up(KEY_LEFTALT)});
    EXPECT_EQ(WParams(), (std::vector<WPARAM>{KeyMessage::SysKeyDown, KeyMessage::SysKeyDown,
                                              KeyMessage::SysKeyUp, KeyMessage::KeyUp}));
}

// Lock keys are reported to the window but not kept, so the desktop still toggles its lock state.
// F13 is not reported yet still kept, which shows that keeping does not depend on reporting.
TEST_F(DeviceHookTest, LockKeysReachTheDesktopEveryOtherKeyIsKept) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::HitKey, target.Window(), true, false));
    struct Case {
        const char* name;
        std::uint32_t code;
        bool reported;
        bool kept;
    };
    const Case cases[] = {
        {"Caps Lock", KEY_CAPSLOCK, true, false},     {"Num Lock", KEY_NUMLOCK, true, false},
        {"Scroll Lock", KEY_SCROLLLOCK, true, false}, {"A", KEY_A, true, true},
        {"Super", KEY_LEFTMETA, true, true},          {"Escape", KEY_ESC, true, true},
        {"F13, unknown here", KEY_F13, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.messages.clear();
        // Each case sends a press and a release, so a reported key yields two messages and each
        // Feed returns two flags.
        EXPECT_EQ(keys->Feed({Down(c.code), Up(c.code)}), (std::vector<bool>{c.kept, c.kept}));
        EXPECT_EQ(target.messages.size(), c.reported ? 2u : 0u);
    }
}

// Mode None and the out-of-range value 3 report nothing, yet the key is still kept. Mode() returns
// whatever value was installed, including the invalid one.
TEST_F(DeviceHookTest, EachModeReportsKeysWithItsOwnMessage) {
    struct Case {
        HookMode mode;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {HookMode::SingleKey, HookMessageName::KeySingleKey},
        {HookMode::HitKey, HookMessageName::KeyHitKey},
        {HookMode::MacroAppend, HookMessageName::KeyMacro},
        {HookMode::MacroInsertBefore, HookMessageName::KeyMacroPrevious},
        {HookMode::MacroInsertAfter, HookMessageName::KeyMacroLater},
        {HookMode::MacroReplace, HookMessageName::KeyMacroSingle},
        {HookMode::MouseSingleKey, HookMessageName::MouseSingleKey},
        {HookMode::MouseHitKey, HookMessageName::MouseHitKey},
        {HookMode::MouseMacro, HookMessageName::MouseMacro},
        {HookMode::None, std::nullopt},
        {static_cast<HookMode>(3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        target.messages.clear();
        // Each case installs over the previous mode without a RemoveInputHook call between them,
        // so installing must replace any earlier hook.
        ASSERT_TRUE(hook->InstallInputHook(c.mode, target.Window(), true, false));
        EXPECT_EQ(keys->Feed({Down(KEY_Q)}), std::vector<bool>{true});
        if (c.name)
            EXPECT_EQ(Msgs(), std::vector<std::uint32_t>{Registered(*c.name)});
        else
            EXPECT_TRUE(target.messages.empty());
        EXPECT_EQ(hook->Mode(), c.mode);
    }
}

// After removal the mode is still remembered, but a key is no longer kept (Feed gives false) and
// Click gives false. A later install then reports with the new mode's message.
TEST_F(DeviceHookTest, AfterRemovalNothingArrivesAndAnotherModeTakesOver) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroAppend, target.Window(), true, true));
    hook->RemoveInputHook();
    EXPECT_FALSE(hook->IsInstalled());
    EXPECT_FALSE(mouse->IsRunning());
    EXPECT_EQ(hook->Mode(), HookMode::MacroAppend) << "the mode stays";
    EXPECT_EQ(keys->Feed({Down(KEY_A)}), std::vector<bool>{false});
    // The click's fields are the button, a press flag, x, y and a fifth value.
    EXPECT_FALSE(mouse->Click({CaptureButton::Left, true, 1, 2, 0}));
    EXPECT_TRUE(target.messages.empty());

    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroReplace, target.Window(), true, false));
    keys->Feed({Down(KEY_A)});
    EXPECT_EQ(Msgs(), std::vector<std::uint32_t>{Registered(HookMessageName::KeyMacroSingle)});
}

// The old hook is removed before the new capture is tried. A failed start therefore leaves nothing
// installed, while the mode and target keep their old values and the mouse capture is never
// started.
TEST_F(DeviceHookTest, AKeyboardCaptureThatCannotStartChangesNothingElse) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroAppend, target.Window(), true, false));
    CHookTarget other;
    keys->SetStartFails(true);

    EXPECT_FALSE(hook->InstallInputHook(HookMode::MacroReplace, other.Window(), true, true));
    EXPECT_EQ(hook->Mode(), HookMode::MacroAppend);
    EXPECT_EQ(hook->Target(), target.Window());
    EXPECT_FALSE(mouse->IsRunning());
    EXPECT_FALSE(hook->IsInstalled()) << "the old hook went before the new one was tried";
}

// Back and Forward clicks arrive as ExtraDown and ExtraUp. The button number sits in the high 16
// bits of mouseData, and a negative y is passed through unchanged.
TEST_F(DeviceHookTest, MacroModesReportMouseButtonsWithPointAndButtonNumber) {
    struct Case {
        HookMode mode;
        std::string_view name;
    };
    const Case cases[] = {
        {HookMode::MacroAppend, HookMessageName::ClickMacro},
        {HookMode::MacroInsertBefore, HookMessageName::ClickMacroPrevious},
        {HookMode::MacroInsertAfter, HookMessageName::ClickMacroLater},
        {HookMode::MacroReplace, HookMessageName::ClickMacroSingle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.messages.clear();
        // The keyboard is off and the mouse is on, so IsInstalled evidently reflects the keyboard
        // capture only.
        ASSERT_TRUE(hook->InstallInputHook(c.mode, target.Window(), false, true));
        EXPECT_FALSE(hook->IsInstalled()) << "no keyboard capture was asked for";
        mouse->Click({CaptureButton::Back, true, 120, -40, 500});
        mouse->Click({CaptureButton::Forward, false, 121, -41, 520});

        const std::uint32_t msg = Registered(c.name);
        EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{msg, msg}));
        EXPECT_EQ(WParams(),
                  (std::vector<WPARAM>{MouseHookMessage::ExtraDown, MouseHookMessage::ExtraUp}));
        ASSERT_EQ(target.messages.size(), 2u);
        const MouseHookRecord& back = target.messages[0].mouse;
        EXPECT_EQ(back.x, 120);
        EXPECT_EQ(back.y, -40);
        EXPECT_EQ(back.mouseData >> 16, kBackButtonNumber);
        EXPECT_EQ(target.messages[1].mouse.mouseData >> 16, kForwardButtonNumber);
    }
}

// In these modes Click still returns true, because the mouse capture is running, yet no message is
// posted.
TEST_F(DeviceHookTest, KeyCaptureModesReportNoMouseButtons) {
    for (HookMode mode : {HookMode::SingleKey, HookMode::HitKey, HookMode::MouseMacro}) {
        ASSERT_TRUE(hook->InstallInputHook(mode, target.Window(), false, true));
        EXPECT_TRUE(mouse->Click({CaptureButton::Left, true, 5, 5, 0}));
    }
    EXPECT_TRUE(target.messages.empty());
}

// The first key's handler re-installs the hook as HitKey and replaces itself; the second key's
// handler removes the hook. The third key is then neither kept nor reported.
TEST_F(DeviceHookTest, TheReceiverMayEndOrChangeTheCaptureOnAKey) {
    ASSERT_TRUE(hook->InstallInputHook(HookMode::SingleKey, target.Window(), true, false));
    // Replacing onMessage while it is running is why CHookTarget calls a copy of it.
    target.onMessage = [&](const HookMessage&) {
        hook->InstallInputHook(HookMode::HitKey, target.Window(), true, false);
        target.onMessage = [&](const HookMessage&) { hook->RemoveInputHook(); };
    };

    const std::vector<bool> kept = keys->Feed({Down(KEY_A), Down(KEY_B), Down(KEY_C)});

    EXPECT_EQ(kept, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Msgs(), (std::vector<std::uint32_t>{Registered(HookMessageName::KeySingleKey),
                                                  Registered(HookMessageName::KeyHitKey)}));
    EXPECT_FALSE(hook->IsInstalled());
}

// ---- The capture on Qt's own events ----

class CInputWidget : public QWidget {
public:
    // A press is stored as the positive key code and a release as its negation, so one vector
    // keeps both the order and the direction of events.
    std::vector<int> keys;  // Qt key codes, negative on release
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
    void keyReleaseEvent(QKeyEvent* e) override { keys.push_back(-e->key()); }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

// A Qt key event as the window system delivers it: the native scan code is the X keycode.
bool SendKey(QWindow* window, QEvent::Type type, Qt::Key key, std::uint32_t evdevCode,
             bool autoRepeat = false) {
    // An evdev code of 0 stays 0, to model an event that carries no native code. Any other code is
    // shifted into the X keycode range.
    const std::uint32_t native = evdevCode == 0 ? 0 : evdevCode + kNativeScanCodeOffset;
    QKeyEvent event(type, key, Qt::NoModifier, native, 0, 0, QString(), autoRepeat);
    return QCoreApplication::sendEvent(window, &event);
}

class WindowCaptureTest : public ::testing::Test {
protected:
    // The widget is shown so that windowHandle returns a real QWindow; before show it is null.
    WindowCaptureTest() {
        widget.resize(200, 100);
        widget.show();
        window = widget.windowHandle();
    }

    CInputWidget widget;
    QWindow* window = nullptr;
};

// The Start callback keeps every stroke except Caps Lock. A repeat's release and an event with no
// native code give no stroke, but both are still eaten. The kept/passed result decides whether the
// widget sees the key.
TEST_F(WindowCaptureTest, EatsTheKeysOfOurWindowsUntilStopped) {
    const auto capture = MakeWindowKeyCapture();
    std::vector<std::pair<std::uint32_t, KeyAction>> strokes;
    ASSERT_TRUE(capture->Start([&](const KeyStroke& s) {
        strokes.emplace_back(s.evdevCode, s.action);
        return s.evdevCode != KEY_CAPSLOCK;
    }));
    ASSERT_NE(window, nullptr);

    struct Case {
        const char* name;
        QEvent::Type type;
        Qt::Key key;
        std::uint32_t evdev;
        bool autoRepeat;
        std::optional<KeyAction> stroke;
        bool reachesWidget;
    };
    const Case cases[] = {
        {"press", QEvent::KeyPress, Qt::Key_A, KEY_A, false, KeyAction::Press, false},
        {"repeat", QEvent::KeyPress, Qt::Key_A, KEY_A, true, KeyAction::Repeat, false},
        {"release of a repeat", QEvent::KeyRelease, Qt::Key_A, KEY_A, true, std::nullopt, false},
        {"release", QEvent::KeyRelease, Qt::Key_A, KEY_A, false, KeyAction::Release, false},
        {"passed on", QEvent::KeyPress, Qt::Key_CapsLock, KEY_CAPSLOCK, false, KeyAction::Press,
         true},
        {"no native code", QEvent::KeyPress, Qt::Key_B, 0, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strokes.clear();
        widget.keys.clear();
        SendKey(window, c.type, c.key, c.evdev, c.autoRepeat);
        if (c.stroke)
            EXPECT_EQ(strokes,
                      (std::vector<std::pair<std::uint32_t, KeyAction>>{{c.evdev, *c.stroke}}));
        else
            EXPECT_TRUE(strokes.empty());
        EXPECT_EQ(!widget.keys.empty(), c.reachesWidget);
    }

    // No shortcut of ours may take a key meant for the capture.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier,
                       KEY_S + kNativeScanCodeOffset, 0, 0);
    // The event is ignored first, so that an accepted result can only come from the capture. In
    // Qt, accepting ShortcutOverride delivers the key as a normal key event instead of firing a
    // shortcut.
    shortcut.ignore();
    EXPECT_TRUE(QCoreApplication::sendEvent(window, &shortcut));
    EXPECT_TRUE(shortcut.isAccepted());

    capture->Stop();
    strokes.clear();
    SendKey(window, QEvent::KeyPress, Qt::Key_A, KEY_A);
    EXPECT_EQ(widget.keys, std::vector<int>{Qt::Key_A});
    EXPECT_TRUE(strokes.empty());
}

// The capture reports x11 until Start; after Start it reports window and eats keys sent to our
// window.
TEST_F(WindowCaptureTest, OffX11TheX11CaptureFallsBackToTheWindowCapture) {
    const auto capture = MakeKeyCapture(CaptureChoice::X11, "xcb");
    EXPECT_EQ(capture->Name(), "x11");
    ASSERT_TRUE(capture->Start([](const KeyStroke&) { return true; }));
    EXPECT_EQ(capture->Name(), "window");
    SendKey(window, QEvent::KeyPress, Qt::Key_A, KEY_A);
    EXPECT_TRUE(widget.keys.empty());
}

// The click position reported is the global one, 1030,2040, not the local 30,40. The key is eaten
// while the click still reaches the widget.
TEST_F(WindowCaptureTest, TheHookReportsRealKeysAndClicksAndLetsGoWhenDestroyed) {
    CHookTarget target;
    auto hook = std::make_unique<CDeviceHook>(MakeWindowKeyCapture(), MakeWindowMouseCapture());
    ASSERT_TRUE(hook->InstallInputHook(HookMode::MacroAppend, target.Window(), true, true));
    EXPECT_EQ(hook->CaptureBackendName(), "window");

    SendKey(window, QEvent::KeyPress, Qt::Key_A, KEY_A);
    const QPointF local(30, 40);
    const QPointF global(1030, 2040);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::BackButton, Qt::BackButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::BackButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);

    ASSERT_EQ(target.messages.size(), 3u);
    EXPECT_EQ(target.messages[0].msg, Registered(HookMessageName::KeyMacro));
    EXPECT_EQ(target.messages[0].key.scanCode, 0x1Eu);
    EXPECT_EQ(target.messages[1].msg, Registered(HookMessageName::ClickMacro));
    EXPECT_EQ(target.messages[1].wParam, MouseHookMessage::ExtraDown);
    EXPECT_EQ(target.messages[1].mouse.x, 1030);
    EXPECT_EQ(target.messages[1].mouse.y, 2040);
    EXPECT_EQ(target.messages[1].mouse.mouseData >> 16, kBackButtonNumber);
    EXPECT_EQ(target.messages[2].wParam, MouseHookMessage::ExtraUp);
    EXPECT_TRUE(widget.keys.empty());
    EXPECT_EQ(widget.clicks, 1) << "a click is watched, never kept";

    // Destroying the hook stops its captures: the next key reaches the widget and no further
    // message is posted.
    hook.reset();
    SendKey(window, QEvent::KeyPress, Qt::Key_A, KEY_A);
    EXPECT_EQ(widget.keys, std::vector<int>{Qt::Key_A});
    EXPECT_EQ(target.messages.size(), 3u);
}

}  // namespace
