/*
 * Keeps a combo box of the device's profiles in step with a profile list, and applies the chosen
 * profile to the device. Attach binds the controls, builds the list from the device's profile
 * folder, fills the combo, restores the stored selection and hides the tabs the device kind lacks.
 * Without a list, every route is ignored. A timer route applies the combo's selection, a
 * selectchanged route switches function tabs, and a click route runs the kClickCommands entry
 * named by the clicked control. Writing to the device runs RunProfileChange and reports the macro
 * result through the host.
 */
#include "panels/profile/DeviceProfileUI.h"

#include <algorithm>

#include "device/TavrinUSBDevice.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "device/tables/DeviceKinds.h"
#include "panels/keyset/KeySetControlUI.h"
#include "ui/UILib.h"

namespace {

// Language keys of the messages.
constexpr std::string_view kTextNameTaken = "message_text_5";
constexpr std::string_view kTextNoMacroMemory = "message_text_7";
constexpr std::string_view kTextMacrosOver = "message_text_16";
constexpr std::string_view kTextConfirmReset = "message_text_22";
constexpr std::string_view kTextImportRefused = "profile_import_refused_text";
constexpr std::string_view kTextExportFailed = "profile_export_failed_text";

constexpr int kComboEntryHeight = 30;
// What DownloadMacros returns when the macros could not be prepared.
constexpr int kMacroMemoryFailed = -1;

// A headset's own equaliser presets outlive a reset of its profile.
constexpr std::string_view kHeadsetKeptMembers[] = {"CustomEQNameInfo", "CustomEQHzValueInfo"};

// The function tabs each kind goes without (tab numbers); the headset tabs are hidden by
// the layouts of the other kinds.
struct KindTabsRow {
    std::uint16_t kindCode;
    std::array<int, 4> hidden;  // 0 ends the list
    bool headsetTabs;
};
// Tab numbers are 1-based into kFunctionTabNames: the keyboard hides tab 5 only, while the mouse
// pad and the headset hide tabs 2 to 5.
constexpr KindTabsRow kKindTabs[] = {
    {kKindKeyboard, {5, 0, 0, 0}, false},
    {kKindMousePad, {2, 3, 4, 5}, false},
    {kKindHeadset, {2, 3, 4, 5}, true},
};
// The headset tabs run from number 6 to the end of kFunctionTabNames and are shown only for a row
// with headsetTabs set.
constexpr int kFirstHeadsetTab = 6;

// The page that holds the panel: the nearest container serving the device page's routes.
CControlUI* PageOf(CControlUI& panel) {
    // The search starts at the parent, so the panel is never its own page. Null means no ancestor
    // qualified, and callers then find no tabs.
    for (CControlUI* c = panel.GetParent(); c != nullptr; c = c->GetParent()) {
        const auto* routed = dynamic_cast<const IRoutedPanel*>(c);
        if (routed != nullptr && routed->ServesPanel(PanelKind::DevicePage)) return c;
    }
    return nullptr;
}

// A mouse device does the whole change in ApplyProfileToDevice. Other kinds load the profile, fix
// macro keys only when not resetting, refresh their panels, write the state record, download the
// macros and write the key table. The DownloadMacros result is what gets returned.
int RunProfileChange(CTavrinUSBDevice& device, bool reset) {
    using Change = CTavrinMouseDevice::ProfileChange;
    if (auto* mouse = dynamic_cast<CTavrinMouseDevice*>(&device))
        return mouse->ApplyProfileToDevice(reset ? Change::Reset : Change::Chosen, 0, 0);
    // The other kinds' order: the screen size matters to none of them.
    device.LoadProfile();
    if (!reset) device.FixMacroKeys();
    device.RefreshPanels();
    device.WriteStateRecord(0, 0, 1, 0, 0);
    const int macros = device.DownloadMacros();
    device.WriteCurrentKeyTable(0);
    return macros;
}

// Zero says nothing, -1 tells of missing macro memory, and a positive count, for example 3, is
// shown with kTextMacrosOver. Any other negative says nothing.
void TellMacroResult(IPanelHost* host, int result) {
    if (host == nullptr || result == 0) return;
    if (result == kMacroMemoryFailed)
        host->Tell(kTextNoMacroMemory);
    else if (result > 0)
        host->TellNumber(kTextMacrosOver, result);
}

}  // namespace

