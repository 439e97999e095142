/*
 * Builds, at window initialisation, one power panel, device page and selector entry for each kind
 * page row that has a matching device-type row, then maps discovery's attach and detach of slots
 * onto those prebuilt devices. The slot list and the gone-report sink are shared pointers, handed
 * to the discovery worker and to every built device's channels. The selection is held by the
 * entries themselves: the first visible, selected entry is the current one, and m_selection only
 * records the last choice. BuildKindPages must run before DiscoveryThreadBody, because the
 * discovery takes the main window handle stored there.
 */
#include "app/DeviceSelector.h"

#include <optional>

#include "app/DeviceOptionUI.h"
#include "device/TavrinUSBDevice.h"
#include "pages/DevicePageUI.h"
#include "platform/Platform.h"
#include "ui/UILib.h"

namespace {

// Built once for each kind page; its index in "device_power_switch" is what the entry stores as
// its power page.
constexpr const char* kPowerPanelLayout = "XML\\CustomControlXML\\MpDevicePower.xml";
constexpr const char* kEntryLayoutName = "device_select_layout";
constexpr const char* kDeviceSwitchName = "device_switch";
constexpr const char* kPowerSwitchName = "device_power_switch";
constexpr const char* kNoDeviceName = "No_device_Link";

// The kind's attach or detach line; a kind without one, or a code of no kind, writes none.
void WriteKindText(int kindCode, const char* DeviceKindInfo::*text) {
    // The pointer-to-member selects attachedText or detachedText, so one helper serves both
    // messages; a null kind or a null line writes nothing.
    const DeviceKindInfo* kind = KindInfoOfCode(kindCode);
    if (kind != nullptr && kind->*text != nullptr) DebugOutput(kind->*text);
}

// The identity a device is compared with and stamped with: the type row gives the fixed fields,
// and the slot overlays its live path, version and connected flag, normalised to 0 or 1.
DeviceIdentity IdentityOf(const DeviceSlot& slot) {
    DeviceIdentity identity = DeviceIdentity::FromRow(slot.row);
    identity.connected = slot.connected ? 1 : 0;
    identity.path = slot.path;
    identity.version = slot.version;
    return identity;
}

// Same vendor, product and kind: how a notification interface finds its device.
bool SameProduct(const DeviceIdentity& identity, const DeviceTypeRow& row) {
    // subKind is not compared, so a notification slot matches the device whose identity came from
    // a row of another sub-kind of the same product.
    return identity.vendorId == row.vendorId && identity.productId == row.productId &&
           identity.kindCode == row.kindCode;
}

// When the control is not a T, the unique_ptr still owns it and destroys it on return, and null
// comes back; otherwise ownership moves into a unique_ptr<T>.
template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<CControlUI> control) {
    if (dynamic_cast<T*>(control.get()) == nullptr) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(control.release()));
}

}  // namespace

// Both are created here so that BuildKindPage can give every device's channels the gone sink and
// DiscoveryThreadBody can hand out the slot list.
CDeviceSelector::CDeviceSelector()
    : m_slots(std::make_shared<CSlotList>()), m_goneReports(std::make_shared<CGoneReports>()) {}

CDeviceSelector::~CDeviceSelector() = default;

void CDeviceSelector::SetHooks(SelectorHooks hooks) {
    m_hooks = std::move(hooks);
}

// ---- Building ----

void CDeviceSelector::BuildKindPages(CPaintManagerUI& manager, IDialogBuilderCallback& callback,
                                     WindowHandle mainWindow, const std::string& profileText) {
    // Each lookup may fail and leave null; BuildKindPage then returns false for every page, and
    // the entry functions read a missing entry layout as zero entries.
    m_manager = &manager;
    m_callback = &callback;
    m_mainWindow = mainWindow;
    m_profileText = profileText;
    m_entryLayout = dynamic_cast<CContainerUI*>(manager.FindControl(kEntryLayoutName));
    m_deviceSwitch = dynamic_cast<CTabLayoutUI*>(manager.FindControl(kDeviceSwitchName));
    m_powerSwitch = dynamic_cast<CTabLayoutUI*>(manager.FindControl(kPowerSwitchName));
    m_noDeviceNotice = manager.FindControl(kNoDeviceName);
    // For each kind page row, the first device-type row with the same vendor, product, kind and
    // sub-kind supplies the row index. A page row with no match builds nothing, and pages are
    // built in kKindPageRows order.
    for (const KindPageRow& page : kKindPageRows) {
        for (std::size_t r = 0; r < kDeviceTypeRowCount; ++r) {
            const DeviceTypeRow& row = kDeviceTypeRows[r];
            if (row.vendorId == page.vendorId && row.productId == page.productId &&
                row.kindCode == page.kindCode && row.subKind == page.subKind) {
                BuildKindPage(static_cast<int>(r), page.subKind);
                break;
            }
        }
    }
    // Every entry starts hidden, so this turns off every device's light frames and shows the
    // no-device notice until the first attach.
    UpdatePagesShown();
    UpdateNoDeviceNotice();
}

