#pragma once
// CSyncLightEffect: the lighting effect that several devices share after "same mode". One
// effect for the whole program renders one colour per frame, and its thread writes that
// colour into every LED of each device whose sync-light flag is set (their own light
// threads render nothing meanwhile). Settings change on the UI thread; frames are made on
// the effect's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "model/LightRecord.h"
#include "platform/Events.h"

class CLightEngine;

// The five common lighting types of the shared effect.
enum class SyncLightType { Breathing, Static, Blink, Spectrum, Off };
inline constexpr int kSyncLightTypeCount = 5;

class CSyncLightEffect {
public:
    // `type` 0..4 (a type outside renders nothing); the setting's mode is not used.
    void SetSettings(int type, const LightSetting& setting);
    // One frame of the current type: the LED colour (red, green, blue, intensity).
    // `nowMs` is the millisecond tick the blink times its phases by.
    std::uint32_t RenderFrame(std::uint32_t nowMs);
    // `steps` light-clock steps have passed; true when they reached the threshold of the
    // effect's speed, so a frame is due (the count then starts again).
    bool CountSteps(std::uint64_t steps);

private:
    std::uint32_t Breathing(const LightSetting& s);
    std::uint32_t Blink(const LightSetting& s, std::uint32_t nowMs);
    std::uint32_t Spectrum(const LightSetting& s);

    mutable std::mutex m_lock;
    int m_type = static_cast<int>(SyncLightType::Off);
    LightSetting m_setting;
    std::uint64_t m_stepCount = 0;
    // Renderer state of the effect, not of a device; effect thread only.
    std::uint8_t m_phase = 0;
    std::uint8_t m_colourPosition = 0;
    bool m_blinkOn = false;
    std::uint32_t m_lastToggle = 0;
};

// What the effect's thread needs from outside; tests drive it with their own.
struct SyncLightThreadHooks {
    // The light engines of every device of the lighting kinds, with whether its output is
    // open.
    std::function<std::vector<CLightEngine*>()> openEngines;
    std::function<std::uint32_t()> nowMs;
    CLightStepClock clock;
    // Waits `wait` or until `stop` is set; true when the time passed.
    std::function<bool(const CManualResetEvent& stop, std::chrono::milliseconds wait)> waiter;
};

// How long the effect's thread waits while no device takes part.
inline constexpr std::chrono::milliseconds kSyncLightIdleWait{1000};

// The body of the effect's thread: while a device with its sync-light flag set is on
// screen, it renders at the effect's speed into those devices; otherwise it waits on its
// stop event. Writes "同步灯光线程设定退出" when stopped.
std::function<void(const CManualResetEvent&)> SyncLightThreadBody(CSyncLightEffect& effect,
                                                                  SyncLightThreadHooks hooks);
