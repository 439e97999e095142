// The channel over real virtual-bus sockets, against the simulator's server: what
// crosses the transport, and a device that goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <thread>

#include "device/channel/CommandChannel.h"
#include "sim/MouseFirmware.h"
#include "sim/MouseSim.h"
#include "tests/support/HexBytes.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Fills size bytes with first, first+1 and so on, counting in uint8_t, so the values wrap after
// 0xFF: Pattern(300) runs 0x00 to 0xFF and then 0x00 to 0x2B again.
Bytes Pattern(std::size_t size, std::uint8_t first = 0) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Runs a CCommandChannel against a CSimDevice plugged into a CVirtualBusServer, so requests and
// replies pass through the bus and its files in a temporary folder.
class ChannelOverBusTest : public ::testing::Test {
protected:
    // Long, so that a quick end is not a time-out.
    static constexpr int kTimeoutMs = 3000;

    // The mouse must be plugged before Open, since Open takes the command path that PlugMouse
    // returns. The no-op sleep keeps any waits the channel asks for from adding real time to the
    // duration checks.
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        mouse = PlugMouse(bus, device, "mouse");
        ASSERT_TRUE(mouse);
        channel.SetTimeouts({kTimeoutMs, kTimeoutMs, kTimeoutMs});
        channel.SetSleepFunction([](std::chrono::milliseconds) {});
        // On failure the message carries the interface's last open error.
        ASSERT_TRUE(channel.Open(mouse->commandPath)) << channel.Interface().LastOpenError();
    }

    // Declared before the bus and the channel because both take folder.Path() in their
    // initializers, and members are built in declaration order.
    CTempFolder folder;
    CSimDevice device{PlainMouseConfig()};
    CVirtualBusServer bus{folder.Path()};
    // Empty until SetUp plugs the mouse; the tests read its command path and the names of its two
    // bus files.
    std::optional<PluggedMouse> mouse;
    CCommandChannel channel{{MakeVirtualHidBackend(folder.Path())}};
};

TEST_F(ChannelOverBusTest, ConfigurationTransferRoundTrips) {
    DeviceInfoBlock info{};
    ASSERT_EQ(channel.BeginTransfer(), kResultOk);
    ASSERT_EQ(channel.ReadDeviceInfo(info), kResultOk);
    ASSERT_EQ(channel.WriteMemory(0x80, Pattern(66, 0x30)), kResultOk);
    Bytes back(66);
    ASSERT_EQ(channel.ReadMemory(0x80, back), kResultOk);
    ASSERT_EQ(channel.EndTransfer(), kResultOk);

    EXPECT_EQ(info, device.Info());
    EXPECT_EQ(back, Pattern(66, 0x30));
    EXPECT_EQ(device.TransferCount(), 1);
    // BeginTransfer takes 1 report, ReadDeviceInfo 1, the 66-byte write 2 (56 + 10), the 66-byte
    // read 2 and EndTransfer 1, which makes seven.
    EXPECT_EQ(device.ReceivedCount(), 7u);
}

TEST_F(ChannelOverBusTest, DeviceVanishingMidTransferEndsTheCommandAtOnce) {
    SimFault unplug{.kind = SimFault::Kind::Unplug};
    // reportIndex counts from zero, as the received count of 3 shows: the device takes reports 0,
    // 1 and 2 and is unplugged on the third.
    unplug.when.reportIndex = 2;
    device.AddFault(unplug);
    const auto start = Clock::now();
    // A 300-byte macro needs six reports (five of 56 bytes and one of 20), so the unplug cuts it
    // halfway. The result must be NoReply, reached without waiting out the 3000 ms reply time-out.
    EXPECT_EQ(channel.WriteMacroData(Pattern(300)), kResultNoReply);
    // The bound is a third of the time-out, 1000 ms, so any wait that ran to the time-out fails
    // here.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs / 3));
    EXPECT_EQ(device.ReceivedCount(), 3u);
    // Unplugging removes both of the device's files, for commands and for notifications, from the
    // bus folder.
    EXPECT_FALSE(std::filesystem::exists(folder.File(mouse->commandName + ".json")));
    EXPECT_FALSE(std::filesystem::exists(folder.File(mouse->notificationName + ".json")));

    // Later commands fail as quickly, without reaching anything.
    const auto again = Clock::now();
    // LE accepts any result at or below NoReply; what matters here is how fast it comes back.
    EXPECT_LE(channel.BeginTransfer(), kResultNoReply);
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(kTimeoutMs / 3));
}