bool CDeviceSelector::BuildKindPage(int row, int subKind) {
    // Returns false when a target container is missing or the row is outside the type table.
    if (m_manager == nullptr || m_entryLayout == nullptr || m_deviceSwitch == nullptr ||
        m_powerSwitch == nullptr || row < 0 || row >= static_cast<int>(kDeviceTypeRowCount))
        return false;
    // Maps a type row and a sub-kind to a kind page row; a negative result means the type has no
    // page.
    const int pageRow =
        KindPageRowForType(static_cast<std::size_t>(row), static_cast<std::uint32_t>(subKind));
    if (pageRow < 0) return false;
    const KindPageRow& kind = kKindPageRows[pageRow];
    // kKindPageRows and kDevicePageRows share an index: the first describes the entry side, the
    // second the page side.
    const DevicePageRow& page = kDevicePageRows[pageRow];

    // All three layouts are built before anything is added. On a failure, the ones already built
    // are destroyed when their unique_ptrs leave scope, so neither switch changes.
    CDialogBuilder builder;
    auto power = builder.Create(kPowerPanelLayout, {}, m_callback, m_manager);
    auto entry =
        Downcast<CDeviceOptionUI>(builder.Create(kind.entryLayout, {}, m_callback, m_manager));
    auto devicePage =
        Downcast<CDevicePageUI>(builder.Create(page.pageLayout, {}, m_callback, m_manager));
    if (!power || !entry || !devicePage) {
        DebugOutput("设备页面创建失败：" + std::string(kind.kindName));
        return false;
    }

    // The switch takes ownership and returns the raw control; its index is read back when the
    // entry's power page is set.
    CControlUI* powerPanel = m_powerSwitch->Add(std::move(power));
    m_powerPanels.push_back(powerPanel);

    devicePage->SetPageLayoutName(page.pageLayout);
    CTavrinUSBDevice& device = devicePage->Model();
    device.SetKeyCount(page.keyCount);
    device.SetLedCount(page.ledCount);
    device.SetPowerState(page.powerState);
    // Null when the power layout's root does not implement IDevicePowerView.
    device.SetPowerView(dynamic_cast<IDevicePowerView*>(powerPanel));
    device.SetSpareValue(page.spare);
    device.SetProfileText(m_profileText);
    device.SetKindName(kind.kindName);
    // The slot at the type row's index gives the starting identity, so the slot list is indexed
    // like the type table.
    device.SetIdentity(IdentityOf(m_slots->At(static_cast<std::size_t>(row))));
    device.SetDeviceIndex(kind.deviceIndex);
    device.SetLightConfigStem(page.lightConfigStem);
    // A channel that finds its device gone says so, and discovery lets the slot go.
    device.CommandChannel().Interface().SetGoneListener(CGoneReports::ListenerFor(m_goneReports));
    device.SyncChannel().Interface().SetGoneListener(CGoneReports::ListenerFor(m_goneReports));
    // Bound once the page is in the window, where its controls can be looked up.
    auto* added = static_cast<CDevicePageUI*>(m_deviceSwitch->Add(std::move(devicePage)));
    added->BindKeyLayout();
    m_pages.push_back(added);
    // The kind page rows are in the kind table's order.
    m_devices[static_cast<std::size_t>(pageRow)].push_back(&device);

    // The entry is added last and stays hidden. It keeps its page's index in "device_switch" and
    // its power page's index, which SelectBoundPage and ShowPowerPageOf look up later.
    auto* option = static_cast<CDeviceOptionUI*>(m_entryLayout->Add(std::move(entry)));
    option->SetSyncOptionVisible(false);
    option->SetGroup(kind.tabGroup);
    option->BindPage(kDeviceSwitchName, m_deviceSwitch->GetItemIndex(added));
    option->SetPowerPage(kind.powerContainer, m_powerSwitch->GetItemIndex(powerPanel));
    option->SetKind(kind.kindCode, kind.subKind);
    option->SetVisible(false);
    option->SetName(kind.kindName);
    option->LinkDevice(&device);
    option->SetPreviewPanel(added->GetKeyLayoutPanel());
    return true;
}

