// The main window when a mouse is plugged out and in again faster than discovery looks,
// and when the simulator program is killed outright: the selector ends as the bus is,
// and the channels work through the plug that is there now (a DPI change reaches the
// new simulator).
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/hid/HidBackend.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "sim/MouseFirmware.h"
#include "ui/UILib.h"

namespace {

constexpr int kMouseCommandSlot = 2;
constexpr int kMouseNotificationSlot = 3;
constexpr std::uint16_t kStage3DpiByte = 17;  // stages 1..4 sit in bytes 15..18
constexpr int kStage3Index = 20;
constexpr const char* kStage3Line = "stage 3: 2200 dpi (index 20)";  // 200 + 20 x 100
constexpr int kProgramDeadlineMs = 20000;  // a program start under the sanitizers

class ReplugTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProgramMessages();
        CResourceManager::Instance().SetResourcePath(ProgramFolder() + "skin/");
        ASSERT_TRUE(CResourceManager::Instance().LoadResource("res.xml"));
        m_bus = std::make_unique<CVirtualBusServer>(BusFolder());
        m_window = std::make_unique<CMainWnd>(VirtualBusWindowOptions(BusFolder()));
        const std::uint32_t style = UIStyle::Popup | UIStyle::Visible | UIStyle::Caption;
        ASSERT_TRUE(m_window->Create(kNoWindow, kProductName, style, 0, 0, 0, 1000, 640));
        ASSERT_TRUE(RunEventsUntil([&] { return m_window->IsInitialised(); }));
    }
    void TearDown() override {
        for (QProcess* simulator : {&m_simulator, &m_restarted}) {
            if (simulator->state() == QProcess::NotRunning) continue;
            simulator->terminate();
            simulator->waitForFinished(kProgramDeadlineMs);
        }
        if (m_window && m_window->IsCreated()) {
            EXPECT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        }
        m_window.reset();
        m_bus.reset();
        CResourceManager::Instance().Release();
    }

    std::string BusFolder() const { return m_root.Path() + "/vhid"; }
    CTavrinUSBDevice& Mouse() { return *m_window->Selector().DevicesOfKind(kKindMouse).at(0); }
    CSlotList& Slots() { return m_window->Selector().Slots(); }
    int VisibleEntries() { return m_window->Selector().CountVisibleEntries().count; }
    bool NoticeShown() {
        return m_window->GetPaintManager().FindControl("No_device_Link")->IsVisible();
    }

    // The plug the bus now shows at `path`; empty when it shows none.
    std::string ListedPlug(const std::string& path) const {
        std::vector<HidPluggedInterface> listed;
        MakeVirtualHidBackend(BusFolder())->EnumeratePlugs(listed);
        for (const HidPluggedInterface& entry : listed)
            if (entry.path == path) return entry.plugId;
        return {};
    }
    // The mouse `name` is shown, and both its channels are open on the plugs the bus
    // shows now, which are the plugs its slots hold; it has been opened.
    bool AttachedTo(const std::string& name) {
        const std::string command = VirtualInterfacePath(MouseCommandInterface(name + "-col04"));
        const std::string notification =
            VirtualInterfacePath(MouseNotificationInterface(name + "-col03"));
        const std::string commandPlug = ListedPlug(command);
        const std::string notificationPlug = ListedPlug(notification);
        return !commandPlug.empty() && !notificationPlug.empty() && VisibleEntries() == 1 &&
               m_window->CurrentDevice() == &Mouse() && Mouse().CommandChannel().IsOpen() &&
               Mouse().SyncChannel().IsOpen() &&
               Slots().At(kMouseCommandSlot).plugId == commandPlug &&
               Slots().At(kMouseNotificationSlot).plugId == notificationPlug &&
               Mouse().CommandChannel().Interface().PlugId() == commandPlug &&
               Mouse().SyncChannel().Interface().PlugId() == notificationPlug &&
               !m_window->Selector().HasPendingOpen() &&
               dynamic_cast<CTavrinMouseDevice&>(Mouse()).DpiStep() != 0;
    }
    // Stage 3's DPI slider, as the user drags it.
    void SetStage3Slider() {
        CDevicePageUI* page = m_window->CurrentPage();
        ASSERT_NE(page, nullptr);
        auto* slider = dynamic_cast<CSliderUI*>(
            m_window->GetPaintManager().FindSubControlByName(page, "DPI_slider_2"));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(kStage3Index);
        m_window->GetPaintManager().SendNotify(slider, "valuechanged");
    }
    void StartSimulator(QProcess& simulator) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLMI_VHID_DIR", QString::fromStdString(BusFolder()));
        simulator.setProcessEnvironment(environment);
        simulator.start(QString::fromStdString(ProgramFolder() + "tolmi-q318-sim"),
                        {"mouse", "--name", "m1"});
        ASSERT_TRUE(simulator.waitForStarted(kProgramDeadlineMs));
    }

    CTempFolder m_root;
    CScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_root.Path() + "/run"};
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_root.Path() + "/config"};
    CScopedEnv m_data{"XDG_DATA_HOME", m_root.Path() + "/data"};
    // The devices open their channels on the bus discovery watches.
    CScopedEnv m_vhid{"TOLMI_VHID_DIR", m_root.Path() + "/vhid"};
    CMouseFirmware m_firmware;
    CMouseFirmware m_second;  // plugged in where the first was
    std::unique_ptr<CVirtualBusServer> m_bus;
    std::unique_ptr<CMainWnd> m_window;
    QProcess m_simulator;
    QProcess m_restarted;
};