// A pointer stays null when the layout lacks that control, and each use checks for it.
struct CDeviceProfileUI::Controls {
    CComboUI* combo = nullptr;
    CEditUI* nameEdit = nullptr;
    CControlUI* menu = nullptr;
};

// A clicked control whose name is not in this table is ignored.
const CDeviceProfileUI::CommandRow CDeviceProfileUI::kClickCommands[] = {
    {ProfilePanelName::Add, &CDeviceProfileUI::OnAdd},
    {ProfilePanelName::Delete, &CDeviceProfileUI::OnDelete},
    {ProfilePanelName::Copy, &CDeviceProfileUI::OnCopy},
    {ProfilePanelName::Import, &CDeviceProfileUI::OnImport},
    {ProfilePanelName::Export, &CDeviceProfileUI::OnExport},
    {ProfilePanelName::Reset, &CDeviceProfileUI::OnReset},
    {ProfilePanelName::Rename, &CDeviceProfileUI::OnRename},
    {ProfilePanelName::MenuButton, &CDeviceProfileUI::OnMenuButton},
};

CDeviceProfileUI::CDeviceProfileUI() = default;
CDeviceProfileUI::~CDeviceProfileUI() = default;

std::string_view CDeviceProfileUI::GetClass() const {
    return "DeviceProfileUI";
}

// Bind comes first so that the combo is there to fill. The list is dropped when the kind name is
// empty, or when Init fails and no entries came back; if Init fails but entries exist, the list is
// kept. A non-empty UUID after restoring the selection becomes the device's profile text.
void CDeviceProfileUI::Attach(CTavrinUSBDevice& device) {
    m_device = &device;
    Bind();
    m_list.emplace(device.GetProfileFolder(), device.GetDefaultProfilePath());
    if (device.GetKindName().empty() || (!m_list->Init() && m_list->Entries().empty())) {
        m_list.reset();
        return;
    }
    FillCombo();
    SelectProfile(m_list->StoredSelection());
    if (!GetSelectedUUID().empty()) device.SetProfileText(GetSelectedUUID());
    HideTabsOfKind(device.GetKindCode());
}

void CDeviceProfileUI::Bind() {
    // Only the first call looks the controls up; later calls keep them.
    if (m_controls) return;
    m_controls = std::make_unique<Controls>();
    m_controls->combo = FindNamedAs<CComboUI>(ProfilePanelName::Combo);
    m_controls->nameEdit = FindNamedAs<CEditUI>(ProfilePanelName::NameEdit);
    m_controls->menu = FindNamed(ProfilePanelName::Menu);
}

// The rows are added in the order of Entries, so a combo index is a list index, which
// GetCurrentIndex and SelectProfile rely on.
void CDeviceProfileUI::FillCombo() {
    if (m_controls->combo == nullptr) return;
    m_controls->combo->RemoveAll();
    for (const ProfileListEntry& entry : m_list->Entries()) AddComboEntry(entry.name);
}

void CDeviceProfileUI::AddComboEntry(const std::string& name) {
    if (m_controls->combo == nullptr) return;
    auto entry = std::make_unique<CListLabelElementUI>();
    entry->SetText(name);
    entry->SetUserData(name);
    entry->SetFixedHeight(kComboEntryHeight);
    m_controls->combo->Add(std::move(entry));
}

// ---- State ----

void CDeviceProfileUI::SelectProfile(int index) {
    // An index outside the list is ignored. Otherwise the combo, the name edit and the list's
    // selection all move to it.
    if (!m_list || index < 0 || index >= GetProfileCount()) return;
    if (m_controls->combo != nullptr) m_controls->combo->SelectItem(index, true, false);
    SetNameEditText(m_list->Entries()[static_cast<std::size_t>(index)].name);
    m_list->Select(index);
}

int CDeviceProfileUI::GetCurrentIndex() const {
    if (!m_controls || m_controls->combo == nullptr) return -1;
    // A combo selection past the profile count gives -1, and so does no selection.
    const int index = m_controls->combo->GetCurSel();
    return index < GetProfileCount() ? index : -1;
}

