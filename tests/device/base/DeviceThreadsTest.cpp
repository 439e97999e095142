// The device model's sync and light threads against the simulated mouse on a private
// virtual HID bus, and the light frame push.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "device/TavrinUSBDevice.h"
#include "platform/Platform.h"
#include "sim/MouseSim.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Collects the debug output of every thread.
class CDebugCapture {
public:
    CDebugCapture() {
        SetDebugSink([this](std::string_view text) {
            {
                const std::scoped_lock lock(m_mutex);
                m_lines.emplace_back(text);
            }
            m_written.notify_all();
        });
    }
    ~CDebugCapture() { SetDebugSink({}); }
    int Count(std::string_view line) const {
        const std::scoped_lock lock(m_mutex);
        return CountLocked(line);
    }
    // Waits until `line` was written at least once; false when `limit` passed first.
    bool WaitFor(std::string_view line, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_written.wait_for(lock, limit, [&] { return CountLocked(line) > 0; });
    }

private:
    int CountLocked(std::string_view line) const {
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_written;
    std::vector<std::string> m_lines;
};

// The state reads a device asked for, and whether each request arrived on the UI thread.
struct ReadStateRequest {
    unsigned intervalMs;
    bool onUiThread;
};

// Runs the UI queue until everything posted before this call has run: the queue is
// first in, first out.
void DrainUiQueue() {
    bool marker = false;
    ASSERT_TRUE(UiPost([&marker] { marker = true; }));
    ASSERT_TRUE(RunUntil([&] { return marker; }));
}

class DeviceThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        mouse = PlugMouse(bus, sim, "mouse");
        ASSERT_TRUE(mouse);
        device = std::make_unique<CTavrinUSBDevice>(
            std::vector<std::shared_ptr<IHidBackend>>{MakeVirtualHidBackend(folder.Path())});
        device->SetReadStateListener([this](unsigned intervalMs) {
            requests.push_back({intervalMs, IsUiThread()});
            return true;
        });
    }
    void TearDown() override { device.reset(); }

    // The bus accepts the connection on its own thread: retry until a host reads.
    bool SendNotification(const Bytes& report) {
        return WaitUntil([&] { return bus.SendInputReport(mouse->notificationName, report); });
    }

    CDebugCapture debug;
    CTempFolder folder;
    CSimDevice sim{PlainMouseConfig()};
    CVirtualBusServer bus{folder.Path()};
    std::optional<PluggedMouse> mouse;
    std::vector<ReadStateRequest> requests;
    std::unique_ptr<CTavrinUSBDevice> device;
};

TEST_F(DeviceThreadsTest, ReReadRequestReachesTheListenerOnTheUiThread) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    EXPECT_TRUE(device->IsSyncThreadRunning());
    EXPECT_TRUE(device->SyncChannel().IsOpen());
    ASSERT_TRUE(SendNotification({0x01, 0x01, 0x04}));
    ASSERT_TRUE(RunUntil([&] { return !requests.empty(); }, 3000));
    EXPECT_EQ(requests.front().intervalMs, 500u);  // the entry's timer 1002 runs 500 ms
    EXPECT_TRUE(requests.front().onUiThread);
    EXPECT_EQ(debug.Count("接收到自动添加设备的同步信息要求  TEST\n"), 1);
    EXPECT_EQ(debug.Count("接收到自动添加设备的同步信息要求\n"), 1);
}

TEST_F(DeviceThreadsTest, OtherUsagesChangeNothing) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    ASSERT_TRUE(SendNotification({0x01, 0x04, 0x04}));  // usage 0x0404
    // Reports are handled in order: once the second one's request is in, the first had
    // its turn.
    ASSERT_TRUE(SendNotification({0x01, 0x01, 0x04}));
    ASSERT_TRUE(RunUntil([&] { return !requests.empty(); }, 3000));
    DrainUiQueue();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(debug.Count("接收到自动添加设备的同步信息要求  TEST\n"), 2);
    EXPECT_EQ(debug.Count("接收到自动添加设备的同步信息要求\n"), 1);
}

TEST_F(DeviceThreadsTest, StoppingTheSyncThreadAbortsItsWaitingRead) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    // Once a report was handled, the thread is back in its read.
    ASSERT_TRUE(SendNotification({0x01, 0x04, 0x04}));
    ASSERT_TRUE(
        RunUntil([&] { return debug.Count("接收到自动添加设备的同步信息要求  TEST\n") == 1; }));
    const auto start = Clock::now();
    EXPECT_EQ(device->CloseSyncChannel(), ThreadWaitResult::Ended);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_FALSE(device->IsSyncThreadRunning());
    EXPECT_FALSE(device->SyncChannel().IsOpen());
    EXPECT_EQ(debug.Count("MS设备同步线程设定退出\n"), 1);
    EXPECT_EQ(debug.Count("线程退出：：对象处于激发状态\n"), 1);
    EXPECT_EQ(debug.Count("线程退出：：对象处于非激发状态，超时\n"), 0);
}

