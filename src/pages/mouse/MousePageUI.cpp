// The mouse page: its pictures with key buttons and LED previews, its panels, its picture
// tabs and the hint under the pictures.
#include "pages/mouse/MousePageUI.h"

#include <algorithm>

#include "controls/DeviceKeyButtonUI.h"
#include "controls/NumberedName.h"
#include "device/tables/DeviceKinds.h"
#include "panels/keyset/KeySetControlUI.h"
#include "panels/lighting/LightControlUI.h"
#include "panels/macro/MacroControlUI.h"
#include "panels/profile/DeviceProfileUI.h"
#include "panels/shoot/ShootControlUI.h"
#include "ui/UIContainer.h"
#include "ui/UIOption.h"

namespace {

using namespace MousePageName;
// A button whose user data is "logo" becomes the logo preview and is never bound as a key or LED
// button.
constexpr std::string_view kLogoUserData = "logo";
// The language key of button N's name: "mouse_button_" N "_tip".
constexpr std::string_view kKeyTipPrefix = "mouse_button_";
// For example, button 2's language key is "mouse_button_2_tip".
constexpr const char* kKeyTipSuffix = "_tip";

// Every control of class `className` below `root`, in layout order.
std::vector<CControlUI*> FindAllOfClass(CControlUI* root, std::string_view className) {
    std::vector<CControlUI*> found;
    // The callback always returns false, so the search visits every control below `root` and finds
    // nothing itself. The root is excluded.
    root->FindControl([&](CControlUI* c) {
        if (c != root && c->IsClass(className)) found.push_back(c);
        return false;
    });
    return found;
}

}  // namespace

CMousePageUI::CMousePageUI() : CMousePageUI(std::make_unique<CTavrinMouseDevice>()) {}

// The base is built first, so Mouse() already reaches the model when m_dpiPanel is constructed
// with it.
CMousePageUI::CMousePageUI(std::unique_ptr<CTavrinMouseDevice> mouse)
    : CDevicePageUI(std::move(mouse), KindInfo(DeviceKind::Mouse)->pageClass),
      m_dpiPanel(Mouse(), *this) {}

void CMousePageUI::BindKeyLayout() {
    // Replaces the base's search of direct children, since the pictures sit inside the tab body.
    BuildPanels();
}

void CMousePageUI::BuildPanels() {
    // Every found control is reset first, so a rebuild for another layout keeps no pointer into
    // the old tree.
    ClearBoundButtons();
    m_secondPreviews.clear();
    m_secondPreviewContainer = nullptr;
    m_logoPreview = nullptr;
    m_pictures = nullptr;
    m_pictureTabBar = nullptr;
    if (GetPageLayoutName().empty()) {
        Mouse().SetKeyCount(0);
        Mouse().SetLedCount(0);
        // The first clear sized the lists from the old counts; clearing again after zeroing the
        // counts leaves them empty.
        ClearBoundButtons();
        return;
    }
    m_pictures = dynamic_cast<CTabLayoutUI*>(FindByName(PictureTabBody));
    m_pictureTabBar = dynamic_cast<CContainerUI*>(FindByName(PictureTabBar));
    // Needs m_pictures found first, since BindPagePreviews does nothing without the tab body.
    BindPagePreviews();
    // Every panel works on the mouse; the base keeps the lighting and key panels too.
    SetLightPanel(FindByName("LightControlItem"));
    SetKeyPanel(FindByName("KeySetControlItem"));
    Mouse().TakeSelectedProfile();
    if (auto* profiles = dynamic_cast<CDeviceProfileUI*>(FindByName("DeviceProfileItem")))
        profiles->Attach(Mouse());
    if (auto* macros = dynamic_cast<CMacroControlUI*>(FindByName("MacroControlItem")))
        macros->Attach(Mouse());
    if (auto* light = dynamic_cast<CLightControlUI*>(GetLightPanel())) light->Attach(Mouse());
    if (auto* shoot = dynamic_cast<CShootControlUI*>(FindByName("ShootControlItem")))
        shoot->Attach(Mouse());
    // The same control as the base's key panel, held with its own type; null when it is not a key
    // assignment panel.
    m_keyPanel = dynamic_cast<CKeySetControlUI*>(GetKeyPanel());
    if (m_keyPanel != nullptr) {
        m_keyPanel->Attach(Mouse());
        m_keyPanel->SetKind(Mouse().GetKindCode());
        m_keyPanel->SetMacroNames(Mouse().MacroNames());
    }
    ShowPageTab(0);
}

