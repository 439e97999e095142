#pragma once
// The update page of the settings window as plain data: one item per updatable product
// with its status, the page state, and the check, download and install passes that the
// window's three worker threads run. Every member is guarded by one lock; the workers
// change the data only through this class and then call the change callback, and the
// window shows a snapshot on the UI thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "update/HttpClient.h"
#include "update/UpdateModels.h"
#include "update/UpdateRequest.h"

// Item statuses.
enum UpdateItemStatus : int {
    kItemNoUpdate = 0,
    kItemNewer = 1,
    kItemNewerToo = 2,
    kItemChosen = 3,
    kItemDownloading = 4,
    kItemDownloaded = 5,
    kItemInstalling = 6,
    kItemCurrent = 7,
    kItemFailed = 8,
};

// Page states.
enum class UpdatePageState {
    Asking = 0,
    Newer = 1,
    NoServer = 2,
    Busy = 3,
    Current = 4,
};

// The update-status message from an installer, by wParam.
inline constexpr int kInstallFinished = 1;
inline constexpr int kInstallFailed = 2;
inline constexpr int kInstallFailedToo = 3;
inline constexpr int kInstallProgress = 4;

// The message box text when an installer cannot or may not be started.
inline constexpr const char* kUpdateFailedText = "Update failed!";

// A started installer. `running` tells whether the process still runs; an installer
// handed to the desktop is not followed (null).
struct InstallerStart {
    bool started = false;
    std::function<bool()> running;
};

// Everything the passes do outside the program: the update server and the desktop.
class IUpdateBackend {
public:
    virtual ~IUpdateBackend() = default;
    virtual UpdateInfo Request(const UpdateListEntry& entry, const CManualResetEvent& stop) = 0;
    virtual DownloadResult Download(const std::string& url, const std::string& file,
                                    const DownloadProgress& progress,
                                    const CManualResetEvent& stop) = 0;
    // Whether a finished download may be handed on (its host and size).
    virtual bool MayHandOn(const DownloadResult& download) = 0;
    // The program's own installer goes to the desktop; a firmware installer is started.
    // `stop` ends a wait for the desktop.
    virtual InstallerStart StartInstaller(const std::string& file, bool programInstaller,
                                          const CManualResetEvent& stop) = 0;
    // Whether an update server is configured at all.
    virtual bool HasServer() const = 0;
};

struct UpdateItem {
    int status = kItemCurrent;
    bool checked = false;
    bool checkEnabled = false;
    int percent = 0;
    std::string name;
    std::string currentVersion;
    std::string newVersion;
    UpdateInfo answer;      // the last answer, with the item's local file
    bool verified = false;  // the download may be handed on
    std::int64_t downloadedBytes = 0;
    std::function<bool()> installerRunning;
};

struct UpdatePageView {
    std::vector<UpdateItem> items;
    UpdatePageState state = UpdatePageState::Asking;
    bool startEnabled = false;  // "update_fw_and_ap"
    std::string lastCheckDate;
};

// "updatetime.config": the date of the last check ("2021-11-9").
std::string ReadLastCheckDate(const std::string& file, const std::string& today);
bool WriteLastCheckDate(const std::string& file, const std::string& today);
// Today's local date as "%d-%d-%d".
std::string TodayText();

class CUpdatePage {
public:
    struct Setup {
        std::vector<UpdateListEntry> entries;  // those with a version
        std::string downloadFolder;            // ends with '/'
        std::string checkDateFile;             // "updatetime.config"
        std::function<std::string()> today = TodayText;
        std::function<void()> changed;                         // any thread
        std::function<void(const std::string& textKey)> tell;  // a message box; any thread
    };
    explicit CUpdatePage(Setup setup);

    UpdatePageView Snapshot() const;
    bool MayClose() const;  // no item waits, downloads or installs

    // ---- UI thread ----
    // The user (un)checked item `index`.
    void SetChecked(int index, bool checked);
    // "update_OK_btn": chosen items wait for the download thread.
    void StartDownloads();
    // The update-status message of the installer started last.
    void OnUpdateStatus(long long code, long long value);

    // ---- The worker threads' passes ----
    // Reads the check date, lists the entries and asks the server about each.
    void RunCheck(IUpdateBackend& backend, const CManualResetEvent& stop);
    // Loops until `stop`: downloads the chosen items whenever downloads were asked for.
    void RunDownloads(IUpdateBackend& backend, const CManualResetEvent& stop);
    // Loops until `stop`: starts the installer of each downloaded item, one at a time.
    void RunInstalls(IUpdateBackend& backend, const CManualResetEvent& stop);

private:
    struct Choice {
        std::size_t index;
        std::string url;
        std::string file;
        bool program;
    };
    UpdateItem FirstRecord(const UpdateListEntry& entry) const;
    void AnswerItem(std::size_t index, UpdateInfo answer, const UpdateListEntry& entry);
    void FinishCheck(int failures);
    std::vector<Choice> ChosenForDownload();
    void DownloadOne(IUpdateBackend& backend, const Choice& choice, const CManualResetEvent& stop);
    std::optional<Choice> NextToInstall();
    void InstallOne(IUpdateBackend& backend, const Choice& choice, const CManualResetEvent& stop);
    void FailItem(std::size_t index);
    void SettleLocked();
    bool BusyLocked() const;
    void Changed() const;

    Setup m_setup;
    mutable std::mutex m_mutex;
    std::vector<UpdateItem> m_items;
    UpdatePageState m_state = UpdatePageState::Asking;
    bool m_startEnabled = false;
    std::string m_lastCheckDate;
    int m_installing = -1;
    std::atomic<bool> m_downloadRequest{false};
    CManualResetEvent m_downloadWake;
    CManualResetEvent m_installWake;
};
