// The mouse page: its pictures with key buttons and LED previews, its panels, its picture
// tabs and the hint under the pictures.
#include <algorithm>

#include "controls/DeviceKeyButtonUI.h"
#include "controls/NumberedName.h"
#include "device/TavrinMouseDevice.h"
#include "profile/ProfileList.h"
#include "ui/UIContainer.h"
#include "ui/UIOption.h"

namespace {

// The low 24 bits of a packed LED colour are the RGB part. ShowLight takes them apart from the
// intensity that LedIntensity reads.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr int kFullIntensity = 255;

// The picture tab layout. BuildPanels binds previews inside it, and ShowPageTab and GetPageTab
// switch or read its selected page.
constexpr std::string_view kPictureTabBody = "mouse_device_seting_layout";
constexpr std::string_view kPictureTabBar = "mouse_option_layout";
// An option whose name is this prefix plus a number selects the picture page with that number.
constexpr std::string_view kPictureTabPrefix = "mouse_device_seting_option_";
// A button named with this prefix and a number is the preview of the LED with that number, not a
// key button.
constexpr std::string_view kSecondPreviewPrefix = "light_0_";
// This user data marks the logo button, which shows kMouseLogoLed instead of a key.
constexpr std::string_view kLogoUserData = "logo";
constexpr std::string_view kHint = "device_tishi_info";

// Returns null for a null root. Otherwise it returns whatever FindControl returns for the first
// control whose name matches.
CControlUI* FindByName(CControlUI* root, std::string_view name) {
    if (root == nullptr) return nullptr;
    return root->FindControl([name](CControlUI* c) { return c->GetName() == name; });
}

// Every control of class `className` below `root`, in layout order.
std::vector<CControlUI*> FindAllOfClass(CControlUI* root, std::string_view className) {
    // Unlike FindByName, this needs a non-null root.
    std::vector<CControlUI*> found;
    root->FindControl([&](CControlUI* c) {
        if (c != root && c->IsClass(className)) found.push_back(c);
        // Returning false means FindControl never stops early, so every control below root gets
        // visited.
        return false;
    });
    return found;
}

// The button takes the RGB part and the intensity separately, then repaints.
void ShowLight(CDeviceKeyButtonUI* button, std::uint32_t colour) {
    button->SetLight(colour & kWhite, LedIntensity(colour), true);
    button->Invalidate();
}

}  // namespace

// Binding the key layout rebuilds all panel bindings.
void CTavrinMouseDevice::BindKeyLayout() {
    BuildPanels();
}

// Clears every binding from an earlier layout first, so no pointer into a replaced page survives.
// With no page layout, the key and LED counts drop to 0 and nothing else is bound. Otherwise the
// order is: previews, panels, selected profile, name lists, and finally picture tab 0.
void CTavrinMouseDevice::BuildPanels() {
    ClearBoundButtons();
    m_secondPreviews.clear();
    m_secondPreviewContainer = nullptr;
    m_logoPreview = nullptr;
    if (GetPageLayoutName().empty()) {
        SetKeyCount(0);
        SetLedCount(0);
        return;
    }
    BindPagePreviews(FindByName(this, kPictureTabBody));
    FindPagePanels();
    TakeSelectedProfile();
    // The panels take these lists when they are initialised.
    LoadNameLists();
    ShowPageTab(0);
}

// Only direct children of class SelectPanel are searched. The first panel with any key button
// becomes the key layout panel, unless one is already set. Each button is then sorted: the logo
// button shows white at full, a prefixed and numbered button becomes an LED preview, and any other
// button is bound as a key.
void CTavrinMouseDevice::BindPagePreviews(CControlUI* pictures) {
    auto* body = dynamic_cast<CContainerUI*>(pictures);
    if (body == nullptr) return;
    // One slot per LED. A slot without a matching button stays null, and GetSecondPreview and
    // ShowLedPreviews skip it.
    m_secondPreviews.assign(static_cast<std::size_t>(GetLedCount()), nullptr);
    for (int i = 0; i < body->GetCount(); ++i) {
        CControlUI* panel = body->GetItemAt(i);
        if (panel == nullptr || !panel->IsClass("SelectPanel")) continue;
        const std::vector<CControlUI*> buttons = FindAllOfClass(panel, "DeviceKeyButton");
        if (!buttons.empty() && GetKeyLayoutPanel() == nullptr) SetKeyLayoutPanel(panel);
        for (CControlUI* control : buttons) {
            auto* button = dynamic_cast<CDeviceKeyButtonUI*>(control);
            if (button == nullptr) continue;
            if (button->GetUserData() == kLogoUserData) {
                m_logoPreview = button;
                button->SetLight(kWhite, kFullIntensity, true);
                continue;
            }
            const auto [prefix, number] = SplitNumberedName(button->GetName());
            if (prefix != kSecondPreviewPrefix) {
                BindKeyButton(button);
                continue;
            }
            // A preview numbered outside the LED count is left unbound.
            if (number < 0 || number >= static_cast<int>(m_secondPreviews.size())) continue;
            m_secondPreviews[static_cast<std::size_t>(number)] = button;
            button->SetLight(kWhite, kFullIntensity, true);
            // The first preview's parent is the one container ShowLedPreviews repaints after
            // updating previews.
            if (m_secondPreviewContainer == nullptr) m_secondPreviewContainer = button->GetParent();
        }
    }
}

