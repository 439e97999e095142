#pragma once
// What the step list shows of a step: the language key of its key or button name, the
// label style it is drawn in, and for pointer moves the distance shown after the name.
#include <optional>
#include <string_view>

#include "model/MacroEvent.h"

enum class StepNameStyle { Keyboard, Mouse };

struct StepName {
    std::string_view nameKey;  // empty when the step has no name
    StepNameStyle style = StepNameStyle::Mouse;
    std::optional<int> number;  // the distance of a pointer move

    bool operator==(const StepName&) const = default;
};

StepName NameOfStep(const MacroEvent& step);
