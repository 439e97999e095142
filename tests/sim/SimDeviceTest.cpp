// The device model on its own: what it answers, and the faults it can be told to make.
#include <gtest/gtest.h>

#include "sim/MouseSim.h"
#include "sim/SimDevice.h"
#include "tests/support/HexBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Request(std::string_view hex) {
    return PadHex(hex);
}

// Requests with checksums worked out by hand.
const Bytes kBegin = Request("04 01 00 01 00 00 00 00");
// Bytes 1-2 hold the checksum: a 16-bit little-endian sum of byte 3 onward, here 0x03 + 0x22 =
// 0x25. Byte 3 is the command, byte 4 the length, bytes 5-6 the little-endian address, byte 7 the
// status, and data starts at byte 8.
const Bytes kReadInfo = Request("04 25 00 03 22 00 00 00");
// 0x06 + 0x02 + 0x20 + 0x01 + 0xaa + 0xbb = 0x018e.
const Bytes kWriteTwoAt0x120 = Request("04 8e 01 06 02 20 01 00 aa bb");
const Bytes kReadTwoAt0x120 = Request("04 28 00 05 02 20 01 00");
const Bytes kQueryLink = Request("04 aa 00 aa 00 00 00 00");

SimResponse Send(CSimDevice& device, const Bytes& request) {
    return device.Receive(request);
}

TEST(SimDevice, RepliesEchoTheHeaderWithDataAndChecksum) {
    CSimDevice device(PlainMouseConfig());
    // The begin request comes back unchanged and puts the device into a transfer.
    EXPECT_EQ(Send(device, kBegin).replies, std::vector<Bytes>{kBegin});
    EXPECT_TRUE(device.InTransfer());

    // 0x03 + 0x22 + 0x10 + 0x20 + 0x64 + 0xc8 = 0x0181
    EXPECT_EQ(Send(device, kReadInfo).replies,
              std::vector<Bytes>{Request("04 81 01 03 22 00 00 00"
                                         "00 00 00 00 00 10 20 00 00 00 00 64 00 00 c8 00")});

    // The write reply echoes the header without data: 0x06 + 0x02 + 0x20 + 0x01 = 0x29.
    EXPECT_EQ(Send(device, kWriteTwoAt0x120).replies,
              std::vector<Bytes>{Request("04 29 00 06 02 20 01 00")});
    EXPECT_EQ(device.Memory(0x120, 2), FromHex("aa bb"));
    // 0x05 + 0x02 + 0x20 + 0x01 + 0xaa + 0xbb = 0x018d.
    EXPECT_EQ(Send(device, kReadTwoAt0x120).replies,
              std::vector<Bytes>{Request("04 8d 01 05 02 20 01 00 aa bb")});
}

