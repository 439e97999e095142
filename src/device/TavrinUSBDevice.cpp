// The device model's base: identity, channels, the frame it sends, the requests it hands
// to the UI thread, and the operations with their base behaviour.
#include "device/TavrinUSBDevice.h"

#include <algorithm>

#include "device/light/LightTables.h"
#include "model/KeyFunctionTables.h"
#include "platform/Platform.h"
#include "profile/ProfileData.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileList.h"

namespace {

// After a failed light frame, PushLightFrame sends no frames until this many ticks of the light
// engine's clock (Now) have passed since the failure.
constexpr std::uint32_t kFrameBackOffMs = 200;

}  // namespace

// Delegates with the standard HID backends and no light engine, so the two-argument constructor
// makes the base CLightEngine.
CTavrinUSBDevice::CTavrinUSBDevice() : CTavrinUSBDevice(DefaultHidBackends()) {}

// Members start in declaration order: both channels exist before the sync listener takes
// m_syncChannel, and m_alive is made before m_aliveToken copies it.
CTavrinUSBDevice::CTavrinUSBDevice(const std::vector<std::shared_ptr<IHidBackend>>& backends,
                                   std::unique_ptr<CLightEngine> light)
    : m_commandChannel(backends),
      m_syncChannel(backends),
      m_light(light ? std::move(light) : std::make_unique<CLightEngine>()),
      m_syncListener(m_syncChannel, [this](std::uint16_t usage) { OnSyncUsage(usage); }),
      m_alive(std::make_shared<CTavrinUSBDevice*>(this)),
      m_aliveToken(m_alive) {
    // The light engine checks the command channel before it renders output, and calls PostLedFrame
    // on its own thread after each frame.
    m_light->SetOutputOpen([this] { return m_commandChannel.IsOpen(); });
    m_light->SetFrameListener([this] { PostLedFrame(); });
}

CTavrinUSBDevice::~CTavrinUSBDevice() {
    // Reset first, so a call a worker posts or has queued finds the token expired and returns,
    // even while the threads below are still stopping.
    m_alive.reset();  // calls posted by the workers find the device gone
    StopThreads();
    m_commandChannel.Close();
}

void CTavrinUSBDevice::StopThreads() {
    // Light thread first, then sync thread; this function is public so that every kind can call it
    // from its own destructor before its members go.
    m_light->StopLightThread();
    m_syncListener.Stop();
}

// ---- Identity and settings ----

void CTavrinUSBDevice::SetIdentity(const DeviceIdentity& identity) {
    m_identity = identity;
    m_kindCode = identity.kindCode;
    m_subKind = identity.subKind;
}

void CTavrinUSBDevice::SetPowerView(IDevicePowerView* view) {
    m_powerView = view;
    // The view shows the state right away, including a state set before any view was attached.
    if (m_powerView != nullptr) m_powerView->ShowPowerLayout(m_powerState);
}

void CTavrinUSBDevice::SetPowerState(int state) {
    m_powerState = state;
    if (m_powerView != nullptr) m_powerView->ShowPowerLayout(m_powerState);
}

void CTavrinUSBDevice::SetLedCount(int count) {
    m_light->SetLedCount(count);
}

void CTavrinUSBDevice::SetLightInfo(std::uint32_t first, std::uint32_t second,
                                    std::uint32_t third) {
    m_light->SetLightInfo(first, second, third);
}

void CTavrinUSBDevice::SetKeyMap(const std::map<int, int>& keyMap) {
    m_keyMap = keyMap;
}

void CTavrinUSBDevice::SelectKey(int index) {
    m_selectedIndex = index;
    NotifyChange(DeviceChange::KeySelected);
}

// ---- Keys and macros ----

std::optional<KeyRecord> CTavrinUSBDevice::SelectedKeyRecord() const {
    // m_selectedIndex starts at -1, so there is no record until SelectKey sets an index that is in
    // range.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_keys.size()))
        return std::nullopt;
    return m_keys[static_cast<std::size_t>(m_selectedIndex)];
}

