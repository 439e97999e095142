/*
 * Translates between the mouse's lighting, polling and DPI stage settings and its raw settings
 * record. ComposeMouseStateRecord builds the 66 bytes the host writes, clamping values and
 * inverting speed on a wireless link. ParseMouseStateRecord turns a 42-byte read into values,
 * leaving each out-of-range byte empty. TakeBackLight and UpdateStateMirror then merge a read into
 * a light record and into the host's copy of the record, using earlier values wherever a byte was
 * rejected. None of the functions keeps state between calls.
 */
#include "device/mouse/MouseStateRecord.h"

#include <algorithm>

namespace {

namespace O = MouseRecordOffset;

// The device counts speed downwards on a wireless link; the same flip undoes it.
std::uint8_t FlipSpeed(std::uint8_t speed) {
    // The input must be 0..4, which every caller ensures first. The flip is its own inverse: 1
    // goes to 3 and 3 back to 1.
    return static_cast<std::uint8_t>(kMouseMaxLevel - speed);
}

void PutLight(MouseStateRecord& r, const LightRecord& light, bool wireless) {
    // A speed above 4 goes out as 4, and the wireless flip then sends 0.
    const std::uint8_t speed = std::min(light.speed, kMouseMaxLevel);
    // Custom modes 10 and up have no device renderer, so the device is sent mode 0.
    r[O::LightMode] = light.mode < kMouseDeviceModes ? light.mode : 0;
    r[O::Brightness] = light.brightness;
    r[O::Speed] = wireless ? FlipSpeed(speed) : speed;
    r[O::Direction] = light.direction;
    r[O::Multicolour] = light.multiColour;
    r[O::Red] = light.red;
    r[O::Green] = light.green;
    r[O::Blue] = light.blue;
}

// The device takes only the low byte of the X index and the colour; the Y index and
// the flags stay in the profile.
void PutStages(MouseStateRecord& r, const std::vector<DpiStage>& stages) {
    // At most kDpiStageCount stages go out. Slots for missing stages keep their zero bytes.
    const std::size_t count = std::min(stages.size(), static_cast<std::size_t>(kDpiStageCount));
    for (std::size_t n = 0; n < count; ++n) {
        const DpiStage& stage = stages[n];
        // Stage n's colour starts at 24 + 3n, so stage 2's colour is at bytes 30..32.
        const std::size_t colour = O::StageColour + n * O::StageColourBytes;
        // Stage 4's DPI byte is at 20, not 19, because 19 holds the active stage.
        r[MouseStageDpiOffset(n)] = static_cast<std::uint8_t>(stage.dpiX & 0xFF);
        r[colour] = stage.red;
        r[colour + 1] = stage.green;
        r[colour + 2] = stage.blue;
    }
}

// The limit itself is rejected. With brightness checked against 5, bytes 0..4 pass and 5 gives
// empty.
std::optional<std::uint8_t> Below(std::uint8_t value, std::size_t limit) {
    if (value < limit) return value;
    return std::nullopt;
}

}  // namespace

MouseStateRecord ComposeMouseStateRecord(const LightRecord& light, std::uint8_t pollingIndex,
                                         const std::vector<DpiStage>& stages,
                                         std::uint8_t activeStage, bool wireless) {
    MouseStateRecord r{};  // reserved bytes and the sixth stage slot go out as zero
    r[O::CurrentSlot] = 0;
    PutLight(r, light, wireless);
    r[O::PollingRate] = pollingIndex;
    PutStages(r, stages);
    r[O::ActiveStage] = activeStage;
    return r;
}

MouseStateReadBack ParseMouseStateRecord(MouseStateRead bytes, std::uint8_t currentSlot,
                                         bool wireless, std::size_t stageCount) {
    MouseStateReadBack back;
    back.currentSlot = currentSlot;
    back.mode = Below(bytes[O::LightMode], kMouseDeviceModes);
    back.brightness = Below(bytes[O::Brightness], kMouseMaxLevel + 1);
    back.speed = Below(bytes[O::Speed], kMouseMaxLevel + 1);
    // The flip comes after the range check, so only a valid wire byte is turned back. A wire value
    // of 4 gives speed 0.
    if (wireless && back.speed) back.speed = FlipSpeed(*back.speed);
    back.multiColour = bytes[O::Multicolour];
    back.red = bytes[O::Red];
    back.green = bytes[O::Green];
    back.blue = bytes[O::Blue];
    // With a stage count of 0, any active stage byte is rejected.
    back.activeStage = Below(bytes[O::ActiveStage],
                             std::min(stageCount, static_cast<std::size_t>(kDpiStageCount)));
    return back;
}

// Colour and multicolour are always taken. Mode, brightness and speed fall back to the values in
// `light`.
LightRecord TakeBackLight(const MouseStateReadBack& readBack, LightRecord light) {
    light.mode = readBack.mode.value_or(light.mode);
    light.brightness = readBack.brightness.value_or(light.brightness);
    light.speed = readBack.speed.value_or(light.speed);
    light.multiColour = readBack.multiColour;
    light.red = readBack.red;
    light.green = readBack.green;
    light.blue = readBack.blue;
    return light;
}

void UpdateStateMirror(MouseStateRecord& mirror, MouseStateRead bytes,
                       const MouseStateReadBack& readBack) {
    // Copies an inclusive byte range of the read into the mirror.
    const auto copy = [&](std::size_t first, std::size_t last) {
        std::copy(bytes.begin() + first, bytes.begin() + last + 1, mirror.begin() + first);
    };
    // These are saved before the copy, so a rejected byte is replaced by what the mirror held
    // before, not by the raw read.
    const std::uint8_t mode = mirror[O::LightMode];
    const std::uint8_t brightness = mirror[O::Brightness];
    const std::uint8_t speed = mirror[O::Speed];
    const std::uint8_t stage = mirror[O::ActiveStage];
    copy(O::CurrentSlot, O::Blue);
    copy(O::StageDpi, O::Stage6Dpi);
    copy(O::StageColour, O::Stage6Colour + O::StageColourBytes - 1);
    // Byte 0 of the read is replaced by the slot number that was read on its own.
    mirror[O::CurrentSlot] = readBack.currentSlot;
    mirror[O::LightMode] = readBack.mode.value_or(mode);
    mirror[O::Brightness] = readBack.brightness.value_or(brightness);
    mirror[O::Speed] = readBack.speed.value_or(speed);
    mirror[O::ActiveStage] = readBack.activeStage.value_or(stage);
}