// Each panel is found by name, and any panel the layout lacks is stored as null.
void CTavrinMouseDevice::FindPagePanels() {
    m_profilePanel = FindByName(this, "DeviceProfileItem");
    SetLightPanel(FindByName(this, "LightControlItem"));
    m_macroPanel = FindByName(this, "MacroControlItem");
    SetKeyPanel(FindByName(this, "KeySetControlItem"));
    m_shootPanel = FindByName(this, "ShootControlItem");
    m_hint = FindByName(this, kHint);
}

// The profile panel will show this list; the device works on the selected profile.
void CTavrinMouseDevice::TakeSelectedProfile() {
    // Without a kind name, the profile text is left as it is.
    if (GetKindName().empty()) return;
    CProfileList list(GetProfileFolder(), GetDefaultProfilePath());
    // This gives up only when Init fails and there are no entries. A failed Init that still listed
    // entries goes on.
    if (!list.Init() && list.Entries().empty()) return;
    list.Select(list.StoredSelection());
    if (!list.SelectedUUID().empty()) SetProfileText(list.SelectedUUID());
}

// When the tab layout exists, an out-of-range tab falls back to 0. Options without the tab prefix
// keep their selection, and each prefixed option is selected only if its name matches the tab.
void CTavrinMouseDevice::ShowPageTab(int tab) {
    auto* body = dynamic_cast<CTabLayoutUI*>(FindByName(this, kPictureTabBody));
    if (body != nullptr && (tab < 0 || tab >= body->GetCount())) tab = 0;
    if (auto* bar = dynamic_cast<CContainerUI*>(FindByName(this, kPictureTabBar))) {
        const std::string selected = MakeNumberedName(kPictureTabPrefix, tab);
        for (int i = 0; i < bar->GetCount(); ++i) {
            auto* option = dynamic_cast<COptionUI*>(bar->GetItemAt(i));
            if (option != nullptr && option->GetName().starts_with(kPictureTabPrefix))
                option->Selected(option->GetName() == selected);
        }
    }
    if (body != nullptr) body->SelectItem(tab);
}

// Returns -1 when the page has no picture tab layout.
int CTavrinMouseDevice::GetPageTab() const {
    auto* self = const_cast<CTavrinMouseDevice*>(this);  // FindControl is not const
    const auto* body = dynamic_cast<const CTabLayoutUI*>(FindByName(self, kPictureTabBody));
    return body != nullptr ? body->GetCurSel() : -1;
}

// Returns null for an index outside the LED count or for an LED without a preview button.
CDeviceKeyButtonUI* CTavrinMouseDevice::GetSecondPreview(int index) const {
    return index >= 0 && index < static_cast<int>(m_secondPreviews.size())
               ? m_secondPreviews[static_cast<std::size_t>(index)]
               : nullptr;
}

// The hint is looked up again here if FindPagePanels did not find it, and it is hidden after every
// function page change.
void CTavrinMouseDevice::ShowFunctionPage(int pageType) {
    CTavrinUSBDevice::ShowFunctionPage(pageType);
    if (m_hint == nullptr) m_hint = FindByName(this, kHint);
    if (m_hint != nullptr) m_hint->SetVisible(false);
}

void CTavrinMouseDevice::SelectKey(int index) {
    // Only a button with a key record has an assignment to show and change.
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return;
    CTavrinUSBDevice::SelectKey(index);
}

// A button beyond the key records has nothing to compare, so it counts as the same as default.
void CTavrinMouseDevice::RefreshKeyButtons() {
    for (int b = 0; b < GetKeyCount(); ++b) {
        CDeviceKeyButtonUI* button = GetKeyButton(b);
        if (button == nullptr) continue;
        const bool same = b >= static_cast<int>(m_keys.size()) ||
                          m_keys[static_cast<std::size_t>(b)].current ==
                              m_keys[static_cast<std::size_t>(b)].defaults;
        button->SetSameAsDefault(same);
    }
}

// The base previews are drawn first. Hidden or unbound second previews are skipped, and the shared
// container is repainted once, only if any preview changed. The logo takes the colour at
// kMouseLogoLed when the colour buffer reaches that far.
void CTavrinMouseDevice::ShowLedPreviews() {
    CTavrinUSBDevice::ShowLedPreviews();
    const std::vector<std::uint32_t> colours = GetLedColours();
    bool shown = false;
    for (std::size_t i = 0; i < colours.size() && i < m_secondPreviews.size(); ++i) {
        CDeviceKeyButtonUI* button = m_secondPreviews[i];
        if (button == nullptr || !button->IsVisible()) continue;
        ShowLight(button, colours[i]);
        shown = true;
    }
    if (shown && m_secondPreviewContainer != nullptr) m_secondPreviewContainer->Invalidate();
    if (m_logoPreview != nullptr && kMouseLogoLed < colours.size())
        ShowLight(m_logoPreview, colours[kMouseLogoLed]);
}
