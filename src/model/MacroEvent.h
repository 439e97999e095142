#pragma once
// One step of a macro, as the macro files, the editor and the device image hold it.
#include <array>
#include <cstdint>
#include <string>

enum class MacroEventType : int {
    MouseButton = 1,
    MouseMoveX = 4,
    MouseMoveY = 5,
    Modifier = 9,
    Key = 10,
};

// One macro step. Values read from files are already clamped to the device's field
// ranges, so what the editor shows is what the device receives.
struct MacroEvent {
    int type = 0;
    int button = 0;
    std::string action;  // "down" for a press or the negative direction of a move
    int delay = 0;       // milliseconds to the next step

    bool operator==(const MacroEvent&) const = default;
};

using MacroDeviceEvent = std::array<std::uint8_t, 4>;
