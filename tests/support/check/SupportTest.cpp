// The shared helpers themselves: what the tests built on them take for granted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/support/HexBytes.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads a variable back as an optional, so unset and empty compare as different values.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnv, SetsOrRemovesAndPutsBackWhatWasThere) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::optional<std::string> during;
    };
    // "empty over unset" checks that an empty value is set, not taken for removal.
    const Case cases[] = {
        {"set over set", "old", "new"},
        {"set over unset", std::nullopt, "new"},
        {"unset over set", "old", std::nullopt},
        {"empty over unset", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outer object fixes the starting state and, leaving each pass of the loop, restores
        // the variable as it was before the test, so no case leaks into the next.
        const CScopedEnv outer("TOLMI_SUPPORT_TEST", c.before);
        {
            const CScopedEnv inner("TOLMI_SUPPORT_TEST", c.during);
            EXPECT_EQ(Env("TOLMI_SUPPORT_TEST"), c.during);
        }
        EXPECT_EQ(Env("TOLMI_SUPPORT_TEST"), c.before);
    }
    // The const char* constructor with nullptr removes the variable.
    const CScopedEnv unset("TOLMI_SUPPORT_TEST", nullptr);
    EXPECT_EQ(Env("TOLMI_SUPPORT_TEST"), std::nullopt);
}

TEST(TempFolder, FilesLandInsideAndGoWithTheFolder) {
    std::string path;
    {
        const CTempFolder folder;
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.back(), '/');
        EXPECT_EQ(folder / "a.txt", path + "/a.txt");
        // The text holds a zero byte, which proves that writing and reading go by length, not up
        // to the first zero.
        const std::string written = folder.Write("deep/er/b.bin", std::string("x\0y", 3));
        EXPECT_EQ(written, path + "/deep/er/b.bin");
        EXPECT_EQ(ReadText(written), std::string("x\0y", 3));
        // A second folder alive at the same time gets a different path from mkdtemp.
        const CTempFolder other;
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempEnvironment, PointsTheXdgFoldersBelowItsRootUntilItGoes) {
    const auto before = Env("XDG_CONFIG_HOME");
    {
        const CTempEnvironment env;
        for (const auto& [name, folder] : XdgFolders(env.Root())) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Env(name.c_str()), folder);
            EXPECT_EQ(fs::path(folder).parent_path(), fs::path(env.Root()));
        }
    }
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), before);
}

TEST(HexBytes, SkipsAnythingButDigitsAndPadsToAReport) {
    // The space, comma and newline are skipped; the final digit has no partner and is dropped.
    EXPECT_EQ(FromHex("04 0a,FF\n1"), (std::vector<std::uint8_t>{0x04, 0x0A, 0xFF}));
    const auto report = PadHex("01 02");
    ASSERT_EQ(report.size(), 64u);
    EXPECT_EQ(report[1], 0x02);
    EXPECT_EQ(report[63], 0x00);
}

TEST(RunUntil, SeesWhatAnotherThreadChangesWithoutAnEvent) {
    std::atomic<bool> done{false};
    // The other thread changes the flag without posting any event, so only RunUntil's 1 ms wake
    // timer lets the loop see it.
    std::thread other([&] { done = true; });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    other.join();
    // A condition that never holds gives false once the 20 ms deadline passes.
    EXPECT_FALSE(RunUntil([] { return false; }, 20));
}

TEST(RunPending, DeliversWhatTheDeliveredEventsQueue) {
    bool second = false;
    // The inner timer is queued only while the outer one runs, so delivering what was queued at
    // the start would not reach it.
    QTimer::singleShot(0, [&] { QTimer::singleShot(0, [&] { second = true; }); });
    RunPending();
    EXPECT_TRUE(second);
}

TEST(RunTicks, LastsAsLongAsTheTicksOfItsTimer) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The timer under test started before the reference timer; after three reference ticks it has
    // fired at least twice, allowing one tick for timing slack.
    RunTicks(10, 3);
    EXPECT_GE(ticks, 2);
}

TEST(ThreadMark, TellsABlockedThreadFromAnEndedOne) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    CThreadMark waiting;
    // The waiter marks itself, then sleeps on the condition variable until released, which puts it
    // in the 'S' state that WaitUntilBlocked looks for.
    std::thread waiter([&] {
        waiting.Here();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    });
    EXPECT_TRUE(waiting.WaitUntilBlocked());
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    waiter.join();

    CThreadMark ended;
    // Here() runs and the thread is joined before the wait, so its /proc entry is gone and the
    // wait returns false at once instead of at the deadline.
    std::thread([&] { ended.Here(); }).join();
    EXPECT_FALSE(ended.WaitUntilBlocked());
}

TEST(WaitForExit, WaitsForTheEndOrGivesUpAtTheDeadline) {
    const pid_t quick = fork();
    ASSERT_GE(quick, 0);
    // _exit in the child skips the exit handlers and the framework's cleanup that the fork copied
    // from the parent.
    if (quick == 0) _exit(7);
    EXPECT_TRUE(WaitForExit(quick));
    int status = 0;
    // WaitForExit must have left the child unreaped, or waitpid would fail here.
    ASSERT_EQ(waitpid(quick, &status, 0), quick) << "reaping is left to the caller";
    EXPECT_EQ(WEXITSTATUS(status), 7);

    const pid_t stays = fork();
    ASSERT_GE(stays, 0);
    if (stays == 0) {
        // pause sleeps until a signal arrives, so this child stays until it is killed.
        pause();
        _exit(0);
    }
    EXPECT_FALSE(WaitForExit(stays, 20));
    kill(stays, SIGKILL);
    // After SIGKILL the child ends and the wait turns true; waitpid then reaps it so no zombie
    // outlives the test.
    EXPECT_TRUE(WaitForExit(stays));
    waitpid(stays, &status, 0);
}

TEST(FolderWatch, WakesForAFileMadeByAnotherThread) {
    const CTempFolder folder;
    CFolderWatch watch(folder.Path());
    // The watch exists before the writer starts, so the file's creation is seen whether it comes
    // before or during the wait.
    std::thread writer([&] { folder.Write("late.txt", "x"); });
    const auto start = Clock::now();
    EXPECT_TRUE(watch.WaitUntil([&] { return fs::exists(folder / "late.txt"); }));
    // Well under the 5 s default deadline, so the wait ended on the folder change, not at its
    // deadline.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    writer.join();
    EXPECT_FALSE(watch.WaitUntil([] { return false; }, 20));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest runs first and strips its own flags from argc and argv, so the application
    // object, which RunUntil and the timers need, sees only the rest.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
