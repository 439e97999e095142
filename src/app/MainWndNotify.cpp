// The main window's notifications: routed by type and sender name through the routing
// table to the window's own actions or to a panel of the current device.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>

#include <json/value.h>

#include "app/AboutWnd.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "device/TavrinUSBDevice.h"
#include "device/tables/DeviceKinds.h"
#include "pages/DevicePageUI.h"
#include "panels/dpi/DpiPointerPanel.h"
#include "platform/Platform.h"
#include "profile/ProfileData.h"
#include "ui/UILib.h"
#include "ui/UIScreen.h"

namespace {

constexpr const char* kMacroActionMenuLayout = "XML\\Menus\\macro_action_menu.xml";

// Function page numbers as the tab rows of the routing table give them: deng_Op_tab shows page 1
// and key_Op_tab shows page 2.
constexpr int kFunctionPageLighting = 1;
constexpr int kFunctionPageKeys = 2;
// The desktops' own keyboard (page 0) and mouse (page 1) settings, first found first.
struct DesktopSettingsRow {
    std::string_view desktop;  // a name in $XDG_CURRENT_DESKTOP
    std::array<std::string_view, 2> program;
    std::array<std::string_view, 2> argument;  // empty for none
};
// Rows are tried in order, and the first whose desktop is running and whose program is found on
// PATH is started. Two rows of one desktop differ only in the program, so the second is tried when
// the first is not on PATH.
constexpr DesktopSettingsRow kDesktopSettings[] = {
    {"GNOME", {"gnome-control-center", "gnome-control-center"}, {"keyboard", "mouse"}},
    {"KDE", {"systemsettings", "systemsettings"}, {"kcm_keyboard", "kcm_mouse"}},
    {"KDE", {"systemsettings5", "systemsettings5"}, {"kcm_keyboard", "kcm_mouse"}},
    {"XFCE", {"xfce4-keyboard-settings", "xfce4-mouse-settings"}, {}},
};

// Splits PATH at each colon, skips empty entries and returns true at the first folder holding an
// executable file of that name. With "/usr/bin::/bin" it checks /usr/bin, then /bin. When PATH is
// unset the result is false.
bool IsInPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::string file = folder + "/" + std::string(program);
        if (access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The variable may list several names, such as "ubuntu:GNOME"; any one of them equal to desktop,
// ignoring case, is a match. When the variable is unset, nothing matches.
bool DesktopIs(std::string_view desktop) {
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    if (current == nullptr) return false;
    std::stringstream names(current);
    for (std::string name; std::getline(names, name, ':');)
        if (EqualsNoCase(name, desktop)) return true;
    return false;
}

// Both pointers must be set. A menu command passes no notification, so the routes guarded by this
// do nothing for it.
bool IsSender(const TNotifyUI* notify, const CControlUI* control) {
    return notify != nullptr && control != nullptr && notify->sender == control;
}

}  // namespace

void CMainWnd::Notify(TNotifyUI& msg) {
    // A notification without a sender is routed under the empty name.
    const std::string name = msg.sender != nullptr ? msg.sender->GetName() : std::string();
    if (msg.type != "timer") DebugOutput(msg.type + " " + name);
    if (msg.type == "windowinit") {
        OnWindowInit();
    } else if (msg.type == "windowsize") {
        // Only the root's resize after a display change refits, and only once, because the flag
        // set on DisplayChange is cleared here.
        if (name == "root" && m_resolutionChanged) {
            m_resolutionChanged = false;
            FitToScreen();
        }
    } else if (msg.type != "itemactivate" && msg.type != "setfocus") {
        // Those two come through the window's message map instead.
        if (const auto hit = FindRoute(msg.type, name))
            Dispatch(*hit, &msg, nullptr, msg.type, name);
    }
    // Every notification also reaches the base class, whether it was routed or not.
    WindowImplBase::Notify(msg);
}

void CMainWnd::Dispatch(const RouteHit& hit, TNotifyUI* notify, const MenuCmd* menu,
                        std::string_view type, std::string_view name) {
    // The route handed to panels carries the hit's number: the row's own argument for plain names,
    // or the number read from the name for numbered ones.
    const PanelRoute route{type, name, hit.number, notify, menu};
    switch (hit.row->route) {
        case Route::Nothing:
            break;
        case Route::OpenHomePage:
            OpenMakerHomePage();
            break;
        case Route::CloseToTray:
            CloseToTray();
            break;
        case Route::HideWindow:
            SetShown(false);
            break;
        case Route::ToggleLightControl:
            OnToggleLightControl();
            break;
        case Route::Minimize:
            // These window buttons act only when the sender is that very member control, not just
            // any control routed under the same name.
            if (IsSender(notify, m_minBtn)) Minimize();
            break;
        case Route::Maximize:
            if (IsSender(notify, m_maxBtn)) Maximize();
            break;
        case Route::Restore:
            if (IsSender(notify, m_restoreBtn)) Restore();
            break;
        case Route::OpenSkinWindow:
            if (IsSender(notify, m_skinBtn)) {
                const UIRect button = m_skinBtn->GetPos();
                // The skin window opens at the button's lower right corner, converted from client
                // to screen coordinates.
                OpenSkinWindow(ClientToScreen({button.right, button.bottom}));
            }
            break;
        case Route::OpenSettings:
            if (IsSender(notify, m_setBtn)) OpenSettingsWindow(false);
            break;
        case Route::KeyClick:
            OnKeyClick(route);
            break;
        case Route::OpenDesktopSettings:
            OpenDesktopSettings(hit.number);
            break;
        case Route::RawDpiPair:
            OnRawDpiPair(route);
            break;
        case Route::RestoreDefaults:
            OnRestoreDefaults();
            break;
        case Route::SelectPrevious:
            m_selector.SelectPrevious();
            break;
        case Route::SelectNext:
            m_selector.SelectNext();
            break;
        case Route::DeviceSelectChanged:
            m_selector.OnDeviceSelectChanged();
            break;
        case Route::FunctionTab:
            if (CDevicePageUI* page = CurrentPage()) {
                // The page number comes from the row, 1 to 8 across the tab rows. Without a
                // current page, neither the page nor the panel changes.
                page->ShowFunctionPage(hit.number);
                RouteToPanel(hit.row->panel, route);
            }
            break;
        case Route::RestartProfileTimer:
            SetWindowTimer(kTimerApplyProfile, 400);
            break;
        case Route::KeyEditLostFocus:
            // Losing focus in the key edit removes the input hook before the panel takes the edit.
            // Gaining focus installs it below, so keys are captured only while the edit has focus.
            SendMessage(AppMsg::InstallHook, 0, 0);
            RouteToPanel(hit.row->panel, route);
            break;
        case Route::KeyEditFocused:
            SendMessage(AppMsg::InstallHook, 1, 0);
            break;
        case Route::OpenMacroActionMenu:
            OpenMacroActionMenu(notify);
            break;
        case Route::Exit:
            Close();
            break;
        case Route::OpenAbout:
            OpenAboutWindow();
            break;
        case Route::OpenSettingsCentred:
            OpenSettingsWindow(true);
            break;
        case Route::Panel:
            RouteToPanel(hit.row->panel, route);
            break;
    }
}

void CMainWnd::CloseToTray() {
    // Child windows are closed first, so none stays on screen while the main window is hidden.
    CloseChildWindows();
    SetShown(false);  // the tray menu's "exit" ends the program
}

void CMainWnd::OnToggleLightControl() {
    // 0 becomes 1 and any other value becomes 0; the new state is then broadcast.
    SetLightControl(m_lightControl.load() == 0 ? 1 : 0);
    BroadcastLightControl();
}

// On the key page a click selects the key, except that the only key holding the left
// button stays as it is: a mouse without a left button could not be used to undo it.
void CMainWnd::OnKeyClick(const PanelRoute& route) {
    CDevicePageUI* devicePage = CurrentPage();
    // Without a current page nothing happens, and a kind the table does not know gets default
    // flags.
    if (devicePage == nullptr) return;
    CTavrinUSBDevice* device = &devicePage->Model();
    const int page = devicePage->GetFunctionPage();
    const DeviceKindInfo* kind = KindInfoOfCode(device->GetKindCode());
    const KindFlags flags = kind != nullptr ? kind->flags : KindFlags{};
    if (page == kFunctionPageKeys) {
        // On the key page the device's first profile record is read; a null record ends the click
        // without selecting anything.
        const Json::Value record = ReadFirstDeviceRecord(device->GetProfilePath());
        if (record.isNull()) return;
        if (flags.guardsLeftButton && IsOnlyLeftButtonKey(record, route.number)) {
            ShowMessageBox(GetHWND(), {}, "message_text_6", m_windowDpi, true, kMsgConfirmOnly);
            return;
        }
        devicePage->SelectKey(route.number);
    } else if (page == kFunctionPageLighting && flags.paintsKeysOnLightingPage) {
        RouteToPanel(PanelKind::DevicePage, route);  // the keyboard paints the custom key
    }
}

void CMainWnd::OnRestoreDefaults() {
    CTavrinUSBDevice* device = CurrentDevice();
    if (device == nullptr) return;
    // The device is taken before the box so it can be compared afterwards; only a result of 1 goes
    // on.
    if (ShowMessageBox(GetHWND(), {}, "message_text_22", m_windowDpi, true, kMsgConfirmCancel) != 1)
        return;
    // The box runs a nested loop: the selection may have changed meanwhile.
    if (device != CurrentDevice()) return;
    device->LoadDefaultProfile();
    device->WriteCurrentKeyTable(0);
    device->WriteStateRecord(0, 0, 1, m_screenWidth, m_screenHeight);
}

void CMainWnd::OnRawDpiPair(const PanelRoute& route) {
    // Slider and edit are looked up under the same number as the sender, so pair 3's slider feeds
    // edit 3. Either may be null when the control is missing or of another class.
    CPaintManagerUI& pm = GetPaintManager();
    auto* slider = dynamic_cast<CSliderUI*>(
        pm.FindControl(MakeNumberedName(DpiPanelName::RawSlider, route.number)));
    auto* edit = dynamic_cast<CEditUI*>(
        pm.FindControl(MakeNumberedName(DpiPanelName::RawEdit, route.number)));
    // Only movevaluechanged and killfocus rows lead here, so everything but the live drag commits
    // the edit.
    if (route.type == "movevaluechanged")
        ShowRawDpiWhileMoving(slider, edit);
    else
        CommitRawDpiEdit(edit, slider);
}

void CMainWnd::OpenDesktopSettings(int page) {
    // Any page other than 0 or 1 opens nothing, and so does a desktop that has no matching row.
    if (page != 0 && page != 1) return;
    const auto index = static_cast<std::size_t>(page);
    for (const DesktopSettingsRow& row : kDesktopSettings) {
        if (!DesktopIs(row.desktop)) continue;
        const std::string_view program = row.program[index];
        if (!IsInPath(program)) continue;
        std::vector<std::string> arguments;
        if (!row.argument[index].empty()) arguments.emplace_back(row.argument[index]);
        StartDetached(std::string(program), arguments);
        return;
    }
}

// The menu's top-left corner at the cursor; opened by its button, under the button, so
// that it is where the user looks also when the button was pressed from the keyboard.
void CMainWnd::OpenMacroActionMenu(const TNotifyUI* notify) {
    UIPoint corner = GetCursorPos();
    // The name is compared ignoring case. Other senders, such as macro_action on itemactivate or
    // right click, keep the cursor position.
    if (notify != nullptr && notify->sender != nullptr &&
        EqualsNoCase(notify->sender->GetName(), "macro_btn_menu")) {
        const UIRect button = notify->sender->GetPos();
        corner = ClientToScreen({button.left, button.bottom});
    }
    m_macroMenu = std::make_unique<CMenuWnd>();
    m_macroMenu->Init(GetHWND(), kMacroActionMenuLayout, corner,
                      MenuAlign::Right | MenuAlign::Bottom, &GetPaintManager());
}
