// The capture backends on Qt's own events, the choice between backends, the mouse source
// and the sources tests feed.
#include "platform/InputCapture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "platform/Events.h"
#include "platform/Platform.h"

namespace {

// The name Qt reports for its X11 platform. The X keyboard grab and the X11 entry of the auto
// backend list are tried only when the running platform matches it.
constexpr std::string_view kX11Platform = "xcb";

// Null both without an application object and when the application is only a QCoreApplication, so
// both the key and the mouse capture fail to start without a GUI.
QGuiApplication* GuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Input reaches one of our windows first and then, as the same event, the widget inside
// it and that widget's parents: it counts once, at the window. Events code sends straight
// to a widget are not input and pass by.
bool CountsHere(const QObject* receiver) {
    // isWindowType() is true for QWindow objects and false for widgets. One key press delivered to
    // a window and then to its focus widget therefore passes this test only once.
    return receiver->isWindowType();
}

// Nothing for a key without a Linux code (a synthetic event) and for the release half of
// an auto-repeat, which the repeat's press stands for.
std::optional<KeyStroke> StrokeOf(const QKeyEvent& key) {
    // The native scan code is the X keycode, kNativeScanCodeOffset above the Linux code. Example:
    // KEY_A (30) arrives as 38, and 38 - 8 gives 30 back. A value below the offset cannot map
    // back.
    const std::uint32_t native = key.nativeScanCode();
    if (native < kNativeScanCodeOffset) return std::nullopt;
    const bool pressed = key.type() == QEvent::KeyPress;
    // Only the release half of an auto-repeat is dropped. The repeated press still comes through
    // and is labelled Repeat below.
    if (!pressed && key.isAutoRepeat()) return std::nullopt;
    KeyStroke stroke;
    stroke.evdevCode = native - kNativeScanCodeOffset;
    stroke.action = !pressed             ? KeyAction::Release
                    : key.isAutoRepeat() ? KeyAction::Repeat
                                         : KeyAction::Press;
    // Stamped when Qt delivers the event, so the time includes any queueing delay.
    stroke.time = TickCount();
    return stroke;
}

// Calls a function for the events of the whole application while installed.
class CEventFilter final : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    // The handler is called for every event the application dispatches. Its true result stops that
    // event.
    explicit CEventFilter(Handler handler) : m_handler(std::move(handler)) {}

    // Fails without a GUI application. Installing the filter on the application object lets it see
    // events for every object in the program.
    bool Install() {
        QGuiApplication* app = GuiApplication();
        if (app == nullptr) return false;
        app->installEventFilter(this);
        return true;
    }
    // Qt ignores removal of a filter that was never installed, so this is harmless after a failed
    // Install.
    void Remove() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return m_handler(receiver, event);
    }

private:
    Handler m_handler;
};

// The window that holds the X keyboard grab: the active one, else any shown one.
QWindow* GrabWindow() {
    // The focus window is preferred. Otherwise the first visible top-level window in Qt's list is
    // used, and nullptr makes the X11 grab fail.
    if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) return window;
    return nullptr;
}

// Key events of the whole application, with an X keyboard grab when asked for.
class CQtKeyCapture final : public IKeyCaptureBackend {
public:
    enum class Grab { None, X11 };
    // The filter's handler captures this. The filter is a member, and the destructor's Stop()
    // removes it before the object goes away.
    explicit CQtKeyCapture(Grab grab)
        : m_grab(grab), m_filter([this](QObject* r, QEvent* e) { return OnEvent(r, e); }) {}
    ~CQtKeyCapture() override { Stop(); }

    // Stop() first releases any earlier grab and filter. The grab is then taken before the sink is
    // stored and the filter installed, and a missing GUI fails before any grab is tried.
    bool Start(KeySink sink) override {
        Stop();
        if (GuiApplication() == nullptr || !TakeGrab()) return false;
        m_sink = std::move(sink);
        m_running = m_filter.Install();
        return m_running;
    }
    // Does nothing unless running. The filter is removed first, so no key reaches the sink while
    // the grab is being released.
    void Stop() override {
        if (!m_running) return;
        m_running = false;
        m_filter.Remove();
        // QPointer turns null if the grab window was destroyed meanwhile, and the ungrab is then
        // skipped.
        if (m_grabWindow) {
            m_grabWindow->setKeyboardGrabEnabled(false);
            // Qt buffers the ungrab until it next talks to the server; until then other
            // programs would still get no keys.
            QGuiApplication::sync();
        }
        m_grabWindow.clear();
    }
    bool IsRunning() const override { return m_running; }
    // Reports the configured grab, not whether it succeeded. The trailing return covers an
    // out-of-range enum value.
    std::string_view Name() const override {
        switch (m_grab) {
            case Grab::None:
                return "window";
            case Grab::X11:
                return "x11";
        }
        return "window";
    }

private:
    // Grab::None needs nothing. Grab::X11 fails off the xcb platform, without a window to grab
    // with, or when Qt refuses the grab, and in those cases nothing is held.
    bool TakeGrab() {
        switch (m_grab) {
            case Grab::None:
                return true;
            case Grab::X11:
                break;
        }
        if (QGuiApplication::platformName().toStdString() != kX11Platform) return false;
        QWindow* window = GrabWindow();
        if (window == nullptr || !window->setKeyboardGrabEnabled(true)) return false;
        m_grabWindow = window;
        return true;
    }

