#pragma once
// The lighting panel's rules on plain values: which of its areas each mode of each device
// kind offers, how modes of different kinds meet in the five common lighting types that
// "deng_same_mode" copies, and how a colour edit's text becomes a component.
#include <cstdint>
#include <optional>
#include <string_view>

// The panel's areas a mode enables (or, for the same-mode button, shows).
struct LightAreas {
    bool effect = false;
    bool multicolour = false;
    bool colour = false;
    bool palette = false;
    bool brightness = false;
    bool speed = false;
    bool direction = false;
    bool sameMode = false;
    friend bool operator==(const LightAreas&, const LightAreas&) = default;
};

// What a mode change does to the panel. Kinds differ in which areas they touch at all.
struct ModeLayout {
    LightAreas areas;
    bool setsDirection = true;  // the direction area follows areas.direction
    bool setsSameMode = true;   // the same-mode button follows areas.sameMode
    // The keyboard's custom-colour area: shown or hidden; other kinds leave it alone.
    std::optional<bool> customArea;
};

// The layout of `mode` on a device of kind `kindCode`; nothing for a kind whose panel
// never changes with the mode. A wireless mouse counts as a mouse.
std::optional<ModeLayout> ModeLayoutFor(int kindCode, int mode);

// Common lighting types shared by all kinds.
inline constexpr int kCommonLightTypeCount = 5;
// The common type of `mode` on kind `kindCode`; nothing when the mode has none or the
// kind takes no part.
std::optional<int> CommonTypeOfMode(int kindCode, int mode);
// The mode of kind `kindCode` for common type `type`; nothing when the kind has none.
std::optional<int> ModeOfCommonType(int kindCode, int type);

// A colour component typed into an edit: empty or non-numeric text is 0, negative
// numbers are 0, numbers above 255 (however long) are 255.
inline constexpr int kMaxColourComponent = 255;
int ParseColourComponent(std::string_view text);

// The 0xAARRGGBB colour of the palette and swatches, always opaque.
std::uint32_t OpaqueColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
