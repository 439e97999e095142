// The discovery thread against the mouse simulator on a temporary virtual bus: which
// messages it sends when, that it waits for changes instead of polling, and that a failed
// listing or a stop in the middle of a send does not end it badly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppMessages.h"
#include "app/DeviceDiscovery.h"
#include "device/hid/HidInterface.h"
#include "sim/MouseSim.h"

namespace {

constexpr WPARAM kMouseCommandSlot = 2;
constexpr WPARAM kMouseNotificationSlot = 3;

TEST(SlotList, AProbeTakesOnlyAFreeSlotWithIdsAndTheSameInterface) {
    struct Case {
        const char* name;
        HidInterfaceId probe;
        int slot;
    };
    const int command = static_cast<int>(kMouseCommandSlot);
    const int notification = static_cast<int>(kMouseNotificationSlot);
    const Case cases[] = {
        {"mouse commands", {0x0C45, 0x6656, 1, 4, 0xFF1C, 0x0092}, command},
        {"mouse notifications", {0x0C45, 0x6656, 1, 3, 0x000C, 0x0001}, notification},
        {"other usage page", {0x0C45, 0x6656, 1, 4, 0xFF00, 0x0092}, -1},
        {"other collection", {0x0C45, 0x6656, 1, 2, 0xFF1C, 0x0092}, -1},
        // The keyboard's placeholder row has this shape but no ids.
        {"zero ids", {0, 0, 1, 4, 0xFF1C, 0x0092}, -1},
    };
    CSlotList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.FindFree(c.probe), c.slot);
    }
    list.Connect(kMouseCommandSlot, "vhid:mouse-col04#vid_0c45&pid_6656&mi_01&col04");
    EXPECT_EQ(list.FindFree(cases[0].probe), -1);  // taken
    list.Free(kMouseCommandSlot);
    EXPECT_EQ(list.FindFree(cases[0].probe), command);
}

struct SentMessage {
    std::uint32_t msg;
    WPARAM slot;
    qint64 atMs;
};

// Stands for the main window: records the messages that reach it on the UI thread.
class CMessageRecorder : public IMessageTarget {
public:
    CMessageRecorder() : m_window(RegisterMessageTarget(this)) { m_clock.start(); }
    ~CMessageRecorder() override { UnregisterMessageTarget(m_window); }
    WindowHandle Window() const { return m_window; }

    LRESULT HandleMessage(std::uint32_t msg, WPARAM wParam, LPARAM, bool& handled) override {
        handled = true;
        m_messages.push_back({msg, wParam, m_clock.elapsed()});
        return 0;
    }
    int Count(std::uint32_t msg, WPARAM slot) const {
        int n = 0;
        for (const SentMessage& m : m_messages) n += (m.msg == msg && m.slot == slot) ? 1 : 0;
        return n;
    }
    int Count(std::uint32_t msg) const {
        int n = 0;
        for (const SentMessage& m : m_messages) n += m.msg == msg ? 1 : 0;
        return n;
    }
    const std::vector<SentMessage>& Messages() const { return m_messages; }
    qint64 Now() const { return m_clock.elapsed(); }

private:
    WindowHandle m_window;
    QElapsedTimer m_clock;
    std::vector<SentMessage> m_messages;
};

// Fails its first `failures` listings, then lists what the bus lists.
class CFlakyBackend : public IHidBackend {
public:
    CFlakyBackend(std::shared_ptr<IHidBackend> inner, int failures)
        : m_inner(std::move(inner)), m_failures(failures) {}
    bool Enumerate(std::vector<std::string>& paths) override {
        ++m_listings;
        if (m_failures > 0) {
            --m_failures;
            return false;
        }
        return m_inner->Enumerate(paths);
    }
    bool Owns(std::string_view path) const override { return m_inner->Owns(path); }
    std::unique_ptr<IHidConnection> Open(const std::string& path, bool read, bool write,
                                         std::string& error) override {
        return m_inner->Open(path, read, write, error);
    }
    void FailNext(int count) { m_failures = count; }
    int Listings() const { return m_listings; }

private:
    std::shared_ptr<IHidBackend> m_inner;
    std::atomic<int> m_failures;
    std::atomic<int> m_listings{0};
};

