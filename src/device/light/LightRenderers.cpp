// The base renderers. Every
// table lookup goes through LightTables, which takes an index outside its table as the
// start of the cycle and a level or speed above 4 as 4; the stored state
// is put back into range where a renderer keeps it.
#include <vector>

#include "device/light/LightEngine.h"
#include "device/light/LightTables.h"

namespace {

// Both limits bound the step counter. Breathing steps run 0..127 across the whole curve, and
// spectrum steps run 0..191 across the whole colour wheel.
constexpr std::uint8_t kBreathingLimit = 128;
constexpr std::uint8_t kSpectrumLimit = 192;
// Breathing moves the colour 16 wheel positions per breath and wraps after 176, so it visits 12
// colours: 0, 16, ..., 176.
constexpr std::uint8_t kBreathingColourStride = 16;
constexpr std::uint8_t kBreathingLastColour = 176;
// Blink steps through the wheel the same way, 0, 16, ..., 176, with one move per phase flip.
constexpr std::uint8_t kBlinkStride = 16;
constexpr std::uint8_t kBlinkLastStep = 176;
// The four-colour renderers wrap after palette entry 3, giving entries 0, 1, 2, 3 and then 0
// again.
constexpr std::uint8_t kLastPaletteIndex = 3;
// A blink period is the speed's factor times this unit. Speed 0 gives 28 × 200 = 5600 ms, and
// speed 4 gives 7 × 200 = 1400 ms.
constexpr std::uint32_t kBlinkUnitMs = 200;

// Flips the blink phase when the speed's period has passed since the last flip.
bool ToggleBlink(CLightEngine::RendererState& s, unsigned speed, std::uint32_t now) {
    // The unsigned subtraction keeps the elapsed time right when the millisecond tick wraps past
    // zero.
    if (now - s.lastToggle < BlinkFactorAtSpeed(speed) * kBlinkUnitMs) return false;
    s.blinkPhase = s.blinkPhase != 0 ? 0 : 1;
    s.lastToggle = now;
    return true;
}

}  // namespace

// The off phase writes black at intensity 0. The on phase uses the colour at the level's
// brightness, with no breathing curve applied.
void CLightEngine::FillBlinkPhase(bool on, const WheelColour& colour, unsigned level) {
    if (on)
        FillLeds(colour.red, colour.green, colour.blue, BrightnessAtLevel(level));
    else
        FillLeds(0, 0, 0, 0);
}

// Returns a copy taken under the renderer lock, so a caller never sees a half-written state.
CLightEngine::RendererState CLightEngine::GetRendererState() const {
    const std::scoped_lock lock(m_rendererLock);
    return m_renderer;
}

void CLightEngine::SetRendererState(const RendererState& state) {
    const std::scoped_lock lock(m_rendererLock);
    m_renderer = state;
}

// Copies the record, then advances the shared state under the lock, and writes the LEDs only after
// the lock is released.
void CLightEngine::RenderBreathing() {
    const LightRecord record = RenderRecord();
    WheelColour colour{record.red, record.green, record.blue};
    std::uint8_t step = 0;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // Going forward, step 127 becomes 0; going backward, 0 becomes 127. A step of 150 left by
        // the spectrum renderer becomes 0 going forward or 127 going backward.
        s.step = StepCounter(record.direction, kBreathingLimit, s.step, 1);
        // The colour moves on only when the step reaches 0, which is once per full breath in
        // either direction.
        if (s.step == 0) {
            s.colourPosition = static_cast<std::uint8_t>(s.colourPosition + kBreathingColourStride);
            if (s.colourPosition > kBreathingLastColour) s.colourPosition = 0;
        }
        // Keeps a stored position outside the wheel, such as one set through SetRendererState,
        // from indexing it.
        if (s.colourPosition >= kColourWheelSize) s.colourPosition = 0;
        if (record.multiColour != 0) colour = ColourWheelAt(s.colourPosition);
        step = s.step;
    }
    // Intensity is the curve value scaled by the level. At step 63 (curve 255) and level 2 (135),
    // it is 255 × 135 / 256 = 134.
    FillLeds(colour.red, colour.green, colour.blue,
             ScaleByIntensity(BreathingCurveAt(step), BrightnessAtLevel(record.brightness)));
}

