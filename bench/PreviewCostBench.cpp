// The cost of the lighting preview: the program's main window with the simulated mouse on
// a private virtual bus (offscreen platform), the default lighting running. CPU time of
// the whole process (getrusage) over a measuring window while the window is shown, then
// after the tray click hides it. The simulated mouse runs in this process and is counted
// too: its share is the exchanges the program starts.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppMessages.h"
#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "bench/BenchSupport.h"
#include "device/hid/HidBackend.h"
#include "platform/Platform.h"
#include "sim/MouseFirmware.h"
#include "sim/VirtualBusServer.h"
#include "ui/UILib.h"
#include "ui/UITray.h"

namespace {

constexpr int kMeasureMs = 10000;
constexpr int kSettleMs = 3000;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop as the program does, sleeping while there is nothing to do.
void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Share of one core used while the event loop runs for kMeasureMs.
double MeasureCpuShare() {
    const double before = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEventsFor(kMeasureMs);
    return (CpuSeconds() - before) / (wall.elapsed() / 1000.0) * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = MakeTempFolder("tolmi-preview-bench");
    const std::string bus = root + "/vhid";
    std::filesystem::create_directories(bus);
    std::filesystem::create_directories(root + "/run");
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("TOLMI_VHID_DIR", bus.c_str(), 1);
    QApplication app(argc, argv);
    RegisteredMessages& messages = AppMessages();
    messages.instance = RegisterWindowMessage(kProductName);
    messages.lightAnnounce = RegisterWindowMessage(kLightAnnounceMessageName);
    messages.lightRequest = RegisterWindowMessage(kLightRequestMessageName);
    CResourceManager::Instance().SetResourcePath(ProgramFolder() + "skin/");
    CResourceManager::Instance().LoadResource("res.xml");
    RegisterControlClasses();
    int exitCode = 1;
    {
        CVirtualBusServer server(bus);
        CMouseFirmware firmware;
        MainWndOptions options;
        options.discovery.backends = {MakeVirtualHidBackend(bus)};
        options.discovery.busFolder = bus;
        options.discovery.useUdev = false;
        options.discovery.fallbackPollMs = 60000;
        options.watchSystemEvents = false;
        CMainWnd window(options);
        const std::uint32_t style = UIStyle::Popup | UIStyle::Visible | UIStyle::Caption;
        if (window.Create(kNoWindow, kProductName, style, 0, 0, 0, 1000, 640) &&
            PlugFirmwareMouse(server, firmware, "bench")) {
            RunEventsFor(kSettleMs);
            if (window.CurrentDevice() != nullptr) {
                const double shown = MeasureCpuShare();
                SendMessage(window.GetHWND(), AppMsg::TrayIcon, 0, kTrayLeftButtonUp);
                RunEventsFor(kSettleMs);
                const double hidden = MeasureCpuShare();
                std::printf(
                    "lighting preview, simulated mouse, %d s each: shown %.2f %% of one "
                    "core, hidden %.2f %%\n",
                    kMeasureMs / 1000, shown, hidden);
                exitCode = 0;
            } else {
                std::fprintf(stderr, "the simulated mouse did not attach\n");
            }
        }
        if (window.IsCreated()) window.Close();
        RunEventsFor(500);
    }
    CResourceManager::Instance().Release();
    std::filesystem::remove_all(root);
    return exitCode;
}
