/*
 * Checks the hidraw backend against a fake sysfs tree in a temporary folder, with socket pairs
 * standing in for device nodes. CHidrawRig builds the tree with AddNode and gives the backend an
 * open function that makes one pair per open. Tests can then send reports from the device side,
 * receive what the host wrote, drop a node's device ends as an unplug, remove its sysfs entries,
 * or make opens fail with EACCES. The tests cover listing and numbering collections, plug ids,
 * reads and writes with and without report ids, time-outs, reads ended from another thread, gone
 * notices and open errors.
 */
#include "device/hid/HidrawBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "HidTestSupport.h"
#include "device/channel/CommandChannel.h"
#include "device/hid/HidInterface.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// This bounds how long a close or an unplug may take to end a blocked read, and it is every
// time-out of the channel test.
constexpr int kPromptMs = 2000;  // generous under the sanitizers

// The mouse's interface 1: mouse (id 2), keyboard (id 3), consumer notification (id 1)
// and command (id 4) collections, so the last two are collections 3 and 4.
std::string MouseInterfaceHex() {
    std::string keyboard(kKeyboardHex);
    // The keyboard's report id item goes from id 1 to id 3 so that it does not clash with the
    // notification collection's id 1 on the same interface.
    keyboard.replace(keyboard.find("8501"), 4, "8503");
    return std::string(kMouseHex) + keyboard + std::string(kNotificationDescriptorHex) +
           std::string(kCommandDescriptorHex);
}

// Dropping the report id item leaves an unnumbered keyboard, whose reports carry no id byte on the
// wire.
std::string UnnumberedKeyboardHex() {
    std::string keyboard(kKeyboardHex);
    return keyboard.erase(keyboard.find("8501"), 4);
}

// `number` names hidrawN; `interfaceNumber` goes into the USB interface folder and HID_PHYS; `bus`
// goes into the HID device name and HID_ID. With `writeDescriptor` false there is no
// report_descriptor file.
struct NodeSetup {
    int number = 0;
    int interfaceNumber = 0;
    std::string descriptorHex;
    bool writeDescriptor = true;
    std::string bus = "0003";
    int plugSequence = 0;      // the kernel's count in the HID device name; 0: 1000 + number
    std::string deviceNumber;  // the class entry's "dev" file; empty: none
};

// A sysfs tree in a temporary folder, with device ends of socket pairs standing in for
// the nodes: every open of a node gets its own pair, and a report sent "by the device"
// reaches all of them, as hidraw does.
class CHidrawRig {
public:
    // The backend reads the tree under SysRoot and opens nodes under `devRoot` through OpenFake,
    // so every open gets a socket pair.
    explicit CHidrawRig(std::string devRoot = "/dev") : m_devRoot(std::move(devRoot)) {
        m_backend = MakeHidrawBackend(
            SysRoot(), m_devRoot,
            [this](const std::string& node, int flags) { return OpenFake(node, flags); });
    }

    std::string SysRoot() const { return m_root / "sys"; }
    std::shared_ptr<IHidBackend> Backend() const { return m_backend; }
    std::string Node(int number) const { return m_devRoot + "/hidraw" + std::to_string(number); }

