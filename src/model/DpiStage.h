#pragma once
// A mouse's DPI stage and its pointer settings, as the mouse model, its profile section
// and its panel hold them.
#include <cstddef>
#include <cstdint>

// The mouse has this many DPI stages and offers this many report rates.
inline constexpr int kDpiStageCount = 5;
inline constexpr int kReportRateCount = 5;
// DPI indexes run from 0 to this one.
inline constexpr int kTopDpiIndex = 73;

struct DpiStage {
    std::uint8_t active = 0;  // enabled in the panel
    std::uint8_t xy = 0;      // separate X/Y resolution; kept, not used
    std::uint16_t dpiX = 0;   // DPI index
    std::uint16_t dpiY = 0;   // kept, not used
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const DpiStage&, const DpiStage&) = default;
};

// The pointer settings and the report rate as three packed words, low half first:
// double-click time | pointer speed, pointer precision | scroll page,
// scroll lines | report rate index.
struct SystemValues {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;

    static constexpr std::uint32_t Pack(std::uint16_t low, std::uint16_t high) {
        return static_cast<std::uint32_t>(high) << 16 | low;
    }
    static constexpr std::uint16_t Low(std::uint32_t word) {
        return static_cast<std::uint16_t>(word);
    }
    static constexpr std::uint16_t High(std::uint32_t word) {
        return static_cast<std::uint16_t>(word >> 16);
    }
    friend bool operator==(const SystemValues&, const SystemValues&) = default;
};
