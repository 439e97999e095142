// The main window's input capture: key capture for the key assignment panel and macro
// recording, the keystrokes and clicks the capture sends, and what else the panels ask of
// the window (message boxes and file dialogs).
#include <array>

#include "app/AppMessages.h"
#include "app/FileDialogs.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "platform/Platform.h"

namespace {

// What a capture message carries for the window to read: a key record, a mouse record, or nothing.
enum class CapturedInput { Key, Mouse, None };

// Where each message of the capture goes.
struct HookRoute {
    std::string_view name;
    CapturedInput input;
    PanelKind panel;
};

// The thirteen capture messages, matched by registered name. None entries are still recognised, so
// HandleHookMessage claims them and they reach no later handler, but nothing is forwarded. Key and
// Mouse entries have their record copied and routed to the listed panel.
constexpr std::array<HookRoute, 13> kHookRoutes{{
    {HookMessageName::KeySingleKey, CapturedInput::Key, PanelKind::KeyAssignment},
    {HookMessageName::KeyHitKey, CapturedInput::None, PanelKind::KeyAssignment},
    {HookMessageName::KeyMacro, CapturedInput::Key, PanelKind::Macro},
    {HookMessageName::KeyMacroPrevious, CapturedInput::Key, PanelKind::Macro},
    {HookMessageName::KeyMacroLater, CapturedInput::Key, PanelKind::Macro},
    {HookMessageName::KeyMacroSingle, CapturedInput::Key, PanelKind::Macro},
    {HookMessageName::MouseSingleKey, CapturedInput::None, PanelKind::Macro},
    {HookMessageName::MouseHitKey, CapturedInput::None, PanelKind::Macro},
    {HookMessageName::MouseMacro, CapturedInput::None, PanelKind::Macro},
    {HookMessageName::ClickMacro, CapturedInput::Mouse, PanelKind::Macro},
    {HookMessageName::ClickMacroPrevious, CapturedInput::Mouse, PanelKind::Macro},
    {HookMessageName::ClickMacroLater, CapturedInput::Mouse, PanelKind::Macro},
    {HookMessageName::ClickMacroSingle, CapturedInput::Mouse, PanelKind::Macro},
}};

// Linear search by name; null for a registered message that is not a capture message, which
// HandleHookMessage then returns false for so other handlers may take it.
const HookRoute* FindHookRoute(std::string_view name) {
    for (const HookRoute& route : kHookRoutes)
        if (route.name == name) return &route;
    return nullptr;
}

// Maps what a panel asks for to the hook's mode; a purpose outside the five cases gives
// HookMode::None.
HookMode HookModeFor(CaptureFor purpose) {
    switch (purpose) {
        case CaptureFor::KeyAssignment:
            return HookMode::SingleKey;
        case CaptureFor::MacroAppend:
            return HookMode::MacroAppend;
        case CaptureFor::MacroInsertBefore:
            return HookMode::MacroInsertBefore;
        case CaptureFor::MacroInsertAfter:
            return HookMode::MacroInsertAfter;
        case CaptureFor::MacroReplace:
            return HookMode::MacroReplace;
    }
    return HookMode::None;
}

// The message number becomes the first field and the extended-key flag becomes a bool; the result
// is a value, so the panel gets no pointer into the sender's record.
CapturedKey CopyKey(WPARAM message, const KeyHookRecord& record) {
    return {static_cast<std::uint32_t>(message), record.scanCode,
            (record.flags & kExtendedKeyFlag) != 0, record.vkCode};
}

// The button number is the part of mouseData above kButtonNumberShift bits.
CapturedMouse CopyMouse(WPARAM message, const MouseHookRecord& record) {
    return {static_cast<std::uint32_t>(message),
            {record.x, record.y},
            static_cast<int>(record.mouseData >> kButtonNumberShift)};
}

}  // namespace

// Key capture always uses single-key mode, with the same two flags StartInputCapture passes.
void CMainWnd::InstallInputHook(bool install) {
    if (install)
        m_hook.InstallInputHook(HookMode::SingleKey, GetHWND(), true, true);
    else
        m_hook.RemoveInputHook();
}

// When the hook does not install, the selector is left alone and false is returned. Only macro
// purposes disable the selector row and profile panel, so key assignment leaves them usable.
bool CMainWnd::StartInputCapture(CaptureFor purpose) {
    if (!m_hook.InstallInputHook(HookModeFor(purpose), GetHWND(), true, true)) return false;
    if (purpose != CaptureFor::KeyAssignment) SetSelectorEnabled(true, false);
    return true;
}

// Always re-enables the selector and profile panel and tells the macro editor no recording runs,
// even after a key-assignment capture that never disabled them.
void CMainWnd::StopInputCapture() {
    m_hook.RemoveInputHook();
    SetSelectorEnabled(true, true);
}

// Only the window's own capture sends these, and only while it runs: a message from any
// other sender, or one without a record, is dropped before its address is read.
bool CMainWnd::HandleHookMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    const std::optional<std::string> name = RegisteredMessageName(msg);
    if (!name) return false;
    const HookRoute* route = FindHookRoute(*name);
    if (route == nullptr) return false;
    // Dropped messages still return true, so a capture message is never passed on to later
    // handlers.
    if (!m_hook.IsInstalled() || lParam == 0) return true;
    switch (route->input) {
        case CapturedInput::Key: {
            const CapturedKey key =
                CopyKey(wParam, *reinterpret_cast<const KeyHookRecord*>(lParam));
            // The route holds the address of the local key, which is valid only during this call;
            // a false result (no such panel) is ignored and the message still counts as handled.
            RouteToPanel(route->panel, {kCapturedKeyRouteType, route->name, -1, nullptr, nullptr,
                                        this, &key, nullptr});
            break;
        }
        case CapturedInput::Mouse: {
            if (route->name == HookMessageName::ClickMacro) DebugOutput("WM_HOOK_KEY_MSMACRO");
            const CapturedMouse mouse =
                CopyMouse(wParam, *reinterpret_cast<const MouseHookRecord*>(lParam));
            RouteToPanel(route->panel, {kCapturedMouseRouteType, route->name, -1, nullptr, nullptr,
                                        this, nullptr, &mouse});
            break;
        }
        case CapturedInput::None:
            break;
    }
    return true;
}

bool CMainWnd::Confirm(std::string_view textKey) {
    // Only a result of 1 counts as confirmation; any other result gives false.
    return ShowMessageBox(GetHWND(), {}, textKey, m_windowDpi, true, kMsgConfirmCancel) == 1;
}

void CMainWnd::Tell(std::string_view textKey) {
    ShowMessageBox(GetHWND(), {}, textKey, m_windowDpi, true, kMsgConfirmOnly);
}

void CMainWnd::TellNumber(std::string_view textKey, int number) {
    ShowNumberMessageBox(GetHWND(), textKey, number, m_windowDpi);
}

std::string CMainWnd::AskOpenFile(std::string_view filter) {
    return AskFileName(FileDialogKind::Open, filter);
}

std::string CMainWnd::AskSaveFile(std::string_view filter) {
    return AskFileName(FileDialogKind::Save, filter);
}
