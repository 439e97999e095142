/*
 * Maps a device kind code and a light mode to the panel areas the mode enables, maps modes to and
 * from common light types shared across kinds, and parses and packs colour values. Each kind group
 * has a table of rows; a mode takes the areas of the first row that lists it, and unlisted modes
 * get the effect area only. Common types are columns of kCommonLightTypeCount modes per kind
 * group, searched one way and indexed the other.
 */
#include "panels/lighting/LightModeRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "device/tables/DeviceKinds.h"

namespace {

// One row of a kind's layout table: the modes it covers and the areas they offer.
struct LayoutRow {
    // Unused slots hold 0, so only the first modeCount entries are searched; a padding 0 never
    // matches mode 0.
    std::array<std::uint8_t, 8> modes;
    std::size_t modeCount;
    LightAreas areas;
};

// The effect area is always enabled; the other flags follow the argument order.
constexpr LightAreas Areas(bool multi, bool colour, bool palette, bool bright, bool speed,
                           bool direction, bool same) {
    return {true, multi, colour, palette, bright, speed, direction, same};
}

constexpr LightAreas kEffectOnly = Areas(false, false, false, false, false, false, false);

// Mouse mode 6 matches the second row: multicolour, colour, palette, brightness, speed and same
// mode, without direction.
constexpr LayoutRow kMouseRows[] = {
    {{0}, 1, Areas(false, true, true, true, false, false, true)},
    {{1, 6}, 2, Areas(true, true, true, true, true, false, true)},
    {{2}, 1, Areas(false, false, false, true, true, false, true)},
    {{3, 4}, 2, Areas(true, true, true, true, true, true, false)},
    {{5}, 1, Areas(true, true, true, true, true, false, false)},
    {{7}, 1, Areas(false, false, false, false, false, false, true)},
    {{8, 9}, 2, Areas(false, false, false, true, true, false, false)},
};

constexpr LayoutRow kKeyboardRows[] = {
    {{0, 6, 7, 10, 12, 14, 18}, 7, Areas(true, true, true, true, true, true, false)},
    {{1}, 1, Areas(false, false, false, true, true, false, true)},
    {{2, 17}, 2, Areas(true, true, true, true, true, false, true)},
    {{3}, 1, Areas(false, true, true, true, false, false, true)},
    {{4, 22, 23}, 3, Areas(false, false, false, true, true, false, false)},
    {{5, 9, 11, 15, 16, 19, 20, 21}, 8, Areas(true, true, true, true, true, false, false)},
    {{8}, 1, Areas(false, true, true, true, false, false, false)},
    {{13}, 1, Areas(false, false, false, true, true, true, false)},
    {{24}, 1, Areas(false, false, false, false, false, false, true)},
};

constexpr LayoutRow kPadRows[] = {
    {{0}, 1, Areas(true, true, true, true, true, true, false)},
    {{1}, 1, Areas(false, false, false, true, true, false, true)},
    {{2, 4}, 2, Areas(true, true, true, true, true, false, true)},
    {{3}, 1, Areas(false, true, true, true, false, false, true)},
    {{8}, 1, Areas(false, false, false, false, false, false, true)},
};

constexpr LayoutRow kKind5Rows[] = {
    {{0, 2, 3}, 3, Areas(true, true, true, true, true, false, false)},
    {{1}, 1, Areas(false, true, true, true, false, false, false)},
    {{4}, 1, Areas(false, false, false, true, true, false, false)},
};

// Kinds the tables know beside this program's own: a lighting kind without a model yet.
constexpr int kKindLightStrip = 4;
constexpr int kKindLightBar = 5;
// The only keyboard mode that shows the custom area; every other keyboard mode hides it.
constexpr int kKeyboardCustomMode = 8;

LightAreas AreasOf(std::span<const LayoutRow> rows, int mode) {
    for (const LayoutRow& row : rows) {
        const auto end = row.modes.begin() + static_cast<std::ptrdiff_t>(row.modeCount);
        // The first matching row wins.
        if (std::find(row.modes.begin(), end, mode) != end) return row.areas;
    }
    return kEffectOnly;
}

bool IsMouseKind(int kindCode) {
    return kindCode == kKindMouse || kindCode == kKindWirelessMouse;
}

bool IsPadColumnKind(int kindCode) {
    // The light strip and headset share the pad table, but only the headset has a common type
    // column.
    return kindCode == kKindMousePad || kindCode == kKindLightStrip || kindCode == kKindHeadset;
}

// Modes of common types 0..4 per kind column.
constexpr std::array<int, kCommonLightTypeCount> kMouseTypeModes = {1, 0, 6, 2, 7};
constexpr std::array<int, kCommonLightTypeCount> kKeyboardTypeModes = {2, 3, 17, 1, 24};
constexpr std::array<int, kCommonLightTypeCount> kPadTypeModes = {2, 3, 4, 1, 8};

// The column of the common type table for a kind; nothing for kinds without one.
std::optional<std::span<const int, kCommonLightTypeCount>> TypeColumn(int kindCode) {
    if (IsMouseKind(kindCode)) return kMouseTypeModes;
    if (kindCode == kKindKeyboard) return kKeyboardTypeModes;
    if (kindCode == kKindMousePad || kindCode == kKindHeadset) return kPadTypeModes;
    return std::nullopt;
}

}  // namespace

std::optional<ModeLayout> ModeLayoutFor(int kindCode, int mode) {
    // Keyboard alone sets the custom area; the other kinds pass nothing, so ApplyModeLayout leaves
    // it as it is.
    if (IsMouseKind(kindCode))
        return ModeLayout{AreasOf(kMouseRows, mode), true, true, std::nullopt};
    if (kindCode == kKindKeyboard)
        return ModeLayout{AreasOf(kKeyboardRows, mode), true, true, mode == kKeyboardCustomMode};
    if (IsPadColumnKind(kindCode))
        return ModeLayout{AreasOf(kPadRows, mode), true, true, std::nullopt};
    if (kindCode == kKindLightBar)
        return ModeLayout{AreasOf(kKind5Rows, mode), false, false, std::nullopt};
    return std::nullopt;
}

std::optional<int> CommonTypeOfMode(int kindCode, int mode) {
    const auto column = TypeColumn(kindCode);
    if (!column) return std::nullopt;
    const auto found = std::find(column->begin(), column->end(), mode);
    if (found == column->end()) return std::nullopt;
    // The index in the column is the type: keyboard mode 17 gives type 2.
    return static_cast<int>(found - column->begin());
}

std::optional<int> ModeOfCommonType(int kindCode, int type) {
    const auto column = TypeColumn(kindCode);
    if (!column || type < 0 || type >= kCommonLightTypeCount) return std::nullopt;
    // Pad type 4 gives mode 8; types outside the column give nothing.
    return (*column)[static_cast<std::size_t>(type)];
}

// Skips leading blanks, returns 0 for a minus sign or no digits, allows one plus sign, stops at
// the first non-digit and clamps: "  +42x" gives 42, "-5" gives 0, and a value too large for long
// long gives kMaxColourComponent.
int ParseColourComponent(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    text.remove_prefix(start);
    if (text.starts_with('-')) return 0;
    if (text.starts_with('+')) text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return kMaxColourComponent;
    if (error != std::errc{} || end == text.data()) return 0;
    return static_cast<int>(std::clamp<long long>(value, 0, kMaxColourComponent));
}

std::uint32_t OpaqueColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    return kOpaque | static_cast<std::uint32_t>(red) << 16 |
           static_cast<std::uint32_t>(green) << 8 | blue;
}
