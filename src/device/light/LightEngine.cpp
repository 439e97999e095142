// The light engine's state, flags and thread. Renderers: LightRenderers.cpp; ripple state:
// KeyLightRipple.cpp.
//
// Light thread: instead of waking every millisecond to count tick changes, it sleeps until
// the next step of CLightStepClock (15.625 ms, the tick granularity the effect speeds were
// tuned for) and hands the number of steps that passed to RunLightSteps. While nothing
// shows its frames (window inactive, page hidden, sync-light set) it waits on its stop
// event and a wake event, which the setters of those flags set, so it costs nothing.
#include "device/light/LightEngine.h"

#include <algorithm>

#include "device/light/LightTables.h"
#include "platform/Platform.h"

namespace {

// How long the light thread sleeps between checks while the output is closed; no wake-up signals
// the output opening.
constexpr std::chrono::milliseconds kOutputClosedWait{100};  // the output is not open
constexpr auto kStopWait = std::chrono::milliseconds(1000);

// The default Waiter. stop.Wait returns true once stop is set, so the negation gives true when the
// whole wait passed and false on stop, which ends the thread.
bool WaitOnStopEvent(const CManualResetEvent& stop, std::chrono::milliseconds wait) {
    return !stop.Wait(static_cast<int>(wait.count()));
}

}  // namespace

CLightEngine::CLightEngine() : m_tickSource(TickCount), m_waiter(WaitOnStopEvent) {}

CLightEngine::~CLightEngine() {
    StopLightThread();
}

// ---- LED colour buffer and effect list ----

void CLightEngine::SetLedCount(int count) {
    // A negative count acts as 0, leaving both the buffer and the effect list empty.
    count = std::max(count, 0);
    const auto size = static_cast<std::size_t>(count);
    {
        const std::scoped_lock lock(m_ledLock);
        m_ledColours.resize(size);
        std::fill(m_ledColours.begin(), m_ledColours.end(), 0u);
    }
    // The effect-list lock is taken only after the LED lock is released, so this method never
    // holds the two together.
    const std::scoped_lock lock(m_effectListLock);
    if (m_effectList.size() != size) m_effectList.resize(size);
    std::fill(m_effectList.begin(), m_effectList.end(), LedEntry{});
    // The count only ever shrinks here, so it stays within the list's new size; every entry is
    // reset either way.
    m_effectCount = std::min(m_effectCount, count);
}

int CLightEngine::GetLedCount() const {
    const std::scoped_lock lock(m_ledLock);
    return static_cast<int>(m_ledColours.size());
}

void CLightEngine::SetLedColour(int index, std::uint32_t colour) {
    const std::scoped_lock lock(m_ledLock);
    if (index >= 0 && index < static_cast<int>(m_ledColours.size()))
        m_ledColours[static_cast<std::size_t>(index)] = colour;
}

std::uint32_t CLightEngine::GetLedColour(int index) const {
    const std::scoped_lock lock(m_ledLock);
    return index >= 0 && index < static_cast<int>(m_ledColours.size())
               ? m_ledColours[static_cast<std::size_t>(index)]
               : 0u;
}

std::vector<std::uint32_t> CLightEngine::GetLedColours() const {
    const std::scoped_lock lock(m_ledLock);
    return m_ledColours;
}

// `write` runs under m_ledLock, which is not recursive, so it must not call a method that takes
// that lock, such as GetLedColour or FillLeds.
void CLightEngine::WithLedColours(const std::function<void(std::span<std::uint32_t>)>& write) {
    const std::scoped_lock lock(m_ledLock);
    write(m_ledColours);
}

void CLightEngine::FillLeds(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                            std::uint8_t intensity) {
    const std::uint32_t colour = PackLedColour(red, green, blue, intensity);
    const std::scoped_lock lock(m_ledLock);
    std::fill(m_ledColours.begin(), m_ledColours.end(), colour);
}

// Repacks the colour's four bytes through FillLeds and counts the result as a frame, so the frame
// listener and FrameCount treat it like a rendered one.
void CLightEngine::ShowSharedFrame(std::uint32_t colour) {
    FillLeds(LedRed(colour), LedGreen(colour), LedBlue(colour), LedIntensity(colour));
    FrameRendered();
}

std::vector<LedEntry> CLightEngine::GetEffectList() const {
    const std::scoped_lock lock(m_effectListLock);
    return m_effectList;
}

int CLightEngine::GetEffectCount() const {
    const std::scoped_lock lock(m_effectListLock);
    return m_effectCount;
}

// m_effectListLock is recursive, so `use` may call GetEffectList or GetEffectCount on the same
// thread.
void CLightEngine::WithEffectList(
    const std::function<void(std::vector<LedEntry>&, int& count)>& use) {
    const std::scoped_lock lock(m_effectListLock);
    use(m_effectList, m_effectCount);
}

// ---- Light record ----

void CLightEngine::SetLightInfo(std::uint32_t first, std::uint32_t second, std::uint32_t third) {
    const std::scoped_lock lock(m_lightRecordLock);
    m_lightRecord = LightRecord::FromWords(first, second, third);
}

LightRecord CLightEngine::GetLightRecord() const {
    const std::scoped_lock lock(m_lightRecordLock);
    return m_lightRecord;
}

LightRecord CLightEngine::RenderRecord() const {
    const std::scoped_lock lock(m_lightRecordLock);
    // Example: while RenderWith runs with a custom step's record, the renderers read that record,
    // and GetLightRecord still gives the stored one.
    return m_renderOverride.value_or(m_lightRecord);
}

