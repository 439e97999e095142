// Light frames share the interface with commands: they must never take a command's reply,
// and never wait for one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

#include "device/channel/CommandChannel.h"
#include "platform/Platform.h"
#include "sim/MouseSim.h"
#include "tests/device/channel/FakeHidLink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Consecutive bytes starting at `first`, wrapping past 255 because the element type is 8-bit.
Bytes Pattern(std::size_t size, std::uint8_t first = 0) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

std::size_t CountCommand(const std::vector<Bytes>& reports, std::uint8_t command) {
    // Counts the reports whose byte 3 equals `command`. Because at() checks bounds, a report
    // shorter than four bytes throws instead of being read past its end.
    return std::count_if(reports.begin(), reports.end(),
                         [command](const Bytes& r) { return r.at(3) == command; });
}

class ChannelLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the fake link's path through the channel. Each test fails at once if opening
        // fails.
        channel.SetTimeouts({1000, 5000, 1000});
        ASSERT_TRUE(channel.Open(std::string(CFakeHidLink::kPath)));
    }
    // Clears the debug sink so a capturing lambda that refers to one test's locals is not called
    // after that test ends.
    void TearDown() override { SetDebugSink({}); }

    CSimDevice device{PlainMouseConfig()};
    std::shared_ptr<CFakeHidLink> link = std::make_shared<CFakeHidLink>(device);
    CCommandChannel channel{std::vector<std::shared_ptr<IHidBackend>>{link}};
};

TEST_F(ChannelLightTest, FrameReachesTheDeviceInChunks) {
    const Bytes frame = Pattern(100);
    // The 100-byte frame reaches the device as two chunks: 56 bytes at address 0, then the
    // remaining 44 at address 56.
    ASSERT_EQ(channel.StreamLightFrame(frame), kResultOk);
    const std::vector<SimLightChunk> chunks = device.LightChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].address, 0);
    EXPECT_EQ(chunks[0].bytes, Pattern(56));
    EXPECT_EQ(chunks[1].address, 56);
    EXPECT_EQ(chunks[1].bytes, Pattern(44, 56));
}

TEST_F(ChannelLightTest, WirelessModeSendsNoFrames) {
    channel.SetWirelessMode(true);
    // In wireless mode the call still returns OK, but the device receives no report at all.
    EXPECT_EQ(channel.StreamLightFrame(Pattern(100)), kResultOk);
    EXPECT_EQ(device.ReceivedCount(), 0u);
}

TEST_F(ChannelLightTest, FrameIsDroppedWhileACommandRuns) {
    std::vector<std::string> diagnostics;
    std::mutex diagnosticsMutex;
    SetDebugSink([&](std::string_view text) {
        const std::scoped_lock lock(diagnosticsMutex);
        if (text.starts_with("放弃")) diagnostics.emplace_back(text);
    });
    // Holding replies keeps the read in progress, so the channel reports busy while the frame is
    // sent.
    link->HoldReplies();  // the read waits until the frame has been dealt with
    std::atomic<int> readResult{-999};
    std::thread reader([&] {
        Bytes bytes(4);
        readResult = channel.ReadMemory(0, bytes);
    });
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (!channel.IsBusy() && Clock::now() < giveUp) std::this_thread::yield();
    ASSERT_TRUE(channel.IsBusy());

    const auto start = Clock::now();
    EXPECT_EQ(channel.StreamLightFrame(Pattern(100)), kResultOk);
    // The 150 ms bound shows that the frame call returned without waiting for the held read.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));  // did not wait
    link->ReleaseReplies();
    reader.join();
    EXPECT_EQ(readResult, kResultOk);
    // No report with command byte 0x12 reached the device, and the dropped frame logged two lines
    // with the matched prefix.
    EXPECT_EQ(CountCommand(device.ReceivedReports(), 0x12), 0u);
    EXPECT_EQ(diagnostics, (std::vector<std::string>{"放弃灯光数据\n", "放弃灯光数据\n"}));
}

TEST_F(ChannelLightTest, EveryReadGetsItsOwnReplyWhileFramesStream) {
    constexpr int kReads = 1000;
    constexpr std::size_t kReadSize = 8;
    // Memory holds Pattern(8000), so the byte at address a reads a mod 256. A read at address i ×
    // 8 must therefore return Pattern(8, a cast to 8 bits).
    device.SetMemory(0, Pattern(kReads * kReadSize));
    std::atomic<bool> stop{false};
    std::atomic<int> frameFailures{0};
    std::thread lights([&] {
        const Bytes frame = Pattern(150, 0xA0);
        while (!stop)
            if (channel.StreamLightFrame(frame) != kResultOk) ++frameFailures;
    });
    int wrong = 0;
    for (int i = 0; i < kReads; ++i) {
        const auto address = static_cast<std::uint16_t>(i * kReadSize);
        Bytes bytes(kReadSize);
        // A failed read or one that returns another request's bytes counts as wrong. Frames
        // streaming on the other thread must not take or shift any read's reply.
        if (channel.ReadMemory(address, bytes) != kResultOk ||
            bytes != Pattern(kReadSize, static_cast<std::uint8_t>(address)))
            ++wrong;
    }
    stop = true;
    lights.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(frameFailures, 0);
}

}  // namespace