// Lists what the bus lists but cannot tell one plug from the next (no plug ids), and
// holds a listing back while closed, so that the bus can change in the middle of a pass.
class CGatedBackend : public IHidBackend {
public:
    explicit CGatedBackend(std::shared_ptr<IHidBackend> inner) : m_inner(std::move(inner)) {
        m_open.Set();
    }
    bool Enumerate(std::vector<std::string>& paths) override {
        if (!m_open.IsSet()) {
            m_held.Set();
            m_open.Wait(kWaitDeadlineMs);
        }
        return m_inner->Enumerate(paths);
    }
    bool Owns(std::string_view path) const override { return m_inner->Owns(path); }
    std::unique_ptr<IHidConnection> Open(const std::string& path, bool read, bool write,
                                         std::string& error) override {
        return m_inner->Open(path, read, write, error);
    }
    void Close() {
        m_held.Reset();
        m_open.Reset();
    }
    // True once a listing waits at the closed gate.
    bool WaitHeld() const { return m_held.Wait(kWaitDeadlineMs); }
    void Open() { m_open.Set(); }

private:
    std::shared_ptr<IHidBackend> m_inner;
    CManualResetEvent m_open;
    CManualResetEvent m_held;
};

class DeviceDiscoveryTest : public testing::Test {
protected:
    void SetUp() override {
        if (AppMessages().instance == 0)
            AppMessages().instance = RegisterWindowMessage(kProductName);
        m_bus = std::make_unique<CVirtualBusServer>(m_folder.Path());
    }
    void TearDown() override {
        m_thread.Stop();
        m_bus.reset();
    }

    // Only the temporary bus: the machine's own HID devices stay out of the test. A
    // long fallback proves that changes, not polling, wake the thread.
    DiscoveryOptions BusOptions(std::shared_ptr<IHidBackend> backend = nullptr) {
        DiscoveryOptions options;
        options.backends = {backend ? backend : MakeVirtualHidBackend(m_folder.Path())};
        options.busFolder = m_folder.Path();
        options.useUdev = false;
        options.fallbackPollMs = 60000;
        return options;
    }
    void Start(DiscoveryOptions options) {
        m_discovery =
            std::make_shared<CDeviceDiscovery>(m_slots, m_recorder.Window(), std::move(options));
        ASSERT_TRUE(m_thread.Start(CDeviceDiscovery::ThreadBody(m_discovery)));
        ASSERT_TRUE(RunEventsUntil([&] { return m_recorder.Count(AppMessages().instance) == 1; }));
    }
    bool PlugMouse() {
        m_mouse = ::PlugMouse(*m_bus, m_device, "mouse");
        return m_mouse.has_value();
    }
    void UnplugMouse() {
        m_bus->Unplug(m_mouse->commandName);
        m_bus->Unplug(m_mouse->notificationName);
    }
    bool WaitFor(std::uint32_t msg, WPARAM slot, int count = 1, int timeoutMs = 2000) {
        return RunEventsUntil([&] { return m_recorder.Count(msg, slot) >= count; }, timeoutMs);
    }
    bool WaitForBoth(std::uint32_t msg, int count = 1) {
        return WaitFor(msg, kMouseCommandSlot, count) &&
               WaitFor(msg, kMouseNotificationSlot, count);
    }
    // The messages of one slot, in the order they came.
    std::vector<std::uint32_t> MessagesOf(WPARAM slot) const {
        std::vector<std::uint32_t> messages;
        for (const SentMessage& m : m_recorder.Messages())
            if (m.slot == slot && m.msg != AppMessages().instance) messages.push_back(m.msg);
        return messages;
    }
    // Lets the thread finish the passes that the last change started. Passes run one at a
    // time, and a change made here (a description nobody can read) starts another: once
    // that one begins, the earlier ones are over. The first such pass sees all of the
    // last change; the second shows that the first is over.
    void SettleAfterChange(std::uint64_t passesBefore) {
        ASSERT_TRUE(SettleDiscovery(*m_discovery, passesBefore, m_folder.Path()));
    }

    CTempFolder m_folder;
    std::unique_ptr<CVirtualBusServer> m_bus;
    CSimDevice m_device{PlainMouseConfig()};
    CSimDevice m_second{PlainMouseConfig()};  // plugged in again in its place
    std::optional<PluggedMouse> m_mouse;
    std::shared_ptr<CSlotList> m_slots = std::make_shared<CSlotList>();
    CMessageRecorder m_recorder;
    std::shared_ptr<CDeviceDiscovery> m_discovery;
    CWorkerThread m_thread;
};

