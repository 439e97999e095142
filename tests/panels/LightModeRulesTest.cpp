// The lighting panel's rules: the areas each mode offers, the common lighting types that
// "deng_same_mode" copies between kinds, and the colour edits' bounds.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "device/tables/DeviceKinds.h"
#include "panels/lighting/LightModeRules.h"

namespace {

// The areas as a string: effect, multicolour, colour, palette, brightness, speed,
// direction, same mode.
std::string Bits(const LightAreas& a) {
    std::string s;
    for (bool b : {a.effect, a.multicolour, a.colour, a.palette, a.brightness, a.speed, a.direction,
                   a.sameMode})
        s += b ? '1' : '0';
    return s;
}

TEST(LightModeRulesTest, EachModeOffersTheAreasItUses) {
    struct Case {
        int kind, mode;
        const char* areas;
    };
    const Case cases[] = {
        {kKindMouse, 0, "10111001"},     {kKindMouse, 1, "11111101"},
        {kKindMouse, 6, "11111101"},     {kKindMouse, 2, "10001101"},
        {kKindMouse, 3, "11111110"},     {kKindMouse, 5, "11111100"},
        {kKindMouse, 7, "10000001"},     {kKindMouse, 9, "10001100"},
        {kKindMouse, 12, "10000000"},    {kKindWirelessMouse, 3, "11111110"},
        {kKindKeyboard, 13, "10001110"}, {kKindKeyboard, 24, "10000001"},
        {kKindMousePad, 4, "11111101"},  {kKindHeadset, 8, "10000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " mode " + std::to_string(c.mode));
        const auto layout = ModeLayoutFor(c.kind, c.mode);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(Bits(layout->areas), c.areas);
    }
}

TEST(LightModeRulesTest, OnlyTheKeyboardTouchesItsCustomArea) {
    EXPECT_EQ(ModeLayoutFor(kKindKeyboard, 8)->customArea, true);
    EXPECT_EQ(ModeLayoutFor(kKindKeyboard, 2)->customArea, false);
    EXPECT_FALSE(ModeLayoutFor(kKindMouse, 8)->customArea.has_value());
    EXPECT_FALSE(ModeLayoutFor(0, 1).has_value());  // no lighting kind: nothing changes
}

TEST(LightModeRulesTest, CommonTypesTranslateModesBetweenKinds) {
    // Blink on the mouse (6) is type 2: keyboards take 17, pads and headsets 4.
    ASSERT_EQ(CommonTypeOfMode(kKindMouse, 6), 2);
    EXPECT_EQ(ModeOfCommonType(kKindKeyboard, 2), 17);
    EXPECT_EQ(ModeOfCommonType(kKindMousePad, 2), 4);
    EXPECT_EQ(ModeOfCommonType(kKindHeadset, 2), 4);
    EXPECT_EQ(ModeOfCommonType(kKindMouse, 2), 6);
    // Flow (4) has no common type; nor has a custom mode.
    EXPECT_FALSE(CommonTypeOfMode(kKindMouse, 4).has_value());
    EXPECT_FALSE(CommonTypeOfMode(kKindMouse, 10).has_value());
    EXPECT_EQ(CommonTypeOfMode(kKindWirelessMouse, 7), 4);
    EXPECT_FALSE(ModeOfCommonType(kKindMouse, 5).has_value());
    EXPECT_FALSE(ModeOfCommonType(kKindMouse, -1).has_value());
}

TEST(LightModeRulesTest, ColourEditsClampInsteadOfWrapping) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},      {"0", 0},     {"128", 128},
        {"255", 255}, {"256", 255}, {"300", 255},
        {"-5", 0},    {"abc", 0},   {"99999999999999999999999", 255},
        {" 42", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColourComponent(c.text), c.value) << c.text;
}

TEST(LightModeRulesTest, ColoursAreOpaque) {
    EXPECT_EQ(OpaqueColour(0x12, 0x34, 0x56), 0xFF123456u);
}

}  // namespace
