#pragma once
// CSyncListener: the sync thread of a device. It blocks in a read of the device's
// notification interface with no time-out and hands the first button usage of each
// report to a callback, on the sync thread. Stopping it closes the channel, which aborts
// the read at once; the thread itself never touches a control.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "device/channel/CommandChannel.h"
#include "platform/Events.h"

class CSyncListener {
public:
    using UsageHandler = std::function<void(std::uint16_t usage)>;

    CSyncListener(CCommandChannel& channel, UsageHandler onUsage);
    ~CSyncListener();  // stops the thread
    CSyncListener(const CSyncListener&) = delete;
    CSyncListener& operator=(const CSyncListener&) = delete;

    // Opens the channel on the notification interface `path` (a running thread is stopped
    // and the old interface closed first) and starts the thread. False when the interface
    // cannot be opened. Open the channel only through this: the thread reads it while it
    // runs.
    bool Open(const std::string& path);
    // Stops the thread and closes the channel.
    ThreadWaitResult Close() { return Stop(); }
    // Starting leaves a running thread alone. Stopping sets the stop event, closes the
    // channel, waits at most 1000 ms and, when a thread ran, writes the outcome line.
    bool Start();
    ThreadWaitResult Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }

private:
    void Body(const CManualResetEvent& stop);

    CCommandChannel& m_channel;
    UsageHandler m_onUsage;
    std::mutex m_openLock;  // opening and closing the channel
    CWorkerThread m_thread;
};
