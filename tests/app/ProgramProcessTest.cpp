// The program as a user runs it: real processes, offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "AppTestSupport.h"

namespace {

// The binary under test, looked up by its file name in the build's bin folder; every test here
// starts it as a separate process.
std::string Program() {
    return BinDir() + "tolmi-q318";
}

// True once the running program listens on the message bus.
bool BusIsUp(const std::string& root) {
    // The error_code overload makes a bus folder that does not exist yet end the loop with false
    // instead of throwing, so callers can poll before the program has made it.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/run/tolmi-q318/bus", ec))
        if (entry.path().extension() == ".sock") return true;
    return false;
}

class ProgramProcessTest : public ::testing::Test {
protected:
    // A first instance left running by a failed assertion is killed and given up to 3 s to end, so
    // it cannot outlive the test.
    void TearDown() override {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished(3000);
        }
    }
    // Each test's own folder; every child gets its environment from it, so all processes of one
    // test meet on one bus.
    CTempFolder m_root;
    QProcess m_first;
};

TEST_F(ProgramProcessTest, SecondStartRaisesTheFirstAndEndsWithoutWindow) {
    m_first.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    m_first.start(QString::fromStdString(Program()), {});
    ASSERT_TRUE(m_first.waitForStarted(5000));
    // Polls up to 15 s for a socket in the bus folder; on timeout the first instance's stderr is
    // printed to show why it never listened.
    ASSERT_TRUE(RunEventsUntil([&] { return BusIsUp(m_root.Path()); }, 15000))
        << m_first.readAllStandardError().toStdString();

    QProcess second;
    // The same environment points the second start at the first's bus, which is what makes it a
    // second instance.
    second.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    second.start(QString::fromStdString(Program()), {});
    // The second process must end on its own within 10 s, normally and with code 0.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second process never built a window: no initialisation line.
    EXPECT_EQ(second.readAllStandardError().indexOf("InitWindow"), -1);

    // The first answers the instance message by showing and raising itself.
    QByteArray firstOutput;
    // readAllStandardError drains what it returns, so each poll appends to firstOutput and the
    // marker is searched in everything read so far, for up to 5 s.
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            firstOutput += m_first.readAllStandardError();
            return firstOutput.contains("软件标示 ");
        },
        5000))
        << firstOutput.toStdString();
    // Raising itself must not end the first instance.
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

TEST_F(ProgramProcessTest, ScreenshotWritesTheFittedMainWindow) {
    const std::string file = m_root.Path() + "/main.png";
    QProcess shot;
    shot.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    shot.start(QString::fromStdString(Program()), {"--screenshot", QString::fromStdString(file)});
    ASSERT_TRUE(shot.waitForFinished(20000));
    EXPECT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
    const QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    // The picture has the main window's own size, 1000 by 640.
    EXPECT_EQ(image.width(), 1000);
    EXPECT_EQ(image.height(), 640);
}

TEST_F(ProgramProcessTest, CommandLineMistakesEndWithTheUsage) {
    const QString file = QString::fromStdString(m_root.Path() + "/never.png");
    // Three mistakes: a tab without a screenshot, a tab name that is not one, and a screenshot
    // flag with no file after it.
    const QStringList mistakes[] = {
        {"--tab", "dpi"},  // a tab only goes with a screenshot
        {"--screenshot", file, "--tab", "sideways"},
        {"--screenshot"},
    };
    for (const QStringList& arguments : mistakes) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess run;
        run.setProcessEnvironment(ChildEnvironment(m_root.Path()));
        run.start(QString::fromStdString(Program()), arguments);
        ASSERT_TRUE(run.waitForFinished(20000));
        // Each mistake ends with code 2 and the usage text on stderr.
        EXPECT_EQ(run.exitCode(), 2);
        EXPECT_TRUE(run.readAllStandardError().contains("usage: tolmi-q318"));
        // The file is checked after every run, so no mistake may have written it.
        EXPECT_FALSE(std::filesystem::exists(file.toStdString()));
    }
}

