#pragma once
// Keystrokes and mouse clicks seen while the program records a macro or captures a key
// for a key assignment. The keyboard capture keeps the keys it takes from every other
// program (as far as its backend can); the mouse source only watches. Both report in the
// layout the macro and key assignment code reads: Windows scan codes, virtual keys and
// message codes.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Records and message codes ----

// One keystroke. Receivers get it by address during a synchronous call and copy it.
struct KeyHookRecord {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;  // set-1 make code without the E0 prefix
    std::uint32_t flags = 0;
    std::uint32_t time = 0;  // milliseconds, TickCount() when the key was seen
    std::uintptr_t extra = 0;
};
inline constexpr std::uint32_t kExtendedKeyFlag = 0x01;  // the key's code has the E0 prefix
inline constexpr std::uint32_t kAltDownFlag = 0x20;      // an Alt key is held
inline constexpr std::uint32_t kKeyUpFlag = 0x80;        // the key goes up

// One mouse button going down or up, at a screen point.
struct MouseHookRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t mouseData = 0;  // extra buttons: the button number in the high 16 bits
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extra = 0;
};
inline constexpr std::uint32_t kBackButtonNumber = 1;
inline constexpr std::uint32_t kForwardButtonNumber = 2;
inline constexpr int kButtonNumberShift = 16;

// wParam of a keystroke. The system forms while an Alt key is held without Ctrl.
namespace KeyMessage {
inline constexpr std::uint32_t KeyDown = 0x0100;
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t SysKeyDown = 0x0104;
inline constexpr std::uint32_t SysKeyUp = 0x0105;
}  // namespace KeyMessage

// wParam of a mouse button record.
namespace MouseHookMessage {
inline constexpr std::uint32_t LeftDown = 0x0201;
inline constexpr std::uint32_t LeftUp = 0x0202;
inline constexpr std::uint32_t RightDown = 0x0204;
inline constexpr std::uint32_t RightUp = 0x0205;
inline constexpr std::uint32_t MiddleDown = 0x0207;
inline constexpr std::uint32_t MiddleUp = 0x0208;
inline constexpr std::uint32_t ExtraDown = 0x020B;
inline constexpr std::uint32_t ExtraUp = 0x020C;
}  // namespace MouseHookMessage

// What a capture is for: which message its keys and clicks are reported with.
enum class HookMode : int {
    None = 0,
    SingleKey = 1,
    HitKey = 2,
    MacroAppend = 4,
    MacroInsertBefore = 8,
    MacroInsertAfter = 16,
    MacroReplace = 32,
    MouseSingleKey = 256,
    MouseHitKey = 512,
    MouseMacro = 1024,
};

// Virtual-key codes the capture treats by name: the lock keys are never kept from the
// desktop, so that their lights and states stay right.
namespace VirtualKey {
inline constexpr std::uint32_t CapsLock = 0x14;
inline constexpr std::uint32_t NumLock = 0x90;
inline constexpr std::uint32_t ScrollLock = 0x91;
}  // namespace VirtualKey

bool IsLockKey(std::uint32_t vkCode);

// ---- Key codes ----

// A Linux key code (linux/input-event-codes.h; an X keycode and a Qt native scan code
// are 8 more) as the Windows keyboard reports it.
struct WindowsKeyCode {
    std::uint32_t scanCode = 0;
    bool extended = false;
    std::uint32_t vkCode = 0;  // best effort beyond the lock keys
};
inline constexpr std::uint32_t kNativeScanCodeOffset = 8;

// Nothing for a key the table does not know.
std::optional<WindowsKeyCode> TranslateEvdevKey(std::uint32_t evdevCode);

// ---- Keystrokes from a capture backend ----

enum class KeyAction { Press, Release, Repeat };

struct KeyStroke {
    std::uint32_t evdevCode = 0;
    KeyAction action = KeyAction::Press;
    std::uint32_t time = 0;  // milliseconds; the real backends stamp TickCount()
};

// A keystroke ready for the receivers: the message for wParam and the record.
struct KeyHookEvent {
    std::uint32_t message = 0;
    KeyHookRecord record;
};

// Turns a stream of keystrokes into records, following the Alt and Ctrl keys for the
// system message forms. Repeats come out as further key-downs.
class CKeyRecordBuilder {
public:
    // Nothing for a key without a Windows code; its up and down still count.
    std::optional<KeyHookEvent> Next(const KeyStroke& stroke);
    void Reset();  // forgets which modifiers are held

private:
    std::vector<std::uint32_t> m_heldModifiers;  // evdev codes
};

// Called on the UI thread for every keystroke while a capture runs. True keeps the key
// from everything else (our own widgets included).
using KeySink = std::function<bool(const KeyStroke&)>;

