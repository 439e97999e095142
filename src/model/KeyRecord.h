#pragma once
// The function of one key or button: its current and default assignment.
#include <cstdint>

struct KeyAssignment {
    std::uint16_t position = 0;  // key or button on the device page
    std::uint8_t type = 0;       // function type
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;

    // Equal functions, wherever the keys are: the position is not compared.
    friend bool operator==(const KeyAssignment& a, const KeyAssignment& b) {
        return a.type == b.type && a.param1 == b.param1 && a.param2 == b.param2;
    }
};

struct KeyRecord {
    KeyAssignment current;
    KeyAssignment defaults;
};
