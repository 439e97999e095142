/*
 * Holds the fixed model table, the test for its program row, and the reading of a dotted version
 * text as a number.
 */
#include "update/UpdateModels.h"

#include <cctype>
#include <charconv>

bool UpdateListEntry::IsProgram() const {
    // The comparison ignores case, so "all" also marks the program row; any other length never
    // does.
    if (modelCode.size() != 3) return false;
    const char* all = "ALL";
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(modelCode[i])) != all[i]) return false;
    return true;
}

const std::array<UpdateListEntry, kUpdateModelCount>& UpdateModelTable() {
    static const std::array<UpdateListEntry, kUpdateModelCount> table = {{
        {1, 1, 0, "VELKO", "RT40C07B", "TOLMI Q318 Driver", "TOLMI Q318 Driver", "V0107"},
        {1, 1, 0, "VELKO", "RT40C06B", "M21", "M21", ""},
        {2, 1, 0, "VELKO", "RT40C03B_1", "P70", "P70", ""},
        {0, 1, 0, "VELKO", "ALL", "P70_M22_M21", "AP", "V0107"},
    }};
    return table;
}

// "1.0.7" loses its dots to "107" and reads as 107. "1.a" gives "1a", where from_chars stops
// early, so 0. An empty text, one of dots only, a negative value or a number too large for int
// also give 0.
int VersionNumberFromText(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '.') digits.push_back(c);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        number < 0)
        return 0;
    return number;
}
