/*
 * Tests the virtual HID bus backend against a small in-process device that listens on a Unix
 * seqpacket socket in a bus folder and writes a JSON description beside it. Each test makes a
 * temporary folder and starts a CTinyBusDevice in it. It then opens the device through
 * HidInterface, either with MakeVirtualHidBackend given the folder or with the default backends
 * found through an environment variable. The device's thread accepts one connection, records every
 * message from the host and answers output reports, while tests wait on its mutex and condition
 * variable to see those messages. Unplug and Crash stop that thread through a reset event before
 * closing sockets, so tests can act out a removed device or a killed server.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "HidTestSupport.h"
#include "device/hid/HidInterface.h"
#include "device/hid/UniqueFd.h"
#include "platform/Events.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Upper bound on how long a read blocked without a time-out may take to end once the device is
// unplugged.
constexpr int kPromptMs = 2000;
// The path is the description's file name, then vendor and product as lower-case hex of the
// description's decimal fields (3141 is 0x0C45, 26198 is 0x6656), the interface and the
// collection.
constexpr const char* kCommandPath = "vhid:mouse-cmd#vid_0c45&pid_6656&mi_01&col04";
// First byte of every socket message, naming its kind: the host sends the first two, the device
// sends only input reports.
constexpr std::uint8_t kOutputReport = 0x01, kSetOutputReport = 0x02, kInputReport = 0x03;

// Every description built here has 64-byte input and output reports; only the usage, collection,
// descriptor and socket vary.
std::string BusJson(std::uint32_t usagePage, std::uint32_t usage, std::uint32_t collection,
                    std::string_view descriptorHex, const std::string& socket) {
    return "{\"vendor_id\": 3141, \"product_id\": 26198, \"interface\": 1, \"collection\": " +
           std::to_string(collection) + ", \"usage_page\": " + std::to_string(usagePage) +
           ", \"usage\": " + std::to_string(usage) +
           ", \"input_report_length\": 64, \"output_report_length\": 64, \"report_descriptor\": "
           "\"" +
           std::string(descriptorHex) + "\", \"socket\": \"" + socket + "\"}";
}

// The command interface: collection 4 on the vendor usage page, matching the col04 in
// kCommandPath.
std::string CommandJson(const std::string& socket) {
    return BusJson(0xFF1C, 0x92, 4, kCommandDescriptorHex, socket);
}

// The notification interface: collection 3 on usage page 0x0C.
std::string NotificationJson(const std::string& socket) {
    return BusJson(0x0C, 0x01, 3, kNotificationDescriptorHex, socket);
}

// The description with a plug serial, as the bus server writes it.
std::string WithPlugSerial(std::string json, const std::string& serial) {
    // With no serial the description has no plug key, so the plug id is the bare inode.
    if (serial.empty()) return json;
    // Inserts before the last brace, so a description ending in "socket": "a.sock"} ends in
    // "socket": "a.sock", "plug": "s1"} instead.
    return json.insert(json.rfind('}'), ", \"plug\": \"" + serial + "\"");
}

// A device on the bus: it listens, then describes itself, and on its own thread answers
// each written report with an input report whose byte after the id is one higher.
class CTinyBusDevice {
public:
    // The socket listens before the description is written, so a host that lists the description
    // can connect at once; the thread starts last, once every member is set.
    CTinyBusDevice(const fs::path& folder, const std::string& name,
                   std::string (*json)(const std::string& socket), const std::string& plug = {})
        : m_json(folder / (name + ".json")), m_socketFile(folder / (name + ".sock")) {
        const fs::path& socketFile = m_socketFile;
        std::error_code ignored;
        // bind fails on an existing file, so a stale socket file would make this device
        // unreachable.
        fs::remove(socketFile, ignored);  // left by an earlier device of this name
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // In the deep-folder test the path passed here is the short relative ./mouse-cmd.sock,
        // which fits.
        std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
        m_listen.Reset(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (bind(m_listen.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen.Get(), 4) != 0)
            ADD_FAILURE() << "cannot listen on " << socketFile;
        // The description names its socket by file name alone, relative to the bus folder.
        WriteText(m_json, WithPlugSerial(json(name + ".sock"), plug));
        m_thread = std::thread([this] { Serve(); });
    }
    ~CTinyBusDevice() { Unplug(); }

    // Sends an input report tagged kInputReport, first waiting up to two seconds for the serving
    // thread to have accepted the host.
    void SendInput(std::string_view hex) {
        std::vector<std::uint8_t> message{kInputReport};
        const auto report = FromHex(hex);
        message.insert(message.end(), report.begin(), report.end());
        std::unique_lock lock(m_mutex);
        // A failed assertion here leaves only SendInput, not the test; the test's later read then
        // fails.
        ASSERT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(2),
                                       [this] { return m_connection.IsValid(); }));
        ASSERT_EQ(send(m_connection.Get(), message.data(), message.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(message.size()));
    }

    // The n-th message the host sent, waiting for it up to two seconds.
    std::vector<std::uint8_t> Message(std::size_t n) {
        std::unique_lock lock(m_mutex);
        // On time-out an empty message is returned, so the test's comparison fails instead of
        // hanging.
        m_changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_messages.size() > n; });
        return n < m_messages.size() ? m_messages[n] : std::vector<std::uint8_t>{};
    }

    // The description goes, then the device closes its ends and removes its socket.
    void Unplug() {
        std::error_code ignored;
        // The description goes first so a listing made after this no longer shows the device.
        fs::remove(m_json, ignored);
        Crash(true);
    }

    // Ends as a server that was killed: its ends close, its description stays, and so
    // does its socket file unless `removeSocketFile`.
    void Crash(bool removeSocketFile) {
        // The stop event wakes the thread's poll; joining before closing the descriptors keeps the
        // thread from using a closed or reused one.
        m_stop.Set();
        if (m_thread.joinable()) m_thread.join();
        std::lock_guard lock(m_mutex);
        m_connection.Reset();
        m_listen.Reset();
        std::error_code ignored;
        if (removeSocketFile) fs::remove(m_socketFile, ignored);
    }

private:
    void Serve() {
        // Only one connection is ever accepted; a second host would stay in the listen backlog.
        pollfd fds[2] = {{m_listen.Get(), POLLIN, 0}, {m_stop.NativeHandle(), POLLIN, 0}};
        // On a poll error or a stop before any host connects, the thread ends with m_connection
        // still empty.
        if (poll(fds, 2, -1) <= 0 || fds[1].revents) return;
        {
            std::lock_guard lock(m_mutex);
            // Under the mutex because SendInput reads m_connection from the test's thread.
            m_connection.Reset(accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        }
        m_changed.notify_all();
        while (AnswerOne()) {
        }
    }

    bool AnswerOne() {
        pollfd fds[2] = {{m_connection.Get(), POLLIN, 0}, {m_stop.NativeHandle(), POLLIN, 0}};
        // Returning false ends Serve; the connection stays open until Crash resets it.
        if (poll(fds, 2, -1) <= 0 || fds[1].revents) return false;
        std::vector<std::uint8_t> message(4096);
        const ssize_t got = recv(m_connection.Get(), message.data(), message.size(), 0);
        // Zero means the host closed its end.
        if (got <= 0) return false;
        message.resize(static_cast<std::size_t>(got));
        // The answer keeps the report and bumps its second byte: the host's 01 04 00 41 becomes 03
        // 04 01 41. Set-output-report messages and reports shorter than two bytes get no answer.
        if (message[0] == kOutputReport && message.size() > 2) {
            std::vector<std::uint8_t> answer(message);
            answer[0] = kInputReport;
            ++answer[2];
            send(m_connection.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        // The message is stored with its tag byte, after any answer has gone out.
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        m_changed.notify_all();
        return true;
    }

    fs::path m_json;
    fs::path m_socketFile;
    CUniqueFd m_listen;
    CUniqueFd m_connection;
    CManualResetEvent m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<std::uint8_t>> m_messages;
    std::thread m_thread;
};

// A set bus variable wins, an empty one counts as unset, and without the runtime folder the path
// falls back to one under /tmp that carries the user id.
TEST(VirtualBus, FolderComesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> busDir, runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/bus", "/run/user/1000", "/srv/bus"},
        {std::nullopt, "/run/user/1000", "/run/user/1000/tolmi-vhid"},
        {"", "/run/user/1000", "/run/user/1000/tolmi-vhid"},
        {std::nullopt, std::nullopt, "/tmp/tolmi-vhid-" + std::to_string(getuid())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const CScopedEnv bus("TOLMI_VHID_DIR", c.busDir);
        const CScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(VirtualBusFolder(), c.expected);
    }
}

// Only the bus variable points the default backends at the temporary folder.
TEST(VirtualBus, WrittenReportIsAnsweredThroughTheDefaultBackends) {
    const CTempFolder bus;
    const CScopedEnv env("TOLMI_VHID_DIR", bus.Path());
    CTinyBusDevice device(bus.Path(), "mouse-cmd", CommandJson);
    HidInterface hid;
    hid.ListHidInterfaces();
    std::vector<std::string> paths;
    while (const auto path = hid.NextInterfacePath()) paths.push_back(*path);
    ASSERT_THAT(paths, Contains(kCommandPath));

    // The two flags are passed as true in every open here.
    ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true)) << hid.LastOpenError();
    EXPECT_EQ(hid.Attributes().vendorId, 0x0C45);
    EXPECT_EQ(hid.Attributes().productId, 0x6656);
    EXPECT_EQ(hid.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(hid.Caps().outputReportLength, 64);
    EXPECT_EQ(hid.CollectionNumber(), 4u);

    // Report id 4, then 00 41; the device answers 04 01 41.
    std::uint8_t request[64] = {0x04, 0x00, 0x41};
    std::size_t written = 0;
    ASSERT_TRUE(hid.WriteReport(sizeof request, request, 1000, written));
    std::uint8_t reply[64] = {};
    std::size_t got = 0;
    ASSERT_TRUE(hid.ReadReport(sizeof reply, reply, 1000, got));
    EXPECT_EQ(got, 64u);
    // The reply arrives without the device's tag byte, and its second byte was incremented by the
    // device.
    EXPECT_THAT((std::vector<std::uint8_t>(reply, reply + 3)), ElementsAre(0x04, 0x01, 0x41));

    const auto sent = device.Message(0);
    // 65 is the tag plus the 64-byte report, so sent[3] is request[2].
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[0], kOutputReport);
    EXPECT_EQ(sent[3], 0x41);

    const auto setReport = FromHex("04 07");
    // A set-output report goes out with tag 0x02 and its bytes exactly, unpadded.
    ASSERT_TRUE(hid.SetOutputReport(setReport));
    EXPECT_THAT(device.Message(1), ElementsAre(kSetOutputReport, 0x04, 0x07));
}

TEST(VirtualBus, NotificationDecodesTheReReadEvent) {
    const CTempFolder bus;
    CTinyBusDevice device(bus.Path(), "mouse-notify", NotificationJson);
    // No bus variable here: the backend is handed the folder directly.
    HidInterface hid({MakeVirtualHidBackend(bus.Path())});
    ASSERT_TRUE(hid.OpenInterface("vhid:mouse-notify#vid_0c45&pid_6656&mi_01&col03", true, false));
    device.SendInput("05 00 00");  // a report id of no collection here: skipped
    device.SendInput("01 01 04");
    std::uint8_t report[3] = {};
    std::size_t got = 0;
    ASSERT_TRUE(hid.ReadReport(sizeof report, report, 1000, got));
    ASSERT_TRUE(hid.DecodeInputUsages(report));
    ASSERT_EQ(hid.InputItems().size(), 1u);
    EXPECT_EQ(hid.InputItems()[0].usagePage, 0x0C);
    // After report id 01, the bytes 01 04 read as the 16-bit usage 0x0401.
    EXPECT_EQ(hid.InputItems()[0].usages.at(0), 0x0401);
}

// A short report is handed over zero-padded, but counted as the device sent it, so the
// reader can tell it from a whole one.
TEST(VirtualBus, ShortReportCountsOnlyTheBytesSent) {
    const CTempFolder bus;
    CTinyBusDevice device(bus.Path(), "mouse-cmd", CommandJson);
    HidInterface hid({MakeVirtualHidBackend(bus.Path())});
    ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true)) << hid.LastOpenError();
    device.SendInput("04 09 08");
    std::uint8_t reply[64];
    // Filling with 0xEE shows that the bytes beyond the three sent are zeroed, not left as they
    // were.
    std::fill(std::begin(reply), std::end(reply), 0xEE);
    std::size_t got = 0;
    ASSERT_TRUE(hid.ReadReport(sizeof reply, reply, 1000, got));
    EXPECT_EQ(got, 3u);
    std::vector<std::uint8_t> expected = FromHex("04 09 08");
    expected.resize(sizeof reply, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(reply), std::end(reply)), expected);
}

TEST(VirtualBus, UnplugEndsAReadAndTheInterfaceDisappears) {
    const CTempFolder bus;
    CTinyBusDevice device(bus.Path(), "mouse-cmd", CommandJson);
    HidInterface hid({MakeVirtualHidBackend(bus.Path())});
    ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true));
    device.SendInput("04 01");  // makes sure the device has accepted the connection
    std::uint8_t buffer[64];
    std::size_t got = 0;
    ASSERT_TRUE(hid.ReadReport(sizeof buffer, buffer, 1000, got));

    bool ok = true;
    std::chrono::steady_clock::time_point ended;
    CThreadMark reading;
    std::thread reader([&] {
        reading.Here();
        // With no time-out, only the device going away can end this read.
        ok = hid.ReadReport(sizeof buffer, buffer, kInfiniteTimeout, got);
        ended = std::chrono::steady_clock::now();
    });
    EXPECT_TRUE(reading.WaitUntilBlocked());  // in its wait
    const auto start = std::chrono::steady_clock::now();
    device.Unplug();
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(got, 0u);
    // Measured from just before Unplug, so it counts the description removal as well as the socket
    // closing.
    EXPECT_LT(ended - start, std::chrono::milliseconds(kPromptMs));

    EXPECT_TRUE(hid.ListHidInterfaces());
    // Unplug removed the description, so listing finds nothing and reopening has no path to reach.
    EXPECT_EQ(hid.PathCount(), 0u);
    EXPECT_FALSE(hid.ReopenInterface());
}

// The plug id is the socket file's inode and the description's plug serial, when it has
// one: a device plugged in again under its name gets another id even where the file
// system hands out the same inode again.
TEST(VirtualBus, ThePlugIdNamesTheSocketFileAndTheSerial) {
    const CTempFolder bus;
    const auto backend = MakeVirtualHidBackend(bus.Path());
    std::vector<std::string> ids;
    // Each device is destroyed at the end of its pass, which unplugs it; the next binds a new
    // socket file that may get the same inode.
    for (const std::string serial : {"", "first", "second"}) {
        SCOPED_TRACE(serial);
        CTinyBusDevice device(bus.Path(), "mouse-cmd", CommandJson, serial);
        struct stat status {};
        ASSERT_EQ(stat((bus / "mouse-cmd.sock").c_str(), &status), 0);
        const std::string expected =
            std::to_string(status.st_ino) + (serial.empty() ? "" : "/" + serial);
        std::vector<HidPluggedInterface> found;
        ASSERT_TRUE(backend->EnumeratePlugs(found));
        EXPECT_THAT(found, ElementsAre(HidPluggedInterface{kCommandPath, expected}));
        HidInterface hid({backend});
        ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true)) << hid.LastOpenError();
        EXPECT_EQ(hid.PlugId(), expected);
        ids.push_back(expected);
    }
    // The two serials keep these ids apart even when both plugs got the same inode.
    EXPECT_NE(ids[1], ids[2]);
}

// A server that ended without unplugging leaves its description, which the listing
// cannot tell from a live one: a read finds it gone, and so does each open after it (a
// refused connection, or no socket file at all). A time-out is not gone.
TEST(VirtualBus, AServerThatEndedWithoutUnpluggingIsFoundGone) {
    // A killed server may or may not leave its socket file; both must be found gone.
    for (const bool socketFileRemoved : {false, true}) {
        SCOPED_TRACE(socketFileRemoved ? "socket file removed" : "socket file left");
        const CTempFolder bus;
        CTinyBusDevice device(bus.Path(), "mouse-cmd", CommandJson, "s1");
        const auto backend = MakeVirtualHidBackend(bus.Path());
        HidInterface hid({backend});
        std::vector<HidPluggedInterface> told;  // the listener runs on this thread
        hid.SetGoneListener([&](const HidPluggedInterface& gone) { told.push_back(gone); });
        ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true));
        const std::string plug = hid.PlugId();
        device.SendInput("04 01");  // makes sure the device has accepted the connection
        std::uint8_t buffer[64];
        std::size_t got = 0;
        ASSERT_TRUE(hid.ReadReport(sizeof buffer, buffer, 1000, got));
        // A 10 ms read with no data fails as a time-out, which does not tell the gone listener.
        EXPECT_FALSE(hid.ReadReport(sizeof buffer, buffer, 10, got));
        EXPECT_TRUE(told.empty());

        // The description stays, so listing still shows the device after this.
        device.Crash(socketFileRemoved);
        EXPECT_FALSE(hid.ReadReport(sizeof buffer, buffer, kInfiniteTimeout, got));
        EXPECT_THAT(told, ElementsAre(HidPluggedInterface{kCommandPath, plug}));
        std::vector<HidPluggedInterface> found;
        ASSERT_TRUE(backend->EnumeratePlugs(found));
        // With its socket file gone there is no inode, so the plug id is only /s1; a file left
        // behind keeps the old id.
        EXPECT_THAT(found, ElementsAre(HidPluggedInterface{kCommandPath,
                                                           socketFileRemoved ? "/s1" : plug}));

        EXPECT_FALSE(hid.ReopenInterface());
        EXPECT_TRUE(hid.LastOpenFoundGone());
        // The failed reopen tells the listener a second time, with an empty plug id.
        EXPECT_THAT(told, ElementsAre(HidPluggedInterface{kCommandPath, plug},
                                      HidPluggedInterface{kCommandPath, ""}));
    }
}

TEST(VirtualBus, DescriptionsThatDoNotFitAreSkipped) {
    const CTempFolder bus;
    struct File {
        const char* name;
        std::string text;
    };
    // The good description is the base for the bad ones, each of which breaks a single rule.
    const std::string good = CommandJson("x.sock");
    std::string vendorAsText = good;
    // The vendor id becomes a JSON string instead of a number.
    vendorAsText.replace(vendorAsText.find("3141"), 4, "\"3141\"");
    const File files[] = {
        {"a-good", good},
        {"b-not-json", "{\"vendor_id\": "},
        {"c-array", "[1, 2]"},
        {"d-vendor-as-text", vendorAsText},
        {"e-no-socket", good.substr(0, good.find(", \"socket\"")) + "}"},
        {"f-bad-hex", BusJson(0xFF1C, 0x92, 4, "06 1C F", "x.sock")},
        {"g-bad-descriptor", BusJson(0xFF1C, 0x92, 4, "A101", "x.sock")},
        {"h-socket-elsewhere", CommandJson("../x.sock")},
        {"i-good", NotificationJson("y.sock")},
    };
    for (const File& file : files) WriteText(bus / (std::string(file.name) + ".json"), file.text);
    // The text is valid, but only .json files are read as descriptions.
    WriteText(bus / "j-not-a-description.txt", good);

    std::vector<std::string> paths;
    ASSERT_TRUE(MakeVirtualHidBackend(bus.Path())->Enumerate(paths));
    // Only the two good descriptions are listed, in this order.
    EXPECT_THAT(paths, ElementsAre("vhid:a-good#vid_0c45&pid_6656&mi_01&col04",
                                   "vhid:i-good#vid_0c45&pid_6656&mi_01&col03"));
}

TEST(VirtualBus, MissingFolderListsAndOpensNothing) {
    const auto backend = MakeVirtualHidBackend("/nonexistent/tolmi-vhid");
    std::vector<std::string> paths;
    EXPECT_TRUE(backend->Enumerate(paths));
    EXPECT_TRUE(paths.empty());
    // Malformed paths and a well-formed one for a missing folder all fail, each with an error
    // message.
    for (const char* path : {"", "vhid", "vhid:", kCommandPath, "/dev/hidraw0#col01"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(backend->Open(path, true, true, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(VirtualBus, SocketInAFolderTooDeepForASocketAddress) {
    const CTempFolder root;
    // Two 60-character folder names push the socket's full path beyond what sun_path holds.
    const fs::path bus = fs::path(root.Path()) / std::string(60, 'a') / std::string(60, 'b');
    fs::create_directories(bus);
    // The device binds through the folder's descriptor, as the host must connect.
    const fs::path previous = fs::current_path();
    // Binding from inside the folder lets the device use the short relative path; the old folder
    // is restored before the host opens.
    fs::current_path(bus);
    CTinyBusDevice device(".", "mouse-cmd", CommandJson);
    fs::current_path(previous);
    HidInterface hid({MakeVirtualHidBackend(bus.string())});
    ASSERT_TRUE(hid.OpenInterface(kCommandPath, true, true)) << hid.LastOpenError();
    device.SendInput("04 09");
    std::uint8_t reply[64];
    std::size_t got = 0;
    ASSERT_TRUE(hid.ReadReport(sizeof reply, reply, 1000, got));
    // Input reports reach the host unchanged; only output reports are answered with an incremented
    // byte.
    EXPECT_EQ(reply[1], 0x09);
}

}  // namespace
