// The mouse's own renderers and its mode table. They write the LED colour buffer only;
// LED numbers the buffer does not have are skipped, so a zone table made for a mouse
// with more LEDs stays safe.
#include "device/mouse/MouseLightEngine.h"

#include <algorithm>
#include <array>

#include "device/light/LightTables.h"

namespace {

// Each LED samples the flow pattern 7 positions after the LED before it. With phase 10, LED 0
// reads position 11 and LED 2 reads Wrap(10 + 1 + 14) = 25.
constexpr int kFlowLedStride = 7;
// Each ripple pass lowers every zone by 24. A zone set to 255 is down to 15 after ten passes and
// reaches 0 on the eleventh, because values not above 24 drop straight to 0.
constexpr std::uint8_t kRippleFade = 24;
// RenderRipple skips any LED number that is not below the buffer size, so 0xFF never reaches a
// buffer of fewer than 256 LEDs.
constexpr std::uint8_t kNoLed = 0xFF;
// In multicolour ripple, zone z takes wheel position z * 21, so the nine zones use positions 0 to
// 168.
constexpr std::size_t kZoneWheelStride = 21;

// Up to three LEDs per zone; kNoLed ends a zone early.
constexpr std::array<std::array<std::uint8_t, 3>, kMouseRippleZones> kRippleZones = {{
    {0, 18, 18},
    {1, 17, kNoLed},
    {2, 16, kNoLed},
    {3, 15, kNoLed},
    {4, 14, kNoLed},
    {5, 13, kNoLed},
    {6, 12, kNoLed},
    {7, 9, 11},
    {8, 9, 10},
}};

// 0 at both ends, 255 in the middle of the period.
std::uint8_t TriangleWave(int index) {
    // With the 96-step period, half is 48.
    constexpr int half = kMouseFlowWavePeriod / 2;
    // The index must lie in [0, 96), which the callers get from Wrap. Indexes 0..47 count up, and
    // 48..95 mirror down: 48 gives 47 and 95 gives 0.
    const int rising = index < half ? index : kMouseFlowWavePeriod - 1 - index;
    // Dividing by 47 makes the peak value 47 map to 255. For example, index 24 gives 24 * 255 / 47
    // = 130.
    return static_cast<std::uint8_t>(rising * 255 / (half - 1));
}

// C++ `%` keeps the sign of the dividend, so the second `+ period` brings negative values into [0,
// period). Wrap(-1, 96) = (-1 + 96) % 96 = 95. The period must be positive.
int Wrap(int value, int period) {
    return ((value % period) + period) % period;
}

}  // namespace

// Moves the phase one step per render, forward when direction is 1 and backward for any other
// value. Each LED then gets either a wheel colour at full intensity or the record's colour scaled
// by the triangle wave at its own position.
void CMouseLightEngine::RenderFlow() {
    const LightRecord record = RenderRecord();
    const bool multi = record.multiColour != 0;
    // The phase is wrapped into whichever period is current, so a wheel phase such as 150 is
    // folded to 151 % 96 = 55 after switching to the single-colour wave.
    const int period = multi ? kMouseFlowWheelPeriod : kMouseFlowWavePeriod;
    m_flowPhase = Wrap(m_flowPhase + (record.direction == 1 ? 1 : -1), period);
    const unsigned intensity = BrightnessAtLevel(record.brightness);
    WithLedColours([&](std::span<std::uint32_t> leds) {
        for (std::size_t i = 0; i < leds.size(); ++i) {
            const int at = Wrap(m_flowPhase + 1 + kFlowLedStride * static_cast<int>(i), period);
            if (multi) {
                const WheelColour c = ColourWheelAt(static_cast<std::size_t>(at));
                leds[i] =
                    PackLedColour(c.red, c.green, c.blue, static_cast<std::uint8_t>(intensity));
            } else {
                // The wave scales the brightness intensity by 1/256 steps. Intensity 255 at the
                // wave's peak of 255 gives 255 * 255 / 256 = 254.
                const auto scaled = static_cast<std::uint8_t>(intensity * TriangleWave(at) / 256);
                leds[i] = PackLedColour(record.red, record.green, record.blue, scaled);
            }
        }
    });
}

// Fades every zone, lights the zone at the current position fully, and then advances the position.
// Zones are therefore drawn trailing behind the newest lit one. The position wraps at
// kKeyLightQueueLength, not at the zone count.
void CMouseLightEngine::RenderRipple() {
    const LightRecord record = RenderRecord();
    for (auto& zone : m_rippleIntensity)
        zone = static_cast<std::uint8_t>(zone > kRippleFade ? zone - kRippleFade : 0);
    // The shift queue walks past the zones and then rests before the next pass.
    if (m_ripplePosition < static_cast<int>(kMouseRippleZones))
        m_rippleIntensity[static_cast<std::size_t>(m_ripplePosition)] = 255;
    // When the queue is longer than the nine zones, positions 9 and up light nothing and the zones
    // just fade out.
    m_ripplePosition = (m_ripplePosition + 1) % static_cast<int>(kKeyLightQueueLength);
    const unsigned level = BrightnessAtLevel(record.brightness);
    WithLedColours([&](std::span<std::uint32_t> leds) {
        for (std::size_t z = 0; z < kMouseRippleZones; ++z) {
            WheelColour colour{record.red, record.green, record.blue};
            // In multicolour, each zone keeps a fixed wheel colour, so only the intensity moves
            // across the zones.
            if (record.multiColour != 0) colour = ColourWheelAt(z * kZoneWheelStride);
            // A zone at 255 under brightness level L shows L * 255 / 256.
            const auto intensity = static_cast<std::uint8_t>(level * m_rippleIntensity[z] / 256);
            for (const std::uint8_t led : kRippleZones[z]) {
                // This skips kNoLed and any zone LED that a mouse with a shorter buffer does not
                // have.
                if (led >= leds.size()) continue;
                leds[led] = PackLedColour(colour.red, colour.green, colour.blue, intensity);
            }
        }
    });
}

