#pragma once
// The main window's worker threads: twenty slots, each with its own stop event, and the
// update check that runs in slot 2.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/WindowMessages.h"
#include "update/UpdateService.h"

inline constexpr int kThreadSlotCount = 20;
inline constexpr int kDiscoverySlot = 0;
inline constexpr int kUpdateSlot = 2;
inline constexpr int kSyncLightSlot = 8;

// Twenty thread slots. A slot holds a thread once started; StopAll stops them all.
class CThreadSlots {
public:
    explicit CThreadSlots(std::chrono::milliseconds stopWait = std::chrono::milliseconds(1000));
    ~CThreadSlots();  // StopAll
    CThreadSlots(const CThreadSlots&) = delete;
    CThreadSlots& operator=(const CThreadSlots&) = delete;

    // False for a slot out of range, one whose thread still runs, or an empty body.
    bool Start(int slot, CWorkerThread::Body body);
    bool IsRunning(int slot) const;
    // Sets every stop event, then waits for each slot that ever held a thread, at most
    // the stop wait each, and writes the outcome line of each. Slots that never held a
    // thread are skipped. A thread blocked in SendMessage to the UI thread is released
    // by its stop event, so waiting here never needs to serve it.
    void StopAll();

private:
    std::chrono::milliseconds m_stopWait;
    std::array<CWorkerThread, kThreadSlotCount> m_threads;
    std::array<bool, kThreadSlotCount> m_started{};
};

// Private messages between the update thread and the main window.
namespace UpdateMsg {
// wParam 1: a newer version exists (the settings button shows its badge); 0: none.
inline constexpr std::uint32_t Badge = 3095;
// lParam: a std::vector<UpdateListEntry>* the main window fills on the UI thread.
inline constexpr std::uint32_t FillList = 3096;
}  // namespace UpdateMsg

// The update thread: checks once when it starts, then waits for its stop event. The
// list is filled on the UI thread (UpdateMsg::FillList), the result goes back as
// UpdateMsg::Badge, and a newer version also asks for the settings window (3093) and
// ends the thread. It never touches a control.
CWorkerThread::Body UpdateThreadBody(WindowHandle mainWindow,
                                     std::shared_ptr<IUpdateService> service);