// A NoReply fault leaves the read of command 0x05 waiting. Close, called from the main thread,
// must release it long before the 3000 ms time-out.
TEST_F(ChannelOverBusTest, CloseCutsAWaitingReadShort) {
    SimFault silent{.kind = SimFault::Kind::NoReply};
    silent.when.command = 0x05;
    device.AddFault(silent);
    // -999 marks a result that was never set. It is atomic because the reader thread writes it and
    // the main thread reads it.
    std::atomic<int> result{-999};
    const auto start = Clock::now();
    std::thread reader([&] {
        Bytes bytes(4);
        result = channel.ReadMemory(0, bytes);
    });
    // Spins until the device has the read request, so that Close hits a read that is already
    // waiting. The 2 s cap stops a lost request from hanging the run.
    while (device.ReceivedCount() == 0 && Clock::now() - start < std::chrono::seconds(2))
        std::this_thread::yield();
    channel.Close();
    reader.join();
    EXPECT_EQ(result, kResultNoReply);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs / 3));
}

// The bus hands a short report over zero-padded to the report length; the padding must
// not pass for reply bytes: not for data, and not for a status the device never sent.
TEST_F(ChannelOverBusTest, ShortReplyIsRefusedThroughTheBusPadding) {
    // 56 bytes is one report's whole data area, so an uncut read fits one report.
    device.SetMemory(0, Pattern(56, 0x40));
    // Refuses every memory write (status 0xFF), so a lost status byte shows.
    device.SetRequestCheck([](const Report& request, const DeviceInfoBlock&) {
        // Returning false for the WriteMemory command makes the device refuse that request.
        return request[Offset::CommandCode] != static_cast<std::uint8_t>(Command::WriteMemory);
    });
    struct Case {
        const char* name;
        std::uint8_t command;
        std::size_t cut;
    };
    // Reports are 64 bytes, with the status at offset 7 and data from offset 8. A cut at 7 loses
    // the status, a cut at 40 keeps 32 of the 56 data bytes, and a cut at 63 loses only the last
    // data byte; zero padding must not make any of them pass.
    const Case cases[] = {
        {"read cut before the status", 0x05, 7},
        {"read cut inside the data", 0x05, 40},
        {"read one byte short", 0x05, 63},
        {"refused write cut before the status", 0x06, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFaults();
        SimFault cut{.kind = SimFault::Kind::ShortReply, .length = c.cut};
        cut.when.command = c.command;
        device.AddFault(cut);
        // The 0xEE fill shows whether a failed read copied any padded bytes; for the write it is
        // only the payload.
        Bytes bytes(56, 0xEE);
        // The cases use only 0x05 and 0x06, so any command other than 0x05 is sent as a write.
        const bool read = c.command == 0x05;
        EXPECT_EQ(read ? channel.ReadMemory(0, bytes) : channel.WriteMemory(0, bytes),
                  kResultNoReply);
        EXPECT_EQ(bytes, Bytes(56, 0xEE));  // a read copied nothing
    }
    // The same reads whole still work.
    device.ClearFaults();
    Bytes whole(56);
    EXPECT_EQ(channel.ReadMemory(0, whole), kResultOk);
    EXPECT_EQ(whole, Pattern(56, 0x40));
}

// A second thread streams light frames on the same channel while the main thread reads, so the two
// kinds of exchange interleave on the bus, and each read must still get its own reply.
TEST_F(ChannelOverBusTest, ReadsKeepTheirRepliesWhileFramesStream) {
    constexpr int kReads = 50;
    // Memory holds 0 to 199, so the four bytes at address a are a to a+3, which is what Pattern(4,
    // address) rebuilds. Addresses stay below 256, so the uint8_t cast loses nothing.
    device.SetMemory(0, Pattern(kReads * 4));
    std::atomic<bool> stop{false};
    std::thread lights([&] {
        // A 120-byte frame goes out as three reports (56, 56 and 8 bytes), so each frame spans
        // several exchanges between the reads.
        const Bytes frame = Pattern(120, 0xA0);
        while (!stop) channel.StreamLightFrame(frame);
    });
    int wrong = 0;
    for (int i = 0; i < kReads; ++i) {
        Bytes bytes(4);
        const auto address = static_cast<std::uint16_t>(i * 4);
        if (channel.ReadMemory(address, bytes) != kResultOk ||
            bytes != Pattern(4, static_cast<std::uint8_t>(address)))
            ++wrong;
    }
    // Stopping and joining before the check makes sure the lights thread has left the channel
    // before the fixture is torn down.
    stop = true;
    lights.join();
    EXPECT_EQ(wrong, 0);
}

// The simulated mouse's firmware, with replies that leave length and address (bytes 4-6)
// zero, over the real bus: what the mouse model reads and writes.
class ZeroEchoMouseOverBusTest : public ::testing::Test {
protected:
    static constexpr int kTimeoutMs = 3000;

    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        // The echo mode is set before the mouse is plugged, so every reply, the first one
        // included, has zeros in bytes 4-6.
        firmware.Device().SetReplyEcho(SimReplyEcho::Zeros);
        mouse = PlugFirmwareMouse(bus, firmware, "mouse");
        ASSERT_TRUE(mouse);
        channel.SetTimeouts({kTimeoutMs, kTimeoutMs, kTimeoutMs});
        channel.SetSleepFunction([](std::chrono::milliseconds) {});
        ASSERT_TRUE(channel.Open(mouse->commandPath)) << channel.Interface().LastOpenError();
    }

    CTempFolder folder;
    // Reached through Device() for memory, images and faults, and through State() for the settings
    // the firmware decodes.
    CMouseFirmware firmware;
    CVirtualBusServer bus{folder.Path()};
    std::optional<PluggedMouse> mouse;
    CCommandChannel channel{{MakeVirtualHidBackend(folder.Path())}};
};

