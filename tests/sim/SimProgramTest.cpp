// The simulator program and the command-line tool, run as the user runs them: the tool
// finds the simulated mouse on the bus and reads its information block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "device/channel/CommandChannel.h"
#include "device/hid/HidBackend.h"
#include "platform/Platform.h"
#include "sim/MouseFirmware.h"
#include "sim/MouseSim.h"
#include "tests/support/HexBytes.h"
#include "tests/support/TestSupport.h"

// The process environment, which is copied into each child's environment.
extern char** environ;

namespace {

// A child process with stdout on a pipe and TOLMI_VHID_DIR set; killed if still running
// when it goes.
class CChildProcess {
public:
    // Builds argv and envp as char* arrays that point into local strings, so those strings must
    // outlive posix_spawn.
    CChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& busFolder) {
        // The bus folder comes first, and any inherited TOLMI_VHID_DIR is dropped, so the child
        // sees only the test's folder.
        std::vector<std::string> environment{"TOLMI_VHID_DIR=" + busFolder};
        for (char** entry = environ; *entry; ++entry)
            if (!std::string_view(*entry).starts_with("TOLMI_VHID_DIR="))
                environment.push_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argvText{program};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argvText) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child, and the dup2 action gives the child a
        // copy on stdout without close-on-exec. If this fails, m_pid stays -1 and Started()
        // returns false.
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // A failed spawn sets m_pid to -1, so Started() reports the failure.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that read() sees end of file once the child and
        // anything it started have closed stdout.
        close(out[1]);
        m_out = out[0];
    }
    ~CChildProcess() {
        // A child that Wait has already reaped is not killed; otherwise the child is killed and
        // then reaped so no zombie remains.
        if (m_pid > 0 && !m_exitCode) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Signal(int signal) const { kill(m_pid, signal); }
    // All of stdout, up to the end of the process's output.
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        // Reads until read returns 0 at end of file or -1 on error, so this blocks until the child
        // closes stdout.
        for (ssize_t size; (size = read(m_out, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(size));
        return text;
    }
    // The exit code (128 + the signal when a signal ended it), or nothing when it still
    // runs after `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        if (m_exitCode) return m_exitCode;
        // Returns nothing while the process is still running after the timeout, leaving it to be
        // waited on again or killed by the destructor.
        if (!WaitForExit(m_pid, static_cast<int>(timeout.count()))) return std::nullopt;
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) return std::nullopt;
        // When a signal ended the process, the code is 128 plus the signal's number, so SIGKILL
        // (9) gives 137. The code is stored so that later calls return it.
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_exitCode;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::optional<int> m_exitCode;
};

struct ToolResult {
    std::optional<int> exitCode;
    std::string out;
};

ToolResult RunTool(const std::vector<std::string>& args, const std::string& busFolder) {
    CChildProcess tool(ProgramFolder() + "tolmi-q318-ctl", args, busFolder);
    // A tool that did not start gives no exit code and empty output.
    if (!tool.Started()) return {};
    ToolResult result;
    // Output is read before waiting, so a tool that fills the pipe buffer is not left blocked
    // while the test waits for it.
    result.out = tool.ReadAll();
    result.exitCode = tool.Wait(std::chrono::seconds(20));
    return result;
}

Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(text);
    // Parse errors are not checked; the tests' later comparisons catch bad output.
    Json::parseFromStream(reader, in, &value, &errors);
    return value;
}

std::size_t CountJsonFiles(const std::string& folder) {
    std::size_t count = 0;
    std::error_code error;
    // The error_code overload makes a missing folder count as 0 instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".json") ++count;
    return count;
}

const Json::Value* FindPathEndingIn(const Json::Value& list, std::string_view end) {
    for (const Json::Value& entry : list)
        if (entry["path"].asString().ends_with(end)) return &entry;
    return nullptr;
}

