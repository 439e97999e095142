/*
 * Maps a step back to the language key of its name by searching the same key and mouse tables the
 * recorder builds steps from. It also picks the keyboard or mouse label style, and for pointer
 * moves it carries the distance. A value that matches no row gives an empty key.
 */
#include "panels/macro/MacroStepName.h"

#include "model/KeyFunctionTables.h"
#include "profile/MacroImage.h"

namespace {

// The move rows run from kFirstMouseMoveRow through this row inclusive, four rows in all.
constexpr std::size_t kLastMouseMoveRow = kFirstMouseMoveRow + 3;

// Only plain key rows with a zero param1 match, the same rows KeyStep stores by their param2.
std::string_view KeyNameOfUsage(int usage) {
    for (const KeyboardKeyRow& row : kKeyboardKeyRows)
        if (row.type == KeyFunction::KeyboardKey && row.param1 == 0 && row.param2 == usage)
            return row.nameKey;
    return {};
}

std::string_view ModifierNameOfBit(int bit) {
    for (std::size_t r = 0; r < kModifierRowCount; ++r)
        if (kKeyboardKeyRows[r].param1 == bit) return kKeyboardKeyRows[r].nameKey;
    return {};
}

std::string_view ButtonNameOfBit(int bit) {
    for (std::size_t r = 0; r < kMouseButtonEventRows; ++r)
        if (kMouseEventRows[r].button == bit) return kMouseEventRows[r].nameKey;
    return {};
}

// The move rows carry the step's type in their device byte, with bit 7 for "down".
std::string_view MoveNameOf(const MacroEvent& step) {
    // Puts the press bit back onto the type, undoing MouseMoveStep, so a move step finds the row
    // it was made from.
    const int deviceByte = step.type | (step.action == kActionDown ? kPressBit : 0);
    for (std::size_t r = kFirstMouseMoveRow; r <= kLastMouseMoveRow; ++r)
        if (kMouseEventRows[r].deviceByte == deviceByte) return kMouseEventRows[r].nameKey;
    return {};
}

}  // namespace

StepName NameOfStep(const MacroEvent& step) {
    switch (static_cast<MacroEventType>(step.type)) {
        case MacroEventType::Key:
            return {KeyNameOfUsage(step.button), StepNameStyle::Keyboard, std::nullopt};
        case MacroEventType::Modifier:
            return {ModifierNameOfBit(step.button), StepNameStyle::Keyboard, std::nullopt};
        case MacroEventType::MouseButton:
            return {ButtonNameOfBit(step.button), StepNameStyle::Mouse, std::nullopt};
        case MacroEventType::MouseMoveX:
        case MacroEventType::MouseMoveY:
            return {MoveNameOf(step), StepNameStyle::Mouse, step.button};
    }
    // Wheel steps and kinds the editor does not know have no name.
    return {};
}
