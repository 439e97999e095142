#include "app/DeviceDiscovery.h"

#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "app/AppMessages.h"
#include "device/hid/HidInterface.h"
#include "device/hid/UniqueFd.h"
#include "platform/Platform.h"

namespace {

// Whether the listing still shows the slot's plug at its path. A slot or a listing
// without a plug id (a backend that cannot tell plugs apart) goes by the path alone.
bool StillListed(const std::vector<HidPluggedInterface>& listing, const DeviceSlot& slot) {
    return std::any_of(listing.begin(), listing.end(), [&](const HidPluggedInterface& entry) {
        return entry.path == slot.path &&
               (entry.plugId.empty() || slot.plugId.empty() || entry.plugId == slot.plugId);
    });
}

// Whether a gone report names the slot's plug; one without a plug (an open that found
// nothing) names whatever is at the path.
bool Names(const HidPluggedInterface& gone, const DeviceSlot& slot) {
    return gone.path == slot.path &&
           (gone.plugId.empty() || slot.plugId.empty() || gone.plugId == slot.plugId);
}

// Where udev keeps its control socket while it runs; without it no event ever comes.
constexpr const char* kUdevRunning = "/run/udev/control";
constexpr std::string_view kJsonSuffix = ".json";
constexpr const char* kDevFolder = "/dev";
constexpr std::string_view kHidrawPrefix = "hidraw";
constexpr std::string_view kUdevRemove = "remove";
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE |
                                        IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kRemovalEvents = IN_DELETE | IN_MOVED_FROM;

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};

enum class ChangeWaitResult { Stopped, Changed, TimedOut };

// Wakes the discovery thread when interfaces may have come or gone: description files
// of the virtual bus folder (inotify), hidraw nodes (udev), and the device channels'
// gone reports. It keeps what it saw removed, as path prefixes, for the next pass.
class CDeviceChangeWatch {
public:
    CDeviceChangeWatch(std::string busFolder, bool useUdev) : m_busFolder(std::move(busFolder)) {
        m_inotify.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        WatchBusFolder();
        if (useUdev) OpenUdevMonitor();
        // Without udev the kernel still makes and removes the hidraw nodes in /dev.
        if (useUdev && !m_monitor && m_inotify.IsValid())
            m_devWatch = inotify_add_watch(m_inotify.Get(), kDevFolder, IN_CREATE | IN_DELETE);
    }

    // False when some change would go unseen, so the caller must look now and then.
    bool SeesEveryChange() const {
        return m_watch >= 0 && (m_monitor != nullptr || m_devWatch >= 0);
    }

    // The prefixes of the paths removed since the last call.
    std::vector<std::string> TakeRemoved() { return std::exchange(m_removed, {}); }

    // Waits for a change, a gone report, `stop` or the time-out (negative: none).
    // Changes to files that are not interface descriptions do not end the wait.
    ChangeWaitResult Wait(const CManualResetEvent& stop, const CManualResetEvent& goneReports,
                          int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (m_watch < 0) WatchBusFolder();  // the folder may be back
        for (;;) {
            int left = kInfiniteTimeout;
            if (timeoutMs >= 0) {
                const auto rest =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                left = static_cast<int>(std::max<std::int64_t>(rest.count(), 0));
            }
            std::array<pollfd, 4> fds{
                {{stop.NativeHandle(), POLLIN, 0},
                 {m_inotify.Get(), POLLIN, 0},
                 {m_monitor ? udev_monitor_get_fd(m_monitor.get()) : -1, POLLIN, 0},
                 {goneReports.NativeHandle(), POLLIN, 0}}};
            const int ready = poll(fds.data(), fds.size(), left);
            if (ready < 0 && errno != EINTR) return ChangeWaitResult::TimedOut;
            if (fds[0].revents & POLLIN) return ChangeWaitResult::Stopped;
            bool changed = (fds[3].revents & POLLIN) != 0;
            if (fds[1].revents & POLLIN) changed = DrainFolderEvents() || changed;
            if (fds[2].revents & POLLIN) changed = DrainUdevEvents() || changed;
            if (changed) return ChangeWaitResult::Changed;
            if (ready == 0) return ChangeWaitResult::TimedOut;
        }
    }

private:
    void WatchBusFolder() {
        if (!m_inotify.IsValid()) return;
        std::error_code ignored;
        std::filesystem::create_directories(m_busFolder, ignored);
        m_watch = inotify_add_watch(m_inotify.Get(), m_busFolder.c_str(), kFolderEvents);
        if (m_watch < 0) DebugOutput("无法监视虚拟设备目录：" + m_busFolder);
    }