void CMousePageUI::BindPagePreviews() {
    if (m_pictures == nullptr) return;
    // Sized by LED count. A "light_0_N" preview with N at or beyond it is skipped.
    m_secondPreviews.assign(static_cast<std::size_t>(Mouse().GetLedCount()), nullptr);
    for (int i = 0; i < m_pictures->GetCount(); ++i) {
        CControlUI* panel = m_pictures->GetItemAt(i);
        if (panel == nullptr || !panel->IsClass("SelectPanel")) continue;
        const std::vector<CControlUI*> buttons = FindAllOfClass(panel, "DeviceKeyButton");
        // The first picture panel holding any buttons becomes the key layout panel. The pointer
        // was cleared by ClearBoundButtons.
        if (!buttons.empty() && GetKeyLayoutPanel() == nullptr) SetKeyLayoutPanel(panel);
        for (CControlUI* control : buttons) {
            auto* button = dynamic_cast<CDeviceKeyButtonUI*>(control);
            if (button == nullptr) continue;
            // The logo is checked before the name, so a logo button never reaches BindKeyButton.
            if (button->GetUserData() == kLogoUserData) {
                m_logoPreview = button;
                ShowPreviewWhite(button);
                continue;
            }
            const auto [prefix, number] = SplitNumberedName(button->GetName());
            // Names without the "light_0_" prefix go to BindKeyButton, which keeps only "key_N"
            // and "light_N" within the counts.
            if (prefix != SecondPreview) {
                BindKeyButton(button);
                continue;
            }
            if (number < 0 || number >= static_cast<int>(m_secondPreviews.size())) continue;
            m_secondPreviews[static_cast<std::size_t>(number)] = button;
            ShowPreviewWhite(button);
            // The parent of the first second preview found. ShowLedPreviews repaints it once per
            // frame.
            if (m_secondPreviewContainer == nullptr) m_secondPreviewContainer = button->GetParent();
        }
    }
}

void CMousePageUI::ShowPageTab(int tab) {
    // Example: with 3 pictures, ShowPageTab(5) shows tab 0. Without a tab body, the number passes
    // unchecked to the tab bar.
    if (m_pictures != nullptr && (tab < 0 || tab >= m_pictures->GetCount())) tab = 0;
    if (m_pictureTabBar != nullptr) {
        const std::string selected = MakeNumberedName(PictureTab, tab);
        for (int i = 0; i < m_pictureTabBar->GetCount(); ++i) {
            auto* option = dynamic_cast<COptionUI*>(m_pictureTabBar->GetItemAt(i));
            // For tab 1, only "mouse_device_seting_option_1" is selected and the other picture
            // tabs are cleared. Controls with other names are left alone.
            if (option != nullptr && option->GetName().starts_with(PictureTab))
                option->Selected(option->GetName() == selected);
        }
    }
    if (m_pictures != nullptr) m_pictures->SelectItem(tab);
}

int CMousePageUI::GetPageTab() const {
    // Returns -1 when no tab body was found.
    return m_pictures != nullptr ? m_pictures->GetCurSel() : -1;
}

CDeviceKeyButtonUI* CMousePageUI::GetSecondPreview(int index) const {
    return index >= 0 && index < static_cast<int>(m_secondPreviews.size())
               ? m_secondPreviews[static_cast<std::size_t>(index)]
               : nullptr;
}

void CMousePageUI::ShowFunctionPage(int pageType) {
    CDevicePageUI::ShowFunctionPage(pageType);
    // The hint is looked up on first use and again on each call while it is missing.
    if (m_hint == nullptr) m_hint = FindByName(Hint);
    if (m_hint != nullptr) m_hint->SetVisible(false);
}