CWorkerThread::Body CDeviceSelector::DiscoveryThreadBody(DiscoveryOptions options) {
    // When the caller supplies no sink, discovery shares the one the channels report to. Each call
    // replaces m_discovery, so Discovery() gives only the latest body's discovery.
    if (!options.goneReports) options.goneReports = m_goneReports;
    m_discovery = std::make_shared<CDeviceDiscovery>(m_slots, m_mainWindow, std::move(options));
    return CDeviceDiscovery::ThreadBody(m_discovery);
}

// ---- Attach and detach ----

void CDeviceSelector::AttachSlot(int slot) {
    // A copy, so later changes to the slot list cannot alter it while it is handled.
    const DeviceSlot s = m_slots->At(static_cast<std::size_t>(slot));
    if (!s.connected) return;  // left again before this message was handled
    WriteKindText(s.row.kindCode, &DeviceKindInfo::attachedText);
    // A sub-kind that is neither command nor notification still writes the line and raises the
    // window, but attaches nothing.
    if (s.row.subKind == kSubKindCommand)
        AttachCommand(s);
    else if (s.row.subKind == kSubKindNotification)
        AttachNotification(s);
    // Runs for every connected slot, even when no built device matched it.
    if (m_hooks.showAndRaise) m_hooks.showAndRaise();
}

void CDeviceSelector::AttachCommand(const DeviceSlot& slot) {
    CTavrinUSBDevice* device = DeviceForSlot(slot);
    // An already open channel means the attach has already been handled, for example when
    // Reconcile repeats it, so nothing changes.
    if (device == nullptr || device->CommandChannel().IsOpen()) return;
    // On failure the open error is logged and the entry stays hidden.
    if (!device->CommandChannel().Open(slot.path)) {
        DebugOutput("设备打开失败：" + device->CommandChannel().Interface().LastOpenError());
        return;
    }
    const std::optional<DeviceKind> kind = DeviceKindFromCode(slot.row.kindCode);
    // A code that names no kind counts as not wireless.
    device->CommandChannel().SetWirelessMode(kind && IsWirelessKind(*kind));
    // Restamps the identity with the slot's path and version; FillUpdateList reads both later.
    device->SetIdentity(IdentityOf(slot));
    const int entry = EntryIndexOf(device);
    if (entry < 0) return;
    // The argument is evaluated before the entry is shown. The first device to arrive therefore
    // becomes selected, while a later arrival is shown but leaves the current selection alone.
    ShowEntry(entry, true, CountVisibleEntries().count == 0);
    // The device is not used at once: the entry is marked pending, and an OpenDevice timer fires
    // on it after kOpenDeviceDelayMs. HasPendingOpen reports true until the mark is cleared.
    EntryAt(entry)->SetOpenPending(true);
    EntryAt(entry)->GetManager()->SetTimer(EntryAt(entry), EntryTimer::OpenDevice,
                                           kOpenDeviceDelayMs);
}

bool CDeviceSelector::HasPendingOpen() const {
    for (int i = 0; i < EntryCount(); ++i)
        if (EntryAt(i) != nullptr && EntryAt(i)->IsOpenPending()) return true;
    return false;
}

void CDeviceSelector::AttachNotification(const DeviceSlot& slot) {
    // Opens the sync channel of the first device of this kind with the same product whose sync
    // channel is still closed, so one slot opens at most one channel. Nothing happens when every
    // match is open or nothing matches.
    for (CTavrinUSBDevice* device : DevicesOfKind(slot.row.kindCode)) {
        if (!SameProduct(device->GetIdentity(), slot.row) || device->SyncChannel().IsOpen())
            continue;
        device->OpenSyncChannel(slot.path);
        return;
    }
}

void CDeviceSelector::DetachSlot(int slot) {
    // Unlike AttachSlot, this does not check connected: it acts on whatever row and identity the
    // slot still holds.
    const DeviceSlot s = m_slots->At(static_cast<std::size_t>(slot));
    WriteKindText(s.row.kindCode, &DeviceKindInfo::detachedText);
    if (s.row.subKind == kSubKindCommand)
        DetachCommand(s);
    else if (s.row.subKind == kSubKindNotification)
        DetachNotification(s);
}

