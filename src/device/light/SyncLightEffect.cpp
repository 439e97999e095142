/*
 * Produces one packed LED colour per frame for the effect that several devices share, and runs the
 * thread that sends that colour to them. SetSettings stores the type and setting under m_lock.
 * RenderFrame copies both under that lock, then updates the phase, colour position and blink
 * fields without it, so those fields belong to whichever thread calls RenderFrame. On each pass,
 * the thread body collects the engines that take part and waits for the next light-clock step or
 * an idle second. CountSteps then decides by the speed whether a frame is due, and the same colour
 * goes to every engine that takes part.
 */
#include "device/light/SyncLightEffect.h"

#include <algorithm>

#include "device/light/LightEngine.h"
#include "device/light/LightTables.h"
#include "platform/Platform.h"

namespace {

constexpr std::uint8_t kBreathingLimit = 128;
// 192 fits in a uint8_t, so the wheel size can serve as a step-counter limit.
constexpr std::uint8_t kColourLimit = static_cast<std::uint8_t>(kColourWheelSize);
constexpr std::uint8_t kBreathingColourStride = 16;
constexpr std::uint8_t kBreathingColourPhase = 2;  // the colour moves on near the dark end
constexpr std::uint8_t kBlinkColourStride = 14;
constexpr std::uint32_t kBlinkUnitMs = 200;
// A non-zero direction for StepCounter, so the colour moves forward whatever direction the setting
// holds.
constexpr std::uint8_t kForward = 1;

std::uint32_t Colour(const WheelColour& c, std::uint8_t intensity) {
    return PackLedColour(c.red, c.green, c.blue, intensity);
}

WheelColour OwnColour(const LightSetting& s) {
    return {s.red, s.green, s.blue};
}

// A device takes part while its flag is set and the window shows its frames.
bool TakesPart(const CLightEngine& engine) {
    // All four conditions must hold. A device that fails any one of them gets no shared frame on
    // that pass.
    return engine.GetSyncLight() != 0 && engine.GetWindowActive() != 0 &&
           engine.GetLightControl() != 0 && engine.IsPageShown();
}

}  // namespace

void CSyncLightEffect::SetSettings(int type, const LightSetting& setting) {
    const std::scoped_lock lock(m_lock);
    m_type = type;
    m_setting = setting;
}

// Only the speed is read under the lock; m_stepCount is left to the effect thread. At speed 4 the
// threshold is 7, so counts of 3 then 4 reach 7 and return true. The count then restarts at 0, so
// steps beyond the threshold are not carried over.
bool CSyncLightEffect::CountSteps(std::uint64_t steps) {
    std::uint8_t speed = 0;
    {
        const std::scoped_lock lock(m_lock);
        speed = m_setting.speed;
    }
    m_stepCount += steps;
    if (m_stepCount < BlinkFactorAtSpeed(speed)) return false;
    m_stepCount = 0;
    return true;
}

std::uint32_t CSyncLightEffect::RenderFrame(std::uint32_t nowMs) {
    int type = 0;
    LightSetting s;
    {
        const std::scoped_lock lock(m_lock);
        // Type and setting are copied together under one lock, so a frame never mixes an old type
        // with a new setting.
        type = m_type;
        s = m_setting;
    }
    // Any type outside 0..4 gives 0, the same value that Off returns.
    if (type < 0 || type >= kSyncLightTypeCount) return 0;
    switch (static_cast<SyncLightType>(type)) {
        case SyncLightType::Breathing:
            return Breathing(s);
        case SyncLightType::Static:
            return Colour(OwnColour(s), BrightnessAtLevel(s.brightness));
        case SyncLightType::Blink:
            return Blink(s, nowMs);
        case SyncLightType::Spectrum:
            return Spectrum(s);
        case SyncLightType::Off:
            return 0;
    }
    // Every enum value returns inside the switch; this line keeps a return on every path.
    return 0;
}

