// The settings window: language list, update page and the window's own buttons.
#include "app/SetWnd.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/AppMessages.h"
#include "app/ControlRegistry.h"
#include "app/LanguageConfig.h"
#include "app/MainWndRouting.h"
#include "app/MsgWnd.h"
#include "app/UpdateInfoListItemUI.h"
#include "platform/Platform.h"
#include "profile/ProfileFolders.h"
#include "ui/UIBuilder.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"
#include "ui/UIList.h"
#include "ui/UIResource.h"

namespace {

// The layout each update list row is built from.
constexpr const char* kItemLayout = "XML\\CustomControlXML\\device_Update_list_item.xml";
constexpr int kItemHeight = 50;
constexpr const char* kCheckDateFileName = "updatetime.config";
// Language keys for the refused-close box and for the page text when the backend has no server.
constexpr const char* kBusyCloseText = "update_busy_close_text";
constexpr const char* kNoServerText = "update_no_server_text";

// Null-safe and case-insensitive; a missing control never matches.
bool NameIs(const CControlUI* control, std::string_view name) {
    return control != nullptr && EqualsNoCase(control->GetName(), name);
}

// The user's temporary folder ($TMPDIR, else /tmp), which need not exist yet.
std::string DownloadFolder() {
    const char* temp = std::getenv("TMPDIR");
    const std::string base = temp != nullptr && *temp != '\0' ? temp : "/tmp";
    // TMPDIR "/var/tmp" or "/var/tmp/" both give "/var/tmp/UpdateData/"; unset or empty gives
    // "/tmp/UpdateData/".
    return base + (base.ends_with('/') ? "" : "/") + "UpdateData/";
}

const char* PageTextKey(UpdatePageState state, bool serverConfigured) {
    switch (state) {
        case UpdatePageState::Asking:
            return "GetUpdateInfoText";
        case UpdatePageState::Newer:
            return "HaveUpdateInfoText";
        case UpdatePageState::NoServer:
            // NoServer shows one of two texts, chosen by whether the backend reports a server at
            // all.
            return serverConfigured ? "NoUpdateInfoText" : kNoServerText;
        case UpdatePageState::Busy:
            return "ISUpdateINGText";
        case UpdatePageState::Current:
            return "UpdateIsLastText";
    }
    // Reached only for a value outside the enum's cases.
    return "";
}

}  // namespace

CSetWnd::CSetWnd(std::shared_ptr<IUpdateBackend> backend) : m_backend(std::move(backend)) {}

CSetWnd::~CSetWnd() {
    // The threads must be stopped before the members they signal through are destroyed.
    StopUpdateThreads();
}

// ---- Set-up ----

void CSetWnd::SetDpi(int dpi) {
    if (dpi == m_dpi) return;
    if (!IsSupportedDpi(dpi)) {
        DebugOutput("SET_WND DPI SET ERROR");
        dpi = 96;
    }
    m_dpi = dpi;
    // Unlike CMsgWnd::SetDpi, this changes only this window's paint manager.
    GetPaintManager().SetDPI(dpi);
}

void CSetWnd::SetOwnerAndLanguage(WindowHandle mainWindow, int languageIndex) {
    m_mainWindow = mainWindow;
    m_languageIndex = languageIndex;
}

void CSetWnd::SetEntries(std::vector<UpdateListEntry> entries) {
    m_entries = std::move(entries);
}

void CSetWnd::InitWindow() {
    CPaintManagerUI& pm = GetPaintManager();
    m_titleBar.Find(pm);
    m_laterBtn = pm.FindControl("laterbtn");
    // A control of another type casts to null, and every later user checks for null.
    m_languageCombo = dynamic_cast<CComboUI*>(pm.FindControl("Language_combox_info"));
    m_list = dynamic_cast<CListUI*>(pm.FindControl("device_update_list_info"));
    ResizeClient(pm.ScaleValue(kSetWndWidth), pm.ScaleValue(kSetWndHeight));
}

std::unique_ptr<CControlUI> CSetWnd::CreateControl(std::string_view tag) {
    return CreateControlForTag(tag, GetPaintManager());
}

// ---- Language ----