void CDeviceSelector::DetachCommand(const DeviceSlot& slot) {
    CTavrinUSBDevice* device = DeviceForSlot(slot);
    // A slot that matches no built device does nothing, and no detached line is written.
    if (device == nullptr) return;
    // A recording or key capture must not outlive the page it runs on: its hook would
    // keep the keyboard and its stop button would be out of reach.
    if (device == CurrentDevice() && m_hooks.captureRunning && m_hooks.captureRunning() &&
        m_hooks.endCapture)
        m_hooks.endCapture();
    // Closed only after any capture on this device has ended, and before the entry is hidden.
    device->CommandChannel().Close();
    const int entry = EntryIndexOf(device);
    if (entry < 0) return;
    CDeviceOptionUI* option = EntryAt(entry);
    // Clears the pending open and kills both entry timers, so neither fires for a closed channel.
    option->SetOpenPending(false);
    if (CPaintManagerUI* manager = option->GetManager()) {
        manager->KillTimer(option, EntryTimer::OpenDevice);
        manager->KillTimer(option, EntryTimer::ReadDeviceState);
    }
    HideEntryOnDetach(entry);
}

void CDeviceSelector::DetachNotification(const DeviceSlot& slot) {
    // Mirrors AttachNotification: closes the first device of the same product whose sync channel
    // is open.
    for (CTavrinUSBDevice* device : DevicesOfKind(slot.row.kindCode)) {
        if (!SameProduct(device->GetIdentity(), slot.row) || !device->SyncChannel().IsOpen())
            continue;
        device->CloseSyncChannel();
        return;
    }
}

void CDeviceSelector::Reconcile() {
    // Compares every slot with the channel that would serve it: the sync channel for a
    // notification slot, the command channel otherwise. A connected slot with a closed channel
    // runs AttachSlot, a free slot with an open channel runs DetachSlot, and a slot whose state
    // already matches its channel is left alone.
    for (std::size_t i = 0; i < m_slots->Size(); ++i) {
        const DeviceSlot slot = m_slots->At(i);
        const bool notification = slot.row.subKind == kSubKindNotification;
        // A notification slot is matched by product alone, to the first device of that product;
        // any other slot needs the full identity to match.
        CTavrinUSBDevice* device = notification ? SyncDeviceForSlot(slot) : DeviceForSlot(slot);
        if (device == nullptr) continue;
        CCommandChannel& channel = notification ? device->SyncChannel() : device->CommandChannel();
        if (slot.connected && !channel.IsOpen())
            AttachSlot(static_cast<int>(i));
        else if (!slot.connected && channel.IsOpen())
            DetachSlot(static_cast<int>(i));
    }
}

CTavrinUSBDevice* CDeviceSelector::DeviceForSlot(const DeviceSlot& slot) const {
    const DeviceIdentity identity = IdentityOf(slot);
    // SameDevice compares against the identity built from the slot, path and connected state
    // included.
    for (CTavrinUSBDevice* device : DevicesOfKind(slot.row.kindCode))
        if (device->GetIdentity().SameDevice(identity)) return device;
    return nullptr;
}

// The device whose notification interface the slot is: same product and kind.
CTavrinUSBDevice* CDeviceSelector::SyncDeviceForSlot(const DeviceSlot& slot) const {
    for (CTavrinUSBDevice* device : DevicesOfKind(slot.row.kindCode))
        if (SameProduct(device->GetIdentity(), slot.row)) return device;
    return nullptr;
}

// ---- Entries ----

int CDeviceSelector::EntryCount() const {
    // The entries are the children of "device_select_layout", in build order.
    return m_entryLayout != nullptr ? m_entryLayout->GetCount() : 0;
}

CDeviceOptionUI* CDeviceSelector::EntryAt(int entry) const {
    if (m_entryLayout == nullptr) return nullptr;
    // A child that is not a CDeviceOptionUI also gives null.
    return dynamic_cast<CDeviceOptionUI*>(m_entryLayout->GetItemAt(entry));
}

int CDeviceSelector::EntryIndexOf(const CTavrinUSBDevice* device) const {
    // The first entry linked to the device, or -1 when none is.
    for (int i = 0; i < EntryCount(); ++i)
        if (const CDeviceOptionUI* entry = EntryAt(i); entry && entry->GetDevice() == device)
            return i;
    return -1;
}