// A desktop launcher's "%U" and Qt's own options do not keep the program from starting.
TEST_F(ProgramProcessTest, ArgumentsNotOursAreNamedAndIgnored) {
    const std::string file = m_root.Path() + "/launched.png";
    QProcess shot;
    shot.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    // A file URL and an unknown flag sit beside Qt's -platform option and its value, before the
    // screenshot request.
    shot.start(QString::fromStdString(Program()),
               {"-platform", "offscreen", "file:///tmp/a%20b.json", "--bogus", "--screenshot",
                QString::fromStdString(file)});
    ASSERT_TRUE(shot.waitForFinished(20000));
    const QByteArray errors = shot.readAllStandardError();
    // Despite the foreign arguments the screenshot succeeds and the file exists.
    EXPECT_EQ(shot.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(errors.contains("tolmi-q318: ignoring the argument \"file:///tmp/a%20b.json\""));
    EXPECT_TRUE(errors.contains("tolmi-q318: ignoring the argument \"--bogus\""));
    // The program never reports -platform or its value, since Qt takes both.
    EXPECT_FALSE(errors.contains("offscreen\""));  // Qt's option and its value are Qt's
}

TEST_F(ProgramProcessTest, HelpAndVersionAnswerOnStandardOutput) {
    struct Case {
        const char* argument;
        const char* expected;
    };
    for (const Case c : {Case{"--help", "usage: tolmi-q318"},
                         Case{"--version", "tolmi-q318 " TOLMI_PROJECT_VERSION "\n"}}) {
        SCOPED_TRACE(c.argument);
        QProcess run;
        run.setProcessEnvironment(ChildEnvironment(m_root.Path()));
        run.start(QString::fromStdString(Program()), {c.argument});
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitCode(), 0);
        // startsWith lets the help text continue past its usage line.
        EXPECT_TRUE(run.readAllStandardOutput().startsWith(c.expected));
    }
}

// With a first instance up on the bus, a screenshot run still writes its file and exits with 0.
TEST_F(ProgramProcessTest, ScreenshotRunsBesideARunningInstance) {
    m_first.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    m_first.start(QString::fromStdString(Program()), {});
    ASSERT_TRUE(m_first.waitForStarted(5000));
    ASSERT_TRUE(RunEventsUntil([&] { return BusIsUp(m_root.Path()); }, 15000));
    const std::string file = m_root.Path() + "/beside.png";
    QProcess shot;
    shot.setProcessEnvironment(ChildEnvironment(m_root.Path()));
    shot.start(QString::fromStdString(Program()), {"--screenshot", QString::fromStdString(file)});
    ASSERT_TRUE(shot.waitForFinished(20000));
    EXPECT_EQ(shot.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace

namespace {

// The program copied into a folder of its own, with a skin the test writes.
class BrokenSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the binary and DefaultData are copied; no skin folder exists until a test writes
        // one, so the program's own skin lookup finds what the test puts there.
        std::filesystem::copy_file(BinDir() + "tolmi-q318", m_folder.Path() + "/tolmi-q318");
        std::filesystem::copy(BinDir() + "DefaultData", m_folder.Path() + "/DefaultData",
                              std::filesystem::copy_options::recursive);
    }
    // Runs a screenshot; returns the exit code and keeps stderr.
    int RunScreenshot() {
        QProcess shot;
        // The home given to the child lies inside the copied folder.
        shot.setProcessEnvironment(ChildEnvironment(m_folder.Path() + "/home"));
        shot.start(QString::fromStdString(m_folder.Path() + "/tolmi-q318"),
                   {"--screenshot", QString::fromStdString(m_folder.Path() + "/shot.png")});
        EXPECT_TRUE(shot.waitForFinished(20000));
        m_errors = shot.readAllStandardError().toStdString();
        // A crash returns -1, so it can never pass for exit code 0.
        return shot.exitStatus() == QProcess::NormalExit ? shot.exitCode() : -1;
    }
    CTempFolder m_folder;
    std::string m_errors;
};

TEST_F(BrokenSkinTest, MissingSkinFolderIsReportedAndTheWindowStillComesUp) {
    EXPECT_EQ(RunScreenshot(), 0) << m_errors;
    // With no skin at all, stderr names the missing res.xml and the screenshot still exits with 0.
    EXPECT_NE(m_errors.find("res.xml"), std::string::npos) << m_errors;
}

TEST_F(BrokenSkinTest, MalformedMainLayoutNamesFileLineAndColumn) {
    m_folder.Write("skin/res.xml", "<Res><Xml id=\"XML_MAIN\" path=\"main.xml\"/></Res>");
    m_folder.Write("skin/main.xml",
                   "<Window size=\"1000,640\">\n<VerticalLayout>\n<Label name=\"a\">\n</Window>");
    EXPECT_EQ(RunScreenshot(), 0) << m_errors;
    EXPECT_NE(m_errors.find("main.xml"), std::string::npos) << m_errors;
    EXPECT_NE(m_errors.find(":4"), std::string::npos) << m_errors;  // the line of the bad end tag
}

}  // namespace
