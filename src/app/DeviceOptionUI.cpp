/*
 * Maps device kind codes to icon files and implements one selector entry. The entry finds its
 * child controls on first use, keeps the select option's icons in step with the sync option, and
 * links a device through listeners that start entry timers. Every timer is one-shot: OnTimer stops
 * it as it fires, and only the repaint and power-status handlers restart their own, and only while
 * the command channel is open, so those chains end by themselves. The device is held as a raw
 * pointer, and a weak lifetime handle decides whether its listeners may still be cleared.
 */
#include "app/DeviceOptionUI.h"

#include "device/TavrinUSBDevice.h"
#include "ui/UILib.h"

namespace {

constexpr std::string_view kIconFolder = "common/device_ico/";
constexpr UIColor kSelectedBorder = 0xFF19C3A0;

constexpr DeviceIconRow kKeyboardIcons{"kb_device_", "kb_device_name_text"};
constexpr DeviceIconRow kMouseIcons{"ms_device_", "ms_device_name_text"};
constexpr DeviceIconRow kHardPadIcons{"hard_mp_device_", "hard_mp_device_name_text"};
constexpr DeviceIconRow kSoftPadIcons{"soft_mp_device_", "soft_mp_device_name_text"};
constexpr DeviceIconRow kHeadsetIcons{"hd_device_", "hd_device_name_text"};
constexpr DeviceIconRow kHubIcons{"hub_device_", "hub_device_name_text"};
constexpr DeviceIconRow kUnknownIcons{"unknow_device_", "unknow_device_name_text"};

}  // namespace

// For example, (3, 1) gives the soft pad row, and (3, 2) gives an empty row, which SetKind treats
// as "keep what was there". Codes 4 and 7 share the headset row, and any other code, 0 included,
// gives the unknown row.
DeviceIconRow DeviceIconRowFor(int kindCode, int subKind) {
    switch (kindCode) {
        case 1:
            return kKeyboardIcons;
        case 2:
            return kMouseIcons;
        case 3:
            if (subKind == 0) return kHardPadIcons;
            if (subKind == 1) return kSoftPadIcons;
            return {};
        case 4:
        case 7:
            return kHeadsetIcons;
        case 5:
            return kHubIcons;
        default:
            return kUnknownIcons;
    }
}

DeviceIcons DeviceIconsFor(std::string_view prefix) {
    // For example, prefix "kb_device_" yields "common/device_ico/kb_device_synchro_selected.png"
    // first and ".../kb_device_normal.png" last, in the field order syncSelected, syncNormal,
    // selected, normal.
    const std::string base = std::string(kIconFolder) + std::string(prefix);
    return {base + "synchro_selected.png", base + "synchro_normal.png", base + "selected.png",
            base + "normal.png"};
}

// The entry shows the unknown device's icons until SetKind succeeds; m_kindCode stays 0 until
// then.
CDeviceOptionUI::CDeviceOptionUI() : m_icons(DeviceIconsFor(kUnknownIcons.prefix)) {}

CDeviceOptionUI::~CDeviceOptionUI() {
    // Lets go of the device's listeners; a device whose page went first has none left.
    LinkDevice(nullptr);
}

// Found on first use, also before the entry joins a window.
CControlUI* CDeviceOptionUI::FindChild(std::string_view name) {
    return FindNamed(name);
}

COptionUI* CDeviceOptionUI::SelectOption() {
    // The result is cached only when found. A missing control, or one that is not an option
    // (dynamic_cast gives null), is looked up again on the next call.
    if (m_selectOption == nullptr)
        m_selectOption = dynamic_cast<COptionUI*>(FindChild("device_select"));
    return m_selectOption;
}

COptionUI* CDeviceOptionUI::SyncOption() {
    if (m_syncOption == nullptr)
        m_syncOption = dynamic_cast<COptionUI*>(FindChild("synchro_device_select"));
    return m_syncOption;
}

CLabelUI* CDeviceOptionUI::NameLabel() {
    if (m_nameLabel == nullptr)
        m_nameLabel = dynamic_cast<CLabelUI*>(FindChild("device_select_name"));
    return m_nameLabel;
}

