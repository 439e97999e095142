/*
 * Binds one device model to its page of the skin. The constructor subscribes to the model's change
 * notifications. BindKeyLayout fills two index-addressed lists of key and LED buttons from the
 * first "SelectPanel" child, and ShowFunctionPage maps a page type to selections on two tab
 * layouts. OnDeviceChange receives the model's changes; here only LED frames do work, repainting
 * each bound, visible LED button from the model's colour buffer. The destructor drops the
 * listener, which captures a raw `this`, before it stops the model's threads.
 */
#include "pages/DevicePageUI.h"

#include <algorithm>

#include "controls/DeviceKeyButtonUI.h"
#include "controls/NumberedName.h"
#include "device/tables/DeviceKinds.h"

namespace {

constexpr std::string_view kFunctionSwitch = "device_function_switch";
constexpr std::string_view kKeyFunctionSwitch = "device_key_function_switch";

}  // namespace

CDevicePageUI::CDevicePageUI(std::unique_ptr<CTavrinUSBDevice> model, std::string_view className)
    : m_model(std::move(model)), m_className(className) {
    // The lambda holds a raw `this`. It stays valid because the destructor replaces the listener
    // with an empty one before the page goes.
    m_model->SetChangeListener([this](DeviceChange change) { OnDeviceChange(change); });
}

CDevicePageUI::~CDevicePageUI() {
    // The listener is cleared first, so a change reported while the threads stop can no longer
    // call into this page.
    m_model->SetChangeListener({});
    m_model->StopThreads();
}

CControlUI* CDevicePageUI::FindByName(std::string_view name) {
    return FindControl([name](CControlUI* c) { return c->GetName() == name; });
}

// ---- Binding ----

void CDevicePageUI::BindKeyLayout() {
    // With no layout, both counts are set to zero before ClearBoundButtons, which sizes its lists
    // from them, so both lists end up empty.
    if (m_pageLayoutName.empty()) {
        m_model->SetKeyCount(0);
        m_model->SetLedCount(0);
        ClearBoundButtons();
        return;
    }
    // Clearing first keeps no button pointer from an earlier layout and sets every entry to null
    // until it is bound again.
    ClearBoundButtons();
    // Only the first "SelectPanel" child is used; any later one is ignored.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child && child->IsClass("SelectPanel")) {
            m_keyLayoutPanel = child;
            break;
        }
    }
    auto* panel = dynamic_cast<CContainerUI*>(m_keyLayoutPanel);
    // Without such a panel every entry stays null, and GetKeyButton and GetLedButton return null.
    if (!panel) return;
    for (int i = 0; i < panel->GetCount(); ++i) BindKeyButton(panel->GetItemAt(i));
}

void CDevicePageUI::ClearBoundButtons() {
    // Lists are sized from the model's current counts. A button numbered at or beyond its count
    // finds no slot and is never bound.
    m_keyButtons.assign(static_cast<std::size_t>(m_model->GetKeyCount()), nullptr);
    m_ledButtons.assign(static_cast<std::size_t>(m_model->GetLedCount()), nullptr);
    m_keyLayoutPanel = nullptr;
}

void CDevicePageUI::BindKeyButton(CControlUI* control) {
    if (!control || !control->IsClass("DeviceKeyButton")) return;
    auto* button = dynamic_cast<CDeviceKeyButtonUI*>(control);
    if (!button) return;
    // For example, with 5 keys, "key_3" fills slot 3 and "key_7" is skipped by the size check. A
    // negative number is skipped before indexing.
    const auto [prefix, number] = SplitNumberedName(button->GetName());
    if (number < 0) return;
    const auto at = static_cast<std::size_t>(number);
    if (prefix == "key_" && at < m_keyButtons.size()) {
        m_keyButtons[at] = button;
    } else if (prefix == "light_" && at < m_ledButtons.size()) {
        m_ledButtons[at] = button;
        // An LED preview shows white at full intensity until the first LED frame colours it.
        ShowPreviewWhite(button);
    }
}

CDeviceKeyButtonUI* CDevicePageUI::GetKeyButton(int index) const {
    return index >= 0 && index < static_cast<int>(m_keyButtons.size())
               ? m_keyButtons[static_cast<std::size_t>(index)]
               : nullptr;
}