void CLightEngine::RenderFourColourCycle() {
    const LightRecord record = RenderRecord();
    WheelColour colour;
    std::uint8_t step = 0;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // This uses the same step as breathing, so the palette moves on once per breath.
        s.step = StepCounter(record.direction, kBreathingLimit, s.step, 1);
        if (s.step == 0) {
            ++s.colourPosition;
            if (s.colourPosition > kLastPaletteIndex) s.colourPosition = 0;
        }
        // After breathing the position may be far outside the palette: start it over.
        if (s.colourPosition >= kFourColourPaletteSize) s.colourPosition = 0;
        colour = FourColourPaletteAt(s.colourPosition);
        step = s.step;
    }
    FillLeds(colour.red, colour.green, colour.blue,
             ScaleByIntensity(BreathingCurveAt(step), BrightnessAtLevel(record.brightness)));
}

void CLightEngine::RenderStatic() {
    const LightRecord record = RenderRecord();
    // Shows the record's own colour at the level's brightness and touches no renderer state.
    FillLeds(record.red, record.green, record.blue, BrightnessAtLevel(record.brightness));
}

void CLightEngine::RenderSpectrumCycle() {
    const LightRecord record = RenderRecord();
    WheelColour colour;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // The step itself is the wheel index, advancing one wheel step per call. Going forward,
        // 191 becomes 0; going backward, 0 becomes 191.
        s.step = StepCounter(record.direction, kSpectrumLimit, s.step, 1);
        colour = ColourWheelAt(s.step);
    }
    FillLeds(colour.red, colour.green, colour.blue, BrightnessAtLevel(record.brightness));
}

void CLightEngine::RenderBlink() {
    const LightRecord record = RenderRecord();
    const std::uint32_t now = Now();
    WheelColour colour{record.red, record.green, record.blue};
    bool on = false;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // The step moves on at each phase flip rather than each call, so the colour stays fixed
        // through a phase.
        if (ToggleBlink(s, record.speed, now)) {
            s.step = static_cast<std::uint8_t>(s.step + kBlinkStride);
            if (s.step > kBlinkLastStep) s.step = 0;
        }
        // Keeps a stored step outside the wheel from indexing it.
        if (s.step >= kColourWheelSize) s.step = 0;
        on = s.blinkPhase != 0;
        // Without multi-colour the step still advances, but the record's own colour is shown.
        if (record.multiColour != 0) colour = ColourWheelAt(s.step);
    }
    FillBlinkPhase(on, colour, record.brightness);
}

void CLightEngine::RenderBlinkFourColours() {
    const LightRecord record = RenderRecord();
    const std::uint32_t now = Now();
    WheelColour colour;
    bool on = false;
    {
        const std::scoped_lock lock(m_rendererLock);
        RendererState& s = m_renderer;
        // Here each flip moves one palette entry instead of 16 wheel positions.
        if (ToggleBlink(s, record.speed, now)) {
            ++s.step;
            if (s.step > kLastPaletteIndex) s.step = 0;
        }
        // A step left by the blink renderer, such as 176, restarts the palette at 0.
        if (s.step >= kFourColourPaletteSize) s.step = 0;
        on = s.blinkPhase != 0;
        colour = FourColourPaletteAt(s.step);
    }
    FillBlinkPhase(on, colour, record.brightness);
}

void CLightEngine::RenderAllOff() {
    // Writes intensity 0 as well as black, matching the blink renderer's dark phase.
    FillLeds(0, 0, 0, 0);
}

// Returns false, having drawn nothing, for any mode other than 1, 2, 3, 4 and 8.
bool CLightEngine::RenderLightMode(int mode) {
    switch (mode) {
        case 1:
            RenderSpectrumCycle();
            return true;
        case 2:
            RenderBreathing();
            return true;
        case 3:
            RenderStatic();
            return true;
        case 4:
            RenderBlink();
            return true;
        case 8:
            RenderAllOff();
            return true;
        default:
            return false;
    }
}