void CDeviceOptionUI::SetKind(int kindCode, int subKind) {
    const DeviceIconRow row = DeviceIconRowFor(kindCode, subKind);
    // The function returns before storing the kind, so GetKindCode keeps the previous value for an
    // unknown kind 3 sub-kind.
    if (row.prefix.empty()) return;
    m_kindCode = kindCode;
    m_subKind = subKind;
    m_icons = DeviceIconsFor(row.prefix);
    if (COptionUI* option = SelectOption()) option->SetToolTip(row.nameKey);
    ApplyIcons();
}

void CDeviceOptionUI::ApplyIcons() {
    COptionUI* option = SelectOption();
    if (option == nullptr) return;
    const bool sync = IsSyncSelected();
    // The sync state picks the icon pair. The disabled image equals the normal one, so a disabled
    // entry looks unselected.
    const std::string& normal = sync ? m_icons.syncNormal : m_icons.normal;
    option->SetNormalImage(normal);
    option->SetDisabledImage(normal);
    option->SetSelectedImage(sync ? m_icons.syncSelected : m_icons.selected);
}

void CDeviceOptionUI::LinkDevice(CTavrinUSBDevice* device) {
    // Listeners are cleared only while the lifetime handle says the device still exists; after it
    // expires the old pointer is never touched.
    if (m_device != nullptr && !m_deviceLifetime.expired()) {
        m_device->SetReadStateListener({});
        m_device->Light().SetFramesWantedListener({});
    }
    m_device = device;
    m_deviceLifetime = device != nullptr ? device->Lifetime() : std::weak_ptr<CTavrinUSBDevice*>();
    if (device == nullptr) return;
    // A sync report asks for a state read through the entry's timer 1002.
    device->SetReadStateListener([this](unsigned intervalMs) {
        if (m_manager == nullptr) return false;
        StartTimer(EntryTimer::ReadDeviceState, intervalMs);
        return true;
    });
    // The preview timer sleeps while no frames come and wakes when they may again.
    device->Light().SetFramesWantedListener([this] {
        // With the command channel closed, a frames-wanted signal does not wake the preview.
        if (CommandChannelOpen()) StartTimer(EntryTimer::RepaintPreview, kPreviewRepaintMs);
    });
}

void CDeviceOptionUI::SetSyncOptionVisible(bool visible) {
    if (COptionUI* option = SyncOption()) option->SetVisible(visible);
}

void CDeviceOptionUI::SetSyncSelected(bool selected) {
    // The option's second argument is true here, so the change is notified; the icons then follow
    // the new sync state.
    if (COptionUI* option = SyncOption()) option->Selected(selected, true);
    ApplyIcons();
}

bool CDeviceOptionUI::IsSyncSelected() const {
    // Casting away const is needed because the lookup caches on first use.
    auto* self = const_cast<CDeviceOptionUI*>(this);  // lookups cache on first use
    const COptionUI* option = self->SyncOption();
    return option != nullptr && option->IsSelected();
}

void CDeviceOptionUI::Select(bool selected) {
    if (COptionUI* option = SelectOption()) option->Selected(selected, false);
    // The repaint shows or drops the selected border drawn by PaintBorder.
    Invalidate();
}

bool CDeviceOptionUI::IsSelected() const {
    auto* self = const_cast<CDeviceOptionUI*>(this);
    const COptionUI* option = self->SelectOption();
    return option != nullptr && option->IsSelected();
}

void CDeviceOptionUI::SetGroup(std::string_view group) {
    if (COptionUI* option = SelectOption()) option->SetGroup(group);
}

void CDeviceOptionUI::BindPage(std::string_view tabLayout, int index) {
    m_boundTabLayout = tabLayout;
    m_boundIndex = index;
}

void CDeviceOptionUI::SetPowerPage(std::string_view container, int index) {
    m_powerContainer = container;
    m_powerPageIndex = index;
}

void CDeviceOptionUI::SetName(std::string_view text) {
    if (CLabelUI* label = NameLabel()) label->SetText(text);
}

void CDeviceOptionUI::SetVisible(bool visible) {
    // The requested visibility is kept apart from the base class's state and is read back through
    // IsEntryVisible.
    m_entryVisible = visible;
    CHorizontalLayoutUI::SetVisible(visible);
}

bool CDeviceOptionUI::Activate() {
    if (!IsVisible() || !IsEnabled()) return false;
    COptionUI* option = SelectOption();
    if (option == nullptr || !option->IsEnabled()) return false;
    // The option is selected silently, and the single "selectchanged" notification below stands in
    // for the click's own; outside a window nothing is notified.
    option->Selected(true, false);
    if (m_manager != nullptr) m_manager->SendNotify(option, "selectchanged");
    return true;
}