    bool OnEvent(QObject* receiver, QEvent* event) {
        const QEvent::Type type = event->type();
        // A ShortcutOverride precedes each key press.
        if (type == QEvent::ShortcutOverride) {
            // Claimed for the focus widget, so that no shortcut of ours takes a key
            // meant for the capture.
            event->accept();
            return true;
        }
        // Events other than key presses and releases pass on untouched.
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        // Key events aimed at widgets pass through. A key the sink did not keep at window level
        // then reaches its widget without being counted a second time.
        if (!CountsHere(receiver)) return false;
        const std::optional<KeyStroke> stroke = StrokeOf(*static_cast<QKeyEvent*>(event));
        // A stroke with no Linux code, or an auto-repeat release, is swallowed. It reaches neither
        // the widgets nor the sink.
        if (!stroke) return true;
        const KeySink sink = m_sink;  // the sink may restart the capture and replace m_sink
        // The sink's answer becomes the filter's: true stops the key at the window, so no widget
        // of ours sees it.
        return sink(*stroke);
    }

    Grab m_grab;
    CEventFilter m_filter;
    KeySink m_sink;
    QPointer<QWindow> m_grabWindow;
    bool m_running = false;
};

// Owns its backends and runs at most one at a time. The first backend whose Start succeeds is the
// one that runs.
class CFallbackKeyCapture final : public IKeyCaptureBackend {
public:
    explicit CFallbackKeyCapture(std::vector<std::unique_ptr<IKeyCaptureBackend>> backends)
        : m_backends(std::move(backends)) {}
    ~CFallbackKeyCapture() override { Stop(); }

    // Each backend gets its own copy of the sink. A backend that fails holds nothing by the
    // interface's rule, so the loop just moves on. Returns false when the list is empty or every
    // backend fails.
    bool Start(KeySink sink) override {
        Stop();
        for (const auto& backend : m_backends) {
            if (!backend->Start(sink)) continue;
            m_running = backend.get();
            m_lastRun = backend.get();
            return true;
        }
        return false;
    }
    void Stop() override {
        // m_running is cleared before the backend's Stop runs, so a nested Stop from inside it
        // finds nothing left to stop.
        if (IKeyCaptureBackend* running = std::exchange(m_running, nullptr)) running->Stop();
    }
    // False when the running backend has stopped by itself, even though it is still recorded here.
    bool IsRunning() const override { return m_running != nullptr && m_running->IsRunning(); }
    // The backend that runs, else the one that ran last, else the first to be tried.
    std::string_view Name() const override {
        // m_lastRun survives Stop, so the name keeps reporting what actually ran. Example: on a
        // non-X11 platform with choice X11, the x11 backend fails and the window backend starts,
        // so the name is "window" even after Stop.
        if (m_lastRun != nullptr) return m_lastRun->Name();
        return m_backends.empty() ? std::string_view("none") : m_backends.front()->Name();
    }

private:
    std::vector<std::unique_ptr<IKeyCaptureBackend>> m_backends;
    IKeyCaptureBackend* m_running = nullptr;  // one of m_backends
    IKeyCaptureBackend* m_lastRun = nullptr;  // one of m_backends
};

std::optional<CaptureButton> ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return CaptureButton::Left;
        case Qt::RightButton:
            return CaptureButton::Right;
        case Qt::MiddleButton:
            return CaptureButton::Middle;
        case Qt::BackButton:
            return CaptureButton::Back;
        case Qt::ForwardButton:
            return CaptureButton::Forward;
        default:  // Qt's button list is open-ended; the hook reports these five
            return std::nullopt;
    }
}

