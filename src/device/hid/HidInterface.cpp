/*
 * Gives callers one HID interface at a time, opened through whichever backend owns its path, and
 * lets another thread close it while reads and writes run. The connection, its abort event and its
 * gone state live together in a session guarded by the session mutex. Each read or write copies
 * the session through PendingIo and counts itself; CloseInterface swaps the session out, sets the
 * abort event and waits for that count to reach zero. When a failed transfer or open finds the
 * device gone, the gone listener is told, once per session. Listing keeps a separate path list
 * walked with a cursor.
 */
#include "device/hid/HidInterface.h"

#include <utility>

#include "device/hid/UsageDecoder.h"
#include "platform/Platform.h"

// Counts one read or write for the time it runs and lends it the session.
struct HidInterface::PendingIo {
    // The copy shares ownership of the connection and abort event, so a close that swaps the
    // session out cannot destroy them under this I/O. Only a live session is counted, and the
    // destructor's early return keeps the count balanced.
    explicit PendingIo(HidInterface& owner) : m_owner(owner) {
        std::lock_guard lock(owner.m_sessionMutex);
        session = owner.m_session;
        if (session.connection) ++owner.m_ioInProgress;
    }
    ~PendingIo() {
        if (!session.connection) return;
        session = {};  // released before a waiting close is told, so the close is the last owner
        std::lock_guard lock(m_owner.m_sessionMutex);
        // Reaching zero wakes every CloseInterface waiting on the condition.
        if (--m_owner.m_ioInProgress == 0) m_owner.m_ioLeft.notify_all();
    }
    PendingIo(const PendingIo&) = delete;
    PendingIo& operator=(const PendingIo&) = delete;

    Session session;

private:
    HidInterface& m_owner;
};

HidInterface::HidInterface() : HidInterface(DefaultHidBackends()) {}

HidInterface::HidInterface(std::vector<std::shared_ptr<IHidBackend>> backends)
    : m_backends(std::move(backends)) {}

HidInterface::~HidInterface() {
    CloseInterface();
}

bool HidInterface::ListHidInterfaces() {
    // Cleared first, so after a failed listing only the paths of backends that succeeded remain;
    // null backends are skipped and do not count as failures.
    ClearInterfaceList();
    bool listedAll = true;
    for (const std::shared_ptr<IHidBackend>& backend : m_backends) {
        std::vector<std::string> paths;
        if (!backend) continue;
        if (!backend->Enumerate(paths)) {
            DebugOutput("ListHidInterfaces: a HID backend could not list its interfaces\n");
            listedAll = false;
            continue;
        }
        m_paths.insert(m_paths.end(), paths.begin(), paths.end());
    }
    return listedAll;
}

std::optional<std::string> HidInterface::NextInterfacePath() {
    // Returns each listed path once, in backend order, then nullopt until the list is rebuilt or
    // cleared.
    if (m_cursor >= m_paths.size()) return std::nullopt;
    return m_paths[m_cursor++];
}

void HidInterface::ClearInterfaceList() {
    m_paths.clear();
    m_cursor = 0;
}

std::size_t HidInterface::PathCount() const {
    return m_paths.size();
}

bool HidInterface::OpenInterface(const std::string& path, bool wantRead, bool wantWrite,
                                 bool wantOverlapped, bool readShareOnly) {
    // Kept so ReopenInterface can open the same path again with the same access.
    m_path = path;
    m_wantRead = wantRead;
    m_wantWrite = wantWrite;
    m_wantOverlapped = wantOverlapped;  // every read and write here can time out and abort
    m_readShareOnly = readShareOnly;    // no share modes on this platform
    return ReopenInterface();
}

bool HidInterface::ReopenInterface() {
    // The previous connection is closed, and its I/O drained, before the new one is tried, even if
    // the new open fails.
    CloseInterface();
    IHidBackend* backend = BackendFor(m_path);
    // Stays the error text when no backend owns the path.
    HidOpenFailure failure{"no HID backend serves " + m_path};
    std::unique_ptr<IHidConnection> connection =
        backend ? backend->OpenPlug(m_path, m_wantRead, m_wantWrite, failure) : nullptr;
    if (!connection) {
        m_lastOpenError = failure.text;
        m_lastOpenFoundGone = failure.deviceGone;
        DebugOutput("OpenInterface: " + failure.text + "\n");
        // No plug id is known here, so the listener gets the path with an empty plug id.
        if (failure.deviceGone) TellGone({m_path, {}});
        return false;
    }
    m_lastOpenError.clear();
    m_lastOpenFoundGone = false;
    m_attributes = connection->Attributes();
    m_caps = connection->Collection();
    // Interface and collection numbers come from the path text, not from the connection.
    const HidPathIds ids = ParseDevicePath(m_path);
    m_interfaceNumber = ids.interfaceNumber;
    m_collectionNumber = ids.collectionNumber;
    BuildInputItems();
    // Readers see the session only after attributes, ids and input items are set. A fresh gone
    // state lets this connection be reported gone again.
    std::lock_guard lock(m_sessionMutex);
    auto gone = std::make_shared<GoneState>();
    gone->path = m_path;
    m_session = {std::move(connection), std::make_shared<CManualResetEvent>(), std::move(gone)};
    return true;
}

