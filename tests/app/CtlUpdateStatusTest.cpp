// "tolmi-q318-ctl update-status", run as an installer runs it: its report reaches a
// running program's window as the update-status message, and wrong arguments send nothing.
#include <gtest/gtest.h>

#include <QProcess>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppMessages.h"

namespace {

// One message as it reached the listening window, kept in arrival order.
struct Arrival {
    std::uint32_t msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Stands in for the program's main window on the message bus.
class CListeningWindow final : public IMessageTarget {
public:
    // The window is registered as a message target for exactly the object's lifetime.
    CListeningWindow() : m_window(RegisterMessageTarget(this)) {}
    ~CListeningWindow() override { UnregisterMessageTarget(m_window); }
    // Tests assert this before running the ctl, since with no listener the ctl finds no running
    // program and exits 1.
    bool Listen() { return m_bus.Listen(m_window); }
    const std::vector<Arrival>& Arrivals() const { return m_arrivals; }

    // Every message is recorded and marked handled, whatever it is.
    LRESULT HandleMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        m_arrivals.push_back({msg, wParam, lParam});
        handled = true;
        return 0;
    }

private:
    WindowHandle m_window;
    CMessageBus m_bus;
    std::vector<Arrival> m_arrivals;
};

struct CtlRun {
    // Stays -1 when the child times out or ends abnormally, so the exit-code checks fail for those
    // runs.
    int exitCode = -1;
    QString out;
    QString errors;
};

class CtlUpdateStatusTest : public ::testing::Test {
protected:
    CtlRun Run(const QStringList& arguments) {
        QProcess ctl;
        // The child gets an environment rooted at the same temporary folder, and so reaches the
        // same bus as the test's window.
        ctl.setProcessEnvironment(ChildEnvironment(m_env.Root()));
        ctl.start(QString::fromStdString(BinDir() + "tolmi-q318-ctl"),
                  QStringList{"update-status"} + arguments);
        CtlRun run;
        // A run gets 20 seconds; a timeout or a crash returns the empty run without reading the
        // output.
        if (!ctl.waitForFinished(20000) || ctl.exitStatus() != QProcess::NormalExit) return run;
        run.exitCode = ctl.exitCode();
        run.out = QString::fromUtf8(ctl.readAllStandardOutput());
        run.errors = QString::fromUtf8(ctl.readAllStandardError());
        return run;
    }

    CTempEnvironment m_env;  // the runtime folder, and so the bus, shared with the child
    // Registered under the same name the program uses, so it can be compared with arrival.msg.
    const std::uint32_t m_updateStatus = RegisterWindowMessage(kUpdateStatusMessageName);
};

TEST_F(CtlUpdateStatusTest, ReportsReachTheRunningProgram) {
    CListeningWindow window;
    ASSERT_TRUE(window.Listen());
    struct Case {
        QStringList arguments;
        WPARAM code;
        LPARAM percent;
    };
    // Codes 1 to 3 come alone and arrive with lParam 0; code 4 carries its percent, 0 to 100, in
    // lParam.
    const Case cases[] = {
        {{"1"}, 1, 0},      {{"2"}, 2, 0},        {{"3"}, 3, 0},
        {{"4", "0"}, 4, 0}, {{"4", "37"}, 4, 37}, {{"4", "100"}, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Counting first means each run must add exactly one arrival, which RunUntil waits for
        // while pumping events.
        const std::size_t before = window.Arrivals().size();
        const CtlRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.out.toStdString(), "update status sent to 1 running program\n");
        ASSERT_TRUE(RunUntil([&] { return window.Arrivals().size() == before + 1; }));
        const Arrival& arrival = window.Arrivals().back();
        EXPECT_EQ(arrival.msg, m_updateStatus);
        EXPECT_EQ(arrival.wParam, c.code);
        EXPECT_EQ(arrival.lParam, c.percent);
    }
}

// No window listens here: the ctl exits 1, prints nothing on stdout and says so on stderr.
TEST_F(CtlUpdateStatusTest, NoRunningProgramIsAnError) {
    const CtlRun run = Run({"1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.errors.contains("no running TOLMI Q318 Driver")) << run.errors.toStdString();
}

TEST_F(CtlUpdateStatusTest, WrongArgumentsAreUsageErrorsAndSendNothing) {
    CListeningWindow window;
    ASSERT_TRUE(window.Listen());
    // Codes outside 1..4, signs, decimals, spaces, words, 4 without a percent, a percent on
    // another code, a percent over 100, "-0", "50%" or empty, extra arguments, a flag and an
    // overlong number must each exit 2 with the usage line.
    const QStringList mistakes[] = {
        {},          {"0"},           {"5"},           {"-1"},
        {"+1"},      {"1.0"},         {" 1"},          {"one"},
        {"4"},       // progress without a percent
        {"1", "0"},  // a percent only goes with progress
        {"3", "50"}, {"4", "101"},    {"4", "-0"},     {"4", "50%"},
        {"4", ""},   {"4", "5", "6"}, {"1", "--json"}, {"99999999999999999999"},
    };
    for (const QStringList& arguments : mistakes) {
        SCOPED_TRACE(arguments.join('|').toStdString());
        const CtlRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains("usage: tolmi-q318-ctl"));
    }
    // Pending events are delivered before the final check, so a send that was still queued would
    // show up as an arrival.
    RunPending();
    EXPECT_TRUE(window.Arrivals().empty());
}

}  // namespace
