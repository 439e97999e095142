// Process entry: single instance, registered messages, skin, control classes, the
// main window and the message loop.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppMessages.h"
#include "app/CommandLine.h"
#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "app/SetWnd.h"
#include "app/SkinFrame.h"
#include "device/TavrinUSBDevice.h"
#include "pages/DevicePageUI.h"
#include "platform/Platform.h"
#include "ui/UILib.h"
#include "update/HttpClient.h"

namespace {

// The arguments after the program name, as views for the parser.
std::vector<std::string_view> ArgumentsOf(int argc, char** argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

// Prints "mapped <ms>" when the first window is exposed, counted from the launch
// time (ns since the epoch) in TOLMI_STARTUP_PROBE; used by the start-up benchmark.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(long long launchNs) : m_launchNs(launchNs) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && object->isWindowType() &&
            static_cast<QWindow*>(object)->isExposed()) {
            const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
            std::fprintf(stderr, "mapped %.1f\n", (now - m_launchNs) / 1e6);
            qApp->removeEventFilter(this);
        }
        return false;
    }

private:
    long long m_launchNs;
};

// SIGTERM and SIGINT close the main window through the message loop, so the program
// stops its threads and ends as through the tray menu's "exit". The handler only writes
// to a pipe the loop watches; a second signal ends the program at once.
int g_signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> CloseOnTerminateSignal(CMainWnd& window) {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&window] {
        char byte = 0;
        while (read(g_signalPipe[0], &byte, 1) > 0) {
        }
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        window.Close();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return notifier;
}

void RegisterMessages() {
    RegisteredMessages& messages = AppMessages();
    messages.instance = RegisterWindowMessage(kProductName);
    DebugOutput("软件标示：" + std::to_string(messages.instance));
}

void RegisterSharedMessages() {
    RegisteredMessages& messages = AppMessages();
    messages.updateStatus = RegisterWindowMessage(kUpdateStatusMessageName);
    messages.lightAnnounce = RegisterWindowMessage(kLightAnnounceMessageName);
    messages.lightRequest = RegisterWindowMessage(kLightRequestMessageName);
}

// The window a screenshot shows: the main window, or the title bar's window it opened.
// A server that does not answer does not hold the screenshot longer than this.
constexpr int kAnswerWaitMs = 10000;

WindowImplBase* ScreenshotTarget(CMainWnd& window, const std::string& name,
                                 const QElapsedTimer& sinceOpened) {
    if (name.empty()) return &window;
    if (name == "settings") {
        auto* settings = dynamic_cast<CSetWnd*>(window.SettingsWindowObject());
        // Once its update page has its first answer.
        const bool settled = settings != nullptr && settings->Page() != nullptr &&
                             (settings->GetPageState() != UpdatePageState::Asking ||
                              sinceOpened.hasExpired(kAnswerWaitMs));
        return settled ? settings : nullptr;
    }
    if (name == "about") return window.AboutWindowObject();
    CSkinFrame* skin = window.SkinWindow();
    return skin != nullptr && skin->IsVisible() ? skin : nullptr;
}

void OpenScreenshotWindow(CMainWnd& window, const std::string& name) {
    if (name == "settings") window.OpenSettingsWindow(true);
    if (name == "about") window.OpenAboutWindow();
    if (name == "skin") {
        CPaintManagerUI& pm = window.GetPaintManager();
        pm.SendNotify(pm.FindControl("skinbtn"), "click");
    }
}