// Watches button presses and releases on our own windows and never swallows them. No grab is
// taken, so Start fails only without a GUI application.
class CWindowMouseCapture final : public IMouseCaptureSource {
public:
    CWindowMouseCapture() : m_filter([this](QObject* r, QEvent* e) { return OnEvent(r, e); }) {}
    ~CWindowMouseCapture() override { Stop(); }

    bool Start(MouseSink sink) override {
        Stop();
        m_sink = std::move(sink);
        m_running = m_filter.Install();
        return m_running;
    }
    void Stop() override {
        if (!m_running) return;
        m_running = false;
        m_filter.Remove();
    }
    bool IsRunning() const override { return m_running; }

private:
    bool OnEvent(QObject* receiver, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
        // Counting only at the window reports a click once, even as Qt propagates it to the widget
        // and its parents.
        if (!CountsHere(receiver)) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const std::optional<CaptureButton> button = ButtonOf(mouse->button());
        // Buttons outside the five known ones are ignored and still delivered.
        if (!button) return false;
        // globalPosition() is floating point; toPoint() rounds it to whole screen pixels.
        const QPoint at = mouse->globalPosition().toPoint();
        const MouseSink sink = m_sink;  // the sink may restart the source
        sink({*button, type == QEvent::MouseButtonPress, at.x(), at.y(), TickCount()});
        return false;  // the click still reaches its button
    }

    CEventFilter m_filter;
    MouseSink m_sink;
    bool m_running = false;
};

// A function-local static, created on first use. An empty function here means the real captures
// are made.
KeyCaptureFactory& TestKeyFactory() {
    static KeyCaptureFactory factory;
    return factory;
}

MouseCaptureFactory& TestMouseFactory() {
    static MouseCaptureFactory factory;
    return factory;
}

// On xcb the list is x11 then window; on any other platform it is window alone.
std::vector<std::unique_ptr<IKeyCaptureBackend>> AutoBackends(std::string_view platformName) {
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends;
    if (platformName == kX11Platform) backends.push_back(MakeX11KeyCapture());
    backends.push_back(MakeWindowKeyCapture());
    return backends;
}

// Examples: Evdev on xcb gives evdev, x11, window; Evdev elsewhere gives evdev, window. An
// explicit X11 choice lists x11 even off xcb, where its Start fails and the window backend runs.
std::vector<std::unique_ptr<IKeyCaptureBackend>> BackendsFor(CaptureChoice choice,
                                                             std::string_view platformName) {
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends;
    switch (choice) {
        case CaptureChoice::Auto:
            return AutoBackends(platformName);
        case CaptureChoice::X11:
            backends.push_back(MakeX11KeyCapture());
            backends.push_back(MakeWindowKeyCapture());
            return backends;
        case CaptureChoice::Window:
            backends.push_back(MakeWindowKeyCapture());
            return backends;
        case CaptureChoice::Evdev:
            backends = AutoBackends(platformName);
            backends.insert(backends.begin(), MakeEvdevKeyCapture());
            return backends;
    }
    // Reached only for a CaptureChoice value outside the enumerators.
    return AutoBackends(platformName);
}

}  // namespace

std::unique_ptr<IKeyCaptureBackend> MakeX11KeyCapture() {
    // Both public makers build the same class and differ only in the grab.
    return std::make_unique<CQtKeyCapture>(CQtKeyCapture::Grab::X11);
}

std::unique_ptr<IKeyCaptureBackend> MakeWindowKeyCapture() {
    return std::make_unique<CQtKeyCapture>(CQtKeyCapture::Grab::None);
}

std::unique_ptr<IKeyCaptureBackend> MakeFallbackKeyCapture(
    std::vector<std::unique_ptr<IKeyCaptureBackend>> backends) {
    return std::make_unique<CFallbackKeyCapture>(std::move(backends));
}

CaptureChoice CaptureChoiceFromEnvironment() {
    // Lower-cased first, so "X11" and "Evdev" are accepted. An unset or empty variable reads as
    // empty.
    const QByteArray value = qgetenv(kCaptureVariable).toLower();
    if (value == "x11") return CaptureChoice::X11;
    if (value == "window") return CaptureChoice::Window;
    if (value == "evdev") return CaptureChoice::Evdev;
    // Any other non-empty value other than "auto" is logged once per call and treated as auto.
    if (!value.isEmpty() && value != "auto")
        DebugOutput(std::string(kCaptureVariable) + "=" + value.toStdString() +
                    ": not a capture backend (x11, window, evdev, auto); using auto\n");
    return CaptureChoice::Auto;
}

