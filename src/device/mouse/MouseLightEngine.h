#pragma once
// CMouseLightEngine: the mouse's lighting. It renders from the mode and speed of the
// mouse's state record (which the mouse model keeps it told of), adds the flow and ripple
// renderers and its own mode table, and plays the user's custom modes step by step.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "device/light/LightEngine.h"

inline constexpr std::size_t kMouseRippleZones = 9;
inline constexpr int kMouseFlowWheelPeriod = 192;
inline constexpr int kMouseFlowWavePeriod = 96;
// Lighting modes from here on are the user's custom modes, played from their effect list.
inline constexpr int kMouseFirstCustomMode = 10;

class CMouseLightEngine : public CLightEngine {
public:
    ~CMouseLightEngine() override;

    // The mode and speed the light thread renders, as the mouse's state record holds them.
    void SetShownModeAndSpeed(int mode, int speed);
    // The steps of the current custom mode; the list starts again at its first step.
    void SetCustomSteps(std::vector<LedEffect> steps);

    // Renderers; they write the LED colour buffer only.
    void RenderFlow();
    void RenderRipple();
    // Plays the current custom mode's steps: each step is rendered with its own mode,
    // brightness, speed and colour until its time has passed, then the next one. `steps`
    // light-clock steps have passed since the last call; true when it rendered.
    bool PlayCustomList(std::uint64_t steps);

    // Custom modes play their steps at every pass; the others as in the base.
    void RunLightSteps(std::uint64_t steps) override;
    bool RenderLightMode(int mode) override;
    int CurrentLightMode() const override;
    int CurrentLightSpeed() const override;
    std::string_view LightThreadExitText() const override;

private:
    std::atomic<int> m_shownMode{0};
    std::atomic<int> m_shownSpeed{0};
    // The custom mode's player; under m_effectListLock.
    std::vector<LedEffect> m_customSteps;
    std::size_t m_customEntry = 0;
    std::uint32_t m_customEntryStart = 0;
    int m_customStepCount = 0;
    bool m_customStarted = false;
    // Renderer state; light thread only.
    int m_flowPhase = 0;
    int m_ripplePosition = 0;
    std::array<std::uint8_t, kMouseRippleZones> m_rippleIntensity{};
};
