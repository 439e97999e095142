#pragma once
// CDevicePageUI: a device's page in the main window, a thin adapter that binds one device
// model to its part of the skin. It owns the model; it finds the page's key and LED
// buttons, shows the function pages, the LED previews and the key selection, and hands
// the model's changes to its controls. Kinds with a page of their own derive from it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/TavrinUSBDevice.h"
#include "ui/UIContainer.h"

class CDeviceKeyButtonUI;

class CDevicePageUI : public CHorizontalLayoutUI {
public:
    // `className` is what the skin and the tests know the page by.
    CDevicePageUI(std::unique_ptr<CTavrinUSBDevice> model, std::string_view className);
    // Stops the model's threads before anything of the page goes.
    ~CDevicePageUI() override;

    std::string_view GetClass() const override { return m_className; }
    CTavrinUSBDevice& Model() { return *m_model; }
    const CTavrinUSBDevice& Model() const { return *m_model; }

    // The layout the page was built from; a page without one binds no buttons.
    void SetPageLayoutName(std::string_view name) { m_pageLayoutName = name; }
    const std::string& GetPageLayoutName() const { return m_pageLayoutName; }

    // Binds the page's key and LED buttons ("key_N", "light_N") from its "SelectPanel"
    // child, as many as the model has keys and LEDs.
    virtual void BindKeyLayout();
    // Selects the pages of "device_function_switch" and "device_key_function_switch".
    virtual void ShowFunctionPage(int pageType);
    int GetFunctionPage() const { return m_functionPage; }
    // Makes a logical key current.
    void SelectKey(int index) { m_model->SelectKey(index); }
    // Shows the LED colour buffer on the previews, then sends it to the device.
    void PushLightFrame();

    // Page controls bound by BindKeyLayout and the kinds.
    CControlUI* GetKeyLayoutPanel() const { return m_keyLayoutPanel; }
    CControlUI* GetLightPanel() const { return m_lightPanel; }
    CControlUI* GetKeyPanel() const { return m_keyPanel; }
    CDeviceKeyButtonUI* GetKeyButton(int index) const;  // null outside the list or unbound
    CDeviceKeyButtonUI* GetLedButton(int index) const;

protected:
    // The model told the page what changed; the base shows LED frames.
    virtual void OnDeviceChange(DeviceChange change);
    // Gives every visible LED button its colour from the buffer. The kinds add previews
    // of their own.
    virtual void ShowLedPreviews();
    // Forgets every bound key and LED button and the key layout panel.
    void ClearBoundButtons();
    // Binds one "key_N" / "light_N" button as BindKeyLayout does.
    void BindKeyButton(CControlUI* control);
    // A preview as binding leaves it (white at full intensity), and a preview showing an
    // LED colour of the buffer.
    static void ShowPreviewWhite(CDeviceKeyButtonUI* button);
    static void ShowPreviewColour(CDeviceKeyButtonUI* button, std::uint32_t colour);
    CControlUI* FindByName(std::string_view name);

    void SetLightPanel(CControlUI* panel) { m_lightPanel = panel; }
    void SetKeyPanel(CControlUI* panel) { m_keyPanel = panel; }
    void SetKeyLayoutPanel(CControlUI* panel) { m_keyLayoutPanel = panel; }

private:
    std::unique_ptr<CTavrinUSBDevice> m_model;
    std::string_view m_className;
    std::string m_pageLayoutName;
    int m_functionPage = 1;
    CControlUI* m_lightPanel = nullptr;
    CControlUI* m_keyPanel = nullptr;
    CControlUI* m_keyLayoutPanel = nullptr;
    CControlUI* m_functionSwitch = nullptr;     // "device_function_switch"
    CControlUI* m_keyFunctionSwitch = nullptr;  // "device_key_function_switch"
    std::vector<CDeviceKeyButtonUI*> m_keyButtons;
    std::vector<CDeviceKeyButtonUI*> m_ledButtons;
};
