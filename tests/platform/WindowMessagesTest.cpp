/*
 * Tests the window-message layer built on the Qt event loop. PostMessage queues a message for the
 * target behind a handle, and the UI thread delivers it in order. SendMessage is a direct call on
 * the UI thread, but from a worker it blocks until the UI thread has handled the message. UiPost
 * queues a call into the same queue as messages. PostQuitMessage ends running loops, and
 * RegisterWindowMessage maps names to numbers ignoring case. Nothing is delivered until the test
 * thread runs events with RunUntil or RunPending.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "platform/Events.h"

namespace {

// Message numbers in the order they were received.
std::vector<std::uint32_t> MessagesOf(const CRecordingTarget& target) {
    std::vector<std::uint32_t> msgs;
    for (const ReceivedMessage& m : target.Received()) msgs.push_back(m.msg);
    return msgs;
}

// The worker's posts happen after the UI thread's three and before the join, so one queue yields
// 101 to 106 in order, all handled on the UI thread.
TEST(PostMessage, ArrivesInOrderOnTheUiThread) {
    CRecordingTarget target;
    for (std::uint32_t msg : {101u, 102u, 103u})
        ASSERT_TRUE(PostMessage(target.Window(), msg, msg, 0));
    std::thread([&] {
        for (std::uint32_t msg : {104u, 105u, 106u}) PostMessage(target.Window(), msg, msg, 0);
    }).join();
    // No loop has run yet, so every post is still queued.
    EXPECT_TRUE(target.Received().empty()) << "a post must not deliver at once";

    ASSERT_TRUE(RunUntil([&] { return target.Count() == 6; }));
    EXPECT_EQ(MessagesOf(target), (std::vector<std::uint32_t>{101, 102, 103, 104, 105, 106}));
    for (const ReceivedMessage& m : target.Received()) EXPECT_TRUE(m.onUiThread);
}

// Destroying a target drops its queued messages and invalidates its handle. Later posts to that
// handle, or to kNoWindow, return false, and a new target does not get the same handle back at
// once.
TEST(PostMessage, DropsMessagesOfAVanishedWindow) {
    CRecordingTarget kept;
    auto gone = std::make_unique<CRecordingTarget>();
    const WindowHandle goneWindow = gone->Window();
    PostMessage(kept.Window(), 1, 0, 0);
    PostMessage(goneWindow, 2, 0, 0);
    PostMessage(kept.Window(), 3, 0, 0);
    gone.reset();  // pending message 2 now points at freed memory unless dropped

    ASSERT_TRUE(RunUntil([&] { return kept.Count() == 2; }));
    EXPECT_EQ(MessagesOf(kept), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_FALSE(IsWindowHandleValid(goneWindow));
    EXPECT_FALSE(PostMessage(goneWindow, 4, 0, 0));
    EXPECT_FALSE(PostMessage(kNoWindow, 4, 0, 0));

    CRecordingTarget next;
    EXPECT_NE(next.Window(), goneWindow) << "a handle came back at once";
}

// The recording target answers wParam + lParam, so 40 + 2 gives 42. An invalid handle gives 0 and
// records nothing.
TEST(SendMessage, OnTheUiThreadIsADirectCall) {
    CRecordingTarget target;
    EXPECT_EQ(SendMessage(target.Window(), 7, 40, 2), 42);
    EXPECT_EQ(target.Count(), 1u);
    EXPECT_EQ(SendMessage(kNoWindow, 7, 40, 2), 0);
}

// The worker stays blocked until the UI thread has run the handler. Only then does it get 42, and
// handlerDone is already true when it reads it.
TEST(SendMessage, FromAWorkerWaitsUntilTheUiThreadHandledIt) {
    CRecordingTarget target;
    std::atomic<bool> handlerDone{false};
    target.SetOnMessage([&](const ReceivedMessage&) { handlerDone = true; });
    CManualResetEvent returned;
    LRESULT result = 0;
    bool handlerRanFirst = false;
    CThreadMark sender;
    std::thread worker([&] {
        sender.Here();
        result = SendMessage(target.Window(), 9, 40, 2);
        handlerRanFirst = handlerDone;
        returned.Set();
    });
    // Blocked in the send while no event is handled here.
    EXPECT_TRUE(sender.WaitUntilBlocked());
    EXPECT_FALSE(returned.IsSet()) << "returned before the UI thread handled it";

    // RunUntil runs the queued send on this thread and lets the worker return.
    ASSERT_TRUE(RunUntil([&] { return returned.IsSet(); }));
    worker.join();
    EXPECT_TRUE(handlerRanFirst);
    EXPECT_EQ(result, 42);
    ASSERT_EQ(target.Count(), 1u);
    EXPECT_TRUE(target.Received()[0].onUiThread);
}

// Setting the abort event makes a blocked send from a worker return 0 without waiting. The message
// stays queued and is handled later.
TEST(SendMessage, FromAWorkerReturnsZeroWhenAborted) {
    CRecordingTarget target;
    CManualResetEvent abort;
    CManualResetEvent returned;
    LRESULT result = -1;
    CThreadMark sender;
    std::thread worker([&] {
        sender.Here();
        result = SendMessage(target.Window(), 9, 40, 2, &abort);
        returned.Set();
    });
    EXPECT_TRUE(sender.WaitUntilBlocked());
    EXPECT_FALSE(returned.IsSet());
    abort.Set();  // the UI thread is busy elsewhere, as when it waits for this thread
    EXPECT_TRUE(returned.Wait(2000));
    worker.join();
    EXPECT_EQ(result, 0);

    // The message is still handled late, and its completion must find live memory.
    ASSERT_TRUE(RunUntil([&] { return target.Count() == 1; }));
}

// From a worker, an invalid handle returns 0 at once, with no event loop running.
TEST(SendMessage, FromAWorkerToAnInvalidHandleReturnsAtOnce) {
    LRESULT result = -1;
    std::thread([&] { result = SendMessage(kNoWindow, 9, 1, 1); }).join();
    EXPECT_EQ(result, 0);
}

// The UiPost call sits in the queue between posts 1 and 3. Its SendMessage runs on the UI thread
// and is therefore direct, so message 2 is recorded between them.
TEST(UiPost, RunsOnTheUiThreadInOrderWithMessages) {
    CRecordingTarget target;
    bool callOnUiThread = false;
    std::thread([&] {
        PostMessage(target.Window(), 1, 0, 0);
        UiPost([&] {
            callOnUiThread = IsUiThread();
            SendMessage(target.Window(), 2, 0, 0);
        });
        PostMessage(target.Window(), 3, 0, 0);
    }).join();
    ASSERT_TRUE(RunUntil([&] { return target.Count() == 3; }));
    EXPECT_EQ(MessagesOf(target), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(callOnUiThread);
}

// A modal window opened by a posted message runs its own loop; the work queued behind
// that message (a worker's messages to the new window) must reach it there.
TEST(UiPost, WorkQueuedBehindATaskRunsInTheLoopThatTaskStarts) {
    CRecordingTarget target;
    bool reachedInside = false;
    bool firstDone = false;
    // The task runs its own RunUntil. Messages 1 and 2 are queued behind the task, so they must be
    // delivered inside that nested loop within 2000 ms for reachedInside to become true.
    UiPost([&] {
        reachedInside = RunUntil([&] { return target.Count() == 2; }, 2000);
        firstDone = true;
    });
    PostMessage(target.Window(), 1, 0, 0);
    std::thread([&] { PostMessage(target.Window(), 2, 0, 0); }).join();
    ASSERT_TRUE(RunUntil([&] { return firstDone; }));
    EXPECT_TRUE(reachedInside);
    EXPECT_EQ(MessagesOf(target), (std::vector<std::uint32_t>{1, 2}));
}

// IsUiThread is true on the application thread and false on a worker.
TEST(IsUiThread, OnlyOnTheApplicationThread) {
    EXPECT_TRUE(IsUiThread());
    bool onWorker = true;
    std::thread([&] { onWorker = IsUiThread(); }).join();
    EXPECT_FALSE(onWorker);
}

// PostQuitMessage(7) ends the nested loop, so nestedEnded is set, and it ends the main exec, which
// returns 7. The guard timer returns -1 instead if nothing ends after 5 s.
TEST(PostQuitMessage, EndsNestedLoopsWithItsCode) {
    bool nestedEnded = false;
    UiPost([&] {
        QEventLoop nested;  // a modal loop inside the main loop
        PostQuitMessage(7);
        nested.exec();
        nestedEnded = true;
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(-1); });  // guard against a hang
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_TRUE(nestedEnded);
}

// Names that differ only in case give one number, at or above Msg::FirstRegistered. The stored
// name keeps the spelling of the first registration. An empty name gives 0, and Msg::User has no
// registered name.
TEST(RegisterWindowMessage, EqualNamesGiveEqualNumbers) {
    const std::uint32_t update = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    const std::uint32_t light = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF16}");
    EXPECT_GE(update, Msg::FirstRegistered);
    EXPECT_GE(light, Msg::FirstRegistered);
    EXPECT_NE(update, light);
    EXPECT_EQ(RegisterWindowMessage("{4695579f-999a-41D4-9faf-effce93ebf15}"), update);
    EXPECT_EQ(RegisteredMessageName(update), "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    EXPECT_EQ(LookupRegisteredMessage("{4695579F-999A-41D4-9FAF-EFFCE93EBF16}"), light);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisteredMessageName(Msg::User), std::nullopt);
}

// A lookup of an unknown name returns nullopt without registering it, so the second lookup is
// nullopt too.
TEST(RegisterWindowMessage, LookupNeverRegisters) {
    EXPECT_EQ(LookupRegisteredMessage("LookupNeverRegisters"), std::nullopt);
    EXPECT_EQ(LookupRegisteredMessage("LookupNeverRegisters"), std::nullopt);
}

// Eight threads use the two spellings in turn, and every one of them must get the same number.
TEST(RegisterWindowMessage, ThreadsRacingForOneNameGetOneNumber) {
    std::vector<std::uint32_t> numbers(8);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < numbers.size(); ++n)
        threads.emplace_back([&numbers, n] {
            numbers[n] = RegisterWindowMessage(n % 2 ? "WM_HOOK_RACE" : "wm_hook_race");
        });
    for (std::thread& t : threads) t.join();
    for (const std::uint32_t number : numbers) EXPECT_EQ(number, numbers[0]);
}

}  // namespace