// Stops the light thread while this class's renderer state and custom list still exist.
CMouseLightEngine::~CMouseLightEngine() {
    StopLightThread();
}

// These are two separate atomic stores, so a reader between them can see the new mode with the old
// speed.
void CMouseLightEngine::SetShownModeAndSpeed(int mode, int speed) {
    m_shownMode.store(mode);
    m_shownSpeed.store(speed);
}

// Clearing m_customStarted makes the next PlayCustomList start at step 0 and render that step at
// once.
void CMouseLightEngine::SetCustomSteps(std::vector<LedEffect> steps) {
    const std::scoped_lock lock(m_effectListLock);
    m_customSteps = std::move(steps);
    m_customStarted = false;
}

// Built-in modes (0 to 9) are left to the base. FrameRendered is called only when a custom step
// actually drew something.
void CMouseLightEngine::RunLightSteps(std::uint64_t steps) {
    if (CurrentLightMode() < kMouseFirstCustomMode) {
        CLightEngine::RunLightSteps(steps);
        return;
    }
    if (PlayCustomList(steps)) FrameRendered();
}

int CMouseLightEngine::CurrentLightMode() const {
    return m_shownMode.load();
}

int CMouseLightEngine::CurrentLightSpeed() const {
    // The state record holds the speed as the model counts it, on either link.
    return m_shownSpeed.load();
}

std::string_view CMouseLightEngine::LightThreadExitText() const {
    return "MS灯光线程设定退出";
}

// On each call, the current step either begins (first call, or its time is up) and renders at
// once, or it counts light-clock steps until BlinkFactorAtSpeed of the step's speed is reached and
// then renders. For example, with a factor of 3 and one step per call, it renders on the begin
// call, then again on the third call after it.
bool CMouseLightEngine::PlayCustomList(std::uint64_t steps) {
    LedEffect entry;
    {
        const std::scoped_lock lock(m_effectListLock);
        const std::vector<LedEffect>& effects = m_customSteps;
        if (effects.empty()) return false;
        const std::uint32_t now = Now();
        // A step shows at once when it begins, then at its speed.
        bool begins = false;
        // This also restarts at step 0 if the stored index is past the end of the list.
        if (!m_customStarted || m_customEntry >= effects.size()) {
            m_customStarted = true;
            m_customEntry = 0;
            begins = true;
        } else if (now - m_customEntryStart >= effects[m_customEntry].time) {
            // The step after the last one is the first one, so the list loops.
            m_customEntry = (m_customEntry + 1) % effects.size();
            begins = true;
        }
        // The step is copied while the lock is held, so the render below runs without the lock.
        entry = effects[m_customEntry];
        if (begins) {
            m_customEntryStart = now;
        } else {
            // One call adds at most kMaxCountedLightSteps, so a long stall cannot overflow the
            // count.
            m_customStepCount += static_cast<int>(
                std::min<std::uint64_t>(steps, static_cast<std::uint64_t>(kMaxCountedLightSteps)));
            if (m_customStepCount < static_cast<int>(BlinkFactorAtSpeed(entry.speed))) return false;
        }
        m_customStepCount = 0;
    }
    LightRecord record;
    // Only the LightSetting part of the record is set from the step.
    static_cast<LightSetting&>(record) = entry;
    bool rendered = false;
    // A step names a built-in mode; one naming a custom mode shows nothing.
    if (entry.mode < kMouseFirstCustomMode)
        RenderWith(record, [&] { rendered = RenderLightMode(entry.mode); });
    return rendered;
}

// Modes 3 and 5 both draw the ripple. Returning false tells RunLightSteps in the base that nothing
// was drawn for that mode.
bool CMouseLightEngine::RenderLightMode(int mode) {
    switch (mode) {
        case 0:
            RenderStatic();
            return true;
        case 1:
            RenderBreathing();
            return true;
        case 2:
            RenderSpectrumCycle();
            return true;
        case 3:
        case 5:
            RenderRipple();
            return true;
        case 4:
            RenderFlow();
            return true;
        case 6:
            RenderBlink();
            return true;
        case 7:
            RenderAllOff();
            return true;
        case 8:
            RenderFourColourCycle();
            return true;
        case 9:
            RenderBlinkFourColours();
            return true;
        default:
            // Custom modes play their steps (PlayCustomList).
            return false;
    }
}
