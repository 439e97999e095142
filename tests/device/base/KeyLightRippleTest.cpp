// The key-light ripple state: decay, mark, queue shift, clear.
#include <gtest/gtest.h>

#include <numeric>

#include "device/light/LightEngine.h"

namespace {

// Sets the key to `from`, then decays it one step at a time and records each value until it reads
// zero. The cap of 300 values stops a decay that never reaches zero from hanging the test; such a
// decay instead gives a long vector that fails the comparison.
std::vector<int> Decays(CLightEngine& device, int key, int from, bool fine) {
    device.SetKeyLightIntensity(key, static_cast<std::uint8_t>(from));
    std::vector<int> values{from};
    while (device.GetKeyLightIntensity(key) != 0 && values.size() < 300) {
        device.KeyLightDecay(key, fine);
        values.push_back(device.GetKeyLightIntensity(key));
    }
    return values;
}

// The loop bound is inclusive, so the result holds one entry more than kKeyLightQueueLength. The
// tests expect 24 values: entries 0 to 22 and then the spare byte at 23.
std::vector<int> Queue(const CLightEngine& device) {
    std::vector<int> q;
    for (int i = 0; i <= static_cast<int>(kKeyLightQueueLength); ++i)
        q.push_back(device.GetKeyLightQueue(i));
    return q;  // the spare byte last
}

// Traced from 255, the coarse steps are 40 down to 95, then 30 down to 35, then 10 to 25, then 8
// to 9, then 4. The last step goes from 1 to 0 instead of below zero.
TEST(KeyLightRipple, CoarseDecayFrom255) {
    CLightEngine device;
    EXPECT_EQ(Decays(device, 7, 255, false),
              (std::vector<int>{255, 215, 175, 135, 95, 65, 35, 25, 17, 9, 5, 1, 0}));
}

TEST(KeyLightRipple, DecayBands) {
    struct Case {
        int from;
        bool fine;
        int to;
    };
    // Each band edge is tested from both sides: 128 loses 40 but 127 loses 30, 64 loses 30 but 63
    // loses 10, 32 loses 10 but 31 loses 8, and 17 loses 8 but 16 loses 4. Fine and coarse decay
    // agree at 255, but from 16 the fine step is 1. A step larger than the value, as 3 coarse,
    // stops at 0, and 0 stays 0.
    const Case cases[] = {{255, true, 215}, {128, false, 88}, {127, false, 97}, {64, false, 34},
                          {63, false, 53},  {32, false, 22},  {31, false, 23},  {17, false, 9},
                          {16, false, 12},  {16, true, 15},   {3, false, 0},    {1, true, 0},
                          {0, false, 0},    {0, true, 0}};
    CLightEngine device;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.fine ? " fine" : " coarse"));
        device.SetKeyLightIntensity(125, static_cast<std::uint8_t>(c.from));
        device.KeyLightDecay(125, c.fine);
        EXPECT_EQ(device.GetKeyLightIntensity(125), c.to);
    }
    // The fine decay ends in ones below 17.
    EXPECT_EQ(Decays(device, 3, 20, true),
              (std::vector<int>{20, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

// Keys -1, 126, 255 and 100000 lie outside the 126-entry table. Decaying or setting them writes
// nothing, reading them gives 0, and all 126 real keys keep 200.
TEST(KeyLightRipple, KeysOutsideTheTableChangeNothing) {
    CLightEngine device;
    for (int key = 0; key < 126; ++key) device.SetKeyLightIntensity(key, 200);
    for (int key : {-1, 126, 255, 100000}) {
        device.KeyLightDecay(key, false);
        device.SetKeyLightIntensity(key, 1);
        EXPECT_EQ(device.GetKeyLightIntensity(key), 0);
    }
    for (int key = 0; key < 126; ++key) EXPECT_EQ(device.GetKeyLightIntensity(key), 200);
}

TEST(KeyLightRipple, MarkLightsTheKeysOfTheFirstNineEntries) {
    CLightEngine device;
    // Only entries 0 to 8 are marked. Entry 0 lights key 0 nowhere, and 130 is past the table, so
    // neither lights a key. Values 8 and 9 sit in entries 9 and 10 and stay dark.
    const int entries[] = {5, 0, 130, 125, 1, 2, 3, 4, 7, 8, 9};
    for (int i = 0; i < 11; ++i) device.SetKeyLightQueue(i, static_cast<std::uint8_t>(entries[i]));
    device.KeyLightMark();
    for (int key = 0; key < 126; ++key) {
        const bool lit = key == 5 || key == 125 || (key >= 1 && key <= 4) || key == 7;
        EXPECT_EQ(device.GetKeyLightIntensity(key), lit ? 255 : 0) << key;
    }
}

TEST(KeyLightRipple, QueueShiftForwardTakesTheSpareByteIn) {
    CLightEngine device;
    for (int i = 0; i < 23; ++i) device.SetKeyLightQueue(i, static_cast<std::uint8_t>(i + 1));
    device.SetKeyLightQueue(23, 99);
    // A forward shift moves each entry up one place. Entry 0 takes the spare byte's 99, and the
    // old entry 22 (value 23) drops out.
    device.KeyLightQueueShift(1);
    std::vector<int> expected{99};
    for (int i = 1; i <= 22; ++i) expected.push_back(i);
    expected.push_back(99);  // the spare byte keeps its value
    EXPECT_EQ(Queue(device), expected);
}

TEST(KeyLightRipple, QueueShiftBackwardPutsEntryZeroInTheSpareByte) {
    CLightEngine device;
    for (int i = 0; i < 23; ++i) device.SetKeyLightQueue(i, static_cast<std::uint8_t>(i + 1));
    // A backward shift moves each entry down one place. The old entry 0 (value 1) goes into the
    // spare byte, and entry 22 keeps its 23 because nothing moves into it.
    device.KeyLightQueueShift(0);
    std::vector<int> expected;
    for (int i = 2; i <= 23; ++i) expected.push_back(i);
    expected.push_back(23);  // the last entry stays
    expected.push_back(1);   // the spare byte
    EXPECT_EQ(Queue(device), expected);
}

TEST(KeyLightRipple, QueueShiftOverFewerPlaces) {
    CLightEngine device;
    for (int i = 0; i < 23; ++i) device.SetKeyLightQueue(i, static_cast<std::uint8_t>(i + 1));
    device.SetKeyLightQueue(23, 50);
    // Only entries 0 to 7 move. Entry 0 takes the spare's 50, entries 1 to 7 take the values 1 to
    // 7, the old entry 7 (value 8) drops out, and entries 8 to 22 keep 9 to 23.
    device.KeyLightQueueShift(1, 8);
    std::vector<int> expected{50, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 9; i <= 23; ++i) expected.push_back(i);
    expected.push_back(50);
    EXPECT_EQ(Queue(device), expected);
    // Over the whole queue, entry 21 takes entry 22's 23 and entry 22 keeps it. The spare receives
    // entry 0, which is still 50.
    device.KeyLightQueueShift(0, 100);  // more places than the queue has: the whole queue
    EXPECT_EQ(device.GetKeyLightQueue(23), 50);
    EXPECT_EQ(device.GetKeyLightQueue(22), 23);
    EXPECT_EQ(device.GetKeyLightQueue(21), 23);
}

TEST(KeyLightRipple, ClearZeroesEverything) {
    CLightEngine device;
    for (int i = 0; i < 24; ++i) device.SetKeyLightQueue(i, 9);
    for (int key = 0; key < 126; ++key) device.SetKeyLightIntensity(key, 77);
    // Clearing zeroes all 24 queue bytes, the spare included, and every key intensity.
    device.KeyLightClear();
    EXPECT_EQ(Queue(device), std::vector<int>(24, 0));
    for (int key = 0; key < 126; ++key) EXPECT_EQ(device.GetKeyLightIntensity(key), 0);
}

}  // namespace
