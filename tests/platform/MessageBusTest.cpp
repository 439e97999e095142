/*
 * Tests a message bus between processes. Each listening process owns a Unix socket named after its
 * pid in the bus folder under the runtime folder. A broadcast writes one tab-separated line of
 * name, wParam and lParam to every socket there except the caller's own. The message tool is
 * started through QProcess, either to listen (printing each arrival and exiting after a count or a
 * timeout) or to broadcast. StartListener must return before any broadcast is sent, because only
 * then is the listener's socket known to exist.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// File name of the message tool, looked up beside the test program.
const std::string kToolName = "tolmi-q318-msg";

QString Tool() {
    // ProgramFolder ends with '/', so plain concatenation gives the full path.
    return QString::fromStdString(ProgramFolder() + kToolName);
}

std::string BusFolder() {
    return RuntimeFolder() + "bus/";
}

// One call of the Listen callback: the name as it arrived on the line, and the two parameters.
struct BusArrival {
    std::string name;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageBusTest : public ::testing::Test {
protected:
    // While it lives, RuntimeFolder points inside its root, so each test's bus folder is its own.
    CTempEnvironment m_env;
};

// Starts the message tool and waits until its socket is in the bus folder; the socket
// only appears there once it listens.
void StartListener(QProcess& listener, const QStringList& arguments) {
    // The folder has to exist before CFolderWatch can watch it.
    ASSERT_TRUE(MakeFolders(BusFolder()));
    // The watch is set up before the tool starts, so WaitUntil still sees a socket that is made at
    // once.
    CFolderWatch bus(BusFolder());
    listener.start(Tool(), arguments);
    ASSERT_TRUE(listener.waitForStarted(5000));
    // For example, pid 4312 gives "bus/4312.sock".
    const std::string socket = BusFolder() + std::to_string(listener.processId()) + ".sock";
    ASSERT_TRUE(bus.WaitUntil([&] { return fs::exists(socket); }))
        << listener.readAllStandardError().toStdString();
}

// Matching ignores case: "{test-ebf15}" reaches a listener of "{TEST-EBF15}", which prints its own
// spelling. The extreme values show the full 64-bit range survives as decimal text: UINTPTR_MAX
// becomes 18446744073709551615 and INTPTR_MIN becomes -9223372036854775808.
TEST_F(MessageBusTest, ReachesAnotherProcess) {
    QProcess listener;
    ASSERT_NO_FATAL_FAILURE(
        StartListener(listener, {"listen", "{TEST-EBF15}", "--count", "2", "--timeout", "10000"}));
    // Broadcast returns how many sockets it reached; here that is the one listener.
    ASSERT_EQ(CMessageBus::Broadcast("{test-ebf15}", 5, -7), 1)
        << listener.readAllStandardError().toStdString();
    EXPECT_EQ(CMessageBus::Broadcast("{TEST-EBF15}", UINTPTR_MAX, INTPTR_MIN), 1);

    // After two arrivals ("--count 2") the tool exits with code 0.
    ASSERT_TRUE(listener.waitForFinished(5000));
    EXPECT_EQ(listener.exitCode(), 0);
    EXPECT_EQ(listener.readAllStandardOutput().toStdString(),
              "{TEST-EBF15} 5 -7\n"
              "{TEST-EBF15} 18446744073709551615 -9223372036854775808\n");
}

// The callback gets the name as sent, in lower case, while the window gets the number registered
// for the upper-case spelling. The tool reads "0x10" as hexadecimal, so lParam is 16, and it
// prints how many sockets it reached.
TEST_F(MessageBusTest, AnotherProcessReachesThisOne) {
    const std::uint32_t number = RegisterWindowMessage("{TEST-EBF17}");
    CRecordingTarget window;
    std::vector<BusArrival> arrivals;
    CMessageBus bus;
    ASSERT_TRUE(bus.Listen(window.Window(), [&](const std::string& name, WPARAM w, LPARAM l) {
        arrivals.push_back({name, w, l});
    }));

    // The tool's broadcast runs without any event loop; the kernel queues the line.
    QProcess sender;
    sender.start(Tool(), {"broadcast", "{test-ebf17}", "1", "0x10"});
    ASSERT_TRUE(sender.waitForFinished(5000));
    EXPECT_EQ(sender.readAllStandardOutput().toStdString(), "1\n");

    // RunUntil runs events until the socket is read and the posted message is delivered.
    ASSERT_TRUE(RunUntil([&] { return window.Count() == 1; }));
    EXPECT_EQ(window.Received()[0].msg, number);
    EXPECT_EQ(window.Received()[0].wParam, 1u);
    EXPECT_EQ(window.Received()[0].lParam, 16);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].name, "{test-ebf17}");
}

// Only the good line posts to the window. Lines with a wrong number of fields, an empty name, or a
// non-numeric, negative or overflowing wParam are dropped before the callback. A 300-character
// name is dropped too. A well-formed unknown name still reaches the callback, but it posts nothing
// and does not become registered.
TEST_F(MessageBusTest, IgnoresBadLinesAndUnknownNames) {
    const std::uint32_t number = RegisterWindowMessage("{TEST-KNOWN}");
    CRecordingTarget window;
    std::vector<BusArrival> arrivals;
    CMessageBus bus;
    ASSERT_TRUE(bus.Listen(window.Window(), [&](const std::string& name, WPARAM w, LPARAM l) {
        arrivals.push_back({name, w, l});
    }));

    QLocalSocket socket;  // this process's own socket, which broadcasts skip
    socket.connectToServer(
        QString::fromStdString(BusFolder() + std::to_string(getpid()) + ".sock"));
    ASSERT_TRUE(socket.waitForConnected(1000));
    const std::string lines[] = {
        "no tabs at all\n",
        "{TEST-KNOWN}\t1\n",
        "{TEST-KNOWN}\t1\t2\t3\n",
        "\t1\t2\n",
        "{TEST-KNOWN}\tx\t2\n",
        "{TEST-KNOWN}\t-1\t2\n",
        "{TEST-KNOWN}\t99999999999999999999999\t2\n",
        std::string(300, 'N') + "\t1\t2\n",
        "{TEST-KNOWN}\t3\t4\n",         // the one good line for this process
        "{TEST-UNKNOWN-NAME}\t5\t6\n",  // well formed, but never registered here
    };
    // All lines go back to back on one connection, so the reader has to split them at each '\n'.
    for (const std::string& line : lines) socket.write(line.data(), qint64(line.size()));
    ASSERT_TRUE(socket.waitForBytesWritten(1000));

    // Lines are handled in order, so the last one arriving means all were read; what
    // they posted to the window is delivered next.
    ASSERT_TRUE(RunUntil([&] { return arrivals.size() == 2; }));
    // Delivers the message that the good line posted.
    RunPending();
    EXPECT_EQ(arrivals[0].name, "{TEST-KNOWN}");
    EXPECT_EQ(arrivals[1].name, "{TEST-UNKNOWN-NAME}");
    // Exactly two, so none of the bad lines reached the callback.
    EXPECT_EQ(arrivals.size(), 2u);
    ASSERT_EQ(window.Count(), 1u);
    EXPECT_EQ(window.Received()[0].msg, number);
    EXPECT_EQ(window.Received()[0].wParam, 3u);
    EXPECT_EQ(window.Received()[0].lParam, 4);
    // Receiving a name does not register it.
    EXPECT_EQ(LookupRegisteredMessage("{TEST-UNKNOWN-NAME}"), std::nullopt);
}

// A socket file whose process is gone: connecting to it is refused.
void MakeDeadSocket(const std::string& path) {
    // bind creates the socket file, and closing without listen leaves that file with nothing
    // behind it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most size - 1 characters, so the zeroed address keeps its terminating null.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// With no live listener, Broadcast reaches nobody, deletes the ".sock" file it could not connect
// to, and leaves files of other kinds alone.
TEST_F(MessageBusTest, BroadcastRemovesDeadSockets) {
    ASSERT_TRUE(MakeFolders(BusFolder()));
    const std::string dead = BusFolder() + "2147483646.sock";  // above any pid
    MakeDeadSocket(dead);
    const std::string other = BusFolder() + "notes.txt";
    std::ofstream(other) << "not ours";

    EXPECT_EQ(CMessageBus::Broadcast("{TEST-EBF15}", 0, 1), 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(other));
}

// Broadcast needs no event loop on the calling thread, and the join makes reading "reached"
// afterwards well defined.
TEST_F(MessageBusTest, BroadcastWorksFromAWorkerThread) {
    QProcess listener;
    ASSERT_NO_FATAL_FAILURE(
        StartListener(listener, {"listen", "{TEST-WORKER}", "--count", "1", "--timeout", "10000"}));
    int reached = 0;
    std::thread([&] { reached = CMessageBus::Broadcast("{TEST-WORKER}", 2, 3); }).join();
    EXPECT_EQ(reached, 1);
    ASSERT_TRUE(listener.waitForFinished(5000));
    EXPECT_EQ(listener.readAllStandardOutput().toStdString(), "{TEST-WORKER} 2 3\n");
}

// With nobody broadcasting, "listen" gives up after 50 ms, exits with 1 and prints nothing.
TEST(MessageBusTool, ListenTimesOutWithExitCodeOne) {
    CTempEnvironment env;
    QProcess listener;
    listener.start(Tool(), {"listen", "{TEST-NOBODY}", "--timeout", "50"});
    ASSERT_TRUE(listener.waitForFinished(5000));
    EXPECT_EQ(listener.exitCode(), 1);
    EXPECT_EQ(listener.readAllStandardOutput().toStdString(), "");
}

}  // namespace