    void OpenUdevMonitor() {
        if (access(kUdevRunning, F_OK) != 0) return;
        m_udev.reset(udev_new());
        if (!m_udev) return;
        m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
        if (m_monitor && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "hidraw",
                                                                          nullptr) < 0 ||
                          udev_monitor_enable_receiving(m_monitor.get()) < 0))
            m_monitor.reset();
    }

    // True when a description file changed or the folder itself went away (then it is
    // made and watched again, and everything counts as changed).
    bool DrainFolderEvents() {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        bool folderGone = false;
        for (;;) {
            const ssize_t got = read(m_inotify.Get(), buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string_view name = event->len > 0 ? event->name : "";
                // IN_IGNORED of a watch already replaced must not drop the new one.
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) &&
                    event->wd == m_watch)
                    folderGone = true;
                if (event->mask & IN_Q_OVERFLOW) changed = true;
                const bool removal = (event->mask & kRemovalEvents) != 0;
                if (event->wd == m_devWatch) {
                    if (name.starts_with(kHidrawPrefix)) {
                        changed = true;
                        if (removal)
                            m_removed.push_back(HidrawNodePathPrefix(std::string(kDevFolder) + "/" +
                                                                     std::string(name)));
                    }
                } else if (name.ends_with(kJsonSuffix)) {
                    changed = true;
                    if (removal)
                        m_removed.push_back(
                            VirtualBusPathPrefix(name.substr(0, name.size() - kJsonSuffix.size())));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (folderGone) {
            if (m_watch >= 0) inotify_rm_watch(m_inotify.Get(), m_watch);
            m_watch = -1;
            WatchBusFolder();
        }
        return changed || folderGone;
    }

    bool DrainUdevEvents() {
        bool any = false;
        while (udev_device* device = udev_monitor_receive_device(m_monitor.get())) {
            const char* action = udev_device_get_action(device);
            const char* node = udev_device_get_devnode(device);
            if (action != nullptr && node != nullptr && action == kUdevRemove)
                m_removed.push_back(HidrawNodePathPrefix(node));
            udev_device_unref(device);
            any = true;
        }
        return any;
    }

    std::string m_busFolder;
    CUniqueFd m_inotify;
    int m_watch = -1;
    int m_devWatch = -1;
    std::unique_ptr<udev, UdevDeleter> m_udev;
    std::unique_ptr<udev_monitor, UdevDeleter> m_monitor;
    std::vector<std::string> m_removed;
};

}  // namespace

// ---- CSlotList ----

CSlotList::CSlotList() {
    for (const DeviceTypeRow& row : kDeviceTypeRows)
        m_slots.push_back(DeviceSlot{row, false, {}, {}});
}

std::size_t CSlotList::Size() const {
    std::lock_guard lock(m_mutex);
    return m_slots.size();
}

DeviceSlot CSlotList::At(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_slots.size() ? m_slots[index] : DeviceSlot{};
}

bool CSlotList::AnyFree() const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const DeviceSlot& s) { return s.IsFree() && HasIds(s.row); });
}

bool CSlotList::HasFreeCandidate(std::uint16_t vendorId, std::uint16_t productId,
                                 std::uint32_t interfaceNumber,
                                 std::uint32_t collectionNumber) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_slots.begin(), m_slots.end(), [&](const DeviceSlot& s) {
        return s.IsFree() && HasIds(s.row) && s.row.vendorId == vendorId &&
               s.row.productId == productId && s.row.interfaceNumber == interfaceNumber &&
               s.row.collectionNumber == collectionNumber;
    });
}

int CSlotList::FindFree(const HidInterfaceId& probe) const {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].IsFree() && HasIds(m_slots[i].row) && m_slots[i].row == probe)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::size_t> CSlotList::ConnectedSlots() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::size_t> connected;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].connected) connected.push_back(i);
    return connected;
}

void CSlotList::Connect(std::size_t index, const std::string& path, const std::string& plugId,
                        std::uint16_t version) {
    std::lock_guard lock(m_mutex);
    if (index >= m_slots.size()) return;
    m_slots[index].connected = true;
    m_slots[index].path = path;
    m_slots[index].plugId = plugId;
    m_slots[index].version = version;
}

void CSlotList::Free(std::size_t index) {
    std::lock_guard lock(m_mutex);
    if (index >= m_slots.size()) return;
    m_slots[index].connected = false;
    m_slots[index].path.clear();
    m_slots[index].plugId.clear();
    m_slots[index].version = 0;
}

// ---- CGoneReports ----

