// The about window and the maker's home page.
#include "app/AboutWnd.h"

#include "app/AppMessages.h"
#include "app/CommandLine.h"
#include "app/DialogTitleBar.h"
#include "app/MainWndRouting.h"
#include "platform/Platform.h"

namespace {

// The language key given to the hidden probe label. Whatever text the probe reads back becomes the
// prefix of the version label.
constexpr const char* kVersionTextKey = "software_rev_text";
constexpr const char* kHomePageButton = "about_net_btn";
constexpr const char* kOkButton = "about_ok_btn";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsWebAddress(std::string_view address) {
    // A CR or LF anywhere rejects the value, even after a good prefix.
    const bool hasLineBreak = address.find_first_of("\r\n") != std::string_view::npos;
    return !hasLineBreak && (StartsWith(address, "https://") || StartsWith(address, "http://"));
}

}  // namespace

std::string MakerHomePage() {
    const std::string stored = CSettingsStore().ReadValue(kHomePageKey);
    return IsWebAddress(stored) ? stored : kDefaultHomePage;
}

bool OpenMakerHomePage() {
    // Returns ShellOpen's result. OnClick ignores it.
    return ShellOpen(MakerHomePage());
}

void CAboutWnd::InitWindow() {
    // The title bar's controls are found first, so that OnClick can compare a sender against its
    // close button.
    m_titleBar.Find(GetPaintManager());
    ShowVersion();
}

// The label's own language text, read back through the hidden label, then the version.
void CAboutWnd::ShowVersion() {
    CPaintManagerUI& pm = GetPaintManager();
    CControlUI* probe = pm.FindControl("text_test");
    CControlUI* label = pm.FindControl("software_ver_label");
    // If either control is missing from the layout, the label is left as it was.
    if (probe == nullptr || label == nullptr) return;
    probe->SetText(kVersionTextKey);
    label->SetResourceText(false);
    // The prefix is the probe's current text, so it follows the language in use at the time of the
    // call.
    label->SetText(probe->GetText() + std::string(ProgramVersion()));
}

void CAboutWnd::OnClick(TNotifyUI& msg) {
    const CControlUI* sender = msg.sender;
    const std::string& name = sender->GetName();
    // The close and OK buttons both close with result 0. Other clicks go to the title bar first,
    // and only then to the home page button.
    if (sender == m_titleBar.close || name == kOkButton)
        Close(0);
    else if (m_titleBar.RunSizeCommand(*this, sender))
        return;
    else if (name == kHomePageButton)
        OpenMakerHomePage();
}

// A system close (Alt+F4) closes only this window, as its close button does.
LRESULT CAboutWnd::OnSysCommand(WPARAM command, LPARAM lParam, bool& handled) {
    if (command == SysCmd::Close) {
        handled = true;
        Close(0);
        return 0;
    }
    // All other commands go to the title bar, which sets handled itself.
    return m_titleBar.RunSysCommand(*this, command, lParam, handled);
}

LRESULT CAboutWnd::HandleCustomMessage(std::uint32_t msg, WPARAM, LPARAM, bool& handled) {
    handled = false;
    // Any other message is left unhandled for the base window.
    if (msg != AppMsg::LanguageChanged) return 0;
    GetPaintManager().Invalidate();
    GetPaintManager().NeedUpdate();
    // Runs again so that the version prefix is read anew in the newly chosen language.
    ShowVersion();
    handled = true;
    return 0;
}
