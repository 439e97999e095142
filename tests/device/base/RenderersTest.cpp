// The base renderers with an injected millisecond tick, and values from files or devices
// that lie outside their tables.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "device/light/LightTables.h"

namespace {

// One LED split into its colour channels and intensity, so failures print readable values through
// operator<<.
struct Frame {
    int red, green, blue, intensity;
    friend bool operator==(const Frame&, const Frame&) = default;
};
std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << "(" << f.red << "," << f.green << "," << f.blue << " @" << f.intensity << ")";
}

class RenderersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three LEDs, and a tick source that returns the fixture's `now`, so each test sets the
        // time by assigning `now`.
        device.SetLedCount(3);
        device.SetTickSource([this] { return now; });
    }
    // Every LED holds the same colour after a base renderer; checks that and returns it.
    Frame Leds() {
        const std::vector<std::uint32_t> colours = device.GetLedColours();
        EXPECT_EQ(colours.size(), 3u);
        for (std::uint32_t c : colours) EXPECT_EQ(c, colours.front());
        // When the list is empty the size check has already failed. The guard then returns zeros
        // instead of reading front() of an empty vector.
        const std::uint32_t c = colours.empty() ? 0 : colours.front();
        return {LedRed(c), LedGreen(c), LedBlue(c), LedIntensity(c)};
    }
    // Builds the Frame a table colour should give at the expected intensity.
    static Frame Of(WheelColour c, int intensity) { return {c.red, c.green, c.blue, intensity}; }

    CLightEngine device;
    std::uint32_t now = 0;
};

TEST_F(RenderersTest, BreathingFollowsTheCurveAtTheLevel) {
    // Direction 1 and level 4 (brightness 255): each call moves the step up one, and the intensity
    // is the curve value times 255 / 256. For example, step 63 reads 255 and shows 254.
    SetRecord(device, MakeRecord(2, 4, 0, 1, 0, 10, 20, 30));
    for (int step = 1; step < 128; ++step) {
        device.RenderBreathing();
        ASSERT_EQ(device.GetRendererState().step, step);
        ASSERT_EQ(Leds(), (Frame{10, 20, 30, BreathingCurveAt(step) * 255 / 256})) << step;
    }
    device.RenderBreathing();  // 127 forward wraps to 0
    EXPECT_EQ(device.GetRendererState().step, 0);
    EXPECT_EQ(Leds().intensity, 0);
}

TEST_F(RenderersTest, BreathingBackwardFromZeroStartsAtTheTop) {
    // Backward from step 0 wraps to 127, which is the step limit 128 minus one. Level 1 scales the
    // curve by 80 / 256.
    SetRecord(device, MakeRecord(2, 1, 0, 0, 0, 255, 255, 255));
    device.RenderBreathing();
    EXPECT_EQ(device.GetRendererState().step, 127);
    device.RenderBreathing();
    EXPECT_EQ(device.GetRendererState().step, 126);
    EXPECT_EQ(Leds(), (Frame{255, 255, 255, BreathingCurveAt(126) * 80 / 256}));
}

TEST_F(RenderersTest, BreathingMulticolourWalksTheColourPositions) {
    // With multicolour set, each wrap of the step to 0 moves the colour position 16 places along
    // the 192-entry wheel. After 176 the position wraps to 0 (176 + 16 = 192), so 13 wraps list 16
    // through 176, then 0, then 16.
    SetRecord(device, MakeRecord(2, 4, 0, 1, 1, 0, 0, 0));
    std::vector<int> positions;
    for (int frame = 0; frame < 128 * 13; ++frame) {
        device.RenderBreathing();
        const auto state = device.GetRendererState();
        if (state.step == 0) positions.push_back(state.colourPosition);
        EXPECT_EQ(Leds(), Of(ColourWheelAt(state.colourPosition),
                             BreathingCurveAt(state.step) * 255 / 256));
        // Returns at the first failing frame so that 1664 frames do not each report the same
        // fault.
        if (HasFailure()) return;
    }
    EXPECT_EQ(positions,
              (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 0, 16}));
}

