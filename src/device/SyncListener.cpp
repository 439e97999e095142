/*
 * Runs a worker thread that blocks on reads of the notification interface and passes the first set
 * button usage of each report to the handler, on that thread. Open stops any running thread,
 * reopens the channel under m_openLock and starts anew; Stop closes the channel to abort a pending
 * read before joining.
 */
#include "device/SyncListener.h"

#include <vector>

#include "platform/Platform.h"

namespace {

constexpr int kSyncClosedWaitMs = 250;      // the channel is not open
constexpr int kSyncReadFailedWaitMs = 100;  // after a failed read
constexpr auto kStopWait = std::chrono::milliseconds(1000);

}  // namespace

CSyncListener::CSyncListener(CCommandChannel& channel, UsageHandler onUsage)
    : m_channel(channel), m_onUsage(std::move(onUsage)) {}

// Stopping here keeps the thread from running Body on a destroyed object.
CSyncListener::~CSyncListener() {
    Stop();
}

bool CSyncListener::Open(const std::string& path) {
    Stop();  // also closes the old interface
    {
        const std::scoped_lock lock(m_openLock);
        if (!m_channel.Open(path)) return false;
    }
    return Start();
}

bool CSyncListener::Start() {
    if (m_thread.IsRunning()) return true;
    return m_thread.Start([this](const CManualResetEvent& stop) { Body(stop); });
}

ThreadWaitResult CSyncListener::Stop() {
    const bool running = m_thread.IsRunning();
    // The stop event is set before the channel closes, so the aborted read's failure path sees it
    // and leaves.
    m_thread.RequestStop();
    {
        // Closing aborts a read under way, so the thread sees its stop event at once.
        const std::scoped_lock lock(m_openLock);
        m_channel.Close();
    }
    const ThreadWaitResult result = m_thread.Stop(kStopWait);
    if (running) DebugOutput(ThreadWaitText(result, ThreadWaitForm::Device));
    return result;
}

void CSyncListener::Body(const CManualResetEvent& stop) {
    HidInterface& hid = m_channel.Interface();
    std::vector<std::uint8_t> report;
    for (;;) {
        if (stop.IsSet()) break;
        const std::size_t length = hid.Caps().inputReportLength;
        // A closed channel or zero report length is polled every 250 ms rather than read.
        if (!m_channel.IsOpen() || length == 0) {
            if (stop.Wait(kSyncClosedWaitMs)) break;
            continue;
        }
        report.assign(length, 0);
        std::size_t read = 0;
        if (!hid.ReadReport(length, report.data(), kInfiniteTimeout, read)) {
            // Aborted, unplugged or failed: never spin on a dead interface.
            if (stop.Wait(kSyncReadFailedWaitMs)) break;
            continue;
        }
        hid.DecodeInputUsages(report);
        DebugOutput("接收到自动添加设备的同步信息要求  TEST\n");
        // Usage stays 0 when no button item has data set or that item lists no usage, and the
        // handler is still called with 0.
        std::uint16_t usage = 0;
        for (const HidDataItem& item : hid.InputItems()) {
            if (!item.isButton || !item.dataSet) continue;
            if (!item.usages.empty()) usage = item.usages.front();
            break;
        }
        if (m_onUsage) m_onUsage(usage);
    }
    DebugOutput("MS设备同步线程设定退出\n");
}
