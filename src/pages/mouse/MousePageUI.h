#pragma once
// CMousePageUI: the mouse's page. Its pictures (from above and from below) sit in a tab
// body of their own with the key buttons, the LED strip previews and the logo; picture
// tabs switch them. The DPI and pointer panel has no control class of its own: its
// controls sit on the page and the page's panel binds them to the mouse model.
#include <string_view>
#include <vector>

#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "panels/PanelRoute.h"
#include "panels/dpi/DpiPointerPanel.h"

class CContainerUI;
class CKeySetControlUI;
class CTabLayoutUI;

// The page's own control names.
namespace MousePageName {
inline constexpr std::string_view PictureTabBody = "mouse_device_seting_layout";
inline constexpr std::string_view PictureTabBar = "mouse_option_layout";
inline constexpr std::string_view PictureTab = "mouse_device_seting_option_";  // + tab number
inline constexpr std::string_view SecondPreview = "light_0_";                  // + LED number
inline constexpr std::string_view Hint = "device_tishi_info";
}  // namespace MousePageName

// The LED whose colour the logo preview shows.
inline constexpr std::size_t kMouseLogoLed = 0;

class CMousePageUI : public CDevicePageUI, public IRoutedPanel {
public:
    CMousePageUI();  // a mouse on the standard HID backends
    explicit CMousePageUI(std::unique_ptr<CTavrinMouseDevice> mouse);

    CTavrinMouseDevice& Mouse() { return static_cast<CTavrinMouseDevice&>(Model()); }

    // The pictures sit in the tab body, not directly in the page: binding the key and LED
    // buttons is BuildPanels' work.
    void BindKeyLayout() override;
    // Finds the page controls (key buttons, LED previews, the lighting and key panels,
    // picture tabs), takes the selected profile of the kind's profile list and shows
    // picture tab 0.
    void BuildPanels();
    // The base's pages, then the hint under the picture is hidden.
    void ShowFunctionPage(int pageType) override;
    // Shows tab `tab` of the picture tab bar; a tab the page does not have shows tab 0.
    void ShowPageTab(int tab);
    int GetPageTab() const;
    CDeviceKeyButtonUI* GetSecondPreview(int index) const;  // "light_0_N"; null when none
    CDeviceKeyButtonUI* GetLogoPreview() const { return m_logoPreview; }
    // Marks the key buttons whose current assignment is not their default, and gives each
    // the name of its button and of its function as its tooltip.
    void RefreshKeyButtons();
    // The key buttons' tooltips are composed texts: a new language composes them again.
    void ReloadText() override;
    CDpiPointerPanel& DpiPanel() { return m_dpiPanel; }

    // The DPI and pointer controls and the page's own picture tabs.
    bool ServesPanel(PanelKind kind) const override {
        return kind == PanelKind::DpiPointer || kind == PanelKind::DevicePage;
    }
    void OnPanelRoute(PanelKind kind, const PanelRoute& route) override;

protected:
    void OnDeviceChange(DeviceChange change) override;
    // The base's previews, the "light_0_N" previews and the logo (LED kMouseLogoLed).
    void ShowLedPreviews() override;

private:
    // The key buttons and LED previews of every picture in the picture tab body.
    void BindPagePreviews();
    void ShowKeyFunction(CDeviceKeyButtonUI& button, int index, const KeyAssignment& current);

    CDpiPointerPanel m_dpiPanel;
    // Page controls found by BuildPanels; they belong to the UI tree.
    std::vector<CDeviceKeyButtonUI*> m_secondPreviews;
    CControlUI* m_secondPreviewContainer = nullptr;
    CDeviceKeyButtonUI* m_logoPreview = nullptr;
    CTabLayoutUI* m_pictures = nullptr;       // "mouse_device_seting_layout"
    CContainerUI* m_pictureTabBar = nullptr;  // "mouse_option_layout"
    CControlUI* m_hint = nullptr;             // "device_tishi_info", found on first use
    CKeySetControlUI* m_keyPanel = nullptr;   // "KeySetControlItem"
};
