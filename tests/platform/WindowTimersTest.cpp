/*
 * Tests window timers. SetWindowTimer(window, id, ms) makes the target receive Msg::Timer with
 * wParam set to the id, over and over until KillWindowTimer or until the window goes away. Ticks
 * only arrive while the test runs events with RunUntil or RunTicks, and Ticks picks out the
 * messages of one timer.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Keeps the timer messages of one id, in order, each with its arrival time.
std::vector<ReceivedMessage> Ticks(const CRecordingTarget& target, WPARAM id) {
    std::vector<ReceivedMessage> ticks;
    for (const ReceivedMessage& m : target.Received())
        if (m.msg == Msg::Timer && m.wParam == id) ticks.push_back(m);
    return ticks;
}

// Timers with different ids are independent: killing 1 before any events run leaves 2 ticking.
// After 2 is killed, no further message arrives while events run.
TEST(WindowTimer, RepeatsUntilKilled) {
    CRecordingTarget target;
    ASSERT_TRUE(SetWindowTimer(target.Window(), 1, 10));
    ASSERT_TRUE(SetWindowTimer(target.Window(), 2, 10));
    KillWindowTimer(target.Window(), 1);
    ASSERT_TRUE(RunUntil([&] { return Ticks(target, 2).size() >= 3; }));
    EXPECT_TRUE(Ticks(target, 1).empty());

    KillWindowTimer(target.Window(), 2);
    const std::size_t before = target.Count();
    RunTicks(10, 3);
    EXPECT_EQ(target.Count(), before);
}

// A 1 ms interval is raised to about 10 ms, so about 60 ms of running events yields at most 8
// ticks.
TEST(WindowTimer, ShortIntervalsAreClamped) {
    CRecordingTarget target;
    ASSERT_TRUE(SetWindowTimer(target.Window(), 5, 1));
    RunTicks(10, 6);
    KillWindowTimer(target.Window(), 5);
    // About 6 at 10 ms; a 1 ms timer would tick dozens of times.
    EXPECT_LE(Ticks(target, 5).size(), 8u);
    EXPECT_GE(Ticks(target, 5).size(), 1u);
}

// Setting the same id again restarts its interval from now. The first tick then comes at least 45
// ms after the reset, which allows 5 ms of slack on the 50 ms interval.
TEST(WindowTimer, SettingAgainRestartsTheInterval) {
    CRecordingTarget target;
    ASSERT_TRUE(SetWindowTimer(target.Window(), 3, 50));
    RunTicks(10, 3);
    const auto reset = Clock::now();
    ASSERT_TRUE(SetWindowTimer(target.Window(), 3, 50));
    ASSERT_TRUE(RunUntil([&] { return !Ticks(target, 3).empty(); }));
    KillWindowTimer(target.Window(), 3);
    // Not restarted, the first tick would come about 20 ms after the reset.
    EXPECT_GE(Ticks(target, 3)[0].at - reset, milliseconds(45));
}

// A handler can kill the timer of its own tick, and no later tick arrives.
TEST(WindowTimer, CanBeKilledFromItsOwnTick) {
    CRecordingTarget target;
    target.SetOnMessage([&](const ReceivedMessage& m) {
        if (m.msg == Msg::Timer) KillWindowTimer(target.Window(), m.wParam);
    });
    ASSERT_TRUE(SetWindowTimer(target.Window(), 4, 10));
    ASSERT_TRUE(RunUntil([&] { return target.Count() == 1; }));
    RunTicks(10, 3);
    EXPECT_EQ(target.Count(), 1u);
}

// Destroying the window ends its timers, so running events afterwards reaches no freed target.
TEST(WindowTimer, DiesWithItsWindow) {
    auto target = std::make_unique<CRecordingTarget>();
    ASSERT_TRUE(SetWindowTimer(target->Window(), 6, 10));
    target.reset();  // a tick now would reach freed memory
    RunTicks(10, 3);
}

// A worker's set returns true, and its kill is queued until RunPending runs it. No tick follows
// after that, and setting a timer on kNoWindow returns false.
TEST(WindowTimer, CanBeSetFromAWorker) {
    CRecordingTarget target;
    bool set = false;
    std::thread([&] { set = SetWindowTimer(target.Window(), 8, 10); }).join();
    EXPECT_TRUE(set);
    ASSERT_TRUE(RunUntil([&] { return !Ticks(target, 8).empty(); }));
    std::thread([&] { KillWindowTimer(target.Window(), 8); }).join();
    RunPending();  // runs the queued kill
    const std::size_t before = target.Count();
    RunTicks(10, 3);
    EXPECT_EQ(target.Count(), before);
    EXPECT_FALSE(SetWindowTimer(kNoWindow, 8, 10));
}

}  // namespace