TEST_F(ReplugTest, AMousePluggedOutAndInAgainAtOnceWorksThroughItsNewPlug) {
    const std::optional<PluggedMouse> first = PlugFirmwareMouse(*m_bus, m_firmware, "mouse");
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(RunEventsUntil([&] { return AttachedTo("mouse"); }));
    const std::string firstPlug = Mouse().CommandChannel().Interface().PlugId();

    const auto unplugged = std::chrono::steady_clock::now();
    m_bus->Unplug(first->commandName);
    m_bus->Unplug(first->notificationName);
    ASSERT_TRUE(PlugFirmwareMouse(*m_bus, m_second, "mouse").has_value());
    const auto replugUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - unplugged);
    RecordProperty("replug_us", static_cast<int>(replugUs.count()));

    ASSERT_TRUE(RunEventsUntil(
        [&] { return AttachedTo("mouse") && Slots().At(kMouseCommandSlot).plugId != firstPlug; }));
    EXPECT_FALSE(NoticeShown());
    SetStage3Slider();
    EXPECT_EQ(m_second.Device().Memory(kStage3DpiByte, 1), std::vector<std::uint8_t>{kStage3Index});
    EXPECT_NE(m_firmware.Device().Memory(kStage3DpiByte, 1),
              std::vector<std::uint8_t>{kStage3Index});
}

// A killed simulator leaves its descriptions and sockets: only the channels can tell it
// is gone. The entry hides, the slots free, and the next simulator under that name is
// shown and takes a DPI change.
TEST_F(ReplugTest, AKilledSimulatorHidesTheMouseAndTheNextOneWorks) {
    StartSimulator(m_simulator);
    ASSERT_TRUE(RunEventsUntil([&] { return AttachedTo("m1"); }, kProgramDeadlineMs));

    m_simulator.kill();  // SIGKILL: nothing of its own runs
    ASSERT_TRUE(m_simulator.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(m_simulator.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(RunEventsUntil([&] {
        return VisibleEntries() == 0 && !Mouse().CommandChannel().IsOpen() &&
               !Mouse().SyncChannel().IsOpen();
    }));
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(m_window->CurrentDevice(), nullptr);
    EXPECT_TRUE(Slots().At(kMouseCommandSlot).IsFree());
    EXPECT_TRUE(Slots().At(kMouseNotificationSlot).IsFree());
    EXPECT_TRUE(std::filesystem::exists(BusFolder() + "/m1-col04.json"));

    StartSimulator(m_restarted);
    ASSERT_TRUE(RunEventsUntil([&] { return AttachedTo("m1"); }, kProgramDeadlineMs));
    SetStage3Slider();
    CFolderWatch watch(BusFolder());  // the simulator rewrites m1.state after each change
    EXPECT_TRUE(watch.WaitUntil(
        [&] { return ReadText(BusFolder() + "/m1.state").find(kStage3Line) != std::string::npos; },
        kProgramDeadlineMs))
        << ReadText(BusFolder() + "/m1.state");
}

}  // namespace
