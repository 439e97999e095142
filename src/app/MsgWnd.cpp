/*
 * Shows the program's modal message box and reports whether the user confirmed it. ShowMessageBox
 * first checks the process-wide script set by SetMessageBoxScript; while one is set, the script
 * answers and no window is made. Otherwise it creates a CMsgWnd, sets its title, text, DPI and
 * buttons in that order, centres it and runs it modally. The answer comes from the confirmed flag,
 * which OnClick sets only for the confirm button. ShowNumberMessageBox puts a number into a
 * language text before it goes through the same path.
 */
#include "app/MsgWnd.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/Platform.h"
#include "ui/UILib.h"

namespace {

constexpr std::array<int, 7> kSupportedDpis = {48, 72, 96, 120, 144, 168, 192};
constexpr int kDefaultDpi = 96;
constexpr int kResultConfirm = 1;
constexpr int kResultNotConfirmed = 0;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A function-local static, so the script exists before any caller can set it or read it.
MessageBoxScript& Script() {
    static MessageBoxScript script;
    return script;
}

}  // namespace

bool IsSupportedDpi(int dpi) {
    return std::ranges::find(kSupportedDpis, dpi) != kSupportedDpis.end();
}

void CMsgWnd::InitWindow() {
    m_closeBtn = GetPaintManager().FindControl("closebtn");
}

void CMsgWnd::OnClick(TNotifyUI& msg) {
    // Only the confirm button confirms; everything else that ends the box answers 0.
    if (msg.sender == m_closeBtn) {
        // The close button is compared by the pointer that InitWindow cached, and the other two
        // buttons by name.
        Close(kResultNotConfirmed);
    } else if (EqualsNoCase(msg.sender->GetName(), "confirm_btn")) {
        m_confirmed = true;
        Close(kResultConfirm);
    } else if (EqualsNoCase(msg.sender->GetName(), "cancel_btn")) {
        Close(kResultNotConfirmed);
    }
}

void ApplyDpiChange(WindowImplBase& window, WPARAM wParam, LPARAM lParam) {
    CPaintManagerUI& pm = window.GetPaintManager();
    // Only the low word carries the DPI: a wParam of 0x00780078 gives 120.
    pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
    pm.ResetDPIAssets();
    // lParam points to the suggested window rectangle, as the sender keeps it.
    if (const auto* suggested = reinterpret_cast<const UIRect*>(lParam)) {
        window.MoveWindow(suggested->left, suggested->top);
        window.ResizeClient(suggested->Width(), suggested->Height());
    }
    if (CControlUI* root = pm.GetRoot()) root->NeedUpdate();
}

LRESULT CMsgWnd::HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                     bool& handled) {
    if (msg == Msg::DpiChanged) ApplyDpiChange(*this, wParam, lParam);
    // Left unhandled, so the base window still processes every message, DpiChanged included.
    handled = false;
    return 0;
}

void CMsgWnd::SetTitleText(std::string_view title) {
    if (title.empty()) return;
    if (CControlUI* label = GetPaintManager().FindControl("MessageTitle")) label->SetText(title);
}

void CMsgWnd::SetMessageText(std::string_view text, bool languageKey) {
    if (text.empty()) return;
    CControlUI* label = GetPaintManager().FindControl("MessageText");
    if (label == nullptr) return;
    label->SetResourceText(languageKey);
    label->SetText(text);
}

void CMsgWnd::SetDpi(int dpi) {
    // The check comes before validation, so asking for the current DPI does nothing at all, not
    // even the diagnostic line.
    if (dpi == m_dpi) return;
    if (IsSupportedDpi(dpi)) {
        m_dpi = dpi;
    } else {
        DebugOutput("MSG_WND DPI SET ERROR");
        m_dpi = kDefaultDpi;
    }
    CPaintManagerUI::SetAllDPI(m_dpi);
}

void CMsgWnd::SetButtonMode(int mode) {
    CControlUI* confirm = GetPaintManager().FindControl("confirm_btn");
    CControlUI* cancel = GetPaintManager().FindControl("cancel_btn");
    // Controls are looked up first, but an unknown mode returns before any change, so the layout's
    // own visibility stays.
    if (mode != kMsgConfirmOnly && mode != kMsgConfirmCancel) return;
    if (confirm != nullptr) confirm->SetVisible(true);
    // Mode 0 hides cancel and mode 1 shows it; confirm is shown in both modes.
    if (cancel != nullptr) cancel->SetVisible(mode == kMsgConfirmCancel);
}

int ShowMessageBox(WindowHandle owner, std::string_view title, std::string_view text, int dpi,
                   bool languageKey, int buttonMode) {
    // A set script gets a request that holds copies of the title and text.
    if (const MessageBoxScript& script = Script())
        return script({owner, std::string(title), std::string(text), dpi, languageKey, buttonMode});
    // Owned here rather than deleting itself, so the answer can be read after the close.
    auto box = std::make_unique<CMsgWnd>();
    if (!box->Create(owner, "msgwnd", UIStyle::Popup | UIStyle::ClipChildren,
                     UIStyle::ExToolWindow))
        return kResultNotConfirmed;
    box->SetTitleText(title);
    box->SetMessageText(text, languageKey);
    box->SetDpi(dpi);
    box->SetButtonMode(buttonMode);
    box->CenterWindow();
    box->ShowModal();
    // Read after ShowModal returns, while the unique_ptr still keeps the window object alive.
    return box->IsConfirmed() ? kResultConfirm : kResultNotConfirmed;
}

std::string SubstituteFirstNumber(std::string_view text, int number) {
    std::string result(text);
    const std::size_t at = result.find("%d");
    // Only the first placeholder is replaced: "%d of %d" with 3 gives "3 of %d".
    if (at != std::string::npos) result.replace(at, 2, std::to_string(number));
    return result;
}

int ShowNumberMessageBox(WindowHandle owner, std::string_view key, int number, int dpi) {
    const std::string text =
        SubstituteFirstNumber(CResourceManager::Instance().GetText(key), number);
    return ShowMessageBox(owner, {}, text, dpi, false, kMsgConfirmOnly);
}

void SetMessageBoxScript(MessageBoxScript script) {
    Script() = std::move(script);
}