void CGoneReports::Report(const HidPluggedInterface& gone) {
    std::lock_guard lock(m_mutex);
    m_reports.push_back(gone);
    m_waiting.Set();
}

std::vector<HidPluggedInterface> CGoneReports::Take() {
    std::lock_guard lock(m_mutex);
    m_waiting.Reset();
    return std::exchange(m_reports, {});
}

HidGoneListener CGoneReports::ListenerFor(std::shared_ptr<CGoneReports> reports) {
    return
        [reports = std::move(reports)](const HidPluggedInterface& gone) { reports->Report(gone); };
}

// ---- CDeviceDiscovery ----

CDeviceDiscovery::CDeviceDiscovery(std::shared_ptr<CSlotList> slots, WindowHandle window,
                                   DiscoveryOptions options)
    : m_slots(std::move(slots)), m_window(window), m_options(std::move(options)) {
    if (m_options.busFolder.empty()) m_options.busFolder = VirtualBusFolder();
    if (m_options.backends.empty())
        m_options.backends = {MakeHidrawBackend(), MakeVirtualHidBackend(m_options.busFolder)};
    if (!m_options.goneReports) m_options.goneReports = std::make_shared<CGoneReports>();
}

CDeviceDiscovery::~CDeviceDiscovery() = default;

CWorkerThread::Body CDeviceDiscovery::ThreadBody(std::shared_ptr<CDeviceDiscovery> discovery) {
    return [discovery](const CManualResetEvent& stop) { discovery->Run(stop); };
}

void CDeviceDiscovery::Run(const CManualResetEvent& stop) {
    CDeviceChangeWatch watch(m_options.busFolder, m_options.useUdev);
    int retries = ScanPass(stop, {}) ? 0 : 1;
    for (;;) {
        const int timeoutMs = WaitTimeoutMs(retries, watch.SeesEveryChange());
        const ChangeWaitResult result =
            watch.Wait(stop, m_options.goneReports->Waiting(), timeoutMs);
        m_wakeCount.fetch_add(1, std::memory_order_relaxed);
        if (result == ChangeWaitResult::Stopped) break;
        retries = ScanPass(stop, watch.TakeRemoved()) ? 0 : retries + 1;
    }
    DebugOutput("抓取设备线程设定退出");
}

// A failure is retried at once after retryMs; one that persists (a node we may not
// open) backs off to the slow look, so it never keeps the thread busy.
int CDeviceDiscovery::WaitTimeoutMs(int retries, bool seesEveryChange) const {
    const int slow = std::max(m_options.fallbackPollMs, m_options.retryMs);
    if (retries > 0) {
        const int shift = std::min(retries - 1, 16);
        return static_cast<int>(
            std::min<std::int64_t>(std::int64_t{m_options.retryMs} << shift, slow));
    }
    return seesEveryChange ? kInfiniteTimeout : m_options.fallbackPollMs;
}

bool CDeviceDiscovery::ScanPass(const CManualResetEvent& stop,
                                const std::vector<std::string>& removed) {
    m_passCount.fetch_add(1, std::memory_order_relaxed);
    // Departures the watch and the channels saw come first, so that a device plugged in
    // again in the meantime attaches in this same pass.
    DetachRemoved(stop, removed);
    DetachGone(stop);
    const std::size_t backendCount = m_options.backends.size();
    Listing present(backendCount);
    std::vector<bool> listed(backendCount, false);
    bool complete = true;
    for (std::size_t b = 0; b < backendCount; ++b) {
        listed[b] = m_options.backends[b]->EnumeratePlugs(present[b]);
        complete = complete && listed[b];
    }
    if (!complete) DebugOutput("设备枚举失败，稍后重试");
    // The second look after a gone report comes soon, not with the next change.
    if (m_recheckPending) complete = false;
    // A failed listing only skips what it would have listed: the others still attach,
    // and every slot is still checked for presence.
    if (m_slots->AnyFree() && !ProbeArrivals(stop, present)) complete = false;
    if (!m_announced) {
        m_announced = true;
        PostMessage(m_window, AppMessages().instance, 0, 0);
    }
    // Another plug at a connected slot's path takes the slot once the old one left.
    if (CheckPresence(stop, present, listed) && m_slots->AnyFree() && !ProbeArrivals(stop, present))
        complete = false;
    return complete;
}

