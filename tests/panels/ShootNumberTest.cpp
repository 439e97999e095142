// How the recoil panel reads the numbers typed into its edits.
#include <gtest/gtest.h>

#include "panels/shoot/ShootControlUI.h"

namespace {

// Only a sign or digits at the very start count, so " 4" and "-" both read 0. Reading stops at the
// first non-digit, and the result, even an overflowing one, is clamped into the given range.
TEST(ShootNumber, LeadingNumberIsReadAndClamped) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"+7", 7},
        {"-5", 0},
        {"300", 255},
        {"", 0},
        {"abc", 0},
        {" 4", 0},
        {"-", 0},
        {"255", 255},
        {"99999999999999999999", 255},
        {"-99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLeadingNumber(c.text, 0, 255), c.value) << c.text;
    EXPECT_EQ(ReadLeadingNumber("-3", -10, 10), -3);
}

}  // namespace