TEST_F(DeviceThreadsTest, ReopeningTheSyncChannelRestartsTheThread) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    const auto start = Clock::now();
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_TRUE(SendNotification({0x01, 0x01, 0x04}));
    EXPECT_TRUE(RunUntil([&] { return !requests.empty(); }, 3000));
    device->CloseSyncChannel();
    EXPECT_FALSE(device->IsSyncThreadRunning());
    EXPECT_FALSE(device->OpenSyncChannel("vhid:nothing#vid_0c45&pid_6656&mi_01&col03"));
}

TEST_F(DeviceThreadsTest, DestroyingTheDeviceWhileTheSyncThreadReadsEndsPromptly) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    ASSERT_TRUE(SendNotification({0x01, 0x04, 0x04}));
    ASSERT_TRUE(
        RunUntil([&] { return debug.Count("接收到自动添加设备的同步信息要求  TEST\n") == 1; }));
    const auto start = Clock::now();
    device.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(debug.Count("线程退出：：对象处于激发状态\n"), 1);
}

TEST_F(DeviceThreadsTest, ARequestQueuedForADeletedDeviceIsDropped) {
    ASSERT_TRUE(device->OpenSyncChannel(mouse->notificationPath));
    ASSERT_TRUE(SendNotification({0x01, 0x01, 0x04}));
    // Wait for the thread to queue the request, without running the UI queue.
    ASSERT_TRUE(debug.WaitFor("接收到自动添加设备的同步信息要求\n", std::chrono::seconds(3)));
    device.reset();
    DrainUiQueue();
    EXPECT_TRUE(requests.empty());
}

// ---- Light thread ----

// A light clock the test moves on: the thread's waits return when the test advances the
// time (or the thread is stopped), so no test waits for real steps to pass.
class CSteppedClock {
public:
    CLightStepClock::TimeSource Source() {
        return [this] {
            reads.fetch_add(1);
            const std::scoped_lock lock(m_mutex);
            return m_now;
        };
    }
    CLightEngine::Waiter Waiter() {
        return [this](const CManualResetEvent& stop, std::chrono::milliseconds wait) {
            {
                const std::scoped_lock lock(m_mutex);
                m_waits.push_back(wait);
            }
            m_waiting.notify_all();
            const bool advanced = WaitForAny({&stop, &m_advanced}, -1) == 1;
            m_advanced.Reset();
            return advanced;
        };
    }
    // Moves the time on by `steps` light steps and lets the waiting thread go.
    void Advance(int steps) {
        {
            const std::scoped_lock lock(m_mutex);
            m_now += CLightStepClock::kStep * steps;
        }
        m_advanced.Set();
    }
    // Waits until the thread has begun its `count`-th wait; false after a generous limit.
    bool WaitForWaits(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_waiting.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return m_waits.size() >= count; });
    }
    std::vector<std::chrono::milliseconds> Waits() {
        const std::scoped_lock lock(m_mutex);
        return m_waits;
    }
    std::atomic<int> reads{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_waiting;
    std::chrono::nanoseconds m_now{CLightStepClock::kStep * 1000};
    std::vector<std::chrono::milliseconds> m_waits;
    CManualResetEvent m_advanced;
};

class LightThreadTest : public DeviceThreadsTest {
protected:
    void SetUp() override {
        DeviceThreadsTest::SetUp();
        ASSERT_TRUE(device->CommandChannel().Open(mouse->commandPath));
        device->SetLedCount(2);
        device->SetChangeListener([this](DeviceChange change) {
            if (change != DeviceChange::LedFrame) return;
            EXPECT_TRUE(IsUiThread());
            shownFrames.push_back(light().GetLedColour(1));
        });
        light().SetLightClockSource(clock.Source());
        light().SetLightWaiter(clock.Waiter());
        SetRecord(light(), MakeRecord(3, 4, 4, 0, 0, 10, 20, 30));  // static, 7 steps
    }
    // One step at a time, each once the thread waits for it; returns when the thread has
    // handled the last one and waits again.
    void Step(int steps) {
        for (int n = 0; n < steps; ++n) {
            ASSERT_TRUE(clock.WaitForWaits(m_stepped + 1));
            clock.Advance(1);
            ++m_stepped;
        }
        ASSERT_TRUE(clock.WaitForWaits(m_stepped + 1));
    }
    CLightEngine& light() { return device->Light(); }
    CSteppedClock clock;
    std::vector<std::uint32_t> shownFrames;  // LED 1 as each frame reached the UI thread

private:
    std::size_t m_stepped = 0;
};

