/*
 * Splits a control name at its last underscore into prefix and number, and joins them back; names
 * without an all-digit tail come back whole with -1.
 */
#include "controls/NumberedName.h"

#include <algorithm>
#include <charconv>

NumberedName SplitNumberedName(std::string_view name) {
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string_view::npos) return {name, -1};
    const std::string_view digits = name.substr(underscore + 1);
    // Plain digits only: no sign, no spaces.
    const bool allDigits =
        !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits) return {name, -1};
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Digits too many for int, as in "key_99999999999", fail here too.
    if (error != std::errc{} || end != digits.data() + digits.size()) return {name, -1};
    // The prefix keeps the underscore: "key_12" gives "key_" and 12.
    return {name.substr(0, underscore + 1), number};
}

std::string MakeNumberedName(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}