const std::string& CDeviceProfileUI::GetSelectedUUID() const {
    // A reference is returned, so without a list it refers to the member m_noUUID rather than to a
    // temporary.
    return m_list ? m_list->SelectedUUID() : m_noUUID;
}

std::string CDeviceProfileUI::GetNameEditText() const {
    return m_controls && m_controls->nameEdit != nullptr ? m_controls->nameEdit->GetText()
                                                         : std::string();
}

void CDeviceProfileUI::SetNameEditText(std::string_view text) {
    if (m_controls && m_controls->nameEdit != nullptr) m_controls->nameEdit->SetText(text);
}

int CDeviceProfileUI::GetProfileCount() const {
    return m_list ? static_cast<int>(m_list->Entries().size()) : 0;
}

// ---- Operations ----

bool CDeviceProfileUI::AddProfile() {
    if (!m_list) return false;
    const int index = m_list->Add();
    // A negative index means nothing was added, and the combo is left as it was.
    if (index < 0) return false;
    AddComboEntry(m_list->Entries()[static_cast<std::size_t>(index)].name);
    return true;
}

bool CDeviceProfileUI::DeleteProfile() {
    // The combo's current index picks the profile. After the delete, that combo row goes and the
    // list's stored selection is shown.
    if (!m_list || !m_list->Delete(GetCurrentIndex())) return false;
    if (m_controls->combo != nullptr) m_controls->combo->RemoveAt(m_controls->combo->GetCurSel());
    SelectProfile(m_list->StoredSelection());
    return true;
}

bool CDeviceProfileUI::CopyProfile() {
    if (!m_list) return false;
    const int index = m_list->Copy(GetCurrentIndex());
    if (index < 0) return false;
    AddComboEntry(m_list->Entries()[static_cast<std::size_t>(index)].name);
    return true;
}

bool CDeviceProfileUI::ImportProfile(const std::string& path) {
    if (!m_list) return false;
    const int index = m_list->Import(path);
    if (index < 0) return false;
    AddComboEntry(m_list->Entries()[static_cast<std::size_t>(index)].name);
    return true;
}

bool CDeviceProfileUI::ExportProfile(const std::string& path) const {
    return m_list && m_list->Export(GetCurrentIndex(), path);
}

bool CDeviceProfileUI::ResetProfile() {
    if (!m_list || m_device == nullptr) return false;
    // Other kinds keep nothing; a headset passes its two equaliser members so that Reset keeps
    // them.
    std::span<const std::string_view> kept;
    if (m_device->GetKindCode() == kKindHeadset) kept = kHeadsetKeptMembers;
    return m_list->Reset(GetCurrentIndex(), kept);
}

ProfileRename CDeviceProfileUI::RenameProfile(const std::string& name) {
    if (!m_list) return ProfileRename::Failed;
    const int index = GetCurrentIndex();
    const ProfileRename result = m_list->Rename(index, name);
    // NameTaken and Failed return before the combo entry or the name edit changes.
    if (result != ProfileRename::Renamed) return result;
    CControlUI* entry =
        m_controls->combo != nullptr ? m_controls->combo->GetItemAt(index) : nullptr;
    if (entry != nullptr) {
        entry->SetText(name);
        entry->SetUserData(name);
        m_controls->combo->NeedUpdate();
    }
    SetNameEditText(name);
    return result;
}

// Nothing happens without a device or a combo selection. SelectProfile must run before
// GetSelectedUUID so that the UUID read is the new profile's.
void CDeviceProfileUI::ApplySelectedProfile(IPanelHost* host) {
    const int index = GetCurrentIndex();
    if (m_device == nullptr || index < 0) return;
    SelectProfile(index);
    m_device->SetProfileText(GetSelectedUUID());
    WriteToDevice(false, host);
}

void CDeviceProfileUI::WriteToDevice(bool reset, IPanelHost* host) {
    TellMacroResult(host, RunProfileChange(*m_device, reset));
}

// ---- Tabs and menu ----

COptionUI* CDeviceProfileUI::FindTab(std::string_view name) {
    CControlUI* page = PageOf(*this);
    return page != nullptr ? page->FindNamedAs<COptionUI>(name) : nullptr;
}