    // Builds devices/usb1/1-1/1-1:1.<interface>/<bus>:0C45:6656.<sequence> with a uevent and the
    // raw descriptor. It then adds class/hidraw/hidrawN, whose `device` link points at that HID
    // device. For example, node 1 with the defaults gets the HID name 0003:0C45:6656.1001, the
    // plug id seen in AGoneDeviceIsToldOnceWithItsPlug.
    void AddNode(const NodeSetup& setup) {
        const fs::path usbDevice = fs::path(SysRoot()) / "devices" / "usb1" / "1-1";
        const int sequence = setup.plugSequence != 0 ? setup.plugSequence : 1000 + setup.number;
        const std::string name = setup.bus + ":0C45:6656." + std::to_string(sequence);
        const fs::path hidDevice =
            usbDevice / ("1-1:1." + std::to_string(setup.interfaceNumber)) / name;
        fs::create_directories(hidDevice);
        // bcdDevice sits in the shared USB device folder; OpenDescribesTheCollection reads it back
        // as version 0x0107.
        WriteText(usbDevice / "bcdDevice", "0107\n");
        WriteText(hidDevice / "uevent", "DRIVER=hid-generic\nHID_ID=" + setup.bus +
                                            ":00000C45:00006656\nHID_NAME=TOLMI Q318\n"
                                            "HID_PHYS=usb-0000:00:14.0-1/input" +
                                            std::to_string(setup.interfaceNumber) + "\n");
        if (setup.writeDescriptor) {
            const auto bytes = FromHex(setup.descriptorHex);
            WriteText(hidDevice / "report_descriptor",
                      {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        }
        const fs::path classEntry =
            fs::path(SysRoot()) / "class" / "hidraw" / ("hidraw" + std::to_string(setup.number));
        fs::create_directories(classEntry);
        fs::create_directory_symlink(hidDevice, classEntry / "device");
        // Without a dev file the plug id is the HID name alone; with one it follows after a space,
        // as in "0003:0C45:6656.1010 243:1".
        if (!setup.deviceNumber.empty()) WriteText(classEntry / "dev", setup.deviceNumber + "\n");
    }

    // The kernel takes the node and its HID device away; opens of it are not ended.
    void RemoveNode(int number) {
        const fs::path classEntry =
            fs::path(SysRoot()) / "class" / "hidraw" / ("hidraw" + std::to_string(number));
        // The link has to be resolved before its class entry is removed, because the link lives
        // inside it. The USB device folders stay, as the same node can be added again.
        fs::remove_all(fs::canonical(classEntry / "device"));
        fs::remove_all(classEntry);
    }

    // Sends one raw hidraw report to every open of `node` still open on the host side.
    void SendFromDevice(const std::string& node, std::string_view hex) {
        SendFromDevice(node, FromHex(hex));
    }
    // MSG_NOSIGNAL keeps a send to a closed host end from raising SIGPIPE; such a send fails and
    // is not counted.
    void SendFromDevice(const std::string& node, const std::vector<std::uint8_t>& bytes) {
        std::lock_guard lock(m_mutex);
        int reached = 0;
        for (auto [it, end] = m_deviceEnds.equal_range(node); it != end; ++it)
            if (send(it->second.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) ++reached;
        EXPECT_GT(reached, 0) << "no open of " << node;
    }

    // The next report the host sent to the latest open of `node`; empty after a second.
    std::vector<std::uint8_t> ReceiveOnDevice(const std::string& node) {
        std::lock_guard lock(m_mutex);
        // Entries with equal keys keep their insertion order, so stepping back from upper_bound
        // lands on the newest open of `node`.
        auto it = m_deviceEnds.upper_bound(node);
        if (it == m_deviceEnds.begin() || (--it)->first != node) return {};
        pollfd fd{it->second.Get(), POLLIN, 0};
        // Waits up to a second for the host's write; SOCK_SEQPACKET then gives exactly one written
        // report per recv.
        if (poll(&fd, 1, 1000) != 1) return {};
        std::vector<std::uint8_t> bytes(4096);
        const ssize_t got = recv(fd.fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

    // Only the device ends go; the host ends stay open and their reads see the peer hang up, as
    // after a real unplug.
    void Unplug(const std::string& node) {
        std::lock_guard lock(m_mutex);
        m_deviceEnds.erase(node);
    }

    void DenyAccess() { m_denied = true; }

private:
    // A denied open fails the way open(2) does, with errno EACCES and no descriptor.
    CUniqueFd OpenFake(const std::string& node, int flags) {
        if (m_denied) {
            errno = EACCES;
            return {};
        }
        int ends[2];
        // SOCK_SEQPACKET keeps report boundaries, as hidraw does: one read takes one report.
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return {};
        // Only O_NONBLOCK is carried over from the backend's flags to the host end it gets back.
        fcntl(ends[0], F_SETFL, flags & O_NONBLOCK);
        std::lock_guard lock(m_mutex);
        m_deviceEnds.emplace(node, CUniqueFd(ends[1]));
        return CUniqueFd(ends[0]);
    }

    CTempFolder m_root;
    std::string m_devRoot;
    std::shared_ptr<IHidBackend> m_backend;
    std::mutex m_mutex;
    // A multimap, because each open of a node adds its own device end and SendFromDevice reaches
    // all of them.
    std::multimap<std::string, CUniqueFd> m_deviceEnds;
    bool m_denied = false;
};

std::vector<std::string> ListPaths(IHidBackend& backend) {
    std::vector<std::string> paths;
    EXPECT_TRUE(backend.Enumerate(paths));
    return paths;
}

// The unnumbered keyboard's lone collection gets no col marker. The four collections of interface
// 1 get col01 to col04 in descriptor order.
TEST(HidrawBackend, ListsOnePathPerTopLevelCollection) {
    CHidrawRig rig;
    rig.AddNode({.number = 0, .interfaceNumber = 0, .descriptorHex = UnnumberedKeyboardHex()});
    rig.AddNode({.number = 1, .interfaceNumber = 1, .descriptorHex = MouseInterfaceHex()});
    EXPECT_THAT(ListPaths(*rig.Backend()),
                ElementsAre("/dev/hidraw0#vid_0c45&pid_6656&mi_00",
                            "/dev/hidraw1#vid_0c45&pid_6656&mi_01&col01",
                            "/dev/hidraw1#vid_0c45&pid_6656&mi_01&col02",
                            "/dev/hidraw1#vid_0c45&pid_6656&mi_01&col03",
                            "/dev/hidraw1#vid_0c45&pid_6656&mi_01&col04"));
}

// Paths number collections only where an interface has several: the headset's row of
// the device tables is interface 3, collection 0.
TEST(HidrawBackend, ALoneCollectionIsCollectionZeroAndSeveralCountFromOne) {
    // Each listed path must open onto the collection it names, with that collection's usage page
    // and usage from the descriptor.
    CHidrawRig rig;
    rig.AddNode({.number = 0,
                 .interfaceNumber = 3,
                 .descriptorHex = std::string(kNotificationDescriptorHex)});
    rig.AddNode({.number = 1, .interfaceNumber = 1, .descriptorHex = MouseInterfaceHex()});
    struct Case {
        const char* path;
        std::uint32_t collection;
        std::uint16_t usagePage;
        std::uint16_t usage;
    };
    const Case cases[] = {
        {"/dev/hidraw0#vid_0c45&pid_6656&mi_03", 0, 0x000C, 0x0001},
        {"/dev/hidraw1#vid_0c45&pid_6656&mi_01&col01", 1, 0x0001, 0x0002},
        {"/dev/hidraw1#vid_0c45&pid_6656&mi_01&col02", 2, 0x0001, 0x0006},
        {"/dev/hidraw1#vid_0c45&pid_6656&mi_01&col03", 3, 0x000C, 0x0001},
        {"/dev/hidraw1#vid_0c45&pid_6656&mi_01&col04", 4, 0xFF1C, 0x0092},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.emplace_back(c.path);
    EXPECT_EQ(ListPaths(*rig.Backend()), expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HidInterface hid({rig.Backend()});
        ASSERT_TRUE(hid.OpenInterface(c.path, true, false)) << hid.LastOpenError();
        EXPECT_EQ(hid.CollectionNumber(), c.collection);
        EXPECT_EQ(hid.Caps().number, c.collection);
        EXPECT_EQ(hid.Caps().usagePage, c.usagePage);
        EXPECT_EQ(hid.Caps().usage, c.usage);
    }
    // Neither numbering stands in for the other.
    for (const char* path :
         {"/dev/hidraw0#vid_0c45&pid_6656&mi_03&col01", "/dev/hidraw1#vid_0c45&pid_6656&mi_01"}) {
        SCOPED_TRACE(path);
        // A col01 marker on a lone collection, and no marker on an interface with several
        // collections, both fail to open.
        HidInterface hid({rig.Backend()});
        EXPECT_FALSE(hid.OpenInterface(path, true, false));
    }
}

// hidraw paths name the node, which a device plugged in again gets back; the plug id is
// the HID device's sysfs name, which the kernel numbers anew on every plug, and the
// node's device number.
TEST(HidrawBackend, ThePlugIdChangesWhenTheDeviceIsPluggedInAgainOnTheSameNode) {
    // One node with a dev file, so the plug id joins the HID name and the device number.
    CHidrawRig rig;
    NodeSetup setup{.number = 1,
                    .interfaceNumber = 1,
                    .descriptorHex = MouseInterfaceHex(),
                    .plugSequence = 1010,
                    .deviceNumber = "243:1"};
    rig.AddNode(setup);
    std::vector<HidPluggedInterface> before;
    ASSERT_TRUE(rig.Backend()->EnumeratePlugs(before));
    ASSERT_EQ(before.size(), 4u);
    for (const HidPluggedInterface& entry : before)
        EXPECT_EQ(entry.plugId, "0003:0C45:6656.1010 243:1");
    HidInterface hid({rig.Backend()});
    // before[3] is col04, the command collection.
    ASSERT_TRUE(hid.OpenInterface(before[3].path, true, true)) << hid.LastOpenError();
    EXPECT_EQ(hid.PlugId(), before[3].plugId);

    // RemoveNode takes the sysfs entries away and Unplug ends the open. The node is then added
    // again under the same number with a new kernel count.
    rig.RemoveNode(1);
    rig.Unplug(rig.Node(1));
    setup.plugSequence = 1011;
    rig.AddNode(setup);
    std::vector<HidPluggedInterface> after;
    ASSERT_TRUE(rig.Backend()->EnumeratePlugs(after));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].path);
        EXPECT_EQ(after[i].path, before[i].path);
        EXPECT_EQ(after[i].plugId, "0003:0C45:6656.1011 243:1");
    }
    // Enumerate and EnumeratePlugs must list the same number of paths.
    EXPECT_EQ(ListPaths(*rig.Backend()).size(), after.size());
}

// Nodes 2, 5 and 9 are skipped: 2 has no descriptor file, 5 has a collection that never closes,
// and 9 has an unreadable HID_ID. The rest keep numeric order, so hidraw10 comes after hidraw8 and
// not after hidraw1 as a text sort would place it.
TEST(HidrawBackend, SkipsUnreadableNodesAndKeepsNumericOrder) {
    CHidrawRig rig;
    for (int number = 0; number < 12; ++number) {
        NodeSetup setup{.number = number, .descriptorHex = std::string(kNotificationDescriptorHex)};
        if (number == 2) setup.writeDescriptor = false;
        if (number == 5) setup.descriptorHex = "050C0901A101";  // never closed
        if (number == 9) setup.bus = "zz";                      // no readable HID_ID
        rig.AddNode(setup);
    }
    std::vector<std::string> nodes;
    // Each path is cut at '#' to leave just the node.
    for (const std::string& path : ListPaths(*rig.Backend()))
        nodes.push_back(path.substr(0, path.find('#')));
    EXPECT_THAT(nodes, ElementsAre("/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw3", "/dev/hidraw4",
                                   "/dev/hidraw6", "/dev/hidraw7", "/dev/hidraw8", "/dev/hidraw10",
                                   "/dev/hidraw11"));
}

// No node was added, so the class/hidraw folder does not exist; listing must still succeed, with
// nothing in it.
TEST(HidrawBackend, MissingClassFolderIsAnEmptyListing) {
    CHidrawRig rig;
    EXPECT_TRUE(ListPaths(*rig.Backend()).empty());
}

// An open HidInterface on one collection of the rig's mouse interface.
class HidrawRead : public ::testing::Test {
protected:
    // hidraw0 is the unnumbered keyboard on interface 0 and hidraw1 the four-collection mouse
    // interface 1.
    void SetUp() override {
        m_rig.AddNode(
            {.number = 0, .interfaceNumber = 0, .descriptorHex = UnnumberedKeyboardHex()});
        m_rig.AddNode({.number = 1, .interfaceNumber = 1, .descriptorHex = MouseInterfaceHex()});
    }
    std::unique_ptr<HidInterface> Open(std::string_view markers) {
        auto hid = std::make_unique<HidInterface>(std::vector{m_rig.Backend()});
        // Only the interface-0 markers belong to hidraw0; every other marker set is opened on
        // hidraw1.
        const std::string node =
            markers.find("mi_00") != std::string_view::npos ? "/dev/hidraw0" : "/dev/hidraw1";
        EXPECT_TRUE(hid->OpenInterface(node + std::string(markers), true, true))
            << hid->LastOpenError();
        return hid;
    }

    static constexpr std::string_view kCommand = "#vid_0c45&pid_6656&mi_01&col04";
    static constexpr std::string_view kNotification = "#vid_0c45&pid_6656&mi_01&col03";
    CHidrawRig m_rig;
};

TEST_F(HidrawRead, OpenDescribesTheCollection) {
    // The input report length of 64 comes from the command collection's descriptor, not from the
    // 64-byte buffers the tests use.
    const auto hid = Open(kCommand);
    EXPECT_EQ(hid->Attributes().vendorId, 0x0C45);
    EXPECT_EQ(hid->Attributes().productId, 0x6656);
    EXPECT_EQ(hid->Attributes().version, 0x0107);  // bcdDevice of the USB device
    EXPECT_EQ(hid->Caps().usagePage, 0xFF1C);
    EXPECT_EQ(hid->Caps().usage, 0x92);
    EXPECT_EQ(hid->Caps().inputReportLength, 64);
    EXPECT_EQ(hid->InterfaceNumber(), 1u);
    EXPECT_EQ(hid->CollectionNumber(), 4u);
}

// What discovery matches against the device table: numbers from the path, usage from
// that collection of the descriptor.
TEST_F(HidrawRead, IdentityJoinsTheDeviceIdsThePathNumbersAndTheCollectionsUsage) {
    // For interface 0 the collection number is 0, because its keyboard is a lone collection.
    struct Case {
        std::string_view markers;
        HidInterfaceId expected;
    };
    const Case cases[] = {
        {kCommand, {0x0C45, 0x6656, 1, 4, 0xFF1C, 0x0092}},
        {kNotification, {0x0C45, 0x6656, 1, 3, 0x000C, 0x0001}},
        {"#vid_0c45&pid_6656&mi_00", {0x0C45, 0x6656, 0, 0, 0x0001, 0x0006}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        EXPECT_EQ(Open(c.markers)->Identity(), c.expected);
    }
}

// Each open has its own socket pair, so both collections receive all three reports, with ids 1, 2
// and 4. Each read must skip the reports of other ids: the command collection takes only "04 AA
// BB" and the notification only "01 01 04".
TEST_F(HidrawRead, EachCollectionReadsOnlyItsOwnReports) {
    const auto command = Open(kCommand);
    const auto notification = Open(kNotification);
    m_rig.SendFromDevice("/dev/hidraw1", "01 01 04");
    m_rig.SendFromDevice("/dev/hidraw1", "02 01 00 00 00 00 00");
    m_rig.SendFromDevice("/dev/hidraw1", "04 AA BB");

    std::uint8_t reply[64];
    // 0xEE fill shows that bytes past the three received are zeroed up to the report length, not
    // left as they were.
    std::fill(std::begin(reply), std::end(reply), 0xEE);
    std::size_t got = 0;
    ASSERT_TRUE(command->ReadReport(sizeof reply, reply, 1000, got));
    EXPECT_EQ(got, 3u);  // what the device sent; the rest is padding
    EXPECT_THAT((std::vector<std::uint8_t>(reply, reply + 4)), ElementsAre(0x04, 0xAA, 0xBB, 0x00));
    EXPECT_EQ(reply[63], 0x00);  // zero-padded to the report length

    std::uint8_t event[3] = {};
    ASSERT_TRUE(notification->ReadReport(sizeof event, event, 1000, got));
    EXPECT_EQ(got, 3u);
    ASSERT_TRUE(notification->DecodeInputUsages(event));
    EXPECT_EQ(notification->InputItems().at(0).usagePage, 0x0C);
    // The usage 0x0401 is built from the bytes 01 04 that follow the report id.
    EXPECT_EQ(notification->InputItems().at(0).usages.at(0), 0x0401);
}

// The device sends eight bytes without an id; the read puts id 0 in front, so nine bytes come
// back.
TEST_F(HidrawRead, UnnumberedReportsCarryIdZero) {
    const auto keyboard = Open("#vid_0c45&pid_6656&mi_00");
    m_rig.SendFromDevice("/dev/hidraw0", "02 00 04 00 00 00 00 00");
    std::uint8_t report[9];
    std::size_t got = 0;
    ASSERT_TRUE(keyboard->ReadReport(sizeof report, report, 1000, got));
    EXPECT_THAT(report, ElementsAre(0x00, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0));

    const std::uint8_t leds[] = {0x00, 0x01};  // hidraw takes the 0 id byte as it is
    std::size_t written = 0;
    ASSERT_TRUE(keyboard->WriteReport(sizeof leds, leds, 1000, written));
    EXPECT_EQ(written, 2u);
    EXPECT_THAT(m_rig.ReceiveOnDevice("/dev/hidraw0"), ElementsAre(0x00, 0x01));
}

// The fake node is a socket, so the report the collection is asked to set arrives on the device
// side as a plain write.
TEST_F(HidrawRead, SetOutputReportWithoutTheIoctlBecomesAWrite) {
    const auto command = Open(kCommand);
    const auto report = FromHex("04 01 02 03");
    ASSERT_TRUE(command->SetOutputReport(report));
    EXPECT_EQ(m_rig.ReceiveOnDevice("/dev/hidraw1"), report);
}

// A timed-out read must report 0 bytes and leave the 0x5A fill untouched. The read after it shows
// the time-out did not end the connection.
TEST_F(HidrawRead, TimedOutReadLeavesTheBufferAndTheNextReadWorks) {
    const auto command = Open(kCommand);
    std::uint8_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), 0x5A);
    std::size_t got = 99;
    EXPECT_FALSE(command->ReadReport(sizeof buffer, buffer, 10, got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(
        std::all_of(std::begin(buffer), std::end(buffer), [](auto b) { return b == 0x5A; }));

    m_rig.SendFromDevice("/dev/hidraw1", "04 11");
    ASSERT_TRUE(command->ReadReport(sizeof buffer, buffer, 1000, got));
    EXPECT_EQ(buffer[1], 0x11);
}

// The command channel over the hidraw read path: a whole reply is taken, and a short one
// is refused rather than its padding read as reply bytes.
TEST_F(HidrawRead, ChannelTakesAWholeReplyAndRefusesAShortOne) {
    // All three channel time-outs are kPromptMs, so a refused reply fails within that bound rather
    // than hanging.
    CCommandChannel channel({m_rig.Backend()});
    channel.SetTimeouts({kPromptMs, kPromptMs, kPromptMs});
    ASSERT_TRUE(channel.Open("/dev/hidraw1" + std::string(kCommand)))
        << channel.Interface().LastOpenError();
    // ReadMemory of 4 bytes at 0x40: 0x05 + 0x04 + 0x40 = 0x49.
    const std::vector<std::uint8_t> request = PadHex("04 49 00 05 04 40 00 00");
    // The reply is the hex text, zero-padded or cut to `size` bytes.
    struct Case {
        const char* name;
        std::string_view reply;
        std::size_t size;
        int expected;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"whole", "04 f3 00 05 04 40 00 00 11 22 33 44", 64, kResultOk, "11 22 33 44"},
        {"one byte short", "04 f3 00 05 04 40 00 00 11 22 33 44", 63, kResultNoReply,
         "ee ee ee ee"},
        {"cut inside the data", "04 7c 00 05 04 40 00 00 11 22", 10, kResultNoReply, "ee ee ee ee"},
        {"cut before the status", "04 49 00 05 04 40 00", 7, kResultNoReply, "ee ee ee ee"},
    };
    // ReadMemory blocks until a reply comes, so it runs on its own thread while this one checks
    // the request and plays the device. A refused reply must leave the 0xEE bytes as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(4, 0xEE);
        int result = -999;
        std::thread reader([&] { result = channel.ReadMemory(0x40, bytes); });
        EXPECT_EQ(m_rig.ReceiveOnDevice("/dev/hidraw1"), request);
        std::vector<std::uint8_t> reply = FromHex(c.reply);
        // The reply is zero-padded to 64 bytes or cut to 63, 10 or 7, so only the whole 64-byte
        // report is accepted.
        reply.resize(c.size, 0);
        m_rig.SendFromDevice("/dev/hidraw1", reply);
        reader.join();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(bytes, FromHex(c.bytes));
    }
}

// Runs an infinite read on another thread and says how it ended.
struct BackgroundRead {
    // reader.Here() marks the thread so that Waiting() can tell when the read is blocked in its
    // wait.
    explicit BackgroundRead(HidInterface& hid)
        : thread([this, &hid] {
              reader.Here();
              ok = hid.ReadReport(sizeof buffer, buffer, kInfiniteTimeout, got);
              ended = std::chrono::steady_clock::now();
          }) {}
    // True once the read sits in its wait.
    bool Waiting() const { return reader.WaitUntilBlocked(); }
    void Join() { thread.join(); }
    std::uint8_t buffer[64] = {};
    std::size_t got = 99;
    bool ok = true;
    std::chrono::steady_clock::time_point ended;
    CThreadMark reader;
    // The thread is the last member, so the buffer, flags and mark it writes are built before it
    // starts.
    std::thread thread;
};

// A close from this thread must end the blocked read within kPromptMs with no bytes, and the
// record must reopen and read again.
TEST_F(HidrawRead, CloseFromAnotherThreadEndsAnInfiniteRead) {
    const auto command = Open(kCommand);
    BackgroundRead read(*command);
    EXPECT_TRUE(read.Waiting());
    const auto start = std::chrono::steady_clock::now();
    command->CloseInterface();
    read.Join();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.got, 0u);
    EXPECT_LT(read.ended - start, std::chrono::milliseconds(kPromptMs));
    EXPECT_FALSE(command->IsOpen());
    // Reopening gives a working record again.
    ASSERT_TRUE(command->ReopenInterface());
    m_rig.SendFromDevice("/dev/hidraw1", "04 22");
    std::size_t got = 0;
    EXPECT_TRUE(command->ReadReport(sizeof read.buffer, read.buffer, 1000, got));
}

// Dropping the device ends makes the blocked read see a hang-up and fail within kPromptMs.
TEST_F(HidrawRead, DeviceGoneEndsAnInfiniteRead) {
    const auto command = Open(kCommand);
    BackgroundRead read(*command);
    EXPECT_TRUE(read.Waiting());
    const auto start = std::chrono::steady_clock::now();
    m_rig.Unplug("/dev/hidraw1");
    read.Join();
    EXPECT_FALSE(read.ok);
    EXPECT_LT(read.ended - start, std::chrono::milliseconds(kPromptMs));
}

// The gone listener hears of a device that went, once per connection with its plug,
// and of an open that found the node removed; never of a time-out or a close.
TEST_F(HidrawRead, AGoneDeviceIsToldOnceWithItsPlug) {
    // The plug id is the HID name of node 1 with the default count 1001 and no dev file.
    const auto command = Open(kCommand);
    std::mutex mutex;
    std::vector<HidPluggedInterface> told;
    command->SetGoneListener([&](const HidPluggedInterface& gone) {
        const std::lock_guard lock(mutex);
        told.push_back(gone);
    });
    const auto toldSoFar = [&] {
        const std::lock_guard lock(mutex);
        return told;
    };
    const std::string path = "/dev/hidraw1" + std::string(kCommand);
    std::uint8_t buffer[64] = {};
    std::size_t got = 0;
    // A time-out is not a gone device, so nothing may be told.
    EXPECT_FALSE(command->ReadReport(sizeof buffer, buffer, 10, got));  // a time-out
    EXPECT_TRUE(toldSoFar().empty());

    BackgroundRead read(*command);
    EXPECT_TRUE(read.Waiting());
    m_rig.Unplug("/dev/hidraw1");
    read.Join();
    EXPECT_FALSE(read.ok);
    EXPECT_THAT(toldSoFar(), ElementsAre(HidPluggedInterface{path, "0003:0C45:6656.1001"}));
    // The next transfers fail at once, without telling again.
    std::size_t written = 0;
    EXPECT_FALSE(command->WriteReport(sizeof buffer, buffer, 1000, written));
    // After the device is gone even an infinite read must fail at once; blocking here would hang
    // the test.
    EXPECT_FALSE(command->ReadReport(sizeof buffer, buffer, kInfiniteTimeout, got));
    command->CloseInterface();
    EXPECT_EQ(toldSoFar().size(), 1u);

    // With the sysfs entries removed, the reopen finds the node gone and tells with an empty plug
    // id, since no connection was made.
    m_rig.RemoveNode(1);
    EXPECT_FALSE(command->ReopenInterface());
    EXPECT_TRUE(command->LastOpenFoundGone());
    EXPECT_THAT(toldSoFar(), ElementsAre(HidPluggedInterface{path, "0003:0C45:6656.1001"},
                                         HidPluggedInterface{path, ""}));
}

// DenyAccess makes the open fail with EACCES; the error must name the node and the udev rules
// file, and must not count as gone.
TEST(HidrawBackend, PermissionErrorNamesTheNodeAndTheUdevRule) {
    CHidrawRig rig;
    rig.AddNode(
        {.number = 3, .interfaceNumber = 1, .descriptorHex = std::string(kCommandDescriptorHex)});
    rig.DenyAccess();
    HidInterface hid({rig.Backend()});
    EXPECT_FALSE(hid.OpenInterface("/dev/hidraw3#vid_0c45&pid_6656&mi_01", true, true));
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_FALSE(hid.LastOpenFoundGone());  // the device is there, only not ours to open
    EXPECT_THAT(hid.LastOpenError(), HasSubstr("/dev/hidraw3"));
    EXPECT_THAT(hid.LastOpenError(), HasSubstr("70-tolmi-q318.rules"));
}

TEST(HidrawBackend, PathsLongerThanAnyFixedBufferOpen) {
    // A dev root of 285 characters gives a listed path over 300 characters, which must still open
    // and read back unchanged.
    CHidrawRig rig("/dev/" + std::string(280, 'd'));
    rig.AddNode(
        {.number = 3, .interfaceNumber = 1, .descriptorHex = std::string(kCommandDescriptorHex)});
    const auto paths = ListPaths(*rig.Backend());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_GT(paths[0].size(), 300u);
    HidInterface hid({rig.Backend()});
    EXPECT_TRUE(hid.OpenInterface(paths[0], true, true)) << hid.LastOpenError();
    EXPECT_EQ(hid.DevicePath(), paths[0]);
    EXPECT_EQ(hid.CollectionNumber(), 0u);  // its only collection
}

TEST(HidrawBackend, StalePathsDoNotOpen) {
    CHidrawRig rig;
    rig.AddNode(
        {.number = 3, .interfaceNumber = 1, .descriptorHex = std::string(kCommandDescriptorHex)});
    HidInterface hid({rig.Backend()});
    // Each path fails in its own way: hidraw3 has one collection, so col02 does not exist; a lone
    // collection has no col01 marker; the vendor does not match; hidraw4 was never added. Each
    // must be reported as gone, with an error.
    const char* stale[] = {
        "/dev/hidraw3#vid_0c45&pid_6656&mi_01&col02",  // no second collection
        "/dev/hidraw3#vid_0c45&pid_6656&mi_01&col01",  // a lone collection has no number
        "/dev/hidraw3#vid_046d&pid_6656&mi_01",        // another device now
        "/dev/hidraw4#vid_0c45&pid_6656&mi_01",        // gone
    };
    for (const char* path : stale) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(hid.OpenInterface(path, true, true));
        EXPECT_FALSE(hid.LastOpenError().empty());
        EXPECT_TRUE(hid.LastOpenFoundGone());
    }
}

TEST(HidrawBackend, ForeignPathsAreRefusedWithoutOpening) {
    CHidrawRig rig;
    rig.AddNode({.number = 3, .descriptorHex = std::string(kCommandDescriptorHex)});
    // Each of these lacks a node path followed by markers, and must be refused by Open with an
    // error and no connection.
    for (const char* path : {"", "x", "/dev", "vhid:x#col01", "/dev/hidraw3"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(rig.Backend()->Open(path, true, true, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// Bus 0005 is not USB, so the version is 0 even though AddNode still writes bcdDevice.
TEST(HidrawBackend, NonUsbDevicesHaveVersionZero) {
    CHidrawRig rig;
    rig.AddNode(
        {.number = 0, .descriptorHex = std::string(kNotificationDescriptorHex), .bus = "0005"});
    HidInterface hid({rig.Backend()});
    ASSERT_TRUE(hid.OpenInterface("/dev/hidraw0#vid_0c45&pid_6656&mi_00", true, false));
    EXPECT_EQ(hid.Attributes().version, 0);
}

}  // namespace
