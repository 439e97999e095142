/*
 * Reads decimal text from an edit as an int through std::from_chars. The whole text must be the
 * number, and an out-of-range number saturates by its sign. ParseClamped then bounds the result to
 * a field's range.
 */
#include "panels/EditNumbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

int ParseEditNumber(std::string_view text) {
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // Trailing text such as "12a" reads as 0. So do empty text, leading spaces and a leading "+",
    // which from_chars rejects.
    if (end != last) return 0;
    // Example: "-99999999999" gives the smallest int, and "99999999999" the largest.
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? std::numeric_limits<int>::min()
                                     : std::numeric_limits<int>::max();
    return error == std::errc{} ? value : 0;
}

int ParseClamped(std::string_view text, int lowest, int highest) {
    // Example: "5000" in a range of 100 to 3200 gives 3200, and "abc" gives 0 and then 100.
    return std::clamp(ParseEditNumber(text), lowest, highest);
}