// Saves the window once its first screen fit has run and the event queue is idle; with
// a tab name, that function tab of the shown device page is chosen first, as a click
// would choose it; with a window name, that window is opened and saved instead.
void ScheduleScreenshot(CMainWnd& window, const ProgramOptions& options, int& exitCode) {
    auto* poll = new QTimer(qApp);
    const std::string file = options.screenshotFile;
    const std::string tab = options.screenshotTab;
    const std::string child = options.screenshotWindow;
    auto opened = std::make_shared<bool>(false);
    auto sinceOpened = std::make_shared<QElapsedTimer>();
    QObject::connect(
        poll, &QTimer::timeout, [poll, &window, file, tab, child, opened, sinceOpened, &exitCode] {
            // Devices attached at start open 500 ms later; their pages show values then.
            if (!window.HasFitted() || window.Selector().HasPendingOpen()) return;
            if (!*opened) {
                *opened = true;
                if (CDevicePageUI* page = tab.empty() ? nullptr : window.CurrentPage()) {
                    auto* option =
                        dynamic_cast<COptionUI*>(window.GetPaintManager().FindSubControlByName(
                            page, ScreenshotTabOption(tab)));
                    if (option != nullptr) option->Selected(true, true);
                }
                // Modal windows run their own loop: opened from a timer of their own, this
                // poll goes on meanwhile.
                sinceOpened->start();
                if (!child.empty())
                    QTimer::singleShot(10,
                                       [&window, child] { OpenScreenshotWindow(window, child); });
            }
            WindowImplBase* target = ScreenshotTarget(window, child, *sinceOpened);
            if (target == nullptr) return;
            poll->stop();
            QTimer::singleShot(100, [target, file, &exitCode] {
                exitCode = target->SaveScreenshot(file) ? 0 : 1;
                if (exitCode != 0)
                    std::fprintf(stderr, "cannot write the screenshot %s\n", file.c_str());
                PostQuitMessage(exitCode);
            });
        });
    poll->start(20);
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    const std::vector<std::string_view> arguments = ArgumentsOf(argc, argv);
    if (ParseCommandLine(arguments, options) == CommandLineResult::Mistake) {
        std::fputs(UsageText().c_str(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tolmi-q318 %.*s\n", static_cast<int>(ProgramVersion().size()),
                    ProgramVersion().data());
        return 0;
    }
    for (const std::string& ignored : options.ignored)
        std::fprintf(stderr, "tolmi-q318: ignoring the argument \"%s\"\n", ignored.c_str());
    const bool screenshot = !options.screenshotFile.empty();
    if (screenshot) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setlocale(LC_ALL, "");
    std::signal(SIGPIPE, SIG_IGN);
    const CHttpLibrary http;  // set up before any update thread asks

    RegisterMessages();
    // A screenshot run stands beside a running instance instead of raising it.
    std::unique_ptr<CSingleInstanceLock> instanceLock;
    if (!screenshot) {
        instanceLock = std::make_unique<CSingleInstanceLock>(kProductName);
        if (instanceLock->AnotherInstanceRuns()) {
            CMessageBus::Broadcast(kProductName, 0, 1);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    QApplication::setDesktopFileName("tolmi-q318");
    std::unique_ptr<StartupProbe> probe;
    if (const char* launch = std::getenv("TOLMI_STARTUP_PROBE")) {
        probe = std::make_unique<StartupProbe>(std::atoll(launch));
        app.installEventFilter(probe.get());
    }

    CResourceManager::Instance().SetResourcePath(ProgramFolder() + "skin/");
    CResourceManager::Instance().LoadResource("res.xml");
    RegisterControlClasses();
    RegisterSharedMessages();

    auto window = std::make_unique<CMainWnd>();
    const std::uint32_t style = UIStyle::Popup | UIStyle::Visible | UIStyle::ClipSiblings |
                                UIStyle::ClipChildren | UIStyle::Caption | UIStyle::SysMenu |
                                UIStyle::MinimizeBox;
    if (!window->Create(kNoWindow, kProductName, style, 0, 0, 0, 800, 572)) return 0;
    window->CenterWindow();

    CMessageBus bus;
    if (!screenshot) bus.Listen(window->GetHWND());
    int exitCode = 0;
    if (screenshot) ScheduleScreenshot(*window, options, exitCode);
    const std::unique_ptr<QSocketNotifier> terminateWatch = CloseOnTerminateSignal(*window);

    CPaintManagerUI::MessageLoop();

    window.reset();
    CResourceManager::Instance().Release();
    return screenshot ? exitCode : 0;
}