std::unique_ptr<IKeyCaptureBackend> MakeKeyCapture(CaptureChoice choice,
                                                   std::string_view platformName) {
    // Always wrapped in the fallback, even for the single-backend Window choice, so Name() and
    // Start() behave the same for every choice.
    return MakeFallbackKeyCapture(BackendsFor(choice, platformName));
}

std::unique_ptr<IKeyCaptureBackend> MakeKeyCapture() {
    // std::function converts to false when empty, so the real capture is built only when no test
    // factory is set.
    if (const KeyCaptureFactory& factory = TestKeyFactory()) return factory();
    return MakeKeyCapture(CaptureChoiceFromEnvironment(),
                          QGuiApplication::platformName().toStdString());
}

// flags and extra stay zero, and mouseData is set only for the two extra buttons. Example: a Back
// press gives ExtraDown with mouseData = 1 << 16 = 0x10000; a Forward release gives ExtraUp with
// 0x20000.
MouseHookEvent MakeMouseHookEvent(const MouseClick& click) {
    MouseHookEvent event;
    event.record.x = click.x;
    event.record.y = click.y;
    event.record.time = click.time;
    const bool down = click.pressed;
    switch (click.button) {
        case CaptureButton::Left:
            event.message = down ? MouseHookMessage::LeftDown : MouseHookMessage::LeftUp;
            break;
        case CaptureButton::Right:
            event.message = down ? MouseHookMessage::RightDown : MouseHookMessage::RightUp;
            break;
        case CaptureButton::Middle:
            event.message = down ? MouseHookMessage::MiddleDown : MouseHookMessage::MiddleUp;
            break;
        case CaptureButton::Back:
            event.message = down ? MouseHookMessage::ExtraDown : MouseHookMessage::ExtraUp;
            event.record.mouseData = kBackButtonNumber << kButtonNumberShift;
            break;
        case CaptureButton::Forward:
            event.message = down ? MouseHookMessage::ExtraDown : MouseHookMessage::ExtraUp;
            event.record.mouseData = kForwardButtonNumber << kButtonNumberShift;
            break;
    }
    return event;
}

std::unique_ptr<IMouseCaptureSource> MakeWindowMouseCapture() {
    return std::make_unique<CWindowMouseCapture>();
}

std::unique_ptr<IMouseCaptureSource> MakeMouseCapture() {
    if (const MouseCaptureFactory& factory = TestMouseFactory()) return factory();
    return MakeWindowMouseCapture();
}

void SetKeyCaptureFactory(KeyCaptureFactory factory) {
    // Replaces the stored factory; passing an empty function restores the real captures.
    TestKeyFactory() = std::move(factory);
}

void SetMouseCaptureFactory(MouseCaptureFactory factory) {
    TestMouseFactory() = std::move(factory);
}

bool CInjectedKeyCapture::Start(KeySink sink) {
    // A forced failure returns before touching the sink or the running flag.
    if (m_startFails) return false;
    m_sink = std::move(sink);
    m_running = true;
    return true;
}

// The sink is kept, so a later Start replaces it but a Feed while stopped never calls it.
void CInjectedKeyCapture::Stop() {
    m_running = false;
}

// Returns one bool per stroke, in order. m_running is checked before each stroke, so a sink that
// stops the capture at the second of three strokes yields {kept, kept, false}.
std::vector<bool> CInjectedKeyCapture::Feed(std::span<const KeyStroke> strokes) {
    std::vector<bool> kept;
    for (const KeyStroke& stroke : strokes) {
        if (!m_running) {
            kept.push_back(false);
            continue;
        }
        // Copied because the sink may restart the capture and replace m_sink during its own call.
        const KeySink sink = m_sink;  // the sink may restart the capture
        kept.push_back(sink(stroke));
    }
    return kept;
}

std::vector<bool> CInjectedKeyCapture::Feed(std::initializer_list<KeyStroke> strokes) {
    return Feed(std::span<const KeyStroke>(strokes.begin(), strokes.size()));
}

bool CInjectedMouseCapture::Start(MouseSink sink) {
    m_sink = std::move(sink);
    m_running = true;
    return true;
}

bool CInjectedMouseCapture::Click(const MouseClick& click) {
    // A click fed while stopped is dropped, and the sink is not called.
    if (!m_running) return false;
    // Copied so a sink that restarts the source does not replace the function it is running in.
    const MouseSink sink = m_sink;
    sink(click);
    return true;
}