CDeviceKeyButtonUI* CDevicePageUI::GetLedButton(int index) const {
    return index >= 0 && index < static_cast<int>(m_ledButtons.size())
               ? m_ledButtons[static_cast<std::size_t>(index)]
               : nullptr;
}

// ---- Function pages ----

void CDevicePageUI::ShowFunctionPage(int pageType) {
    // Recorded even when the switches are missing, so GetFunctionPage reports the requested page
    // type.
    m_functionPage = pageType;
    // Lookups are cached. A failed lookup leaves the pointer null and is retried on the next call.
    if (!m_functionSwitch) m_functionSwitch = FindByName(kFunctionSwitch);
    if (!m_keyFunctionSwitch) m_keyFunctionSwitch = FindByName(kKeyFunctionSwitch);
    auto* pages = dynamic_cast<CTabLayoutUI*>(m_functionSwitch);
    auto* keyPages = dynamic_cast<CTabLayoutUI*>(m_keyFunctionSwitch);
    if (!pages || !keyPages) return;

    // kUnchanged leaves the key tab layout on whatever page it already shows.
    constexpr int kUnchanged = -1;
    int page = 0;
    int keyPage = 0;
    // A kind code with no entry gives null, and such a device is treated as having no key DPI
    // page.
    const DeviceKindInfo* kind = KindInfoOfCode(m_model->GetKindCode());
    const bool keyedKind = kind != nullptr && kind->flags.hasKeyDpiPage;
    switch (pageType) {
        case 2:
        case 6:
            page = 0;
            keyPage = 1;
            break;
        case 3:
        case 8:
            page = 1;
            keyPage = kUnchanged;
            break;
        case 4:
            // Worked case: type 4 on a kind with a key DPI page selects page 3 and leaves the key
            // pages alone; on any other kind it selects page 0 and key page 2.
            page = keyedKind ? 3 : 0;
            keyPage = keyedKind ? kUnchanged : 2;
            break;
        case 7:
            page = 0;
            keyPage = 2;
            break;
        case 5:
            page = 2;
            keyPage = kUnchanged;
            break;
        // Any other type, such as 1, selects page 0 on both layouts.
        default:
            break;
    }
    pages->SelectItem(page);
    if (keyPage != kUnchanged) keyPages->SelectItem(keyPage);
}

// ---- Model changes and LED previews ----

void CDevicePageUI::OnDeviceChange(DeviceChange change) {
    // The base acts only on LED frames. Panel, key-mark and selection changes are left to derived
    // pages.
    switch (change) {
        case DeviceChange::LedFrame:
            ShowLedPreviews();
            return;
        case DeviceChange::Panels:
        case DeviceChange::KeyMarks:
        case DeviceChange::KeySelected:
            return;
    }
}

void CDevicePageUI::PushLightFrame() {
    // Previews are updated before the frame is sent to the device.
    ShowLedPreviews();
    m_model->PushLightFrame();
}

void CDevicePageUI::ShowLedPreviews() {
    const std::vector<std::uint32_t> colours = m_model->Light().GetLedColours();
    // Stops at the shorter of the buffer and the button list, so extra colours or extra buttons
    // are ignored. Unbound and hidden buttons are skipped.
    for (std::size_t i = 0; i < colours.size() && i < m_ledButtons.size(); ++i) {
        CDeviceKeyButtonUI* button = m_ledButtons[i];
        if (button && button->IsVisible()) ShowPreviewColour(button, colours[i]);
    }
}

void CDevicePageUI::ShowPreviewWhite(CDeviceKeyButtonUI* button) {
    constexpr std::uint32_t kWhite = 0x00FFFFFF;  // red, green and blue 255
    button->SetLight(kWhite, 255, true);
}

void CDevicePageUI::ShowPreviewColour(CDeviceKeyButtonUI* button, std::uint32_t colour) {
    // The low 24 bits are the RGB colour. The whole value goes to LedIntensity, and Invalidate
    // repaints the button with it.
    button->SetLight(colour & 0x00FFFFFFu, LedIntensity(colour), true);
    button->Invalidate();
}
