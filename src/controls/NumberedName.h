#pragma once
// Numbered control names: a fixed prefix followed by a decimal number ("DPI_slider_2",
// "key_12"), which the device pages and the routing table split at the last underscore.
#include <string>
#include <string_view>

struct NumberedName {
    std::string_view prefix;  // up to and including the last underscore
    int number = -1;          // -1 when the name does not end in "_" and digits
};
NumberedName SplitNumberedName(std::string_view name);

// `prefix` followed by `number` in decimal.
std::string MakeNumberedName(std::string_view prefix, int number);
