/*
 * Turns macro steps read from JSON into clamped numbers, writes them back as JSON, and packs lists
 * of steps into the device's macro image. Reading goes ReadMacroEvents, then ReadMacroEvent, then
 * ReadClampedNumber, so every field lands inside its device range before EncodeMacroEvent packs it
 * into four bytes. BuildMacroImage sizes the image with MacroImageSize and lays out a header, one
 * 16-bit offset per macro, and then each macro's block of event count and events.
 * MacroImageOverflow says how many events must go when an image exceeds the device's memory.
 */
#include "profile/MacroImage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "profile/JsonFile.h"

namespace {

// Writes `value` little-endian at `offset` and `offset` + 1, so 0x1234 gives bytes 0x34 then 0x12;
// keeping both positions inside the span is the caller's job.
void PutLe16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Leading spaces and tabs are skipped. from_chars then takes an optional '-' and digits only, so
// "+5" and text with no digits read as `low`, and " 300" with high 255 gives 255. Text after the
// digits is ignored, so "12ms" reads as 12.
int ClampText(std::string_view text, int low, int high) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits too long for long long still show which side they overflowed on: a leading '-' gives
    // `low`, anything else gives `high`.
    if (error == std::errc::result_out_of_range) return text.starts_with('-') ? low : high;
    if (error != std::errc() || end == text.data()) return low;
    return static_cast<int>(std::clamp<long long>(number, low, high));
}

}  // namespace

int ReadClampedNumber(const Json::Value& value, int low, int high) {
    if (value.isInt64())
        return static_cast<int>(std::clamp<Json::Int64>(value.asInt64(), low, high));
    if (value.isUInt64()) return high;  // beyond Int64, so above any limit
    // Doubles are clamped before the cast, so 3.9 gives 3 and 1e30 gives `high`. NaN fails every
    // comparison inside clamp, so it needs its own case.
    if (value.isDouble()) {
        const double number = value.asDouble();
        if (std::isnan(number)) return low;
        return static_cast<int>(
            std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
    }
    if (value.isString()) return ClampText(value.asString(), low, high);
    // Booleans, null, arrays and objects all read as `low`.
    return low;
}

Json::Value ParseMacroFileText(std::string_view text) {
    return ParseJsonText(text);
}

bool IsMacroDocument(const Json::Value& doc) {
    return doc.isObject() && doc[MacroKey::Events].isArray();
}

// A missing member reads as null and therefore as 0. A non-string "Action" leaves `action` as the
// event was constructed.
MacroEvent ReadMacroEvent(const Json::Value& value) {
    MacroEvent event;
    if (!value.isObject()) return event;
    event.type = ReadClampedNumber(value[MacroKey::Type], 0, kMaxMacroType);
    event.button = ReadClampedNumber(value[MacroKey::Button], 0, kMaxMacroButton);
    const Json::Value& action = value[MacroKey::Action];
    if (action.isString()) event.action = action.asString();
    event.delay = ReadClampedNumber(value[MacroKey::Delay], 0, kMaxMacroDelay);
    return event;
}

std::vector<MacroEvent> ReadMacroEvents(const Json::Value& events) {
    std::vector<MacroEvent> out;
    if (!events.isArray()) return out;
    out.reserve(events.size());
    for (const Json::Value& element : events) out.push_back(ReadMacroEvent(element));
    return out;
}

// Type, button and action are written as held, without clamping. Only the delay's form changes:
// delay 50 goes out as "50" for DelayForm::Text and as 50 otherwise. ReadClampedNumber accepts
// both forms on the way back.
Json::Value MacroEventToJson(const MacroEvent& event, DelayForm form) {
    Json::Value value(Json::objectValue);
    value[MacroKey::Type] = event.type;
    value[MacroKey::Button] = event.button;
    value[MacroKey::Action] = event.action;
    if (form == DelayForm::Text)
        value[MacroKey::Delay] = std::to_string(event.delay);
    else
        value[MacroKey::Delay] = event.delay;
    return value;
}

MacroDeviceEvent EncodeMacroEvent(const MacroEvent& event) {
    MacroDeviceEvent out{};
    // Each field is clamped again, so an event built in code rather than read by ReadMacroEvent
    // still fits its 16-bit or 8-bit field.
    PutLe16(out, 0, static_cast<std::uint16_t>(std::clamp(event.delay, 0, kMaxMacroDelay)));
    const auto type = static_cast<std::uint8_t>(std::clamp(event.type, 0, kMaxMacroType));
    // Only the exact text "down" sets bit 7, so type 3 pressed gives 0x83, while "Down", "up" or
    // anything else leaves the bit clear.
    out[2] = event.action == kActionDown ? static_cast<std::uint8_t>(type | 0x80) : type;
    out[3] = static_cast<std::uint8_t>(std::clamp(event.button, 0, kMaxMacroButton));
    return out;
}

// The size is the header, then for each macro a 2-byte offset entry, the block head and four bytes
// per event. Two macros of 3 and 0 events give 16 + (2+4+12) + (2+4+0) = 40 bytes.
std::size_t MacroImageSize(std::span<const std::vector<MacroEvent>> macros) {
    std::size_t size = kMacroImageHeaderSize;
    for (const auto& events : macros)
        size += 2 + kMacroBlockHeadSize + kMacroEventSize * events.size();
    return size;
}

std::optional<std::vector<std::uint8_t>> BuildMacroImage(
    std::span<const std::vector<MacroEvent>> macros) {
    const std::size_t size = MacroImageSize(macros);
    // The size is checked before any of the 16-bit casts below, so no length or offset can wrap.
    if (size > kMaxMacroImageSize) return std::nullopt;
    std::vector<std::uint8_t> image(size, 0);  // reserved bytes go out as zero
    PutLe16(image, MacroImageOffset::Magic, kMacroImageMagic);
    PutLe16(image, MacroImageOffset::Length, static_cast<std::uint16_t>(size));
    PutLe16(image, MacroImageOffset::Count, static_cast<std::uint16_t>(macros.size()));
    // Blocks start right after the offset table; with two macros the first block is at 16 + 2*2 =
    // 20.
    std::size_t block = MacroImageOffset::Offsets + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        PutLe16(image, MacroImageOffset::Offsets + 2 * i, static_cast<std::uint16_t>(block));
        // The event count sits at the block's start and the events at block + 4, so bytes 2 and 3
        // of the block head stay zero.
        PutLe16(image, block + MacroImageOffset::BlockEventCount,
                static_cast<std::uint16_t>(macros[i].size()));
        std::size_t at = block + MacroImageOffset::BlockEvents;
        for (const MacroEvent& event : macros[i]) {
            const MacroDeviceEvent bytes = EncodeMacroEvent(event);
            std::ranges::copy(bytes, image.begin() + static_cast<std::ptrdiff_t>(at));
            at += kMacroEventSize;
        }
        // The next block starts where this one's events ended. In the 3-and-0 example the second
        // block is at 20 + 4 + 12 = 36, and the image ends at 36 + 4 = 40.
        block = at;
    }
    return image;
}

int MacroImageOverflow(std::size_t imageSize, std::size_t capacityBytes) {
    if (imageSize <= capacityBytes) return 0;
    // The excess is divided into whole events, plus one: 10 bytes over gives 10/4 + 1 = 3, and 8
    // bytes over also gives 3.
    const std::size_t excess = (imageSize - capacityBytes) / kMacroEventSize + 1;
    // The result is capped at INT_MAX so a huge excess does not wrap when narrowed to int.
    return static_cast<int>(std::min<std::size_t>(excess, std::numeric_limits<int>::max()));
}