TEST_F(RenderersTest, FourColourCycleAdvancesThePaletteOnEachWrap) {
    // Each wrap of the step moves the palette position one place, from 3 back to 0. Level 3 scales
    // the curve by 195 / 256.
    SetRecord(device, MakeRecord(0, 3, 0, 1, 0, 0, 0, 0));
    std::vector<int> positions;
    for (int frame = 0; frame < 128 * 5; ++frame) {
        device.RenderFourColourCycle();
        const auto state = device.GetRendererState();
        if (state.step == 0) positions.push_back(state.colourPosition);
        ASSERT_EQ(Leds(), Of(FourColourPaletteAt(state.colourPosition),
                             BreathingCurveAt(state.step) * 195 / 256));
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(RenderersTest, FourColourAfterBreathingAtPosition176UsesTheFirstPaletteColour) {
    SetRecord(device, MakeRecord(2, 4, 0, 1, 1, 0, 0, 0));
    // The state starts at step 5 and position 176. Breathing takes the step to 6. The four-colour
    // cycle takes it to 7 and, finding 176 outside its four entries, restarts the position at 0.
    device.SetRendererState({5, 176, 0, 0});
    device.RenderBreathing();
    EXPECT_EQ(device.GetRendererState().colourPosition, 176);
    device.RenderFourColourCycle();  // position 176 is outside the palette
    EXPECT_EQ(device.GetRendererState().colourPosition, 0);
    EXPECT_EQ(Leds(), Of(FourColourPaletteAt(0), BreathingCurveAt(7) * 255 / 256));
}

TEST_F(RenderersTest, StaticShowsTheRecordAtTheLevel) {
    // Level 9 renders like level 4, at 255.
    for (const auto& [level, intensity] : std::vector<std::pair<int, int>>{
             {0, 30}, {1, 80}, {2, 135}, {3, 195}, {4, 255}, {9, 255}}) {
        SetRecord(device, MakeRecord(3, static_cast<std::uint8_t>(level), 0, 0, 1, 1, 2, 3));
        device.RenderStatic();
        EXPECT_EQ(Leds(), (Frame{1, 2, 3, intensity})) << level;
    }
}

TEST_F(RenderersTest, SpectrumCycleWalksTheWheelBothWays) {
    // Level 2 gives intensity 135. Forward, the step walks the 192 wheel entries and wraps from
    // 191 to 0. Backward from 0 it goes to 191.
    SetRecord(device, MakeRecord(1, 2, 0, 1, 0, 0, 0, 0));
    for (int step = 1; step < 192; ++step) {
        device.RenderSpectrumCycle();
        ASSERT_EQ(Leds(), Of(ColourWheelAt(step), 135)) << step;
    }
    device.RenderSpectrumCycle();
    EXPECT_EQ(Leds(), Of(ColourWheelAt(0), 135));
    SetRecord(device, MakeRecord(1, 2, 0, 0, 0, 0, 0, 0));
    device.RenderSpectrumCycle();
    EXPECT_EQ(Leds(), Of(ColourWheelAt(191), 135));
}

TEST_F(RenderersTest, BlinkTogglesAfterTheSpeedsPeriod) {
    // Speed 4: 7 x 200 ms.
    SetRecord(device, MakeRecord(4, 4, 4, 0, 1, 9, 9, 9));
    struct Step {
        std::uint32_t at;
        int phase, step;
    };
    // The phase toggles once `now` reaches 1400 ms past the last toggle: 1399 does not toggle and
    // 1400 does. Each toggle moves the step 16 places (16, 32, 48), and with multicolour the on
    // phase shows the wheel at that step. The off phase is all zeros.
    const Step steps[] = {{0, 0, 0},     {1399, 0, 0},  {1400, 1, 16}, {2000, 1, 16},
                          {2800, 0, 32}, {4200, 1, 48}, {4300, 1, 48}};
    for (const Step& s : steps) {
        now = s.at;
        device.RenderBlink();
        const auto state = device.GetRendererState();
        SCOPED_TRACE(s.at);
        EXPECT_EQ(state.blinkPhase, s.phase);
        EXPECT_EQ(state.step, s.step);
        const Frame expected = s.phase ? Of(ColourWheelAt(s.step), 255) : Frame{0, 0, 0, 0};
        EXPECT_EQ(Leds(), expected);
    }
}

TEST_F(RenderersTest, BlinkStepGoesBackToZeroAfter176AndUsesTheRecordColour) {
    SetRecord(device, MakeRecord(4, 0, 0, 0, 0, 7, 8, 9));  // speed 0: 5600 ms
    // Speed 0 has factor 28, so the phase lasts 28 × 200 = 5600 ms. At the toggle the step goes
    // from 176 to 192, which wraps to 0. Without multicolour the record colour shows, at level 0's
    // 30.
    device.SetRendererState({176, 0, 0, 0});
    now = 5599;
    device.RenderBlink();
    EXPECT_EQ(device.GetRendererState().blinkPhase, 0);
    now = 5600;
    device.RenderBlink();
    EXPECT_EQ(device.GetRendererState().step, 0);
    EXPECT_EQ(Leds(), (Frame{7, 8, 9, 30}));
}

TEST_F(RenderersTest, BlinkThroughFourColours) {
    SetRecord(device, MakeRecord(4, 4, 2, 0, 0, 0, 0, 0));  // speed 2: 3600 ms
    std::vector<Frame> frames;
    // Speed 2 has factor 18, so each 3600 ms tick toggles the phase. The palette position advances
    // on every toggle, off ones included, so on frames alternate between entries 1 and 3.
    for (std::uint32_t t = 3600; t <= 3600 * 8; t += 3600) {
        now = t;
        device.RenderBlinkFourColours();
        frames.push_back(Leds());
    }
    const Frame off{0, 0, 0, 0};
    EXPECT_EQ(frames,
              (std::vector<Frame>{
                  Of(FourColourPaletteAt(1), 255), off, Of(FourColourPaletteAt(3), 255), off,
                  Of(FourColourPaletteAt(1), 255), off, Of(FourColourPaletteAt(3), 255), off}));
}

TEST_F(RenderersTest, BlinkFourColoursAfterSpectrumStartsOverInThePalette) {
    SetRecord(device, MakeRecord(4, 4, 4, 0, 0, 0, 0, 0));
    // Step 191 left by the spectrum cycle lies outside the palette and restarts at 0. At 10 ms no
    // toggle is due, so the on phase shows entry 0.
    device.SetRendererState({191, 0, 1, 0});  // on, no toggle due
    now = 10;
    device.RenderBlinkFourColours();
    EXPECT_EQ(device.GetRendererState().step, 0);
    EXPECT_EQ(Leds(), Of(FourColourPaletteAt(0), 255));
}

TEST_F(RenderersTest, AllOffAndUnknownModes) {
    SetRecord(device, MakeRecord(3, 4, 0, 0, 0, 1, 2, 3));
    // Mode 3 renders the static colour and mode 8 turns every LED off. Modes 99 and -1 return
    // false and leave the LEDs as they were.
    EXPECT_TRUE(device.RenderLightMode(3));
    EXPECT_EQ(Leds(), (Frame{1, 2, 3, 255}));
    EXPECT_FALSE(device.RenderLightMode(99));  // an unknown mode renders nothing
    EXPECT_FALSE(device.RenderLightMode(-1));
    EXPECT_EQ(Leds(), (Frame{1, 2, 3, 255}));
    EXPECT_TRUE(device.RenderLightMode(8));
    EXPECT_EQ(Leds(), (Frame{0, 0, 0, 0}));
}

TEST(RenderersWithoutLeds, ComputeNothing) {
    // No LED count is set, so every renderer has nothing to fill. The list stays empty and reading
    // LED 0 gives 0.
    CLightEngine device;
    SetRecord(device, MakeRecord(2, 4, 0, 1, 1, 0, 0, 0));
    device.RenderBreathing();
    device.RenderBlink();
    device.RenderAllOff();
    EXPECT_TRUE(device.GetLedColours().empty());
    EXPECT_EQ(device.GetLedColour(0), 0u);
}

}  // namespace
