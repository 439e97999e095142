#pragma once
// CLightEngine: the lighting of one device as the program renders it. It holds the light
// record, the LED colour buffer, the effect list, the renderers' state and the key-light
// ripple state, and runs the light thread that renders frames at the speed of the
// current mode. It knows no channel and no control: the device tells it whether its
// output is open, and it hands each rendered frame out through a callback.
//
// Threads. The light thread counts steps of CLightStepClock (15.625 ms) and sleeps until
// the next step or its stop event; it renders only while something shows its frames
// (see LightFramesWanted) and otherwise waits for a wake-up, so an idle device costs no
// CPU. The renderers run on the light thread; everything else may be called from any
// thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "device/light/LightTables.h"
#include "model/LightRecord.h"
#include "platform/Events.h"

// The light thread counts at most this many clock steps between two passes.
inline constexpr int kMaxCountedLightSteps = 1024;

// Ripple state sizes.
inline constexpr std::size_t kKeyLightCount = 126;
inline constexpr std::size_t kKeyLightQueueLength = 23;
inline constexpr std::size_t kKeyLightMarkEntries = 9;

class CLightEngine {
public:
    CLightEngine();
    // Stops the light thread. A derived engine calls StopLightThread() in its own
    // destructor, so the thread never runs a hook of a part being destroyed.
    virtual ~CLightEngine();
    CLightEngine(const CLightEngine&) = delete;
    CLightEngine& operator=(const CLightEngine&) = delete;

    // ---- Wiring ----
    // Whether the device's output is open; the light thread waits while it is not.
    void SetOutputOpen(std::function<bool()> isOpen) { m_outputOpen = std::move(isOpen); }
    // Light thread: a frame was rendered into the LED colour buffer.
    void SetFrameListener(std::function<void()> listener) { m_frameListener = std::move(listener); }
    // Called on the setter's thread whenever one of the flag setters below lets the light
    // thread make frames again, so whoever shows them can wake up then instead of polling.
    void SetFramesWantedListener(std::function<void()> listener) {
        m_framesWantedListener = std::move(listener);
    }

    // ---- LED colour buffer and effect list ----
    // Resizes the LED colour buffer and the effect list when the count changes, then
    // zeroes every colour and every effect entry.
    void SetLedCount(int count);
    int GetLedCount() const;
    // The 32-bit colour of LED `index` (byte 0 red, 1 green, 2 blue, 3 intensity); indexes
    // outside 0 .. LED count - 1 are ignored (get gives 0).
    void SetLedColour(int index, std::uint32_t colour);
    std::uint32_t GetLedColour(int index) const;
    std::vector<std::uint32_t> GetLedColours() const;  // a copy of the buffer
    // The synchronised effect's frame: every LED in `colour`, handed to the frame listener
    // as a rendered frame is.
    void ShowSharedFrame(std::uint32_t colour);
    std::vector<LedEntry> GetEffectList() const;
    int GetEffectCount() const;
    void WithEffectList(const std::function<void(std::vector<LedEntry>&, int& count)>& use);

    // ---- Light record ----
    // Stores the light record from its three packed words (LightRecord::FromWords).
    void SetLightInfo(std::uint32_t first, std::uint32_t second, std::uint32_t third);
    LightRecord GetLightRecord() const;

    // ---- Flags the light thread reads; setting one wakes an idle light thread ----
    void SetLightControl(int value);
    int GetLightControl() const { return m_lightControl.load(); }
    void SetWindowActive(int value);
    int GetWindowActive() const { return m_windowActive.load(); }
    void SetSyncLight(int value);  // set while the synchronised effect drives the lighting
    int GetSyncLight() const { return m_syncLight.load(); }
    // Whether the device page with its LED previews is on screen; initially true.
    void SetPageShown(bool shown);
    bool IsPageShown() const { return m_pageShown.load(); }
    // True while the light thread has frames to make: the window is active, the page is
    // shown, the sync-light flag is clear and there are LEDs.
    virtual bool LightFramesWanted() const;

    // ---- Renderers: one frame into the LED colour buffer, for every LED ----
    virtual void RenderBreathing();
    virtual void RenderFourColourCycle();
    virtual void RenderStatic();
    virtual void RenderSpectrumCycle();
    virtual void RenderBlink();
    virtual void RenderBlinkFourColours();
    virtual void RenderAllOff();

    // ---- Key-light ripple state ----
    // Decay of one key's intensity, marking the keys of the first 9 queue entries,
    // shifting the queue, clearing everything. The shift moves the first `places` entries
    // (at most 23); direction non-zero is forward.
    virtual void KeyLightDecay(int key, bool fine);
    virtual void KeyLightMark();
    virtual void KeyLightQueueShift(int direction, int places = kKeyLightQueueLength);
    virtual void KeyLightClear();
    std::uint8_t GetKeyLightIntensity(int key) const;  // 0 outside 0..125
    void SetKeyLightIntensity(int key, std::uint8_t value);
    std::uint8_t GetKeyLightQueue(int entry) const;  // entry 23 is the spare byte
    void SetKeyLightQueue(int entry, std::uint8_t key);