TEST(SimProgram, ToolFindsAndReadsTheSimulatedMouse) {
    CTempFolder bus;
    ASSERT_FALSE(bus.Path().empty());
    CFolderWatch watch(bus.Path());
    CChildProcess simulator(ProgramFolder() + "tolmi-q318-sim", {"mouse"}, bus.Path());
    ASSERT_TRUE(simulator.Started());
    // Waits for the simulator's .json files to appear on the bus; exactly two are expected, as the
    // next assertion checks.
    watch.WaitUntil([&] { return CountJsonFiles(bus.Path()) >= 2; }, 20000);
    ASSERT_EQ(CountJsonFiles(bus.Path()), 2u);

    const ToolResult list = RunTool({"list", "--json"}, bus.Path());
    ASSERT_EQ(list.exitCode, 0) << list.out;
    const Json::Value interfaces = ParseJson(list.out);
    // The command interface is found by its full suffix, while the notification interface is told
    // apart by collection 3 alone.
    const Json::Value* command = FindPathEndingIn(interfaces, "#vid_0c45&pid_6656&mi_01&col04");
    const Json::Value* notification = FindPathEndingIn(interfaces, "&col03");
    ASSERT_TRUE(command && notification) << list.out;
    EXPECT_EQ((*command)["vendor_id"].asInt(), 0x0C45);
    EXPECT_EQ((*command)["product_id"].asInt(), 0x6656);
    EXPECT_EQ((*command)["interface"].asInt(), 1);
    EXPECT_EQ((*command)["collection"].asInt(), 4);
    EXPECT_EQ((*command)["usage_page"].asInt(), 0xFF1C);
    EXPECT_EQ((*command)["usage"].asInt(), 0x92);
    EXPECT_EQ((*command)["input_report_length"].asInt(), 64);
    EXPECT_EQ((*command)["output_report_length"].asInt(), 64);
    EXPECT_EQ((*command)["kind"].asInt(), 2);
    EXPECT_EQ((*notification)["collection"].asInt(), 3);
    EXPECT_EQ((*notification)["usage_page"].asInt(), 0x0C);
    EXPECT_EQ((*notification)["input_report_length"].asInt(), 3);
    EXPECT_EQ((*notification)["kind"].asInt(), 2);

    const ToolResult info = RunTool({"info", (*command)["path"].asString(), "--json"}, bus.Path());
    ASSERT_EQ(info.exitCode, 0) << info.out;
    const Json::Value block = ParseJson(info.out);
    // The tool must report the same block that the simulator's plain mouse configuration holds.
    const DeviceInfoBlock expected = PlainMouseConfig().info;
    ASSERT_EQ(block["info"].size(), expected.size()) << info.out;
    for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
        EXPECT_EQ(block["info"][i].asInt(), expected[i]) << "byte " << i;
    EXPECT_EQ(block["key_slot_count"].asInt(), 16);
    EXPECT_EQ(block["macro_capacity"].asInt(), 4096);
    EXPECT_EQ(block["dpi_step"].asInt(), 100);
    EXPECT_EQ(block["minimum_dpi"].asInt(), 200);

    // On SIGTERM, the simulator exits with 0 and removes what it put in the bus folder, leaving
    // the folder empty.
    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(CountJsonFiles(bus.Path()), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(bus.Path()));
}

// A mouse whose replies leave length and address zero: the tool still reads it.
TEST(SimProgram, ZeroLengthAddressOptionBlanksBytes4To6) {
    CTempFolder bus;
    ASSERT_FALSE(bus.Path().empty());
    CFolderWatch watch(bus.Path());
    CChildProcess simulator(ProgramFolder() + "tolmi-q318-sim",
                            {"mouse", "--zero-length-address", "--name", "m1"}, bus.Path());
    ASSERT_TRUE(simulator.Started());
    ASSERT_TRUE(watch.WaitUntil([&] { return CountJsonFiles(bus.Path()) == 2; }, 20000));
    const std::string path = VirtualInterfacePath(MouseCommandInterface("m1-col04"));

    // ReadDeviceInfo, 34 bytes at 0; reply 0x03 + 0x10 + 0x20 + 0x64 + 0xc8 = 0x015f.
    CCommandChannel channel({MakeVirtualHidBackend(bus.Path())});
    // On failure, the assertion message carries the interface's last open error.
    ASSERT_TRUE(channel.Open(path)) << channel.Interface().LastOpenError();
    Report reply{};
    ASSERT_EQ(channel.Exchange(PadHex("04 25 00 03 22 00 00 00"), reply), kResultOk);
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.end()),
              PadHex("04 5f 01 03 00 00 00 00 00 00 00 00 00 10 20 00 00 00 00 64 00 00 c8 00"));
    // The channel is closed before the tool opens the same interface.
    channel.Close();

    const ToolResult info = RunTool({"info", path, "--json"}, bus.Path());
    ASSERT_EQ(info.exitCode, 0) << info.out;
    // The tool still reads the information block, even though the replies leave length and address
    // at zero.
    EXPECT_EQ(ParseJson(info.out)["key_slot_count"].asInt(), 16);

    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Wait(std::chrono::seconds(20)), 0);
}