// The lock is released while `render` runs, so renderers can call RenderRecord; the override is
// cleared once `render` returns.
void CLightEngine::RenderWith(const LightRecord& record, const std::function<void()>& render) {
    {
        const std::scoped_lock lock(m_lightRecordLock);
        m_renderOverride = record;
    }
    render();
    const std::scoped_lock lock(m_lightRecordLock);
    m_renderOverride.reset();
}

// ---- Flags ----

void CLightEngine::SetLightControl(int value) {
    // Each setter stores its value first and wakes the thread after, so a light thread woken by it
    // sees the new value.
    m_lightControl.store(value);
    WakeLightThread();
}

void CLightEngine::SetWindowActive(int value) {
    m_windowActive.store(value);
    WakeLightThread();
}

void CLightEngine::SetSyncLight(int value) {
    m_syncLight.store(value);
    WakeLightThread();
}

void CLightEngine::SetPageShown(bool shown) {
    m_pageShown.store(shown);
    WakeLightThread();
}

bool CLightEngine::LightFramesWanted() const {
    // The atomic flags are read first; the LED lock is taken only when they all allow frames.
    if (m_windowActive.load() == 0 || !m_pageShown.load() || m_syncLight.load() != 0) return false;
    const std::scoped_lock lock(m_ledLock);
    return !m_ledColours.empty();
}

void CLightEngine::WakeLightThread() {
    // The event is set on every change, even one that stops frames, so an idle thread checks its
    // flags again. The listener runs only when frames are wanted after the change.
    m_lightWake.Set();
    if (m_framesWantedListener && LightFramesWanted()) m_framesWantedListener();
}

// ---- Clocks ----

void CLightEngine::SetTickSource(std::function<std::uint32_t()> source) {
    // An empty function restores TickCount, so Now never calls an empty source.
    m_tickSource = source ? std::move(source) : std::function<std::uint32_t()>(TickCount);
}

void CLightEngine::SetLightClockSource(CLightStepClock::TimeSource source) {
    m_lightClockSource = std::move(source);
}

std::uint32_t CLightEngine::Now() const {
    return m_tickSource();
}

void CLightEngine::SetLightWaiter(Waiter waiter) {
    m_waiter = waiter ? std::move(waiter) : Waiter(WaitOnStopEvent);
}

// ---- Light thread ----

bool CLightEngine::StartLightThread() {
    // The old thread is stopped before the step count is reset, because only the light thread
    // touches m_lightStepCount.
    StopLightThread();
    m_lightStepCount = 0;
    return m_lightThread.Start([this](const CManualResetEvent& stop) { LightThreadBody(stop); });
}

ThreadWaitResult CLightEngine::StopLightThread() {
    // Read before Stop, so the outcome line is written only when a thread was running.
    const bool running = m_lightThread.IsRunning();
    const ThreadWaitResult result = m_lightThread.Stop(kStopWait);
    if (running) DebugOutput(ThreadWaitText(result, ThreadWaitForm::Device));
    return result;
}

void CLightEngine::LightThreadBody(const CManualResetEvent& stop) {
    const CLightStepClock clock(m_lightClockSource);
    std::uint64_t last = clock.Step();
    for (;;) {
        if (stop.IsSet()) break;
        if (m_outputOpen && !m_outputOpen()) {
            if (!m_waiter(stop, kOutputClosedWait)) break;
            // Steps that pass while the output is closed are never rendered.
            last = clock.Step();
            continue;
        }
        if (!LightFramesWanted()) {
            m_lightWake.Reset();
            // Checked again after the reset, so a setter in between is not missed.
            m_idle.store(true);
            // Index 0 is the stop event; a wake-up returns 1, and the loop checks its flags again.
            const bool stopped = !LightFramesWanted() && WaitForAny({&stop, &m_lightWake}, -1) == 0;
            m_idle.store(false);
            if (stopped) break;
            last = clock.Step();  // the idle time counts for nothing
            continue;
        }
        // A waiter that returns false, which by default means stop was set, ends the thread.
        if (!m_waiter(stop, clock.UntilNextStep())) break;
        const std::uint64_t now = clock.Step();
        // Steps are counted only when the clock has moved forward; several steps at once go to
        // RunLightSteps as one count.
        if (now > last) RunLightSteps(now - last);
        last = now;
    }
    DebugOutput(std::string(LightThreadExitText()) + "\n");
}

void CLightEngine::RunLightSteps(std::uint64_t steps) {
    // Example: after a stall the clock reports 5000 steps; they count as 1024, so one long gap
    // adds at most that much.
    m_lightStepCount += static_cast<int>(std::min<std::uint64_t>(steps, kMaxCountedLightSteps));
    const int speed = CurrentLightSpeed();
    // A negative speed uses the threshold of speed 4.
    const int threshold = BlinkFactorAtSpeed(speed < 0 ? 4u : static_cast<unsigned>(speed));
    if (m_lightStepCount < threshold) return;
    m_lightStepCount = 0;
    // The count restarts even when the mode has no renderer; the listener hears only of frames
    // that were actually rendered.
    if (RenderLightMode(CurrentLightMode())) FrameRendered();
}

void CLightEngine::FrameRendered() {
    // Counts before notifying, so a listener that reads FrameCount already sees this frame.
    m_frameCount.fetch_add(1);
    if (m_frameListener) m_frameListener();
}

int CLightEngine::CurrentLightMode() const {
    return GetLightRecord().mode;
}

int CLightEngine::CurrentLightSpeed() const {
    return GetLightRecord().speed;
}

std::string_view CLightEngine::LightThreadExitText() const {
    return "MS灯光线程设定退出";
}