bool CTavrinUSBDevice::StoreKeyAssignment(const KeyRecord& record) {
    CBasicProfiledata* profile = KeyProfile();
    // SelectedKeyRecord checks the index range, so the indexing below stays inside m_keys.
    if (profile == nullptr || !SelectedKeyRecord()) return false;
    KeyRecord& key = m_keys[static_cast<std::size_t>(m_selectedIndex)];
    // Only the assignment is taken from `record`; the key keeps its own position. For example, a
    // record copied from position 3 onto the key at position 7 stays at 7.
    const std::uint16_t position = key.current.position;
    key.current = record.current;
    key.current.position = position;
    profile->StoreKeyList(m_keys);
    NotifyChange(DeviceChange::KeyMarks);
    return true;
}

bool CTavrinUSBDevice::UsesMacro(int index) const {
    return std::ranges::any_of(m_keys, [index](const KeyRecord& key) {
        // A key uses macro `index` only when its type is a macro function and param1 holds that
        // index.
        return IsMacroFunction(key.current.type) && key.current.param1 == index;
    });
}

bool CTavrinUSBDevice::RenumberMacroKeys(int deletedIndex) {
    CBasicProfiledata* profile = KeyProfile();
    if (profile == nullptr || deletedIndex < 0) return false;
    bool changed = false;
    // The renumbering call comes before `|| changed`, so it runs for every key; written the other
    // way round, short-circuiting would skip the keys after the first change.
    for (KeyRecord& key : m_keys) changed = RenumberMacroKey(key, deletedIndex) || changed;
    if (changed) profile->StoreKeyList(m_keys);
    // The other profiles of the kind name macros of the same store by index.
    const std::string folder = GetProfileFolder();
    CProfileList list(folder, GetDefaultProfilePath());
    if (list.Init()) {
        for (const ProfileListEntry& entry : list.Entries()) {
            const std::string path = ProfileFilePath(folder, entry.uuid);
            // This device's own file is skipped: its records were renumbered in memory above and
            // go to the file with SaveProfile. A failure on another file is only logged and does
            // not change the result.
            if (path.empty() || path == profile->GetProfilePath()) continue;
            if (!RenumberMacroKeysInProfileFile(path, deletedIndex))
                DebugOutput("macro keys of another profile not renumbered");
        }
    }
    if (changed) NotifyChange(DeviceChange::KeyMarks);
    return changed;
}

void CTavrinUSBDevice::SetDeviceIndex(int index) {
    m_deviceIndex = index;
}

int CTavrinUSBDevice::GetDeviceIndex() const {
    return m_deviceIndex;
}

std::string CTavrinUSBDevice::GetProfileFolder() const {
    return ::GetProfileFolder(m_kindName);
}

std::string CTavrinUSBDevice::GetDefaultDataFolder() const {
    return ::GetDefaultDataFolder();
}

std::string CTavrinUSBDevice::GetDefaultProfilePath() const {
    return ::GetDefaultProfilePath(m_kindName);
}

// ---- Writes ----

bool CTavrinUSBDevice::LinkUsable() {
    // In wired mode the link always counts as usable; only wireless mode queries it.
    return !m_commandChannel.WirelessMode() || m_commandChannel.QueryLink();
}

WriteOutcome CTavrinUSBDevice::WriteTransaction(const std::function<int()>& body) {
    // Each check can stop the transaction part-way: once the link is lost, no later step is sent.
    if (!LinkUsable()) return WriteOutcome::LinkLost;
    const int begin = m_commandChannel.BeginTransfer();
    if (!LinkUsable()) return WriteOutcome::LinkLost;
    // The body runs whatever begin returned; a failed begin shows only in the outcome.
    const int write = body();
    if (!LinkUsable()) return WriteOutcome::LinkLost;
    const int end = m_commandChannel.EndTransfer();
    // Written needs all three results to equal kResultOk.
    const bool ok = begin == kResultOk && write == kResultOk && end == kResultOk;
    return ok ? WriteOutcome::Written : WriteOutcome::Failed;
}

// ---- Frames ----