std::uint32_t CSyncLightEffect::Breathing(const LightSetting& s) {
    // Going forward, phase 127 becomes 0; going backward, 0 becomes 127.
    m_phase = StepCounter(s.direction, kBreathingLimit, m_phase, 1);
    WheelColour colour = OwnColour(s);
    if (s.multiColour != 0) {
        // The colour moves 16 wheel positions on each frame whose phase is 0 or 1. For example,
        // 176 + 16 reaches 192 and wraps to 0.
        if (m_phase < kBreathingColourPhase)
            m_colourPosition =
                StepCounter(kForward, kColourLimit, m_colourPosition, kBreathingColourStride);
        colour = ColourWheelAt(m_colourPosition);
    }
    return Colour(colour,
                  ScaleByIntensity(BreathingCurveAt(m_phase), BrightnessAtLevel(s.brightness)));
}

std::uint32_t CSyncLightEffect::Blink(const LightSetting& s, std::uint32_t nowMs) {
    // The unsigned subtraction copes with tick wrap. Speed 0 flips every 5600 ms, and speed 4
    // flips every 1400 ms.
    if (nowMs - m_lastToggle >= BlinkFactorAtSpeed(s.speed) * kBlinkUnitMs) {
        m_blinkOn = !m_blinkOn;
        m_lastToggle = nowMs;
        // Each flip moves 14 positions: 0, 14, ..., 182, and then 196 passes the wheel's end and
        // wraps to 0.
        m_colourPosition = static_cast<std::uint8_t>(m_colourPosition + kBlinkColourStride);
        if (m_colourPosition >= kColourLimit) m_colourPosition = 0;
    }
    if (!m_blinkOn) return 0;
    const WheelColour colour = s.multiColour != 0 ? ColourWheelAt(m_colourPosition) : OwnColour(s);
    return Colour(colour, BrightnessAtLevel(s.brightness));
}

std::uint32_t CSyncLightEffect::Spectrum(const LightSetting& s) {
    // Advances one wheel step per frame, with 191 wrapping to 0. Breathing and blink share this
    // position, so a type change continues from where the last one left it.
    m_colourPosition = StepCounter(kForward, kColourLimit, m_colourPosition, 1);
    return Colour(ColourWheelAt(m_colourPosition), BrightnessAtLevel(s.brightness));
}

std::function<void(const CManualResetEvent&)> SyncLightThreadBody(CSyncLightEffect& effect,
                                                                  SyncLightThreadHooks hooks) {
    // The effect is captured by reference and must outlive the thread; the hooks are moved into
    // the closure.
    return [&effect, hooks = std::move(hooks)](const CManualResetEvent& stop) {
        // Taken before the first wait, so the first pass counts only the steps since the thread
        // started.
        std::uint64_t lastStep = hooks.clock.Step();
        for (;;) {
            std::vector<CLightEngine*> taking = hooks.openEngines();
            std::erase_if(taking, [](const CLightEngine* e) { return !TakesPart(*e); });
            // With no device taking part, the thread sleeps for the idle second rather than waking
            // at every clock step.
            const auto wait = taking.empty() ? kSyncLightIdleWait : hooks.clock.UntilNextStep();
            // A false result means the stop event was set, which ends the loop.
            if (!hooks.waiter(stop, wait)) break;
            const std::uint64_t step = hooks.clock.Step();
            const std::uint64_t passed = step - lastStep;
            // Updated on idle passes too, so steps that pass while no device takes part never
            // count toward a later frame.
            lastStep = step;
            if (taking.empty() || !effect.CountSteps(passed)) continue;
            const std::uint32_t colour = effect.RenderFrame(hooks.nowMs());
            // The frame goes to the engines gathered before the wait; the list is rebuilt on every
            // pass.
            for (CLightEngine* engine : taking) engine->ShowSharedFrame(colour);
        }
        DebugOutput("同步灯光线程设定退出");
    };
}
