#pragma once
// Numbers typed into the panels' edits.
#include <string_view>

// Decimal text as a number; anything else reads as 0, and a number too long for an int
// as the largest one of its sign, so that it is clamped later instead of wrapping.
int ParseEditNumber(std::string_view text);
// The same, clamped to the field's range.
int ParseClamped(std::string_view text, int lowest, int highest);