TEST(SimProgram, ToolExitCodes) {
    CTempFolder bus;
    ASSERT_FALSE(bus.Path().empty());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // Usage errors (no command, an extra or missing argument, an unknown command) give 2. An
    // interface that cannot be opened gives 1, and listing an empty bus gives 0.
    const Case cases[] = {
        {{}, 2},
        {{"list", "extra"}, 2},
        {{"info"}, 2},
        {{"frob"}, 2},
        {{"info", "vhid:gone#vid_0c45&pid_6656&mi_01&col04"}, 1},
        {{"info", "/dev/hidraw-none"}, 1},
        {{"list", "--json"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(RunTool(c.args, bus.Path()).exitCode, c.exitCode);
    }
    // hidraw interfaces of the machine may be listed, but nothing from the empty bus.
    const Json::Value list = ParseJson(RunTool({"list", "--json"}, bus.Path()).out);
    // Even with nothing on the bus, the listing is a JSON array.
    ASSERT_TRUE(list.isArray());
    for (const Json::Value& entry : list)
        EXPECT_FALSE(entry["path"].asString().starts_with("vhid:"));
}

// What `mouse --state` prints for the running mouse NAME.
ToolResult RunSimState(const std::vector<std::string>& args, const std::string& busFolder) {
    // Puts the subcommand and the flag ahead of the caller's arguments, such as --name m1.
    std::vector<std::string> all{"mouse", "--state"};
    all.insert(all.end(), args.begin(), args.end());
    CChildProcess sim(ProgramFolder() + "tolmi-q318-sim", all, busFolder);
    if (!sim.Started()) return {};
    ToolResult result;
    result.out = sim.ReadAll();
    result.exitCode = sim.Wait(std::chrono::seconds(20));
    return result;
}

// Asks again after each change in the bus folder, where the running mouse rewrites its
// state file, until the state holds `line` or 20 s pass; the last answer.
std::string WaitForState(const std::string& busFolder, const std::string& line) {
    CFolderWatch watch(busFolder);
    std::string out;
    watch.WaitUntil(
        [&] {
            // Each check runs the state command afresh and keeps its output for the caller.
            out = RunSimState({"--name", "m1"}, busFolder).out;
            return out.find(line) != std::string::npos;
        },
        20000);
    // On timeout the last output is returned anyway, so the caller's comparison shows what was
    // there.
    return out;
}

TEST(SimProgram, StateShowsTheRecordTheHostWroteAndTheDpiButton) {
    CTempFolder bus;
    ASSERT_FALSE(bus.Path().empty());
    // With no mouse running, --state exits with 1.
    EXPECT_EQ(RunSimState({}, bus.Path()).exitCode, 1);  // nothing running yet
    CFolderWatch watch(bus.Path());
    CChildProcess simulator(ProgramFolder() + "tolmi-q318-sim", {"mouse", "--name", "m1"},
                            bus.Path());
    ASSERT_TRUE(simulator.Started());
    // A fresh mouse has no stages set and an active stage byte of 0, which prints as stage 1.
    EXPECT_NE(WaitForState(bus.Path(), "stage 1: unused").find("active stage: 1"),
              std::string::npos);
    // The state file is there before the mouse shows on the bus.
    ASSERT_TRUE(watch.WaitUntil([&] { return CountJsonFiles(bus.Path()) == 2; }, 20000));

    // Stages 1 and 2 at indexes 8 and 16, stage 2 active, ff8000 and 0080ff; polling
    // index 1; static lighting, brightness 4, speed 0, colour 00ff00.
    const std::vector<std::uint8_t> record = FromHex(
        "00 00 04 00 00 00 00 ff 00 00 00 00 00 00 01 08"
        "10 00 00 01 00 00 00 00 ff 80 00 00 80 ff");
    // The host writes the whole record, so every byte past the 30 given is zero.
    std::vector<std::uint8_t> full(kMouseStateSize, 0);
    std::copy(record.begin(), record.end(), full.begin());
    CCommandChannel channel({MakeVirtualHidBackend(bus.Path())});
    ASSERT_TRUE(channel.Open(VirtualInterfacePath(MouseCommandInterface("m1-col04"))));
    ASSERT_EQ(channel.WriteMemory(0, full), kResultOk);

    // Byte 19 is 01, so stage 2 is active. Indexes 8 and 16 give 200 + 800 = 1000 and 200 + 1600 =
    // 1800 dpi, polling index 1 prints as 250 Hz, and the key table stays the factory one.
    EXPECT_EQ(WaitForState(bus.Path(), "active stage: 2"),
              "mouse m1\n"
              "current slot: 0\n"
              "active stage: 2\n"
              "stage 1: 1000 dpi (index 8), colour ff8000\n"
              "stage 2: 1800 dpi (index 16), colour 0080ff\n"
              "stage 3: unused\n"
              "stage 4: unused\n"
              "stage 5: unused\n"
              "polling rate: 250 Hz (index 1)\n"
              "lighting: mode 0, brightness 4, speed 0, direction 0, multicolour 0, "
              "colour 00ff00\n"
              "key table: 10 01 00 | 10 02 00 | 10 04 00 | 10 08 00 | 10 10 00 | 13 01 00 | "
              "13 02 00 | 11 01 00 | 11 ff 00 | 13 03 00 | a0 1b 00 | 16 90 01 | 12 01 00 | "
              "12 02 00 | 00 00 00 | 00 00 00\n"
              "macros: none sent\n"
              "recoil: none sent\n");

    simulator.Signal(SIGUSR1);  // the DPI button: back to stage 1
    EXPECT_NE(WaitForState(bus.Path(), "active stage: 1").find("active stage: 1"),
              std::string::npos);
    std::vector<std::uint8_t> active(1);
    // Reading byte 19 through the same open channel shows that the press reached memory, not only
    // the printed state. With stages 1 and 2 used, the active byte wraps from 1 to 0.
    ASSERT_EQ(channel.ReadMemory(19, active), kResultOk);
    EXPECT_EQ(active[0], 0);
    channel.Close();

    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Wait(std::chrono::seconds(20)), 0);
    // The simulator leaves nothing in the bus folder, including its state file.
    EXPECT_TRUE(std::filesystem::is_empty(bus.Path()));
}

}  // namespace