bool CDeviceDiscovery::ProbeArrivals(const CManualResetEvent& stop, const Listing& present) {
    bool allProbed = true;
    HidInterface scratch(m_options.backends);
    for (const auto& interfaces : present) {
        for (const HidPluggedInterface& found : interfaces) {
            if (stop.IsSet()) return allProbed;
            const HidPathIds ids = ParseDevicePath(found.path);
            if (!m_slots->HasFreeCandidate(ids.vendorId, ids.productId, ids.interfaceNumber,
                                           ids.collectionNumber))
                continue;
            if (!scratch.OpenInterface(found.path, true, false, true, false)) {
                DebugOutput("设备打开失败：" + scratch.LastOpenError());
                // A device that is gone (the file of a server that ended) is looked at
                // again when something changes, not retried.
                if (!scratch.LastOpenFoundGone()) allProbed = false;
                continue;
            }
            const HidInterfaceId probe = scratch.Identity();
            const std::string plugId = scratch.PlugId();
            const std::uint16_t version = scratch.Attributes().version;
            scratch.CloseInterface();
            // Plugged in again since the listing: the next look sees the new plug.
            if (!plugId.empty() && !found.plugId.empty() && plugId != found.plugId) {
                allProbed = false;
                continue;
            }
            const int slot = m_slots->FindFree(probe);
            if (slot < 0) continue;
            m_slots->Connect(static_cast<std::size_t>(slot), found.path, found.plugId, version);
            SendMessage(m_window, AppMsg::DeviceArrived, static_cast<WPARAM>(slot), 0, &stop);
        }
    }
    return allProbed;
}

void CDeviceDiscovery::Detach(const CManualResetEvent& stop, std::size_t slot) {
    m_slots->Free(slot);
    SendMessage(m_window, AppMsg::DeviceLeft, static_cast<WPARAM>(slot), 0, &stop);
}

// Even when something came back at the path since: it may be the same device plugged in
// again, which needs a fresh attach, and plug ids cannot always tell.
void CDeviceDiscovery::DetachRemoved(const CManualResetEvent& stop,
                                     const std::vector<std::string>& removed) {
    for (const std::size_t slot : m_slots->ConnectedSlots()) {
        if (stop.IsSet()) return;
        const std::string path = m_slots->At(slot).path;
        if (std::any_of(removed.begin(), removed.end(),
                        [&](const std::string& prefix) { return path.starts_with(prefix); }))
            Detach(stop, slot);
    }
}

// The reported slots leave. The server or device behind them may have taken others
// down with it, without a trace in the listing (a simulator that was killed leaves its
// files): every other connected slot is opened to see whether it is still there, and
// once more on the next pass, soon after. A process that dies releases its connections
// before its listening sockets, so the first look may still get through.
void CDeviceDiscovery::DetachGone(const CManualResetEvent& stop) {
    const std::vector<HidPluggedInterface> reports = m_options.goneReports->Take();
    if (reports.empty() && !m_recheckPending) return;
    m_recheckPending = !reports.empty();
    HidInterface scratch(m_options.backends);
    for (const std::size_t slot : m_slots->ConnectedSlots()) {
        if (stop.IsSet()) return;
        const DeviceSlot s = m_slots->At(slot);
        const bool reported =
            std::any_of(reports.begin(), reports.end(),
                        [&](const HidPluggedInterface& r) { return Names(r, s); });
        if (!reported && StillPlugged(scratch, s)) continue;
        DebugOutput("设备已断开：" + s.path);
        Detach(stop, slot);
    }
}

// Opened with no access rights: false when the open says the device is gone or reaches
// another plug. An open that fails for another reason (busy, denied) says nothing.
bool CDeviceDiscovery::StillPlugged(HidInterface& scratch, const DeviceSlot& slot) {
    if (!scratch.OpenInterface(slot.path, false, false, true, false))
        return !scratch.LastOpenFoundGone();
    const std::string plug = scratch.PlugId();
    scratch.CloseInterface();
    return plug.empty() || slot.plugId.empty() || plug == slot.plugId;
}

bool CDeviceDiscovery::CheckPresence(const CManualResetEvent& stop, const Listing& present,
                                     const std::vector<bool>& listed) {
    bool freed = false;
    for (const std::size_t slot : m_slots->ConnectedSlots()) {
        if (stop.IsSet()) return freed;
        const DeviceSlot s = m_slots->At(slot);
        bool gone = false;
        for (std::size_t b = 0; b < m_options.backends.size(); ++b) {
            if (!m_options.backends[b]->Owns(s.path)) continue;
            // A backend that could not list says nothing about its interfaces.
            gone = listed[b] && !StillListed(present[b], s);
            break;
        }
        if (!gone) continue;
        Detach(stop, slot);
        freed = true;
    }
    return freed;
}
