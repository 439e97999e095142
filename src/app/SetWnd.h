#pragma once
// The settings window: the language list and the update page. The main window creates
// it, gives it the DPI, itself, the language and the update entries, and runs it
// modally. Its three worker threads (check, download, install) change only the update
// page's data; the window shows that data on the UI thread.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/DialogTitleBar.h"
#include "ui/UIWindow.h"
#include "update/UpdatePage.h"

class CComboUI;
class CListUI;
class CUpdateInfoListItemUI;

// Private message of the settings window: the update data changed.
namespace SetWndMsg {
inline constexpr std::uint32_t ShowPage = 3100;
}  // namespace SetWndMsg

inline constexpr int kSetWndWidth = 630;
inline constexpr int kSetWndHeight = 500;

class CSetWnd : public WindowImplBase {
public:
    explicit CSetWnd(std::shared_ptr<IUpdateBackend> backend);
    ~CSetWnd() override;

    std::string GetWindowClassName() const override { return "SetWnd"; }
    std::string GetSkinFile() override { return "setwnd.xml"; }
    void InitWindow() override;
    std::unique_ptr<CControlUI> CreateControl(std::string_view tag) override;
    void Notify(TNotifyUI& msg) override;
    void OnClick(TNotifyUI& msg) override;
    LRESULT OnSysCommand(WPARAM command, LPARAM lParam, bool& handled) override;
    // Esc is the close button's.
    bool ResponseDefaultKeyEvent(int key) override;
    LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                bool& handled) override;

    // ---- Set by the main window before the window is shown ----
    // Takes 48, 72, 96, 120, 144, 168 or 192; another value becomes 96.
    void SetDpi(int dpi);
    void SetOwnerAndLanguage(WindowHandle mainWindow, int languageIndex);
    void SetEntries(std::vector<UpdateListEntry> entries);

    // ---- Operations ----
    void FillLanguageCombo();
    void SetPageState(UpdatePageState state);
    void StartDownloads();
    // Stops the three threads; running it again does nothing.
    void StopUpdateThreads();
    // False while an update waits, downloads or installs.
    bool MayClose();

    int GetDpi() const { return m_dpi; }
    int GetLanguageIndex() const { return m_languageIndex; }
    UpdatePageState GetPageState() const { return m_pageState; }
    const std::string& GetLastCheckDate() const { return m_lastCheckDate; }
    CUpdatePage* Page() const { return m_page.get(); }
    CUpdateInfoListItemUI* ItemAt(int index) const;

private:
    void StartUpdatePage();
    void ShowUpdatePage();
    void TellFailures();
    bool AddUpdateItem(const UpdateItem& item);
    void ShowItem(CUpdateInfoListItemUI& row, const UpdateItem& item);
    void ShowStartButton(bool enabled);
    void OnLanguageSelected();
    void OnItemChecked(CControlUI* checkBox);
    void SelectTab(int page);
    void CloseIfAllowed();

    std::shared_ptr<IUpdateBackend> m_backend;
    std::shared_ptr<CUpdatePage> m_page;
    // What the worker threads leave for the UI thread.
    struct PageSignals {
        std::atomic<bool> posted{false};
        std::atomic<int> failures{0};  // "Update failed!" boxes to show
    };
    std::shared_ptr<PageSignals> m_signals = std::make_shared<PageSignals>();
    bool m_telling = false;
    std::vector<UpdateListEntry> m_entries;
    CWorkerThread m_checkThread;
    CWorkerThread m_downloadThread;
    CWorkerThread m_installThread;
    bool m_threadsStarted = false;

    CListUI* m_list = nullptr;
    DialogTitleBar m_titleBar;
    CControlUI* m_laterBtn = nullptr;
    CComboUI* m_languageCombo = nullptr;

    WindowHandle m_mainWindow = kNoWindow;
    int m_languageIndex = -1;
    int m_dpi = 96;
    std::string m_lastCheckDate;
    UpdatePageState m_pageState = UpdatePageState::Asking;
    bool m_pageShown = false;
};
