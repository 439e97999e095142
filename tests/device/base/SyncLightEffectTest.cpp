// The shared lighting effect: its frames per common type, its speed, and its thread, which
// renders only into devices whose sync-light flag is set and ends at once when stopped.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/light/LightEngine.h"
#include "device/light/LightTables.h"
#include "device/light/SyncLightEffect.h"

namespace {

// Builds a setting from the given fields. Direction and any other field keep their defaults.
LightSetting Setting(std::uint8_t brightness, std::uint8_t speed, std::uint8_t multi,
                     std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    LightSetting s;
    s.brightness = brightness;
    s.speed = speed;
    s.multiColour = multi;
    s.red = red;
    s.green = green;
    s.blue = blue;
    return s;
}

TEST(SyncLightEffectTest, StaticAndOffFrames) {
    CSyncLightEffect effect;
    // Brightness 1 gives intensity 80. The Off type and type 7, which no type matches, both render
    // 0.
    effect.SetSettings(static_cast<int>(SyncLightType::Static), Setting(1, 0, 0, 10, 20, 30));
    EXPECT_EQ(effect.RenderFrame(0), PackLedColour(10, 20, 30, 80));
    effect.SetSettings(static_cast<int>(SyncLightType::Off), Setting(4, 0, 0, 10, 20, 30));
    EXPECT_EQ(effect.RenderFrame(0), 0u);
    effect.SetSettings(7, Setting(4, 0, 0, 10, 20, 30));  // no such type
    EXPECT_EQ(effect.RenderFrame(0), 0u);
}

TEST(SyncLightEffectTest, BreathingFollowsTheCurveAndSpectrumTheWheel) {
    CSyncLightEffect effect;
    LightSetting s = Setting(4, 0, 0, 200, 0, 0);
    s.direction = 1;
    effect.SetSettings(static_cast<int>(SyncLightType::Breathing), s);
    // With direction 1 each frame advances the phase before drawing, so the first three frames
    // follow curve entries 1 to 3.
    for (std::size_t phase = 1; phase <= 3; ++phase)
        EXPECT_EQ(effect.RenderFrame(0),
                  PackLedColour(200, 0, 0, ScaleByIntensity(BreathingCurveAt(phase), 255)));

    CSyncLightEffect spectrum;
    spectrum.SetSettings(static_cast<int>(SyncLightType::Spectrum), Setting(4, 0, 0, 0, 0, 0));
    const WheelColour first = ColourWheelAt(1);
    // The spectrum's first frame already shows wheel entry 1, not entry 0.
    EXPECT_EQ(spectrum.RenderFrame(0), PackLedColour(first.red, first.green, first.blue, 255));
}

TEST(SyncLightEffectTest, BlinkTogglesAfterTheSpeedsPeriod) {
    CSyncLightEffect effect;
    // Speed 4: factor 7, so 1400 ms per phase.
    effect.SetSettings(static_cast<int>(SyncLightType::Blink), Setting(4, 4, 0, 1, 2, 3));
    // The first toggle at 1400 ms turns the light on. It stays on through 2799, goes off at 2800
    // and comes back at 4200.
    const std::uint32_t on = PackLedColour(1, 2, 3, 255);
    EXPECT_EQ(effect.RenderFrame(1400), on);
    EXPECT_EQ(effect.RenderFrame(2799), on);
    EXPECT_EQ(effect.RenderFrame(2800), 0u);
    EXPECT_EQ(effect.RenderFrame(4200), on);
}

TEST(SyncLightEffectTest, FramesComeAtTheSpeedsThreshold) {
    struct Case {
        std::uint8_t speed;
        std::uint64_t steps;
    };
    // CountSteps adds steps until their total reaches the speed's blink factor (28, 18 or 7, with
    // speed 200 read as 4). It returns true once, then counts from zero again.
    for (const Case c : {Case{0, 28}, Case{2, 18}, Case{4, 7}, Case{200, 7}}) {
        CSyncLightEffect effect;
        effect.SetSettings(1, Setting(0, c.speed, 0, 0, 0, 0));
        EXPECT_FALSE(effect.CountSteps(c.steps - 1)) << int(c.speed);
        EXPECT_TRUE(effect.CountSteps(1)) << int(c.speed);
        EXPECT_FALSE(effect.CountSteps(1)) << int(c.speed);  // counting starts again
    }
}

// A waiter the test steps: each wait lets the clock move by one step, and the test can
// stop the thread after a given number of waits.
struct SteppedTime {
    std::mutex lock;
    std::condition_variable changed;
    // The time the stepped clock reports; each wait adds one CLightStepClock::kStep.
    std::int64_t nanoseconds = 0;
    // The number of waits so far, which the test thread waits on through `changed`.
    int waits = 0;
    std::chrono::milliseconds lastWait{0};
};

TEST(SyncLightEffectTest, TheThreadPaintsOnlyFlaggedDevicesAndStopsAtOnce) {
    CLightEngine flagged, own;
    flagged.SetLedCount(2);
    // Both engines have LEDs, but only `flagged` has its sync-light flag set, so the thread must
    // paint only that one.
    own.SetLedCount(2);
    flagged.SetSyncLight(1);
    CSyncLightEffect effect;
    effect.SetSettings(static_cast<int>(SyncLightType::Static), Setting(4, 4, 0, 9, 8, 7));

    auto time = std::make_shared<SteppedTime>();
    SyncLightThreadHooks hooks;
    hooks.openEngines = [&] { return std::vector<CLightEngine*>{&flagged, &own}; };
    hooks.nowMs = [] { return 0u; };
    hooks.clock = CLightStepClock([time] {
        const std::scoped_lock lock(time->lock);
        return std::chrono::nanoseconds(time->nanoseconds);
    });
    // Each wait returns at once instead of sleeping: it moves the clock one step and wakes the
    // test thread. It returns false once the stop event is set, so the thread body can leave its
    // loop.
    hooks.waiter = [time](const CManualResetEvent& stop, std::chrono::milliseconds wait) {
        std::unique_lock lock(time->lock);
        ++time->waits;
        time->lastWait = wait;
        time->nanoseconds += CLightStepClock::kStep.count();
        time->changed.notify_all();
        // The lock is released before the stop flag is read, so the test thread can take the lock
        // without waiting on this check.
        lock.unlock();
        return !stop.IsSet();
    };
    CWorkerThread thread;
    ASSERT_TRUE(thread.Start(SyncLightThreadBody(effect, hooks)));
    {
        std::unique_lock lock(time->lock);
        // The 10-second bound turns a stalled thread into a failure instead of a hang. More than
        // 10 waits means the loop has run and painted several times.
        ASSERT_TRUE(time->changed.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return time->waits > 10; }));
    }
    // Stop must end the thread within 1000 ms. After that, `flagged` shows the static colour at
    // 255 and `own` stays unlit.
    EXPECT_EQ(thread.Stop(std::chrono::milliseconds(1000)), ThreadWaitResult::Ended);
    EXPECT_EQ(flagged.GetLedColour(1), PackLedColour(9, 8, 7, 255));
    EXPECT_EQ(own.GetLedColour(1), 0u);
}

}  // namespace