// Firmware that leaves bytes 4-6 zero still echoes the command and sends status and data.
TEST(SimDevice, ZeroEchoLeavesLengthAndAddressBlank) {
    SimDeviceConfig config = PlainMouseConfig();
    config.echo = SimReplyEcho::Zeros;
    CSimDevice device(config);
    SimFault refuse{.kind = SimFault::Kind::Status, .value = 0xFE};
    // Report indexes count from 0 over everything received, so index 3 is the fourth case, the
    // repeated write.
    refuse.when.reportIndex = 3;
    device.AddFault(refuse);
    struct Case {
        const char* name;
        Bytes request;
        Bytes reply;
    };
    const Case cases[] = {
        // 0x03 + 0x10 + 0x20 + 0x64 + 0xc8 = 0x015f
        {"information block", kReadInfo,
         Request("04 5f 01 03 00 00 00 00"
                 "00 00 00 00 00 10 20 00 00 00 00 64 00 00 c8 00")},
        {"write", kWriteTwoAt0x120, Request("04 06 00 06 00 00 00 00")},
        // 0x05 + 0xaa + 0xbb = 0x016a
        {"read back", kReadTwoAt0x120, Request("04 6a 01 05 00 00 00 00 aa bb")},
        // 0x06 + 0xfe = 0x0104
        {"refused write", kWriteTwoAt0x120, Request("04 04 01 06 00 00 00 fe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(device, c.request).replies, std::vector<Bytes>{c.reply});
    }
    // Switching the echo back on a live device restores the full echo from the next reply.
    device.SetReplyEcho(SimReplyEcho::LengthAndAddress);
    EXPECT_EQ(Send(device, kReadTwoAt0x120).replies,
              std::vector<Bytes>{Request("04 8d 01 05 02 20 01 00 aa bb")});
}

TEST(SimDevice, RefusesWhatItCannotDo) {
    struct Case {
        const char* name;
        Bytes request;
    };
    // Every case carries a correct checksum except the first. 0x39 = 57 is one above the limit,
    // 0x21 + 2 = 35 runs past the 34-byte block, and address 0x30 = 48 is the end of the 48-byte
    // table.
    const Case cases[] = {
        {"wrong checksum", Request("04 00 00 01 00 00 00 00")},
        {"wrong report id", Request("05 01 00 01 00 00 00 00")},
        {"unknown command", Request("04 04 00 04 00 00 00 00")},
        {"length above 56", Request("04 3e 00 05 39 00 00 00")},
        {"past the information block", Request("04 26 00 03 02 21 00 00")},
        {"past the key table", Request("04 3a 00 07 03 30 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device per case keeps one refusal from affecting the next case.
        CSimDevice device(PlainMouseConfig());  // a key table of 48 bytes
        const SimResponse response = Send(device, c.request);
        ASSERT_EQ(response.replies.size(), 1u);
        // Byte 7 is the status, and 0xFF marks a refusal.
        EXPECT_EQ(response.replies[0].at(7), 0xFF);
    }
}

TEST(SimDevice, LinkProbeAnswersInByte8) {
    CSimDevice device(PlainMouseConfig());
    // Byte 8 of the reply shows the link: 0xFF while linked, and 0x00 after SetLinked(false).
    EXPECT_EQ(Send(device, kQueryLink).replies.at(0).at(8), 0xFF);
    device.SetLinked(false);
    EXPECT_EQ(Send(device, kQueryLink).replies.at(0).at(8), 0x00);
}

TEST(SimDevice, FaultsHitTheChosenReports) {
    CSimDevice device(PlainMouseConfig());
    SimFault refuse{.kind = SimFault::Kind::Status, .value = 0xFE};
    refuse.when.reportIndex = 1;
    device.AddFault(refuse);
    // A stale fault on command 0x01 sends two old replies ahead of the real one.
    SimFault stale{.kind = SimFault::Kind::StaleReply, .value = 0x12, .count = 2};
    stale.when.command = 0x01;
    device.AddFault(stale);

    EXPECT_EQ(Send(device, kReadTwoAt0x120).replies.size(), 1u);  // report 0: untouched
    const SimResponse refused = Send(device, kWriteTwoAt0x120);   // report 1
    // The refused reply carries 0xFE as its status: 0x06 + 0x02 + 0x20 + 0x01 + 0xfe = 0x0127.
    EXPECT_EQ(refused.replies, std::vector<Bytes>{Request("04 27 01 06 02 20 01 fe")});
    EXPECT_EQ(device.Memory(0x120, 2), FromHex("00 00"));  // not carried out

    const SimResponse staleFirst = Send(device, kBegin);
    ASSERT_EQ(staleFirst.replies.size(), 3u);
    // A stale reply has 0x12 in its command byte and a checksum to match.
    EXPECT_EQ(staleFirst.replies[0], Request("04 12 00 12 00 00 00 00"));
    EXPECT_EQ(staleFirst.replies[1], Request("04 12 00 12 00 00 00 00"));
    EXPECT_EQ(staleFirst.replies[2], kBegin);
    EXPECT_EQ(Send(device, kBegin).replies.size(), 1u);  // a fault hits once by default

    SimFault silentForever{.kind = SimFault::Kind::NoReply};
    silentForever.when.command = 0xAA;
    // A count of -1 makes the fault hit every matching report.
    silentForever.when.times = -1;
    device.AddFault(silentForever);
    EXPECT_TRUE(Send(device, kQueryLink).replies.empty());
    EXPECT_TRUE(Send(device, kQueryLink).replies.empty());

    SimFault gone{.kind = SimFault::Kind::Unplug};
    // ReceivedCount is the index that the next report will get, so the unplug fault hits that
    // report.
    gone.when.reportIndex = device.ReceivedCount();
    device.AddFault(gone);
    EXPECT_TRUE(Send(device, kBegin).unplug);
    // There are seven reports: read, write, two begins, two link queries and the unplugged begin,
    // which still counts.
    EXPECT_EQ(device.ReceivedCount(), 7u);
}

TEST(SimDevice, ImagesKeepWhatWasWritten) {
    CSimDevice device(PlainMouseConfig());
    // Macro data, 3 bytes at address 2: 0x15 + 3 + 2 + 1 + 2 + 3 = 0x20.
    Send(device, Request("04 20 00 15 03 02 00 00 01 02 03"));
    // Writing at address 2 grows the image to 5 bytes, with the gap filled with zeros.
    EXPECT_EQ(device.MacroImage(), FromHex("00 00 01 02 03"));
    // Shoot data, 1 byte at address 0: 0x17 + 1 + 0x7f = 0x97.
    Send(device, Request("04 97 00 17 01 00 00 00 7f"));
    EXPECT_EQ(device.ShootImage(), FromHex("7f"));
    // Light chunk, 2 bytes at 56: 0x12 + 2 + 0x38 + 0x10 + 0x20 = 0x7c.
    Send(device, Request("04 7c 00 12 02 38 00 00 10 20"));
    // Light chunks are kept as written, each with its address.
    const std::vector<SimLightChunk> chunks = device.LightChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].address, 56);
    EXPECT_EQ(chunks[0].bytes, FromHex("10 20"));
}

}  // namespace