void CSetWnd::FillLanguageCombo() {
    if (m_languageCombo == nullptr) return;
    m_languageCombo->RemoveAll();
    for (const LanguageEntry& language : ReadLanguageList(LanguageConfigPath())) {
        auto row = std::make_unique<CListLabelElementUI>();
        row->SetResourceText(true);
        row->SetText(language.textKey);
        m_languageCombo->Add(std::move(row));
    }
    m_languageCombo->SelectItem(m_languageIndex, true, false);
}

void CSetWnd::OnLanguageSelected() {
    if (m_languageCombo == nullptr || m_mainWindow == kNoWindow) return;
    const int index = m_languageCombo->GetCurSel();
    m_languageIndex = index;
    ::SendMessage(m_mainWindow, AppMsg::LanguageChanged, static_cast<WPARAM>(index), 0);
}

// ---- Update page ----

void CSetWnd::StartUpdatePage() {
    // Runs once per window, so a second windowinit cannot start a second set of threads.
    if (m_page) return;
    CUpdatePage::Setup setup;
    // A copy, so m_entries keeps the list the main window handed over.
    setup.entries = m_entries;
    setup.downloadFolder = DownloadFolder();
    setup.checkDateFile = GetProductFolder() + kCheckDateFileName;
    const WindowHandle window = GetHWND();
    // One pending show is enough: it shows the latest data.
    const auto changed = [window, signals = m_signals] {
        // The exchange posts ShowPage only on the false-to-true change, so any number of changes
        // between two shows cost one message. ShowUpdatePage clears the flag first, so a change
        // made while it runs posts again.
        if (!signals->posted.exchange(true)) ::PostMessage(window, SetWndMsg::ShowPage, 0, 0);
    };
    setup.changed = changed;
    setup.tell = [changed, signals = m_signals](const std::string&) {
        // The failure count goes up before the show is posted, so the show that follows sees it.
        ++signals->failures;
        changed();
    };
    m_page = std::make_shared<CUpdatePage>(std::move(setup));
    // Makes a thread body that calls one of the page's pass methods with the backend and the
    // thread's stop event. The body keeps its own references to page and backend, so a thread that
    // outlasts the stop wait does not outlive them.
    const auto run = [page = m_page, backend = m_backend](auto pass) {
        return [page, backend, pass](const CManualResetEvent& stop) {
            ((*page).*pass)(*backend, stop);
        };
    };
    // Set before the threads start, so StopUpdateThreads also runs when a Start fails.
    m_threadsStarted = true;
    m_checkThread.Start(run(&CUpdatePage::RunCheck));
    m_downloadThread.Start(run(&CUpdatePage::RunDownloads));
    m_installThread.Start(run(&CUpdatePage::RunInstalls));
}

void CSetWnd::StopUpdateThreads() {
    if (!m_threadsStarted) return;
    m_threadsStarted = false;
    CWorkerThread* threads[] = {&m_checkThread, &m_downloadThread, &m_installThread};
    // All three get their stop request before any wait, so the waits overlap: at most about one
    // second each, three in all.
    for (CWorkerThread* thread : threads) thread->RequestStop();
    for (CWorkerThread* thread : threads)
        DebugOutput(ThreadWaitText(thread->Stop(std::chrono::milliseconds(1000))));
}

CUpdateInfoListItemUI* CSetWnd::ItemAt(int index) const {
    // Null when there is no list or the row at that index is not an update row.
    return m_list != nullptr ? dynamic_cast<CUpdateInfoListItemUI*>(m_list->GetItemAt(index))
                             : nullptr;
}

bool CSetWnd::AddUpdateItem(const UpdateItem& item) {
    if (m_list == nullptr) return false;
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> built = builder.Create(kItemLayout, {}, this, &GetPaintManager());
    // A layout whose root is not an update row gives false, and the built control is dropped.
    auto* row = dynamic_cast<CUpdateInfoListItemUI*>(built.get());
    if (row == nullptr) return false;
    row->SetFixedHeight(kItemHeight);
    // The raw pointer is taken before the list takes ownership and stays valid afterwards, since
    // the list keeps the row.
    m_list->Add(std::move(built));
    ShowItem(*row, item);
    return true;
}

void CSetWnd::ShowItem(CUpdateInfoListItemUI& row, const UpdateItem& item) {
    row.SetNameText(item.name);
    row.SetOldVersionText(item.currentVersion);
    row.SetNewVersionText(item.newVersion);
    row.SetItemStatus(item.status);
    row.SetUserData(item.answer.downloadAddress);
    // Changed only when it differs from the page data.
    if (row.IsChecked() != item.checked) row.SetChecked(item.checked, false);
    row.SetCheckEnabled(item.checkEnabled);
    row.SetProgress(item.percent);
}

