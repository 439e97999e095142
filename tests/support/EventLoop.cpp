// The waits that run the Qt event loop.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <memory>

#include "tests/support/TestSupport.h"

bool RunUntil(const std::function<bool()>& done, int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    // Wakes the wait for more events when another thread changed the condition
    // without posting anything.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void RunPending() {
    for (int level = 0; level < 3; ++level) {
        // Shared: should the wait give up, the marker still finds its flag later.
        auto reached = std::make_shared<bool>(false);
        QTimer::singleShot(0, QCoreApplication::instance(), [reached] { *reached = true; });
        RunUntil([reached] { return *reached; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void RunTicks(int intervalMs, int ticks) {
    int fired = 0;
    QTimer reference;
    QObject::connect(&reference, &QTimer::timeout, &reference, [&fired] { ++fired; });
    reference.start(intervalMs);
    RunUntil([&] { return fired >= ticks; }, kWaitDeadlineMs + intervalMs * ticks);
}
