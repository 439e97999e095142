/*
 * Drives CCommandChannel against a CSimDevice through CFakeHidLink and checks the bytes of each
 * request, how each command splits its data into reports, and how replies are accepted or refused.
 * A report carries the command at byte 3, the length at byte 4, a little-endian address at bytes
 * 5-6, the status at byte 7 and up to 56 data bytes from byte 8. Longer data goes out in 56-byte
 * chunks whose address advances by the bytes already sent. The fixture replaces the channel's
 * sleep with a recorder, so waits are checked rather than taken, and time-outs are measured on the
 * link's own clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "device/channel/CommandChannel.h"
#include "platform/Platform.h"
#include "sim/MouseSim.h"
#include "tests/device/channel/FakeHidLink.h"
#include "tests/support/HexBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Command, length and address of one report, read from the fixed offsets of the wire.
struct Header {
    std::uint8_t command;
    std::uint8_t length;
    std::uint16_t address;
    bool operator==(const Header&) const = default;
};
// Prints the command in hex and the length and address in decimal, so gtest failure messages show
// a mismatched header readably.
std::ostream& operator<<(std::ostream& out, const Header& h) {
    return out << "{0x" << std::hex << int(h.command) << ", " << std::dec << int(h.length) << ", "
               << h.address << "}";
}

Bytes Pattern(std::size_t size, std::uint8_t first = 0) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The key table is widened to kMaxBlockSize so that the 512-byte key-block write in EveryCommand
// fits the device.
SimDeviceConfig FullKeyTableMouse() {
    SimDeviceConfig config = PlainMouseConfig();
    config.keyTableSize = kMaxBlockSize;
    return config;
}

class CommandChannelTest : public ::testing::Test {
protected:
    // These short reply time-outs keep the missing-reply cases quick. SetTimeouts takes the wired
    // value first and the wireless value second, as the time-out case shows.
    static constexpr int kWiredMs = 40;
    static constexpr int kWirelessMs = 150;

    void SetUp() override {
        channel.SetTimeouts({kWiredMs, kWirelessMs, kWiredMs});
        // Each sleep is recorded instead of taken, together with how many reports the device had
        // received when it began, which tells whether a wait came before or after a send.
        channel.SetSleepFunction([this](std::chrono::milliseconds wait) {
            waits.push_back(wait);
            reportsBeforeWait.push_back(device.ReceivedCount());
        });
        ASSERT_TRUE(channel.Open(std::string(CFakeHidLink::kPath)));
    }
    // The sink captures this, so it is cleared before the fixture is destroyed.
    void TearDown() override { SetDebugSink({}); }

    // Rebuilds each received report's header; bytes 5 and 6 form the address low byte first, so 00
    // 01 reads as 0x100.
    std::vector<Header> SentHeaders() const {
        std::vector<Header> headers;
        for (const Bytes& r : device.ReceivedReports())
            headers.push_back(
                {r.at(3), r.at(4), static_cast<std::uint16_t>(r.at(5) | r.at(6) << 8)});
        return headers;
    }
    // Lines may be written from any thread that uses the channel, so appends are taken under the
    // mutex.
    void CaptureDiagnostics() {
        SetDebugSink([this](std::string_view text) {
            const std::scoped_lock lock(diagnosticsMutex);
            diagnostics.emplace_back(text);
        });
    }

    CSimDevice device{FullKeyTableMouse()};
    // Shared with the channel, so the tests can still reach the link to fail its writes or read
    // its clock.
    std::shared_ptr<CFakeHidLink> link = std::make_shared<CFakeHidLink>(device);
    CCommandChannel channel{std::vector<std::shared_ptr<IHidBackend>>{link}};
    std::vector<std::chrono::milliseconds> waits;
    std::vector<std::size_t> reportsBeforeWait;
    std::mutex diagnosticsMutex;
    std::vector<std::string> diagnostics;
};

// Pairs one run of a command with the headers its reports must carry, in the order they are sent.
struct CommandCase {
    const char* name;
    std::function<int(CCommandChannel&)> run;
    std::vector<Header> reports;
};

std::vector<CommandCase> EveryCommand() {
    // Static so that the capture-less lambda can reach it, and its 512 bytes are built only once.
    static const Bytes k512 = Pattern(512);
    // Each lambda returns a result code. QueryLink returns a bool, so its case turns true into
    // kResultOk and false into 0.
    return {
        {"BeginTransfer", [](CCommandChannel& c) { return c.BeginTransfer(); }, {{0x01, 0, 0}}},
        {"EndTransfer", [](CCommandChannel& c) { return c.EndTransfer(); }, {{0x02, 0, 0}}},
        {"ReadDeviceInfo",
         [](CCommandChannel& c) {
             DeviceInfoBlock info{};
             return c.ReadDeviceInfo(info);
         },
         {{0x03, 34, 0}}},
        {"ReadMemory 60 at 0x100",
         [](CCommandChannel& c) {
             // 60 bytes at 0x100 become 56 at 0x100 and then 4 at 0x138, the second address moved
             // on by the 56 bytes already sent.
             Bytes bytes(60);
             return c.ReadMemory(0x100, bytes);
         },
         {{0x05, 56, 0x100}, {0x05, 4, 0x138}}},
        {"WriteMemory 66 at 0x80",
         [](CCommandChannel& c) { return c.WriteMemory(0x80, Pattern(66)); },
         {{0x06, 56, 0x80}, {0x06, 10, 0xB8}}},
        {"ReadKeyBlock of 48",
         [](CCommandChannel& c) {
             Bytes block(48);
             // -999 stands for a refused block size, so that the case fails visibly instead of
             // sending nothing.
             return c.SetBlockSize(48) ? c.ReadKeyBlock(block) : -999;
         },
         {{0x07, 48, 0}}},
        {"WriteKeyBlock of 512",
         [](CCommandChannel& c) { return c.SetBlockSize(512) ? c.WriteKeyBlock(k512, 0) : -999; },
         {{0x09, 56, 0},
          {0x09, 56, 56},
          {0x09, 56, 112},
          {0x09, 56, 168},
          {0x09, 56, 224},
          {0x09, 56, 280},
          {0x09, 56, 336},
          {0x09, 56, 392},
          {0x09, 56, 448},
          {0x09, 8, 504}}},
        {"StreamLightFrame of 100",
         [](CCommandChannel& c) { return c.StreamLightFrame(Pattern(100)); },
         {{0x12, 56, 0}, {0x12, 44, 56}}},
        {"WriteMacroData of 120",
         [](CCommandChannel& c) { return c.WriteMacroData(Pattern(120)); },
         {{0x15, 56, 0}, {0x15, 56, 56}, {0x15, 8, 112}}},
        {"WriteShootData of 130",
         [](CCommandChannel& c) { return c.WriteShootData(Pattern(130)); },
         {{0x17, 56, 0}, {0x17, 56, 56}, {0x17, 18, 112}}},
        {"ReadShort 6 at 0",
         [](CCommandChannel& c) {
             Bytes bytes(6);
             return c.ReadShort(6, 0, bytes);
         },
         {{0x1A, 6, 0}}},
        {"ReadPerKeyBytes of a 48-byte block",
         [](CCommandChannel& c) {
             Bytes bytes(16);
             return c.SetBlockSize(48) ? c.ReadPerKeyBytes(bytes) : -999;
         },
         {{0x1B, 16, 0}}},
        {"QueryLink",
         [](CCommandChannel& c) { return c.QueryLink() ? kResultOk : 0; },
         {{0xAA, 0, 0}}},
    };
}

// Byte 0 is 0x04 in every case, and bytes 1-2 hold the sum of bytes 3 onward, low byte first. In
// the first case 06+02+20+01+00+aa+bb is 0x18E, written 8e 01; for ReadDeviceInfo 03+22 is 0x25.
TEST(ProtocolTable, RequestsAreByteExact) {
    const Bytes twoBytes = FromHex("aa bb");
    const Bytes allOnes(56, 0xFF);
    // For 56 bytes of 0xFF at 0xFFC8: 06+38+c8+ff plus 56 times ff is 0x39CD, written cd 39, so
    // the sum needs both of its bytes.
    std::string allOnesHex = "04 cd 39 06 38 c8 ff 00";
    for (int i = 0; i < 56; ++i) allOnesHex += " ff";
    struct Case {
        Report built;
        Bytes expected;
    };
    const Case cases[] = {
        {BuildRequest(Command::WriteMemory, 2, 0x0120, twoBytes),
         PadHex("04 8e 01 06 02 20 01 00 aa bb")},
        {BuildRequest(Command::ReadDeviceInfo, 34, 0), PadHex("04 25 00 03 22 00 00 00")},
        {BuildRequest(Command::QueryLink, 0, 0), PadHex("04 aa 00 aa 00 00 00 00")},
        // The checksum's high byte goes second.
        {BuildRequest(Command::WriteMemory, 56, 0xFFC8, allOnes), PadHex(allOnesHex)},
    };
    for (const Case& c : cases) EXPECT_EQ(Bytes(c.built.begin(), c.built.end()), c.expected);
}

// The five-byte request is zero-padded to a full report and the seventy-byte one loses its
// trailing 0xEE bytes, so the device receives the same report twice.
TEST_F(CommandChannelTest, ShortRequestIsPaddedAndLongOneCut) {
    const Bytes five = FromHex("04 01 00 01 00");
    Bytes seventy = PadHex("04 01 00 01 00");
    seventy.resize(70, 0xEE);
    Report reply{};
    EXPECT_EQ(channel.Exchange(five, reply), kResultOk);
    EXPECT_EQ(channel.Exchange(seventy, reply), kResultOk);
    const Bytes expected = PadHex("04 01 00 01 00");
    EXPECT_EQ(device.ReceivedReports(), (std::vector<Bytes>{expected, expected}));
    EXPECT_EQ(reply[Offset::Status], kStatusOk);  // the device found the checksum right
}

TEST_F(CommandChannelTest, EveryCommandIsChunkedAsTheProtocolSays) {
    for (const CommandCase& c : EveryCommand()) {
        SCOPED_TRACE(c.name);
        // Received reports are cleared before each case so that SentHeaders shows only that
        // command's reports.
        device.ClearReceived();
        EXPECT_EQ(c.run(channel), kResultOk);
        EXPECT_EQ(SentHeaders(), c.reports);
    }
}

TEST_F(CommandChannelTest, ClosedChannelSendsNothing) {
    channel.Close();
    for (const CommandCase& c : EveryCommand()) {
        SCOPED_TRACE(c.name);
        // With the channel closed, every command must fail as NoReply; for QueryLink's case this
        // is the 0 its lambda returns for false.
        EXPECT_EQ(c.run(channel), kResultNoReply);
    }
    EXPECT_EQ(device.ReceivedCount(), 0u);
    // No wait was recorded either, so the closed channel returns before any sleep as well as
    // before any send.
    EXPECT_TRUE(waits.empty());
}

TEST_F(CommandChannelTest, WrittenDataLandsAtItsAddress) {
    const Bytes macro = Pattern(120);
    ASSERT_EQ(channel.WriteMacroData(macro), kResultOk);
    // The third macro report carries the last 8 bytes at 0x70 (112). Its sum, 15+08+70 plus 70 to
    // 77, is 0x429, written 29 04.
    EXPECT_EQ(device.ReceivedReports().at(2),
              PadHex("04 29 04 15 08 70 00 00 70 71 72 73 74 75 76 77"));
    EXPECT_EQ(device.MacroImage(), macro);

    ASSERT_EQ(channel.WriteMemory(0x80, Pattern(66, 0x10)), kResultOk);
    EXPECT_EQ(device.Memory(0x80, 66), Pattern(66, 0x10));
    ASSERT_EQ(channel.WriteShootData(Pattern(130)), kResultOk);
    EXPECT_EQ(device.ShootImage(), Pattern(130));
}

TEST_F(CommandChannelTest, ReadsCopyTheDeviceBytes) {
    DeviceInfoBlock info{};
    ASSERT_EQ(channel.ReadDeviceInfo(info), kResultOk);
    Bytes expectedInfo = FromHex("00 00 00 00 00 10 20 00 00 00 00 64 00 00 c8 00");
    // The info block is 34 bytes, and every byte past the first 16 shown is zero.
    expectedInfo.resize(34, 0);
    EXPECT_EQ(Bytes(info.begin(), info.end()), expectedInfo);

    device.SetMemory(0x100, Pattern(60, 0x40));
    Bytes memory(60);
    ASSERT_EQ(channel.ReadMemory(0x100, memory), kResultOk);
    EXPECT_EQ(memory, Pattern(60, 0x40));

    device.SetKeyTable(Pattern(48, 0x80));
    ASSERT_TRUE(channel.SetBlockSize(48));
    Bytes keys(48);
    ASSERT_EQ(channel.ReadKeyBlock(keys), kResultOk);
    EXPECT_EQ(keys, Pattern(48, 0x80));

    device.SetPerKeyBytes(Pattern(16, 0x20));
    Bytes perKey(16);
    ASSERT_EQ(channel.ReadPerKeyBytes(perKey), kResultOk);
    EXPECT_EQ(perKey, Pattern(16, 0x20));

    device.SetShortArea(FromHex("01 02 03 04 05 06 07"));
    // The device's short area holds seven bytes, but only the six asked for are copied over the
    // 0xEE fill.
    Bytes power(6, 0xEE);
    ASSERT_EQ(channel.ReadShort(6, 0, power), kResultOk);
    EXPECT_EQ(power, FromHex("01 02 03 04 05 06"));
}

// WriteMacroData of 120 bytes is three reports. An error status on a zero-based piece stops the
// write after that piece, so reportsSent is piece + 1 for 0xFE and 0xFF; other statuses let all 3
// go out.
TEST_F(CommandChannelTest, StatusByteEndsAChunkedWrite) {
    struct Case {
        std::uint8_t status;
        std::size_t piece;
        int expected;
        std::size_t reportsSent;
    };
    const Case cases[] = {
        {0xFE, 1, kResultDeviceErrorFE, 2},
        {0xFF, 1, kResultDeviceErrorFF, 2},
        {0xFF, 0, kResultDeviceErrorFF, 1},
        {0xFE, 2, kResultDeviceErrorFE, 3},
        {0x01, 1, kResultOk, 3},  // only 0xFF and 0xFE are errors
        {0x80, 0, kResultOk, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status) << " on piece " << c.piece);
        device.ClearFaults();
        device.ClearReceived();
        SimFault fault{.kind = SimFault::Kind::Status, .value = c.status};
        fault.when.reportIndex = c.piece;
        device.AddFault(fault);
        EXPECT_EQ(channel.WriteMacroData(Pattern(120)), c.expected);
        EXPECT_EQ(device.ReceivedCount(), c.reportsSent);
    }
}

TEST_F(CommandChannelTest, KeyBlockSizeAndPage) {
    // Only page 0 is accepted, and any other page is refused before anything is sent.
    EXPECT_EQ(channel.WriteKeyBlock(Pattern(512), 1), kResultInvalidPage);
    EXPECT_EQ(channel.WriteKeyBlock(Pattern(512), -1), kResultInvalidPage);
    EXPECT_EQ(device.ReceivedCount(), 0u);

    ASSERT_TRUE(channel.SetBlockSize(48));
    // 513 is one more than 512, the largest size accepted here, and the refusal leaves the earlier
    // 48 in place.
    EXPECT_FALSE(channel.SetBlockSize(513));
    EXPECT_EQ(channel.BlockSize(), 48);
    EXPECT_TRUE(channel.SetBlockSize(512));
    EXPECT_EQ(channel.BlockSize(), 512);

    // With the size at 512, a 100-byte buffer is too small in either direction, so nothing is
    // sent.
    Bytes tooSmall(100);
    EXPECT_EQ(channel.ReadKeyBlock(tooSmall), kResultNoReply);
    EXPECT_EQ(channel.WriteKeyBlock(tooSmall, 0), kResultNoReply);
    EXPECT_EQ(device.ReceivedCount(), 0u);
}

TEST_F(CommandChannelTest, StaleReplyIsSkippedOnce) {
    device.SetMemory(0x40, FromHex("11 22 33 44"));
    SimFault fault{.kind = SimFault::Kind::StaleReply, .value = 0x12};
    fault.when.command = 0x05;
    device.AddFault(fault);
    Bytes bytes(4);
    EXPECT_EQ(channel.ReadMemory(0x40, bytes), kResultOk);
    EXPECT_EQ(bytes, FromHex("11 22 33 44"));
    // The stale reply is skipped and the real one read with no second request: the device received
    // exactly one report.
    EXPECT_EQ(device.ReceivedCount(), 1u);
}

TEST_F(CommandChannelTest, RepliesThatDoNotAnswerTheRequestAreRefused) {
    device.SetMemory(0x40, FromHex("11 22 33 44"));
    const SimFault wrongCommandTwice{.kind = SimFault::Kind::WrongReply, .value = 0x12, .count = 2};
    const SimFault shortReply{.kind = SimFault::Kind::ShortReply, .length = 40};
    // Run under both echo modes, so the refusal holds whether or not replies carry length and
    // address. A wrong command on two replies in a row and a reply cut to 40 bytes must both fail
    // and leave the buffer untouched.
    for (const SimReplyEcho echo : {SimReplyEcho::LengthAndAddress, SimReplyEcho::Zeros}) {
        device.SetReplyEcho(echo);
        for (SimFault fault : {wrongCommandTwice, shortReply}) {
            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault.kind) << ", echo "
                                            << static_cast<int>(echo));
            device.ClearFaults();
            fault.when.command = 0x05;
            device.AddFault(fault);
            Bytes bytes(4, 0xEE);
            EXPECT_EQ(channel.ReadMemory(0x40, bytes), kResultNoReply);
            EXPECT_EQ(bytes, Bytes(4, 0xEE));
        }
    }
}

// Only the echoed command and the status make a reply; another length or address is a
// diagnostic line, and the data is taken.
TEST_F(CommandChannelTest, ReplyForAnotherLengthOrAddressIsTakenWithADiagnostic) {
    device.SetMemory(0x40, FromHex("11 22 33 44"));
    CaptureDiagnostics();
    struct Case {
        const char* name;
        SimFault fault;
        std::string line;
    };
    // The expected line gives the reply's command, length and address, then those of the request.
    const std::string prefix = "CommandChannel: reply with command 0x05, ";
    const std::string suffix =
        " to command 0x05, length 4, address 0x0040, taken by command and "
        "status\n";
    const Case cases[] = {
        {"other length",
         {.kind = SimFault::Kind::ReplyByte, .value = 0x07, .offset = 4},
         prefix + "length 7, address 0x0040" + suffix},
        {"other address, low byte",
         {.kind = SimFault::Kind::ReplyByte, .value = 0x41, .offset = 5},
         prefix + "length 4, address 0x0041" + suffix},
        {"other address, high byte",
         {.kind = SimFault::Kind::ReplyByte, .value = 0x01, .offset = 6},
         prefix + "length 4, address 0x0140" + suffix},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFaults();
        diagnostics.clear();
        c.fault.when.command = 0x05;
        device.AddFault(c.fault);
        Bytes bytes(4, 0xEE);
        EXPECT_EQ(channel.ReadMemory(0x40, bytes), kResultOk);
        EXPECT_EQ(bytes, FromHex("11 22 33 44"));
        // Contains rather than equality, because the request and reply lines are written as well.
        EXPECT_THAT(diagnostics, testing::Contains(c.line));
    }
    // A reply that echoes them adds no line.
    device.ClearFaults();
    diagnostics.clear();
    Bytes bytes(4);
    EXPECT_EQ(channel.ReadMemory(0x40, bytes), kResultOk);
    EXPECT_EQ(diagnostics.size(), 2u);  // the request and reply lines only
}

// Firmware that leaves bytes 4-6 of its replies zero: every command still succeeds.
TEST_F(CommandChannelTest, EveryCommandTakesRepliesWithoutLengthAndAddress) {
    // The same table as the chunking case. With zeros in bytes 4-6 every reply is still taken,
    // since only the command and the status decide.
    device.SetReplyEcho(SimReplyEcho::Zeros);
    for (const CommandCase& c : EveryCommand()) {
        SCOPED_TRACE(c.name);
        device.ClearReceived();
        EXPECT_EQ(c.run(channel), kResultOk);
        EXPECT_EQ(SentHeaders(), c.reports);
    }
}

// The link counts as up only when the status is not an error and byte 8 holds what a linked device
// sends. 0xFE or 0x01 in byte 8, 0xFF or 0xFE in the status, or no reply at all each make it
// false.
TEST_F(CommandChannelTest, QueryLinkNeedsByte8OfASuccessfulReply) {
    struct Case {
        const char* name;
        bool linked;
        std::vector<SimFault> faults;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"linked", true, {}, true},
        {"not linked", false, {}, false},
        {"byte 8 is 0xfe",
         true,
         {{.kind = SimFault::Kind::ReplyByte, .value = 0xFE, .offset = 8}},
         false},
        {"byte 8 is 0x01",
         true,
         {{.kind = SimFault::Kind::ReplyByte, .value = 0x01, .offset = 8}},
         false},
        {"status 0xff",
         true,
         {{.kind = SimFault::Kind::ReplyByte, .value = 0xFF, .offset = 7}},
         false},
        {"status 0xfe",
         true,
         {{.kind = SimFault::Kind::ReplyByte, .value = 0xFE, .offset = 7}},
         false},
        {"no reply", true, {{.kind = SimFault::Kind::NoReply}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFaults();
        device.SetLinked(c.linked);
        for (SimFault fault : c.faults) {
            // 0xAA is the QueryLink command, as its request header in EveryCommand shows.
            fault.when.command = 0xAA;
            device.AddFault(fault);
        }
        EXPECT_EQ(channel.QueryLink(), c.expected);
    }
}

TEST_F(CommandChannelTest, ReadShortFitsOneReport) {
    Bytes bytes(64);
    // 57 is one past the 56 data bytes of a report, and the second call asks for 8 bytes into a
    // 7-byte span; both are refused before sending.
    EXPECT_EQ(channel.ReadShort(57, 0, bytes), kResultNoReply);
    EXPECT_EQ(channel.ReadShort(8, 0, std::span(bytes).first(7)), kResultNoReply);
    EXPECT_EQ(device.ReceivedCount(), 0u);
    EXPECT_EQ(channel.ReadShort(56, 0, bytes), kResultOk);
}

TEST_F(CommandChannelTest, MissingReplyEndsAfterTheTimeOutOfTheMode) {
    struct Case {
        bool wireless;
        int timeoutMs;
    };
    // SetWirelessMode chooses which time-out applies. The elapsed time, read from the link's
    // clock, must be at least that time-out and less than 500 ms over it.
    for (const Case c : {Case{false, kWiredMs}, Case{true, kWirelessMs}}) {
        SCOPED_TRACE(c.wireless ? "wireless" : "wired");
        channel.SetWirelessMode(c.wireless);
        SimFault fault{.kind = SimFault::Kind::NoReply};
        fault.when.command = 0x05;
        device.AddFault(fault);
        Bytes bytes(4);
        const auto start = link->Now();
        EXPECT_EQ(channel.ReadMemory(0, bytes), kResultNoReply);
        const auto elapsed = link->Now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.timeoutMs));
        EXPECT_LT(elapsed, std::chrono::milliseconds(c.timeoutMs + 500));
    }
}

TEST_F(CommandChannelTest, FailedWriteIsMinusOne) {
    link->FailWrites();
    // A failing link write shows up as kResultWriteFailed, for a single report and for a chunked
    // write alike.
    EXPECT_EQ(channel.BeginTransfer(), kResultWriteFailed);
    EXPECT_EQ(channel.WriteMemory(0, Pattern(100)), kResultWriteFailed);
}

TEST_F(CommandChannelTest, LateReplyDoesNotConfuseTheNextCommand) {
    // Arrives after the read gave up, while the next command waits for its own reply.
    SimFault late{.kind = SimFault::Kind::Delay, .delay = std::chrono::milliseconds(kWiredMs + 20)};
    late.when.command = 0x05;
    device.AddFault(late);
    Bytes bytes(4);
    EXPECT_EQ(channel.ReadMemory(0, bytes), kResultNoReply);
    // BeginTransfer must not take the late read reply as its own.
    EXPECT_EQ(channel.BeginTransfer(), kResultOk);
    device.SetMemory(0, FromHex("01 02 03 04"));
    EXPECT_EQ(channel.ReadMemory(0, bytes), kResultOk);
    EXPECT_EQ(bytes, FromHex("01 02 03 04"));
}

TEST_F(CommandChannelTest, EndTransferWaitsBeforeItIsSent) {
    ASSERT_EQ(channel.EndTransfer(), kResultOk);
    // The single wait is 10 ms and began when the device had received nothing, so it came before
    // EndTransfer's report.
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{10ms});
    EXPECT_EQ(reportsBeforeWait, std::vector<std::size_t>{0});
    EXPECT_EQ(device.TransferCount(), 1);
}

TEST_F(CommandChannelTest, ExchangeWritesRequestAndReplyDiagnostics) {
    CaptureDiagnostics();
    ASSERT_EQ(channel.BeginTransfer(), kResultOk);
    // Each exchange writes a request line and a reply line, each showing the first 32 bytes in
    // groups of four; here the reply echoes the request byte for byte.
    EXPECT_EQ(
        diagnostics,
        (std::vector<std::string>{
            "命令 04010001 00000000 00000000 00000000 00000000 00000000 00000000 00000000\n",
            "返回 04010001 00000000 00000000 00000000 00000000 00000000 00000000 00000000\n"}));
}

}  // namespace