TEST_F(DeviceDiscoveryTest, PlugAndUnplugSendTheirMessagesForBothInterfacesWithoutPolling) {
    Start(BusOptions());
    EXPECT_TRUE(m_recorder.Messages().size() == 1);  // the instance message of the first pass

    const qint64 plugged = m_recorder.Now();
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot));
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseNotificationSlot));
    const qint64 arrivedAfter = m_recorder.Messages().back().atMs - plugged;
    RecordProperty("plug_to_arrival_ms", static_cast<int>(arrivedAfter));
    EXPECT_LT(arrivedAfter, 1000);  // the fallback look is a minute away: a change woke it
    EXPECT_EQ(m_slots->At(kMouseCommandSlot).path, m_mouse->commandPath);
    EXPECT_EQ(m_slots->At(kMouseNotificationSlot).path, m_mouse->notificationPath);

    const qint64 unplugged = m_recorder.Now();
    UnplugMouse();
    ASSERT_TRUE(WaitFor(AppMsg::DeviceLeft, kMouseCommandSlot));
    ASSERT_TRUE(WaitFor(AppMsg::DeviceLeft, kMouseNotificationSlot));
    EXPECT_LT(m_recorder.Messages().back().atMs - unplugged, 1000);
    EXPECT_TRUE(m_slots->At(kMouseCommandSlot).IsFree());
    EXPECT_TRUE(m_slots->At(kMouseNotificationSlot).IsFree());

    // Each interface arrived and left once; the instance message came once.
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived), 2);
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceLeft), 2);
    EXPECT_EQ(m_recorder.Count(AppMessages().instance), 1);
}

TEST_F(DeviceDiscoveryTest, AMouseAlreadyPluggedAttachesInTheFirstPassBeforeTheInstanceMessage) {
    ASSERT_TRUE(PlugMouse());
    Start(BusOptions());
    const auto& messages = m_recorder.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].msg, AppMessages().instance);
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived), 2);
}

TEST_F(DeviceDiscoveryTest, AnInterfaceWithTheRightIdsButAnotherUsagePageStaysUnattached) {
    Start(BusOptions());
    VirtualInterface foreign = MouseCommandInterface("foreign-col04");
    foreign.usagePage = 0xFF00;
    foreign.reportDescriptor[1] = 0x00;  // Usage Page (0xFF00) in the descriptor as well
    const std::uint64_t passes = m_discovery->PassCount();
    ASSERT_TRUE(m_bus->Plug(foreign, {}));
    SettleAfterChange(passes);
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived), 0);
    EXPECT_TRUE(m_slots->At(kMouseCommandSlot).IsFree());

    // The real mouse beside it still takes the slot.
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot));
    EXPECT_EQ(m_slots->At(kMouseCommandSlot).path, m_mouse->commandPath);
}

TEST_F(DeviceDiscoveryTest, ASecondMouseFindsNoFreeSlotAndIsIgnored) {
    Start(BusOptions());
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot));
    CSimDevice second(PlainMouseConfig());
    const std::uint64_t passes = m_discovery->PassCount();
    ASSERT_TRUE(::PlugMouse(*m_bus, second, "second").has_value());
    SettleAfterChange(passes);
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived), 2);
    EXPECT_EQ(m_slots->At(kMouseCommandSlot).path, m_mouse->commandPath);
}

TEST_F(DeviceDiscoveryTest, AFailedListingSkipsOnePassAndDiscoveryGoesOn) {
    ASSERT_TRUE(PlugMouse());
    auto flaky = std::make_shared<CFlakyBackend>(MakeVirtualHidBackend(m_folder.Path()), 1);
    Start(BusOptions(flaky));
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived), 0);  // the first listing failed
    // Nothing changes on the bus: the retry alone brings the mouse in.
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot, 1, 1000));

    // A failing listing while attached says nothing about presence...
    flaky->FailNext(1);
    const int listings = flaky->Listings();
    ASSERT_TRUE(m_bus->Plug(MouseNotificationInterface("unrelated"), {}));  // wakes the thread
    ASSERT_TRUE(RunEventsUntil([&] { return flaky->Listings() > listings + 1; }));
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceLeft), 0);
    // ...and unplugging afterwards is still seen.
    UnplugMouse();
    EXPECT_TRUE(WaitFor(AppMsg::DeviceLeft, kMouseCommandSlot));
}