VisibleEntries CDeviceSelector::CountVisibleEntries() const {
    VisibleEntries visible;
    for (int i = 0; i < EntryCount(); ++i) {
        const CDeviceOptionUI* entry = EntryAt(i);
        if (entry == nullptr || !entry->IsVisible()) continue;
        // The post-increment tests the count before adding to it, so first is set only at the
        // first visible entry. For example, visible entries 2 and 5 give first 2, count 2.
        if (visible.count++ == 0) visible.first = i;
    }
    return visible;
}

void CDeviceSelector::ShowEntry(int entryIndex, bool visible, bool select) {
    CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (entry == nullptr) return;
    entry->SetVisible(visible);
    // Selecting switches to the bound page and power page, marks the option and records the
    // choice.
    if (select) {
        SelectBoundPage(*entry);
        ShowPowerPageOf(*entry);
        entry->Select(true);
        RememberSelection(entryIndex);
        InvalidateEntries();
    }
    // Counted after the visibility change, among visible entries only.
    int syncSelected = 0;
    for (int i = 0; i < EntryCount(); ++i)
        if (CDeviceOptionUI* e = EntryAt(i); e && e->IsVisible() && e->IsSyncSelected())
            ++syncSelected;
    const int visibleCount = CountVisibleEntries().count;
    // With nothing visible, both tab layouts fall back to item 0.
    if (visibleCount == 0) {
        if (m_powerSwitch != nullptr) m_powerSwitch->SelectItem(0);
        if (m_deviceSwitch != nullptr) m_deviceSwitch->SelectItem(0);
    }
    UpdateNoDeviceNotice();
    if (m_hooks.visibleEntriesChanged) m_hooks.visibleEntriesChanged(visibleCount);
    // Synchronising needs at least two marked entries. When one or none remains, every entry's
    // mark is cleared, hidden ones included. For example, two marked entries where one hides gives
    // 1, so both marks clear.
    if (syncSelected <= 1)
        for (int i = 0; i < EntryCount(); ++i)
            if (CDeviceOptionUI* e = EntryAt(i)) e->SetSyncSelected(false);
    // Comes last, so light frames follow the final visibility and selection.
    UpdatePagesShown();
}

void CDeviceSelector::HideEntryOnDetach(int entryIndex) {
    CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (entry == nullptr) return;
    int next = -1;
    // Only when the leaving entry was the shown one: child windows close, and the lowest-index
    // other visible entry is chosen.
    if (entry->IsVisible() && entry->IsSelected()) {
        if (m_hooks.closeChildWindows) m_hooks.closeChildWindows();
        for (int i = 0; i < EntryCount() && next < 0; ++i)
            if (i != entryIndex && EntryAt(i) != nullptr && EntryAt(i)->IsVisible()) next = i;
    }
    // Hidden first, so the entry is gone before the next one is selected. With no other visible
    // entry, ShowEntry resets both switches to item 0 and nothing is selected.
    ShowEntry(entryIndex, false, false);
    if (next >= 0) ShowEntry(next, true, true);
}

CTavrinUSBDevice* CDeviceSelector::CurrentDevice() const {
    for (int i = 0; i < EntryCount(); ++i)
        if (const CDeviceOptionUI* entry = EntryAt(i);
            entry && entry->IsVisible() && entry->IsSelected())
            return entry->GetDevice();
    return nullptr;
}

CDevicePageUI* CDeviceSelector::CurrentPage() const {
    return PageOf(CurrentDevice());
}

CDevicePageUI* CDeviceSelector::PageOf(const CTavrinUSBDevice* device) const {
    // A null device matches no page.
    for (CDevicePageUI* page : m_pages)
        if (device != nullptr && &page->Model() == device) return page;
    return nullptr;
}

void CDeviceSelector::OnDeviceSelectChanged() {
    // Acts on the first visible, selected entry only. Repainting and the light update run even
    // when no entry is selected.
    for (int i = 0; i < EntryCount(); ++i) {
        CDeviceOptionUI* entry = EntryAt(i);
        if (entry == nullptr || !entry->IsVisible() || !entry->IsSelected()) continue;
        RememberSelection(i);
        SelectBoundPage(*entry);
        ShowPowerPageOf(*entry);
        break;
    }
    InvalidateEntries();
    UpdatePagesShown();
}

// The selection frame is each entry's own border, outside its option: the entry that
// lost the selection must be painted again too.
void CDeviceSelector::InvalidateEntries() {
    for (int i = 0; i < EntryCount(); ++i)
        if (CDeviceOptionUI* entry = EntryAt(i)) entry->Invalidate();
}

