/*
 * Maps time from an injectable source, by default the steady clock, to whole kStep steps and lets
 * a caller wait until the next step boundary or until a stop event.
 */
#include <algorithm>

#include "platform/Events.h"

CLightStepClock::CLightStepClock(TimeSource source) : m_source(std::move(source)) {
    if (!m_source) m_source = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
}

std::uint64_t CLightStepClock::Step() const {
    const auto now = m_source();
    // Negative source times count as step zero rather than wrapping around.
    return now.count() < 0 ? 0 : static_cast<std::uint64_t>(now / kStep);
}

std::chrono::milliseconds CLightStepClock::UntilNextStep() const {
    const auto now = m_source();
    const auto next = kStep * static_cast<std::int64_t>(Step() + 1);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    return std::max(left, std::chrono::milliseconds(0));
}

bool CLightStepClock::WaitNextStep(const CManualResetEvent& stop) const {
    return !stop.Wait(static_cast<int>(UntilNextStep().count()));
}