void HidInterface::CloseInterface() {
    std::unique_lock lock(m_sessionMutex);
    // Swapping first makes new reads and writes find no connection. The abort event cuts short
    // those already running, and the wait lets them finish before the connection is released.
    Session closing = std::exchange(m_session, {});
    if (closing.abort) closing.abort->Set();
    m_ioLeft.wait(lock, [this] { return m_ioInProgress == 0; });
    // Released before the old session is dropped, so closing the connection does not hold up
    // IsOpen or new I/O.
    lock.unlock();
    closing = {};  // the last owner now: the connection closes here
}

bool HidInterface::IsOpen() const {
    std::lock_guard lock(m_sessionMutex);
    return m_session.connection != nullptr;
}

std::string HidInterface::LastOpenError() const {
    return m_lastOpenError;
}

std::string HidInterface::PlugId() const {
    std::lock_guard lock(m_sessionMutex);
    return m_session.connection ? m_session.connection->PlugId() : std::string();
}

void HidInterface::SetGoneListener(HidGoneListener listener) {
    std::lock_guard lock(m_sessionMutex);
    m_goneListener = std::move(listener);
}

void HidInterface::CheckGone(const Session& session) {
    // told is shared by every copy of this session, so failing transfers on several threads report
    // the device at most once per open.
    if (!session.connection->DeviceGone() || session.gone->told.exchange(true)) return;
    DebugOutput("HID device gone: " + session.gone->path + "\n");
    TellGone({session.gone->path, session.connection->PlugId()});
}

void HidInterface::TellGone(const HidPluggedInterface& gone) {
    HidGoneListener listener;
    {
        // Copied under the mutex and called without it, so the listener may call methods that take
        // the session mutex.
        std::lock_guard lock(m_sessionMutex);
        listener = m_goneListener;
    }
    if (listener) listener(gone);
}

bool HidInterface::ReadReport(std::size_t length, std::uint8_t* buffer, int timeoutMs,
                              std::size_t& bytesRead) {
    bytesRead = 0;
    // A null buffer or zero length fails before any I/O and leaves bytesRead at 0.
    if (!buffer || length == 0) return false;
    PendingIo io(*this);
    if (!io.session.connection) return false;
    bytesRead = io.session.connection->Read({buffer, length}, timeoutMs, *io.session.abort);
    // A zero count covers time-out, abort and error alike; only the connection's DeviceGone flag
    // separates a lost device from the others.
    if (bytesRead == 0) CheckGone(io.session);
    return bytesRead > 0;
}

bool HidInterface::WriteReport(std::size_t length, const std::uint8_t* buffer, int timeoutMs,
                               std::size_t& bytesWritten) {
    bytesWritten = 0;
    if (!buffer || length == 0) return false;
    PendingIo io(*this);
    if (!io.session.connection) return false;
    if (!io.session.connection->Write({buffer, length}, timeoutMs, *io.session.abort)) {
        CheckGone(io.session);
        return false;
    }
    // Whole report or nothing: a successful write reports the full length.
    bytesWritten = length;
    return true;
}

bool HidInterface::SetOutputReport(std::span<const std::uint8_t> report) {
    PendingIo io(*this);
    if (!io.session.connection || report.empty()) return false;
    if (io.session.connection->SetOutputReport(report)) return true;
    CheckGone(io.session);
    return false;
}

bool HidInterface::DecodeInputUsages(std::span<const std::uint8_t> report) {
    // Uses the caps and input items from the last successful open.
    return DecodeInputItems(m_caps, m_inputItems, report);
}

HidInterfaceId HidInterface::Identity() const {
    return {.vendorId = m_attributes.vendorId,
            .productId = m_attributes.productId,
            .interfaceNumber = m_interfaceNumber,
            .collectionNumber = m_collectionNumber,
            .usagePage = m_caps.usagePage,
            .usage = m_caps.usage};
}

IHidBackend* HidInterface::BackendFor(const std::string& path) const {
    // The first non-null backend that owns the path wins, so backend order decides overlaps.
    for (const std::shared_ptr<IHidBackend>& backend : m_backends)
        if (backend && backend->Owns(path)) return backend.get();
    return nullptr;
}

void HidInterface::BuildInputItems() {
    m_inputItems = ::BuildInputItems(m_caps);
}