// Out and in again under the same names while a pass was listing: that pass still finds
// every path, and this backend gives no plug ids to tell the plugs apart. The removals
// the watch saw are enough: both slots leave, and the look that follows attaches the
// mouse that is there now.
TEST_F(DeviceDiscoveryTest, AMousePluggedOutAndInAgainBetweenTwoLooksLeavesAndArrivesAgain) {
    auto gate = std::make_shared<CGatedBackend>(MakeVirtualHidBackend(m_folder.Path()));
    Start(BusOptions(gate));
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived));

    gate->Close();
    WriteText(m_folder.Path() + "/poke.json", "not a description");  // starts a pass
    EXPECT_TRUE(gate->WaitHeld());
    const auto unplugged = std::chrono::steady_clock::now();
    UnplugMouse();
    const std::optional<PluggedMouse> again = ::PlugMouse(*m_bus, m_second, "mouse");
    const auto replugMs = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - unplugged)
                              .count() /
                          1000.0;
    gate->Open();
    ASSERT_TRUE(again.has_value());
    RecordProperty("replug_ms", std::to_string(replugMs));
    EXPECT_EQ(again->commandPath, m_mouse->commandPath);

    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived, 2));
    const std::vector<std::uint32_t> expected{AppMsg::DeviceArrived, AppMsg::DeviceLeft,
                                              AppMsg::DeviceArrived};
    EXPECT_EQ(MessagesOf(kMouseCommandSlot), expected);
    EXPECT_EQ(MessagesOf(kMouseNotificationSlot), expected);
    EXPECT_TRUE(m_slots->At(kMouseCommandSlot).connected);
    EXPECT_TRUE(m_slots->At(kMouseNotificationSlot).connected);
}

// Out and in again at once, however the passes fall: each slot ends up with the new
// plug, having left the old one.
TEST_F(DeviceDiscoveryTest, APlugInAgainUnderTheSameNameTakesTheSlotWithItsNewPlugId) {
    Start(BusOptions());
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived));
    const std::string oldPlug = m_slots->At(kMouseCommandSlot).plugId;
    ASSERT_FALSE(oldPlug.empty());

    const std::uint64_t passes = m_discovery->PassCount();
    UnplugMouse();
    ASSERT_TRUE(::PlugMouse(*m_bus, m_second, "mouse").has_value());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived, 2));
    SettleAfterChange(passes);
    std::vector<HidPluggedInterface> listed;
    ASSERT_TRUE(MakeVirtualHidBackend(m_folder.Path())->EnumeratePlugs(listed));
    for (const WPARAM slot : {kMouseCommandSlot, kMouseNotificationSlot}) {
        SCOPED_TRACE(slot);
        const DeviceSlot s = m_slots->At(slot);
        EXPECT_TRUE(s.connected);
        EXPECT_THAT(listed, testing::Contains(HidPluggedInterface{s.path, s.plugId}));
        // A removal seen after the new plug was already taken lets it go once more.
        EXPECT_GE(m_recorder.Count(AppMsg::DeviceLeft, slot), 1);
        EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived, slot),
                  m_recorder.Count(AppMsg::DeviceLeft, slot) + 1);
    }
    EXPECT_NE(m_slots->At(kMouseCommandSlot).plugId, oldPlug);
}

// A channel that found its device gone lets the slot go, and the look that follows finds
// what is there now: here the same mouse, which arrives again. A report about an
// earlier plug changes nothing.
TEST_F(DeviceDiscoveryTest, AGoneReportLetsTheSlotGoAndTheNextLookFindsWhatIsThere) {
    Start(BusOptions());
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived));
    const DeviceSlot command = m_slots->At(kMouseCommandSlot);
    ASSERT_FALSE(command.plugId.empty());

    const std::uint64_t passes = m_discovery->PassCount();
    m_discovery->GoneReports()->Report({command.path, "an earlier plug"});
    SettleAfterChange(passes);
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceLeft), 0);

    m_discovery->GoneReports()->Report({command.path, command.plugId});
    ASSERT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot, 2));
    EXPECT_EQ(MessagesOf(kMouseCommandSlot),
              (std::vector<std::uint32_t>{AppMsg::DeviceArrived, AppMsg::DeviceLeft,
                                          AppMsg::DeviceArrived}));
    // The other interface opened fine when it was looked at: it stayed.
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceLeft, kMouseNotificationSlot), 0);
    EXPECT_EQ(m_slots->At(kMouseCommandSlot).plugId, command.plugId);
}