void CDeviceOptionUI::DoEvent(TEventUI& event) {
    if (event.type == UIEventType::Timer) {
        OnTimer(static_cast<unsigned>(event.wParam));
        return;
    }
    // A click on the name or the empty part of the entry counts as one on its icon.
    if (event.type == UIEventType::ButtonUp && GetPos().Contains(event.mouse)) {
        Activate();
        return;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::PaintBorder(CRenderContext& ctx) {
    if (!IsSelected()) {
        CHorizontalLayoutUI::PaintBorder(ctx);
        return;
    }
    const UISize round = GetBorderRound();
    // The selected border is one scaled pixel wide, with the layout's corner radii scaled the same
    // way.
    ctx.DrawRoundRect(GetPos(), Scale(1), {Scale(round.cx), Scale(round.cy)}, kSelectedBorder);
}

// ---- Entry timers: each handler first stops its timer ----

void CDeviceOptionUI::StartTimer(unsigned id, unsigned elapseMs) {
    // Before the entry has a manager, starting a timer does nothing.
    if (m_manager != nullptr) m_manager->SetTimer(this, id, elapseMs);
}

void CDeviceOptionUI::StopTimer(unsigned id) {
    if (m_manager != nullptr) m_manager->KillTimer(this, id);
}

bool CDeviceOptionUI::CommandChannelOpen() const {
    return m_device != nullptr && m_device->CommandChannel().IsOpen();
}

void CDeviceOptionUI::OnTimer(unsigned id) {
    // Stopping first makes each timer one-shot. With no device linked, the timer simply ends.
    StopTimer(id);
    if (m_device == nullptr) return;
    switch (id) {
        case EntryTimer::RepaintPreview:
            OnRepaintTimer();
            break;
        case EntryTimer::OpenDevice:
            OnOpenDeviceTimer();
            break;
        case EntryTimer::ReadDeviceState:
            m_device->ReadDeviceState();
            break;
        case EntryTimer::Spare1003:
            // Timers 1003 and 1004 are only forwarded to the device.
            m_device->OnEntryTimer1003();
            break;
        case EntryTimer::Spare1004:
            m_device->OnEntryTimer1004();
            break;
        case EntryTimer::ReadPowerStatus:
            OnPowerStatusTimer();
            break;
        default:
            break;
    }
}

void CDeviceOptionUI::OnOpenDeviceTimer() {
    m_openPending = false;
    // The repaint timer starts whether or not the open succeeded; OnRepaintTimer ends that chain
    // at once when the channel stayed closed.
    m_device->OpenDevice();
    StartTimer(EntryTimer::RepaintPreview, kPreviewRepaintMs);
    if (m_device->GetPowerState() != 0 && CommandChannelOpen())
        StartTimer(EntryTimer::ReadPowerStatus, kPowerStatusMs);
}

void CDeviceOptionUI::OnRepaintTimer() {
    // A closed channel ends the repaint chain, and only the frames-wanted listener starts it
    // again.
    if (!CommandChannelOpen()) return;
    const CLightEngine& light = m_device->Light();
    const bool framesComing = light.IsLightThreadRunning() && light.LightFramesWanted();
    // Only a new frame is worth a repaint of the picture.
    const std::uint32_t frames = light.FrameCount();
    // m_framesPainted moves only when a repaint happens. For example, with 41 painted and a count
    // of 42, the panel is invalidated and 42 is stored; a frame that arrives while the entry is
    // unselected is painted once it is selected.
    if (framesComing && frames != m_framesPainted && m_previewPanel != nullptr && IsSelected() &&
        light.GetWindowActive() != 0) {
        m_previewPanel->Invalidate();
        m_framesPainted = frames;
    }
    // The timer is rescheduled even without a repaint for as long as frames come; otherwise the
    // chain stops here.
    if (framesComing) StartTimer(EntryTimer::RepaintPreview, kPreviewRepaintMs);
}

void CDeviceOptionUI::OnPowerStatusTimer() {
    if (m_device->GetPowerState() == 0) return;
    m_device->ReadPowerStatus();
    // The power state is checked again after the read, because reading the status may set it to 0
    // and end the chain.
    if (m_device->GetPowerState() != 0 && CommandChannelOpen())
        StartTimer(EntryTimer::ReadPowerStatus, kPowerStatusMs);
}