TEST_F(ZeroEchoMouseOverBusTest, ReadsTheKeyTableTheStateAndTheInformation) {
    // At open: the information block, then the key table it sizes.
    DeviceInfoBlock info{};
    ASSERT_EQ(channel.BeginTransfer(), kResultOk);
    ASSERT_EQ(channel.ReadDeviceInfo(info), kResultOk);
    EXPECT_EQ(info, FirmwareMouseConfig().info);
    // The block size is the firmware's slot count times the bytes per slot. ReadKeyBlock fills
    // only that prefix of the kMaxBlockSize array, and only that prefix is compared.
    ASSERT_TRUE(channel.SetBlockSize(kSimMouseKeySlots * kKeySlotBytes));
    std::array<std::uint8_t, kMaxBlockSize> block{};
    ASSERT_EQ(channel.ReadKeyBlock(block), kResultOk);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + kSimMouseKeySlots * kKeySlotBytes),
              FactoryMouseKeyTable());
    ASSERT_EQ(channel.EndTransfer(), kResultOk);

    // State read-back: the current slot, then its record, in two reports.
    const Bytes record = Pattern(kMouseStateSize, 0x20);
    // The record is stored at kMouseSlotSize and byte 0 is set to 1. Reading byte 0 and then the
    // record at that address shows that both reads reach the bytes the mouse model keeps.
    firmware.Device().SetMemory(kMouseSlotSize, record);
    firmware.Device().SetMemory(0, FromHex("01"));
    Bytes slot(1);
    ASSERT_EQ(channel.ReadMemory(0, slot), kResultOk);
    EXPECT_EQ(slot, FromHex("01"));
    Bytes back(kMouseStateSize);
    ASSERT_EQ(channel.ReadMemory(kMouseSlotSize, back), kResultOk);
    EXPECT_EQ(back, record);

    Bytes power(kMousePowerStatusSize);
    // ReadShort takes the length, the address and the destination; the power status is read in one
    // report.
    ASSERT_EQ(channel.ReadShort(kMousePowerStatusSize, 0, power), kResultOk);
    const auto factory = FactoryMousePowerStatus();
    EXPECT_EQ(power, Bytes(factory.begin(), factory.end()));
}