void CMousePageUI::RefreshKeyButtons() {
    const std::vector<KeyRecord>& keys = Mouse().KeyRecords();
    // Keys without a record are marked as default, and their tooltips are left unchanged.
    for (int b = 0; b < Mouse().GetKeyCount(); ++b) {
        CDeviceKeyButtonUI* button = GetKeyButton(b);
        if (button == nullptr) continue;
        if (b >= static_cast<int>(keys.size())) {
            button->SetSameAsDefault(true);
            continue;
        }
        const KeyRecord& key = keys[static_cast<std::size_t>(b)];
        // Compares whole assignments, so any difference from the defaults marks the button.
        button->SetSameAsDefault(key.current == key.defaults);
        ShowKeyFunction(*button, b, key.current);
    }
}

void CMousePageUI::ReloadText() {
    // After the base, the composed key tooltips are built again in the new language.
    CDevicePageUI::ReloadText();
    RefreshKeyButtons();
}

// The tooltip, which screen readers speak as the button's name, says which button it is
// and what it does now.
void CMousePageUI::ShowKeyFunction(CDeviceKeyButtonUI& button, int index,
                                   const KeyAssignment& current) {
    // The title is empty when the language has no text for this key.
    const std::string title = LanguageText(MakeNumberedName(kKeyTipPrefix, index) + kKeyTipSuffix);
    const std::optional<std::string> function = KeyToolTip(current, Mouse().MacroNames());
    button.SetResourceText(false);  // the texts below are composed, not language keys
    // With no function text, an existing tooltip is kept, and the title only fills an empty one.
    if (!function) {
        if (button.GetToolTip().empty()) button.SetToolTip(title);
        return;
    }
    // Joins the button name and its function with " · "; the function text alone when there is no
    // title.
    button.SetToolTip(title.empty() ? *function : title + " · " + *function);
}

void CMousePageUI::ShowLedPreviews() {
    CDevicePageUI::ShowLedPreviews();
    const std::vector<std::uint32_t> colours = Mouse().Light().GetLedColours();
    bool shown = false;
    for (std::size_t i = 0; i < colours.size() && i < m_secondPreviews.size(); ++i) {
        CDeviceKeyButtonUI* button = m_secondPreviews[i];
        if (button == nullptr || !button->IsVisible()) continue;
        ShowPreviewColour(button, colours[i]);
        shown = true;
    }
    // The container is repainted once, and only when at least one preview changed.
    if (shown && m_secondPreviewContainer != nullptr) m_secondPreviewContainer->Invalidate();
    // The logo shows the colour of LED kMouseLogoLed (0) when the buffer has that entry.
    if (m_logoPreview != nullptr && kMouseLogoLed < colours.size())
        ShowPreviewColour(m_logoPreview, colours[kMouseLogoLed]);
}

void CMousePageUI::OnDeviceChange(DeviceChange change) {
    switch (change) {
        // A panel change refreshes the lighting panel, the macro names, the key buttons and the
        // DPI panel, in that order.
        case DeviceChange::Panels:
            if (auto* light = dynamic_cast<CLightControlUI*>(GetLightPanel())) light->Refresh();
            if (m_keyPanel != nullptr) m_keyPanel->RefreshMacroNames();
            RefreshKeyButtons();
            m_dpiPanel.Show();
            return;
        case DeviceChange::KeyMarks:
            RefreshKeyButtons();
            return;
        case DeviceChange::KeySelected:
            if (m_keyPanel != nullptr) m_keyPanel->ShowSelectedKey();
            return;
        case DeviceChange::LedFrame:
            ShowLedPreviews();
            return;
    }
}

void CMousePageUI::OnPanelRoute(PanelKind kind, const PanelRoute& route) {
    // Page routes act only on a picture tab's selection change; `route.number` is the tab number.
    if (kind == PanelKind::DevicePage) {
        if (route.type == "selectchanged" && route.name.starts_with(PictureTab))
            ShowPageTab(route.number);
        return;
    }
    // Of the remaining kinds, only DPI and pointer routes go on, to the DPI panel.
    if (kind == PanelKind::DpiPointer) m_dpiPanel.OnPanelRoute(route);
}