    // ---- Renderer state, for the kinds and tests ----
    struct RendererState {
        std::uint8_t step = 0;
        std::uint8_t colourPosition = 0;
        std::uint8_t blinkPhase = 0;
        std::uint32_t lastToggle = 0;
    };
    RendererState GetRendererState() const;
    void SetRendererState(const RendererState& state);

    // ---- Clocks; set before the thread starts ----
    // The tick source gives milliseconds (blink, custom steps); the light clock source
    // drives the light thread's steps.
    void SetTickSource(std::function<std::uint32_t()> source);
    void SetLightClockSource(CLightStepClock::TimeSource source);
    std::uint32_t Now() const;
    // How the light thread waits for its next step or for the output to open: `wait` or
    // until `stop` is set; true when the time passed. Tests drive the thread with their own.
    using Waiter =
        std::function<bool(const CManualResetEvent& stop, std::chrono::milliseconds wait)>;
    void SetLightWaiter(Waiter waiter);

    // ---- The light thread ----
    // Starting stops a running thread first. Stopping sets the stop event, waits at most
    // 1000 ms and, when a thread ran, writes the outcome line. A thread that does not end
    // in time is left to end on its own (Linux cannot terminate a thread safely).
    bool StartLightThread();
    ThreadWaitResult StopLightThread();
    bool IsLightThreadRunning() const { return m_lightThread.IsRunning(); }
    // True while the light thread sleeps until frames are wanted again.
    bool IsLightThreadIdle() const { return m_idle.load(); }
    // Counts the frames handed out, so that whoever repaints on a timer can skip the
    // repaints no new frame asks for.
    std::uint32_t FrameCount() const { return m_frameCount.load(); }

    // ---- Hooks of the kinds ----
    // The light thread's step: `steps` clock steps have passed since the last call. The
    // base counts them and, when the count reaches the threshold of the current speed,
    // runs RenderLightMode and starts counting again.
    virtual void RunLightSteps(std::uint64_t steps);
    // Runs the renderer of `mode`; false when the mode has none. The base table: 1
    // spectrum cycle, 2 breathing, 3 static, 4 blink, 8 all off (the kinds have their own).
    virtual bool RenderLightMode(int mode);
    // What the light thread renders from; the base reads the light record.
    virtual int CurrentLightMode() const;
    virtual int CurrentLightSpeed() const;
    // Diagnostic line of the light thread's end ("MS灯光线程设定退出").
    virtual std::string_view LightThreadExitText() const;

protected:
    // What the renderers draw: the light record, or while RenderWith runs, the record it
    // was given (a custom mode renders each of its steps with its own values).
    LightRecord RenderRecord() const;
    void RenderWith(const LightRecord& record, const std::function<void()>& render);
    // Sets the renderer colour of every LED (under the LED lock).
    void FillLeds(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t intensity);
    // Every LED in `colour` at level `level` while a blink is on, dark while it is off.
    void FillBlinkPhase(bool on, const WheelColour& colour, unsigned level);
    // Runs `write` on the LED colour buffer under its lock; for the kinds' renderers.
    void WithLedColours(const std::function<void(std::span<std::uint32_t>)>& write);
    // Light thread: hands the frame just rendered to the frame listener.
    void FrameRendered();

    mutable std::recursive_mutex m_effectListLock;  // the effect list and the kinds' steps

private:
    void LightThreadBody(const CManualResetEvent& stop);
    void WakeLightThread();

    mutable std::mutex m_ledLock;  // the LED colour buffer
    std::vector<std::uint32_t> m_ledColours;
    mutable std::mutex m_lightRecordLock;
    LightRecord m_lightRecord;
    std::optional<LightRecord> m_renderOverride;
    std::vector<LedEntry> m_effectList;  // under m_effectListLock
    int m_effectCount = 0;

    std::atomic<std::int32_t> m_lightControl{1};
    std::atomic<std::int32_t> m_windowActive{1};
    std::atomic<std::int32_t> m_syncLight{0};
    std::atomic<bool> m_pageShown{true};

    mutable std::mutex m_rendererLock;
    RendererState m_renderer;
    int m_lightStepCount = 0;  // light thread only

    std::array<std::atomic<std::uint8_t>, kKeyLightCount> m_keyLightIntensity{};
    std::array<std::atomic<std::uint8_t>, kKeyLightQueueLength + 1> m_keyLightQueue{};

    std::function<std::uint32_t()> m_tickSource;
    CLightStepClock::TimeSource m_lightClockSource;
    Waiter m_waiter;
    std::atomic<bool> m_idle{false};
    std::atomic<std::uint32_t> m_frameCount{0};
    std::function<bool()> m_outputOpen;
    std::function<void()> m_frameListener;
    std::function<void()> m_framesWantedListener;
    CManualResetEvent m_lightWake;
    CWorkerThread m_lightThread;
};