// A way of taking the keyboard. All calls on the UI thread; the sink may stop or restart
// the capture from inside its call.
class IKeyCaptureBackend {
public:
    virtual ~IKeyCaptureBackend() = default;
    // False when this backend cannot capture here; it then holds nothing.
    virtual bool Start(KeySink sink) = 0;
    virtual void Stop() = 0;  // releases everything Start took; harmless when stopped
    virtual bool IsRunning() const = 0;
    virtual std::string_view Name() const = 0;
};

// The backends. "x11": an application-wide key filter and an X keyboard grab on our
// active window, so keys the desktop would take reach us and no other program; fails off
// X11 or without a window to grab with. "window": the same filter without the grab:
// keys reach us while our window has the focus. "evdev": exclusive grabs of every
// keyboard device under `deviceFolder` the user may open, read on the UI thread; keys
// the sink passes on are written back through `uinputPath` (when it cannot be opened,
// they are lost while the capture runs). Fails when no keyboard can be grabbed.
std::unique_ptr<IKeyCaptureBackend> MakeX11KeyCapture();
std::unique_ptr<IKeyCaptureBackend> MakeWindowKeyCapture();
std::unique_ptr<IKeyCaptureBackend> MakeEvdevKeyCapture(std::string deviceFolder = "/dev/input",
                                                        std::string uinputPath = "/dev/uinput");

// Tries `backends` in order and runs the first that starts.
std::unique_ptr<IKeyCaptureBackend> MakeFallbackKeyCapture(
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends);

// What TOLMI_INPUT_CAPTURE asks for: "x11", "window", "evdev" or "auto" (unset or
// anything else). Auto is x11 on X11 and window elsewhere; evdev only when asked,
// because grabbing devices needs rights and reaches past the desktop.
enum class CaptureChoice { Auto, X11, Window, Evdev };
inline constexpr const char* kCaptureVariable = "TOLMI_INPUT_CAPTURE";
CaptureChoice CaptureChoiceFromEnvironment();

// The backends for `choice` on the Qt platform `platformName`, each falling back to the
// next: evdev to auto, x11 to window.
std::unique_ptr<IKeyCaptureBackend> MakeKeyCapture(CaptureChoice choice,
                                                   std::string_view platformName);
// What the program uses: the test factory when one is set, else the environment's
// choice on the running Qt platform.
std::unique_ptr<IKeyCaptureBackend> MakeKeyCapture();

// ---- Mouse clicks ----

enum class CaptureButton { Left, Right, Middle, Back, Forward };

struct MouseClick {
    CaptureButton button = CaptureButton::Left;
    bool pressed = true;
    std::int32_t x = 0;  // screen point
    std::int32_t y = 0;
    std::uint32_t time = 0;
};

struct MouseHookEvent {
    std::uint32_t message = 0;
    MouseHookRecord record;
};
MouseHookEvent MakeMouseHookEvent(const MouseClick& click);

using MouseSink = std::function<void(const MouseClick&)>;

// Watches mouse buttons for macro recording; never keeps a click from anything. UI
// thread; the sink may stop or restart the source from inside its call.
class IMouseCaptureSource {
public:
    virtual ~IMouseCaptureSource() = default;
    virtual bool Start(MouseSink sink) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// Clicks on the program's own windows (an application-wide filter of the GUI
// application); false from Start without one.
std::unique_ptr<IMouseCaptureSource> MakeWindowMouseCapture();
// The test factory's source when one is set, else the window source.
std::unique_ptr<IMouseCaptureSource> MakeMouseCapture();

// ---- Tests ----

// Tests substitute what MakeKeyCapture() and MakeMouseCapture() make, for code that makes
// its own; an empty function restores the real ones.
using KeyCaptureFactory = std::function<std::unique_ptr<IKeyCaptureBackend>()>;
using MouseCaptureFactory = std::function<std::unique_ptr<IMouseCaptureSource>()>;
void SetKeyCaptureFactory(KeyCaptureFactory factory);
void SetMouseCaptureFactory(MouseCaptureFactory factory);

// A keyboard capture fed by the test: each stroke goes to the sink at once.
class CInjectedKeyCapture final : public IKeyCaptureBackend {
public:
    bool Start(KeySink sink) override;
    void Stop() override;
    bool IsRunning() const override { return m_running; }
    std::string_view Name() const override { return "injected"; }

    void SetStartFails(bool fails) { m_startFails = fails; }
    // Whether the sink kept each stroke; false for strokes fed while stopped.
    std::vector<bool> Feed(std::span<const KeyStroke> strokes);
    std::vector<bool> Feed(std::initializer_list<KeyStroke> strokes);

private:
    KeySink m_sink;
    bool m_running = false;
    bool m_startFails = false;
};

// A mouse source fed by the test.
class CInjectedMouseCapture final : public IMouseCaptureSource {
public:
    bool Start(MouseSink sink) override;
    void Stop() override { m_running = false; }
    bool IsRunning() const override { return m_running; }

    // False when stopped (the click goes nowhere).
    bool Click(const MouseClick& click);

private:
    MouseSink m_sink;
    bool m_running = false;
};