TEST_F(LightThreadTest, IdlesWhileNothingShowsItsFrames) {
    light().SetWindowActive(0);
    ASSERT_TRUE(light().StartLightThread());
    ASSERT_TRUE(RunUntil([&] { return light().IsLightThreadIdle(); }));
    EXPECT_TRUE(clock.Waits().empty());  // asleep on its events, not waiting for steps
    EXPECT_EQ(light().GetLedColour(0), 0u);

    light().SetWindowActive(1);
    Step(7);
    EXPECT_EQ(light().GetLedColour(0), PackLedColour(10, 20, 30, 255));

    light().SetSyncLight(1);  // the synchronised effect owns the buffer now
    const std::size_t waits = clock.Waits().size();
    clock.Advance(1);  // the step under way ends, then the thread sleeps
    ASSERT_TRUE(RunUntil([&] { return light().IsLightThreadIdle(); }));
    EXPECT_EQ(clock.Waits().size(), waits);
}

TEST_F(LightThreadTest, WaitsOncePerClockStepNotEveryMillisecond) {
    ASSERT_TRUE(light().StartLightThread());
    // Static at speed 4 renders every 7 steps.
    for (std::size_t frames = 1; frames <= 4; ++frames) {
        Step(6);
        DrainUiQueue();
        EXPECT_EQ(shownFrames.size(), frames - 1);
        Step(1);
        EXPECT_TRUE(RunUntil([&] { return shownFrames.size() == frames; }));
    }
    const std::vector<std::chrono::milliseconds> waits = clock.Waits();
    ASSERT_EQ(waits.size(), 29u);  // one wait per step, and the one under way
    // Each wait lasts until the next step begins: 15.625 ms, rounded up.
    for (const auto wait : waits) EXPECT_EQ(wait, std::chrono::milliseconds(16));
}

TEST_F(LightThreadTest, FramesReachThePageThroughTheUiThread) {
    ASSERT_TRUE(light().StartLightThread());
    Step(7);
    EXPECT_TRUE(RunUntil([&] { return !shownFrames.empty(); }));
    EXPECT_EQ(shownFrames.front(), PackLedColour(10, 20, 30, 255));
}

TEST_F(LightThreadTest, StopsPromptlyAndSaysSo) {
    ASSERT_TRUE(light().StartLightThread());
    ASSERT_TRUE(clock.WaitForWaits(1));
    const auto start = Clock::now();
    EXPECT_EQ(light().StopLightThread(), ThreadWaitResult::Ended);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(debug.Count("MS灯光线程设定退出\n"), 1);
    EXPECT_EQ(debug.Count("线程退出：：对象处于激发状态\n"), 1);
    EXPECT_EQ(light().StopLightThread(), ThreadWaitResult::Ended);  // nothing runs: no line
    EXPECT_EQ(debug.Count("线程退出：：对象处于激发状态\n"), 1);
}

TEST_F(LightThreadTest, WithTheChannelClosedItWaitsForIt) {
    device->CommandChannel().Close();
    ASSERT_TRUE(light().StartLightThread());
    Step(20);
    for (const auto wait : clock.Waits()) EXPECT_EQ(wait, std::chrono::milliseconds(100));
    EXPECT_EQ(light().GetLedColour(0), 0u);
}

TEST_F(LightThreadTest, ModeAndSpeedFromOutsideTheTablesAreHarmless) {
    SetRecord(light(), MakeRecord(200, 9, 200, 7, 1, 1, 2, 3));  // values outside every table
    ASSERT_TRUE(light().StartLightThread());
    Step(20);
    EXPECT_EQ(light().GetLedColour(0), 0u);  // no renderer for mode 200
    EXPECT_EQ(light().StopLightThread(), ThreadWaitResult::Ended);
}

// ---- Light frames ----

std::vector<Bytes> LightFrames(const CSimDevice& sim) {
    std::vector<Bytes> frames;
    for (const Bytes& report : sim.ReceivedReports())
        if (report.size() > 8 && report[3] == 0x12) frames.push_back(report);
    return frames;
}

TEST_F(LightThreadTest, PushLightFrameSendsTheScaledColours) {
    light().SetLedColour(0, PackLedColour(255, 128, 0, 128));
    light().SetLedColour(1, PackLedColour(10, 20, 30, 255));
    device->PushLightFrame();
    const std::vector<Bytes> frames = LightFrames(sim);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 6);  // length
    EXPECT_EQ(Bytes(frames[0].begin() + 8, frames[0].begin() + 14), (Bytes{127, 64, 0, 9, 19, 29}));
}

TEST_F(LightThreadTest, NoFrameWithoutLightControlOrInWirelessMode) {
    light().SetLedColour(1, PackLedColour(10, 20, 30, 255));
    light().SetLightControl(0);
    device->PushLightFrame();
    light().SetLightControl(1);
    device->CommandChannel().SetWirelessMode(true);
    device->PushLightFrame();
    EXPECT_TRUE(LightFrames(sim).empty());
}

}  // namespace