void CTavrinUSBDevice::PushLightFrame() {
    // With light control at 0, no frames go to the device.
    if (m_light->GetLightControl() == 0) return;
    if (m_commandChannel.WirelessMode() || !m_commandChannel.IsOpen()) return;
    if (m_frameBackOff) {
        // Both ticks are unsigned 32-bit, so the difference stays correct when the clock wraps.
        if (Now() - m_frameBackOffStart < kFrameBackOffMs) return;
        m_frameBackOff = false;
    }
    const std::vector<std::uint32_t> colours = m_light->GetLedColours();
    std::vector<std::uint8_t> frame;
    // Three bytes per LED (red, green, blue), each scaled by the colour's intensity, so 10 LEDs
    // make a 30-byte frame.
    frame.reserve(colours.size() * 3);
    for (const std::uint32_t colour : colours) {
        const unsigned intensity = LedIntensity(colour);
        frame.push_back(ScaleByIntensity(LedRed(colour), intensity));
        frame.push_back(ScaleByIntensity(LedGreen(colour), intensity));
        frame.push_back(ScaleByIntensity(LedBlue(colour), intensity));
    }
    if (m_commandChannel.StreamLightFrame(frame) != kResultOk) {
        // The device is given 200 ms; on the UI thread the frames pause instead of a sleep.
        m_frameBackOff = true;
        m_frameBackOffStart = Now();
    }
}

// ---- Requests of the worker threads ----

void CTavrinUSBDevice::NotifyChange(DeviceChange change) {
    // Without a listener the change is dropped.
    if (m_changeListener) m_changeListener(change);
}

void CTavrinUSBDevice::PostLedFrame() {
    // exchange returns the previous flag: while a request is still queued, later frames post
    // nothing. The UI call clears the flag before it notifies, so a frame rendered during the
    // notification can post again.
    if (m_framePosted.exchange(true)) return;  // one request at a time
    // The lambda holds only the weak token, never `this`, so a device destroyed before the UI
    // thread runs it is not touched.
    const std::weak_ptr<CTavrinUSBDevice*> alive = m_aliveToken;
    const bool posted = UiPost([alive] {
        const auto device = alive.lock();
        if (!device) return;
        (*device)->m_framePosted.store(false);
        (*device)->NotifyChange(DeviceChange::LedFrame);
    });
    // When the post fails, the flag is cleared so that the next frame can try again.
    if (!posted) m_framePosted.store(false);
}

void CTavrinUSBDevice::OnSyncUsage(std::uint16_t usage) {
    // Any usage other than kSyncUsageReadState is ignored.
    if (usage != kSyncUsageReadState) return;
    DebugOutput("接收到自动添加设备的同步信息要求\n");
    PostReadStateRequest();
}

unsigned CTavrinUSBDevice::SyncTimerIntervalMs() const {
    return 500;
}

void CTavrinUSBDevice::PostReadStateRequest() {
    const std::weak_ptr<CTavrinUSBDevice*> alive = m_aliveToken;
    // The interval is read on the sync thread when the call is posted, so a kind's override
    // decides it.
    const unsigned intervalMs = SyncTimerIntervalMs();
    UiPost([alive, intervalMs] {
        const auto device = alive.lock();
        if (!device) return;
        const auto& listener = (*device)->m_readStateListener;
        // With no listener, or one that cannot start its timer, the request is only logged.
        if (!listener || !listener(intervalMs))
            DebugOutput("device sync: no selector entry in a window, timer 1002 not started\n");
    });
}

// ---- Operations the kinds override; the base does nothing ----

int CTavrinUSBDevice::ApplyLightInfo() {
    return 0;
}
void CTavrinUSBDevice::OpenDevice() {}
void CTavrinUSBDevice::ReadDeviceState() {}
void CTavrinUSBDevice::OnEntryTimer1003() {}
void CTavrinUSBDevice::OnEntryTimer1004() {}
void CTavrinUSBDevice::ReadPowerStatus() {}
int CTavrinUSBDevice::LoadProfile() {
    return 0;
}
void CTavrinUSBDevice::RefreshPanels() {
    // Even the base tells the page, so its panels show their values again.
    NotifyChange(DeviceChange::Panels);
}
void CTavrinUSBDevice::FixMacroKeys() {}
void CTavrinUSBDevice::LoadDefaultProfile() {}
int CTavrinUSBDevice::WriteKeyTable(int, const std::vector<KeyRecord>&) {
    return 0;
}
int CTavrinUSBDevice::WriteCurrentKeyTable(int) {
    return 0;
}
int CTavrinUSBDevice::DownloadMacros() {
    return 0;
}
int CTavrinUSBDevice::WriteStateRecord(int, int, int, int, int) {
    return 0;
}
void CTavrinUSBDevice::LoadNameLists() {}
void CTavrinUSBDevice::AssignProfileFiles() {}
std::string CTavrinUSBDevice::GetProfilePath() const {
    return {};
}
void CTavrinUSBDevice::SaveProfile() {}