void CSetWnd::ShowStartButton(bool enabled) {
    if (CControlUI* start = GetPaintManager().FindControl("update_fw_and_ap")) {
        start->SetEnabled(enabled);
        start->SetVisible(enabled);
    }
}

void CSetWnd::ShowUpdatePage() {
    // The flag is cleared before the snapshot is read, so data changed after this point posts a
    // new show.
    m_signals->posted = false;
    if (!m_page || m_list == nullptr) return;
    const UpdatePageView view = m_page->Snapshot();
    // A list longer than the snapshot is rebuilt from scratch. With 5 rows and 3 items it is
    // cleared and 3 rows are added; with 2 rows and 4 items, rows 2 and 3 are appended. In both
    // cases every row is then refreshed.
    if (static_cast<std::size_t>(m_list->GetCount()) > view.items.size()) m_list->RemoveAll();
    for (std::size_t i = static_cast<std::size_t>(m_list->GetCount()); i < view.items.size(); ++i)
        if (!AddUpdateItem(view.items[i])) break;
    for (std::size_t i = 0; i < view.items.size(); ++i)
        if (CUpdateInfoListItemUI* row = ItemAt(static_cast<int>(i))) ShowItem(*row, view.items[i]);
    m_lastCheckDate = view.lastCheckDate;
    ShowStartButton(view.startEnabled);
    SetPageState(view.state);
    TellFailures();
}

// One box per installer that may not or did not start; boxes do not stack up.
void CSetWnd::TellFailures() {
    // Each box runs modally. The guard makes a nested call return at once, and the outer loop
    // still shows the failures counted in the meantime.
    if (m_telling) return;
    m_telling = true;
    while (m_signals->failures > 0) {
        --m_signals->failures;
        ShowMessageBox(GetHWND(), {}, kUpdateFailedText, m_dpi, true, kMsgConfirmOnly);
    }
    m_telling = false;
}

void CSetWnd::SetPageState(UpdatePageState state) {
    // True on the first show of Current and on any change into it; only then is the main window's
    // badge cleared.
    const bool becameCurrent =
        state == UpdatePageState::Current && (m_pageState != state || !m_pageShown);
    m_pageState = state;
    m_pageShown = true;
    CPaintManagerUI& pm = GetPaintManager();
    const bool asking = state == UpdatePageState::Asking;
    if (CControlUI* ring = pm.FindControl("update_status_ring")) ring->SetVisible(asking);
    if (CControlUI* image = pm.FindControl("update_status_image")) image->SetVisible(!asking);
    if (CControlUI* text = pm.FindControl("Update_Status_text")) {
        const char* key = PageTextKey(state, m_backend && m_backend->HasServer());
        if (state == UpdatePageState::Current) {
            // The Current text is resolved now and joined with the last check date, so it is set
            // as plain text. The LanguageChanged handler redraws it for that reason.
            const std::string shown =
                CResourceManager::Instance().FindLanguageText(key).value_or(std::string()) +
                m_lastCheckDate;
            text->SetResourceText(false);
            text->SetText(shown);
        } else {
            // The other states set the language key itself, which the label resolves on its own.
            text->SetResourceText(true);
            text->SetText(key);
        }
    }
    if (becameCurrent && m_mainWindow != kNoWindow)
        ::SendMessage(m_mainWindow, AppMsg::ClearUpdateBadge, 0, 0);
}

void CSetWnd::StartDownloads() {
    if (m_page) m_page->StartDownloads();
    // Tab 0 is the list tab; the Back button selects it too.
    SelectTab(0);
}

void CSetWnd::SelectTab(int page) {
    if (auto* tabs =
            dynamic_cast<CTabLayoutUI*>(GetPaintManager().FindControl("get_update_tab_layout")))
        tabs->SelectItem(page);
}

void CSetWnd::OnItemChecked(CControlUI* checkBox) {
    CControlUI* parent = checkBox->GetParent();
    // Climbs from the check box to the update row that contains it, because the row's index names
    // the item in the page.
    while (parent != nullptr && dynamic_cast<CUpdateInfoListItemUI*>(parent) == nullptr)
        parent = parent->GetParent();
    auto* row = dynamic_cast<CUpdateInfoListItemUI*>(parent);
    if (row == nullptr || !m_page) return;
    m_page->SetChecked(row->GetIndex(), row->IsChecked());
}