TEST_F(ZeroEchoMouseOverBusTest, ChunkedWritesLand) {
    // Stage 1 at index 8, active; every other byte zero.
    Bytes state(kMouseStateSize, 0);
    state[MouseStateOffset::StageDpi] = 8;
    ASSERT_EQ(channel.WriteMemory(0, state), kResultOk);
    EXPECT_EQ(firmware.Device().Memory(0, kMouseStateSize), state);
    // The firmware reads stage index 8 as 1000 dpi, so this checks that the write reached the
    // decoded state as well as raw memory.
    EXPECT_EQ(firmware.State().stages[0].dpi, 1000);

    const Bytes table = Pattern(kSimMouseKeySlots * kKeySlotBytes, 0x60);
    ASSERT_TRUE(channel.SetBlockSize(kSimMouseKeySlots * kKeySlotBytes));
    ASSERT_EQ(channel.WriteKeyBlock(table, 0), kResultOk);
    EXPECT_EQ(firmware.Device().KeyTable(), table);

    // Images the firmware keeps: magic, total length 120, no macros / four shoot entries.
    Bytes macro = Pattern(120, 0x80);
    // The header overwrites the first 16 of the 120 pattern bytes, and 0x78 is 120. The remaining
    // 104 pattern bytes must reach the image unchanged.
    const Bytes macroHeader = FromHex("aa 55 78 00 00 00 00 00 00 00 00 00 00 00 00 00");
    std::copy(macroHeader.begin(), macroHeader.end(), macro.begin());
    ASSERT_EQ(channel.WriteMacroData(macro), kResultOk);
    EXPECT_EQ(firmware.Device().MacroImage(), macro);
    Bytes shoot = Pattern(120, 0x90);
    const Bytes shootHeader = FromHex("aa 55 78 00 04 00 00 00 00 00 00 00 00 00 00 00");
    std::copy(shootHeader.begin(), shootHeader.end(), shoot.begin());
    ASSERT_EQ(channel.WriteShootData(shoot), kResultOk);
    EXPECT_EQ(firmware.Device().ShootImage(), shoot);
}

// Byte 3 still decides: one stale reply is skipped, two refuse the read.
TEST_F(ZeroEchoMouseOverBusTest, MismatchedCommandTwiceIsStillRefused) {
    firmware.Device().SetMemory(0x40, FromHex("11 22 33 44"));
    struct Case {
        const char* name;
        SimFault fault;
        int expected;
        Bytes bytes;
    };
    const Case cases[] = {
        {"stale once",
         {.kind = SimFault::Kind::StaleReply, .value = 0x12},
         kResultOk,
         FromHex("11 22 33 44")},
        {"wrong twice",
         {.kind = SimFault::Kind::WrongReply, .value = 0x12, .count = 2},
         kResultNoReply,
         FromHex("ee ee ee ee")},
    };
    // Each case is copied so that its fault's trigger command can be set before the fault is
    // added.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        firmware.Device().ClearFaults();
        c.fault.when.command = 0x05;
        firmware.Device().AddFault(c.fault);
        // The refused read must leave the 0xEE fill as it is, as the second case's expected bytes
        // show.
        Bytes bytes(4, 0xEE);
        EXPECT_EQ(channel.ReadMemory(0x40, bytes), c.expected);
        EXPECT_EQ(bytes, c.bytes);
    }
    // Nothing was left on the wire for the next read.
    Bytes bytes(4);
    // A read with no fault must get its own reply and not one left behind by the refused cases.
    EXPECT_EQ(channel.ReadMemory(0x40, bytes), kResultOk);
    EXPECT_EQ(bytes, FromHex("11 22 33 44"));
}

}  // namespace