// The number is 1-based: each tab found is selected only when its position + 1 equals the number,
// so 0 or a number past the end deselects every tab found.
void CDeviceProfileUI::SelectTab(int number) {
    std::array<COptionUI*, kFunctionTabNames.size()> tabs{};
    for (std::size_t i = 0; i < tabs.size(); ++i) tabs[i] = FindTab(kFunctionTabNames[i]);
    // A page holds only the tabs of its kind; those it has follow the number.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] != nullptr) tabs[i]->Selected(static_cast<int>(i) + 1 == number, false);
}

// Entries of 0 are skipped; the keyboard row, for example, hides only kFunctionTabNames[4]. For
// the headset, index 5 onward are then made visible.
void CDeviceProfileUI::HideTabsOfKind(int kindCode) {
    const auto* row = std::ranges::find(kKindTabs, kindCode, &KindTabsRow::kindCode);
    if (row == std::end(kKindTabs)) return;
    for (const int number : row->hidden)
        if (number > 0)
            if (COptionUI* tab = FindTab(kFunctionTabNames[static_cast<std::size_t>(number - 1)]))
                tab->SetVisible(false);
    if (!row->headsetTabs) return;
    for (std::size_t i = kFirstHeadsetTab - 1; i < kFunctionTabNames.size(); ++i)
        if (COptionUI* tab = FindTab(kFunctionTabNames[i])) tab->SetVisible(true);
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
    if (m_controls && m_controls->menu != nullptr) m_controls->menu->SetVisible(show);
}

bool CDeviceProfileUI::IsProfileMenuVisible() const {
    return m_controls && m_controls->menu != nullptr && m_controls->menu->IsVisible();
}

// ---- Routes ----

void CDeviceProfileUI::OnPanelRoute(PanelKind kind, const PanelRoute& route) {
    // Routes are ignored until Attach has kept a list.
    if (kind != PanelKind::Profile || m_device == nullptr || !m_list) return;
    if (route.type == kProfileTimerRouteType) return ApplySelectedProfile(route.host);
    if (route.type == "selectchanged") return SelectTab(route.number);
    if (route.type != "click") return;
    const auto row = std::ranges::find(kClickCommands, route.name, &CommandRow::name);
    if (row != std::end(kClickCommands)) (this->*(row->command))(route.host);
}

void CDeviceProfileUI::OnDelete(IPanelHost* host) {
    // The deleted profile may be the device's: the one selected now takes its place.
    if (DeleteProfile()) ApplySelectedProfile(host);
}

// A profile must be selected before the file box opens; an empty path means the user cancelled.
void CDeviceProfileUI::OnImport(IPanelHost* host) {
    if (host == nullptr || GetCurrentIndex() < 0) return;
    const std::string path = host->AskOpenFile(kProfileFileFilter);
    if (path.empty()) return;
    if (!ImportProfile(path)) host->Tell(kTextImportRefused);
}

void CDeviceProfileUI::OnExport(IPanelHost* host) {
    if (host == nullptr || GetCurrentIndex() < 0) return;
    const std::string path = host->AskSaveFile(kProfileFileFilter);
    if (path.empty()) return;
    if (!ExportProfile(path)) host->Tell(kTextExportFailed);
}

void CDeviceProfileUI::OnReset(IPanelHost* host) {
    if (host == nullptr || GetCurrentIndex() < 0 || !host->Confirm(kTextConfirmReset)) return;
    // The box ran a loop of its own: the selection may have changed meanwhile.
    const int index = GetCurrentIndex();
    if (index < 0 || !ResetProfile()) return;
    // The reset profile is the device's only when it is the stored selection.
    SelectProfile(index);
    m_device->SetProfileText(GetSelectedUUID());
    // True takes the reset path of RunProfileChange, which skips FixMacroKeys on non-mouse
    // devices.
    WriteToDevice(true, host);
    // The key editor showed a function of the profile as it was.
    if (CControlUI* page = PageOf(*this))
        if (auto* keys = page->FindNamedAs<CKeySetControlUI>("KeySetControlItem"))
            keys->ShowEditor(false);
}

// An empty name is ignored. Only NameTaken is told to the user; Failed passes silently.
void CDeviceProfileUI::OnRename(IPanelHost* host) {
    const std::string name = GetNameEditText();
    if (name.empty()) return;
    if (RenameProfile(name) == ProfileRename::NameTaken && host != nullptr)
        host->Tell(kTextNameTaken);
}