// A server that dies in place leaves its files, so no listing shows it go. The channel
// reading from it finds it gone; then every slot of that server leaves (the other one
// is refused when opened), and the next server under the same names attaches.
TEST_F(DeviceDiscoveryTest, AServerThatDiedInPlaceIsFoundThroughItsChannel) {
    Start(BusOptions());
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived));
    HidInterface sync({MakeVirtualHidBackend(m_folder.Path())});
    sync.SetGoneListener(CGoneReports::ListenerFor(m_discovery->GoneReports()));
    ASSERT_TRUE(sync.OpenInterface(m_mouse->notificationPath, true, false));

    m_bus->Abandon();
    std::uint8_t report[3] = {};
    std::size_t got = 0;
    EXPECT_FALSE(sync.ReadReport(sizeof report, report, kInfiniteTimeout, got));
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceLeft));
    EXPECT_TRUE(m_slots->At(kMouseCommandSlot).IsFree());
    EXPECT_TRUE(m_slots->At(kMouseNotificationSlot).IsFree());
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() + "/mouse-col04.json"));

    CSimDevice again(PlainMouseConfig());
    CVirtualBusServer restarted(m_folder.Path());
    const std::uint64_t passes = m_discovery->PassCount();
    ASSERT_TRUE(::PlugMouse(restarted, again, "mouse").has_value());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived, 2));
    SettleAfterChange(passes);
    for (const WPARAM slot : {kMouseCommandSlot, kMouseNotificationSlot}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(m_slots->At(slot).connected);
        EXPECT_EQ(m_recorder.Count(AppMsg::DeviceArrived, slot),
                  m_recorder.Count(AppMsg::DeviceLeft, slot) + 1);
    }
}

// A process that dies releases its connections before its listening sockets, so the
// look that follows the first gone report may still get through to an interface that is
// on its way out. The pass after takes one more look.
TEST_F(DeviceDiscoveryTest, AfterAGoneReportTheOtherSlotsAreLookedAtOnceMore) {
    DiscoveryOptions options = BusOptions();
    options.retryMs = 60000;  // here the next pass comes with the next change
    Start(options);
    ASSERT_TRUE(PlugMouse());
    ASSERT_TRUE(WaitForBoth(AppMsg::DeviceArrived));
    // The command slot is looked at before the reported notification slot leaves.
    m_discovery->GoneReports()->Report(
        {m_mouse->notificationPath, m_slots->At(kMouseNotificationSlot).plugId});
    ASSERT_TRUE(WaitFor(AppMsg::DeviceLeft, kMouseNotificationSlot));
    EXPECT_EQ(m_recorder.Count(AppMsg::DeviceLeft, kMouseCommandSlot), 0);

    m_bus->Abandon();  // the command interface goes now, without a trace on the bus
    WriteText(m_folder.Path() + "/poke.json", "not a description");
    EXPECT_TRUE(WaitFor(AppMsg::DeviceLeft, kMouseCommandSlot));
    EXPECT_TRUE(m_slots->At(kMouseCommandSlot).IsFree());
}

TEST_F(DeviceDiscoveryTest, StopEndsTheThreadWhileItWaitsForTheWindowToHandleASend) {
    Start(BusOptions());
    ASSERT_TRUE(PlugMouse());
    // No events are processed from here on: the thread sits in its send.
    WaitUntil([&] { return !m_slots->ConnectedSlots().empty(); }, 2000);
    ASSERT_FALSE(m_slots->ConnectedSlots().empty());
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_EQ(m_thread.Stop(), ThreadWaitResult::Ended);
    EXPECT_LT(stopping.elapsed(), 500);
}

TEST_F(DeviceDiscoveryTest, IdleDiscoveryHardlyWakesUp) {
    // As shipped: udev when it runs, else a slow look at the backends.
    DiscoveryOptions options = BusOptions();
    options.useUdev = true;
    options.fallbackPollMs = DiscoveryOptions{}.fallbackPollMs;
    Start(options);
    const std::uint64_t before = m_discovery->WakeCount();
    RunEventsUntil([] { return false; }, 600);
    const std::uint64_t wakeUps = m_discovery->WakeCount() - before;
    RecordProperty("idle_wakeups_in_600ms", static_cast<int>(wakeUps));
    EXPECT_LE(wakeUps, 1u);
}

TEST_F(DeviceDiscoveryTest, TheBusFolderIsMadeWhenMissingAndWatchedAgainWhenRemade) {
    const std::string folder = m_folder.Path() + "/bus";
    m_bus = std::make_unique<CVirtualBusServer>(folder);
    DiscoveryOptions options = BusOptions(MakeVirtualHidBackend(folder));
    options.busFolder = folder;
    Start(options);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const std::uint64_t passes = m_discovery->PassCount();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(RunEventsUntil([&] { return m_discovery->PassCount() > passes; }));
    ASSERT_TRUE(PlugMouse());
    EXPECT_TRUE(WaitFor(AppMsg::DeviceArrived, kMouseCommandSlot));
}

}  // namespace