void CDeviceSelector::SelectPrevious() {
    const int current = SelectedEntry();
    // With no selected entry, neither direction moves. For example, with visible entries 0, 3 and
    // 4 and entry 3 selected, previous goes to 0 and next goes to 4.
    if (current < 0) return;
    for (int i = current - 1; i >= 0; --i)
        if (EntryAt(i) != nullptr && EntryAt(i)->IsVisible()) return SelectEntry(i);
}

void CDeviceSelector::SelectNext() {
    const int current = SelectedEntry();
    if (current < 0) return;
    for (int i = current + 1; i < EntryCount(); ++i)
        if (EntryAt(i) != nullptr && EntryAt(i)->IsVisible()) return SelectEntry(i);
}

int CDeviceSelector::SelectedEntry() const {
    for (int i = 0; i < EntryCount(); ++i)
        if (const CDeviceOptionUI* entry = EntryAt(i);
            entry && entry->IsVisible() && entry->IsSelected())
            return i;
    return -1;
}

void CDeviceSelector::SelectEntry(int entry) {
    // ShowEntry performs the switch; OnDeviceSelectChanged then repeats the path the option's own
    // notification takes.
    ShowEntry(entry, true, true);
    OnDeviceSelectChanged();
}

void CDeviceSelector::UpdateNoDeviceNotice() {
    if (m_noDeviceNotice != nullptr) m_noDeviceNotice->SetVisible(CountVisibleEntries().count == 0);
}

void CDeviceSelector::RememberSelection(int entryIndex) {
    const CDeviceOptionUI* entry = EntryAt(entryIndex);
    if (entry == nullptr) return;
    // Records the entry's position together with its kind code and sub-kind.
    m_selection = {entryIndex, entry->GetKindCode(), entry->GetSubKind()};
}

void CDeviceSelector::SelectBoundPage(const CDeviceOptionUI& entry) {
    if (m_manager == nullptr) return;
    // Looks the tab layout up by the name the entry was bound to ("device_switch" from
    // BuildKindPage) and selects its stored index. A name that finds no tab layout does nothing.
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_manager->FindControl(entry.GetBoundTabLayout())))
        tabs->SelectItem(entry.GetBoundIndex());
}

void CDeviceSelector::ShowPowerPageOf(const CDeviceOptionUI& entry) {
    if (m_manager == nullptr) return;
    auto* power = dynamic_cast<CTabLayoutUI*>(m_manager->FindControl(entry.GetPowerContainer()));
    if (power == nullptr) return;
    const int index = entry.GetPowerPageIndex();
    // A negative power page index hides the whole power container.
    power->SetVisible(index >= 0);
    if (index >= 0) power->SelectItem(index);
}

// Light frames are made only for the page on screen.
void CDeviceSelector::UpdatePagesShown() {
    // Entries without a device are skipped. A device's page counts as shown only when its entry is
    // both visible and selected.
    for (int i = 0; i < EntryCount(); ++i)
        if (CDeviceOptionUI* entry = EntryAt(i); entry && entry->GetDevice())
            entry->GetDevice()->Light().SetPageShown(entry->IsVisible() && entry->IsSelected());
}

// ---- What was built ----

const std::vector<CTavrinUSBDevice*>& CDeviceSelector::DevicesOfKind(int kindCode) const {
    // The function-local empty vector lets a code that names no kind still return a reference.
    static const std::vector<CTavrinUSBDevice*> kNone;
    const std::optional<DeviceKind> kind = DeviceKindFromCode(kindCode);
    // m_devices is indexed by kind table row, through KindRow.
    return kind ? m_devices[static_cast<std::size_t>(KindRow(*kind))] : kNone;
}

// `flag` is a pointer to a bool member of KindFlags, for example &KindFlags::followsLightControl,
// tested against each kind table row.
std::vector<CTavrinUSBDevice*> CDeviceSelector::DevicesOfKinds(bool KindFlags::*flag) const {
    std::vector<CTavrinUSBDevice*> devices;
    for (std::size_t row = 0; row < kDeviceKindCount; ++row)
        if (kDeviceKinds[row].flags.*flag)
            devices.insert(devices.end(), m_devices[row].begin(), m_devices[row].end());
    return devices;
}

std::vector<CTavrinUSBDevice*> CDeviceSelector::AllDevices() const {
    std::vector<CTavrinUSBDevice*> all;
    for (const std::vector<CTavrinUSBDevice*>& list : m_devices)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}