// ---- Closing ----

bool CSetWnd::MayClose() {
    // With no page there is nothing to wait for, so the window may close.
    return !m_page || m_page->MayClose();
}

// The close is checked first: a refused close leaves downloads and installers running.
void CSetWnd::CloseIfAllowed() {
    if (!MayClose()) {
        ShowMessageBox(GetHWND(), {}, kBusyCloseText, m_dpi, true, kMsgConfirmOnly);
        return;
    }
    StopUpdateThreads();
    Close(0);
}

// ---- Notifications and messages ----

void CSetWnd::Notify(TNotifyUI& msg) {
    if (msg.type == "windowinit") {
        // The update threads start only here, once the window exists and GetHWND can take the
        // posted ShowPage messages.
        FillLanguageCombo();
        StartUpdatePage();
        return;
    }
    if (msg.type == "selectchanged" && NameIs(msg.sender, "check_name_select")) {
        OnItemChecked(msg.sender);
        return;
    }
    if (msg.type == "itemselect" && msg.sender == m_languageCombo) {
        OnLanguageSelected();
        return;
    }
    WindowImplBase::Notify(msg);
}

void CSetWnd::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.sender;
    // RunSizeCommand returns true for the title bar's size buttons it handled. The menu and home
    // page buttons do nothing in this window.
    if (sender == m_titleBar.close || sender == m_laterBtn)
        CloseIfAllowed();
    else if (m_titleBar.RunSizeCommand(*this, sender))
        return;
    else if (sender == m_titleBar.menu || NameIs(sender, "homepage_btn"))
        return;
    else if (NameIs(sender, "set_in_update_wnd_btn")) {
        // Hides the hint panel and restores the window to its standard scaled size.
        if (CControlUI* hint = GetPaintManager().FindControl("update_tishi_layout"))
            hint->SetVisible(false);
        ResizeClient(GetPaintManager().ScaleValue(kSetWndWidth),
                     GetPaintManager().ScaleValue(kSetWndHeight));
    } else if (NameIs(sender, "update_fw_and_ap"))
        SelectTab(1);
    else if (NameIs(sender, "update_OK_btn"))
        StartDownloads();
    else if (NameIs(sender, "update_back_btn"))
        SelectTab(0);
}

bool CSetWnd::ResponseDefaultKeyEvent(int key) {
    if (key != VKey::Escape) return false;
    CloseIfAllowed();
    // Returning true consumes Esc even when the close is refused.
    return true;
}

// A system close (Alt+F4, the window menu) is the close button's.
LRESULT CSetWnd::OnSysCommand(WPARAM command, LPARAM lParam, bool& handled) {
    if (command == SysCmd::Close) {
        handled = true;
        CloseIfAllowed();
        return 0;
    }
    return m_titleBar.RunSysCommand(*this, command, lParam, handled);
}

LRESULT CSetWnd::HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                     bool& handled) {
    handled = true;
    // The status message number is only known at run time, and an unregistered 0 must match
    // nothing.
    if (msg == AppMessages().updateStatus && msg != 0) {
        // wParam is widened to long long before it reaches the page.
        if (m_page) m_page->OnUpdateStatus(static_cast<long long>(wParam), lParam);
        return 0;
    }
    switch (msg) {
        case Msg::Close:
            // Any other close request (Esc, the main window) is refused quietly while
            // updates are busy.
            handled = !MayClose();
            if (!handled) StopUpdateThreads();
            return 0;
        case SetWndMsg::ShowPage:
            ShowUpdatePage();
            return 0;
        case Msg::DpiChanged:
            ApplyDpiChange(*this, wParam, lParam);
            return 0;
        case AppMsg::LanguageChanged:
            // Only the Current text is plain text that must be rebuilt for the new language. Keyed
            // texts are redrawn by the invalidate that follows.
            if (m_pageState == UpdatePageState::Current && m_pageShown) SetPageState(m_pageState);
            GetPaintManager().Invalidate();
            GetPaintManager().NeedUpdate();
            return 0;
        default:
            break;
    }
    handled = false;
    return 0;
}
