/*
 * Keeps the update page's items and state under one mutex and runs the three worker passes over
 * them. The check pass rebuilds one item per entry, asks the backend about each in turn and turns
 * the answers into statuses. The download pass waits for the start button's request and downloads
 * the chosen items one after another. The install pass waits for a finished download and starts
 * one installer at a time; that item stays installing until the installer's status message
 * finishes or fails it. Each change is made under the lock, and the change callback is called
 * after the lock is released.
 */
#include "update/UpdatePage.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "profile/JsonFile.h"
#include "profile/ProfileFolders.h"

namespace {

// The date file holds an object whose "updatelasttime" member has the date under "value".
constexpr const char* kLastTimeMember = "updatelasttime";
constexpr const char* kValueMember = "value";
// Each item's local file is its display name with this extension, inside the download folder.
constexpr const char* kInstallerExtension = ".exe";

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Only these statuses offer the check box, so a failed item may be chosen again.
bool CanBeChosen(int status) {
    return status == kItemNewer || status == kItemNewerToo || status == kItemFailed;
}

// The check box follows the status: enabled while the item can be chosen.
void SetStatus(UpdateItem& item, int status) {
    // An unchanged status keeps percent and checkEnabled as they are. Entering downloading or
    // installing restarts percent at 0, and checkEnabled follows only statuses in the enum's range
    // 0 to 8.
    if (item.status == status) return;
    item.status = status;
    if (status == kItemDownloading || status == kItemInstalling) item.percent = 0;
    if (status >= kItemNoUpdate && status <= kItemFailed) item.checkEnabled = CanBeChosen(status);
}

std::string CurrentVersionText(const UpdateListEntry& entry) {
    // The program shows its version text; firmware shows V and the version as four lower-case hex
    // digits, so 418 gives "V01a2".
    if (entry.typeNumber == 0) return entry.versionText;
    char text[16];
    std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(entry.version));
    return text;
}

}  // namespace

// ---- "updatetime.config" ----

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r avoids the shared buffer of localtime, since the passes run on worker threads.
    localtime_r(&now, &local);
    char text[32];
    // Month and day get no leading zero, so month 3 and day 7 end the text in "-3-7".
    std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

bool WriteLastCheckDate(const std::string& file, const std::string& today) {
    Json::Value root(Json::objectValue);
    root[kLastTimeMember][kValueMember] = today;
    return WriteJsonFile(file, root);
}

std::string ReadLastCheckDate(const std::string& file, const std::string& today) {
    Json::Value root;
    // Whether the read succeeded is not checked; only whether the value found is a text decides.
    ReadJsonFile(file, root);
    const Json::Value& value = JsonMember(JsonMember(root, kLastTimeMember), kValueMember);
    // Anything but a text (a broken file) starts afresh, as a missing date does.
    if (!value.isString()) {
        WriteLastCheckDate(file, today);
        return today;
    }
    return JsonAsString(value);
}

// ---- CUpdatePage ----

CUpdatePage::CUpdatePage(Setup setup) : m_setup(std::move(setup)) {}

void CUpdatePage::Changed() const {
    // The callback is optional; without it the page just keeps its data.
    if (m_setup.changed) m_setup.changed();
}

UpdatePageView CUpdatePage::Snapshot() const {
    // Everything is copied under the lock, so the UI draws one consistent state while the workers
    // go on.
    std::lock_guard lock(m_mutex);
    return {m_items, m_state, m_startEnabled, m_lastCheckDate};
}

bool CUpdatePage::MayClose() const {
    std::lock_guard lock(m_mutex);
    // Rows that are listed without update, chosen, downloading or downloaded hold the window open;
    // newer, current and failed rows do not. The installer check runs under the page lock.
    return std::none_of(m_items.begin(), m_items.end(), [](const UpdateItem& item) {
        switch (item.status) {
            case kItemNoUpdate:
            case kItemChosen:
            case kItemDownloading:
            case kItemDownloaded:
                return true;
            case kItemInstalling:
                // An installer handed to the desktop is not followed; it cannot hold the
                // window open.
                return item.installerRunning && item.installerRunning();
            default:
                return false;
        }
    });
}

bool CUpdatePage::BusyLocked() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const UpdateItem& item) {
        // Statuses 3 to 6, chosen through installing, count as busy; the caller holds the lock.
        return item.status >= kItemChosen && item.status <= kItemInstalling;
    });
}

// After a failure nothing may stay "busy": the page shows what can be chosen again, and
// every such row can be checked again.
void CUpdatePage::SettleLocked() {
    // While any row is still in a pass, state and start button are left to that pass.
    if (BusyLocked()) return;
    bool again = false;
    for (UpdateItem& item : m_items) {
        if (!CanBeChosen(item.status)) continue;
        item.checkEnabled = true;
        again = true;
    }
    // Example: one failed row among current ones gives Newer, with the failed row enabled again.
    m_state = again ? UpdatePageState::Newer : UpdatePageState::Current;
    // A checked current row does not enable start; it needs a checked row that can be chosen.
    m_startEnabled = std::any_of(m_items.begin(), m_items.end(), [](const UpdateItem& item) {
        return item.checked && CanBeChosen(item.status);
    });
}

void CUpdatePage::SetChecked(int index, bool checked) {
    {
        std::lock_guard lock(m_mutex);
        // An index outside the list is ignored.
        if (index < 0 || index >= static_cast<int>(m_items.size())) return;
        m_items[static_cast<std::size_t>(index)].checked = checked;
        // Here any checked row enables start, whatever its status.
        m_startEnabled = std::any_of(m_items.begin(), m_items.end(),
                                     [](const UpdateItem& item) { return item.checked; });
    }
    Changed();
}

void CUpdatePage::StartDownloads() {
    {
        std::lock_guard lock(m_mutex);
        for (UpdateItem& item : m_items) {
            // Checked newer rows become chosen; unchecked ones lose their check box. Failed rows
            // keep their status, and ChosenForDownload still takes them when checked.
            if (item.status != kItemNewer && item.status != kItemNewerToo) continue;
            if (item.checked)
                SetStatus(item, kItemChosen);
            else
                item.checkEnabled = false;
        }
        m_startEnabled = false;
    }
    // The flag is set before the wake, because the download thread resets the wake and only then
    // takes the flag.
    m_downloadRequest = true;
    m_downloadWake.Set();
    Changed();
}

void CUpdatePage::OnUpdateStatus(long long code, long long value) {
    {
        std::lock_guard lock(m_mutex);
        // Only the item whose installer was started last is updated; with none installing, the
        // message is dropped without waking anyone.
        if (m_installing < 0 || m_installing >= static_cast<int>(m_items.size())) return;
        UpdateItem& item = m_items[static_cast<std::size_t>(m_installing)];
        switch (code) {
            case kInstallFinished: {
                item.currentVersion = item.newVersion;
                item.newVersion.clear();
                SetStatus(item, kItemCurrent);
                item.checked = false;
                m_startEnabled = std::any_of(m_items.begin(), m_items.end(),
                                             [](const UpdateItem& i) { return i.checked; });
                m_installing = -1;
                // Any other checked row that is not yet current means the install pass still has
                // work, so state and check boxes stay as they are.
                const bool more = std::any_of(m_items.begin(), m_items.end(), [](auto& i) {
                    return i.checked && i.status != kItemCurrent;
                });
                if (more) break;
                // Otherwise every row that is not current gets its check box back, and any such
                // row makes the state Newer.
                bool left = false;
                for (UpdateItem& other : m_items) {
                    if (other.status == kItemCurrent) continue;
                    other.checkEnabled = true;
                    left = true;
                }
                m_state = left ? UpdatePageState::Newer : UpdatePageState::Current;
                break;
            }
            // Both failure codes fail the item, free the install slot and settle the page.
            case kInstallFailed:
            case kInstallFailedToo:
                SetStatus(item, kItemFailed);
                m_installing = -1;
                SettleLocked();
                break;
            case kInstallProgress:
                // Example: a value of 150 shows as 100, and -5 shows as 0.
                item.percent = static_cast<int>(std::clamp(value, 0LL, 100LL));
                break;
            default:
                // Unknown codes change nothing and return before waking the install pass.
                return;
        }
    }
    // The install pass is woken so it can start the next downloaded item once the slot is free.
    m_installWake.Set();
    Changed();
}

// ---- Check ----

UpdateItem CUpdatePage::FirstRecord(const UpdateListEntry& entry) const {
    // A first record has the item's default status, Current, and its local file as its only answer
    // data.
    UpdateItem item;
    item.name = entry.IsProgram() ? "AP" : entry.displayName;
    item.currentVersion = CurrentVersionText(entry);
    item.answer.localFile =
        FileInFolder(m_setup.downloadFolder, entry.displayName + kInstallerExtension);
    return item;
}

void CUpdatePage::AnswerItem(std::size_t index, UpdateInfo answer, const UpdateListEntry& entry) {
    UpdateItem record = FirstRecord(entry);
    // An empty name means no answer, as after a no-server reply, so the row keeps its first
    // record.
    if (!answer.name.empty()) {
        SetStatus(record, answer.status);
        record.currentVersion = answer.currentVersion;
        record.newVersion = answer.status == kItemCurrent ? std::string() : answer.newVersion;
        // The local file comes from the first record, never from the answer.
        answer.localFile = record.answer.localFile;
        record.answer = std::move(answer);
    }
    // Whatever the answer, the row and its answer carry the entry's display name.
    record.name = entry.displayName;
    record.answer.name = entry.displayName;
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_items.size()) return;
        m_items[index] = std::move(record);
    }
    // The date file is rewritten after every entry, answered or not.
    WriteLastCheckDate(m_setup.checkDateFile, m_setup.today());
    Changed();
}

void CUpdatePage::FinishCheck(int failures) {
    {
        std::lock_guard lock(m_mutex);
        bool newer = false;
        for (UpdateItem& item : m_items) {
            // Every row that is neither current nor without update is checked and offered; the
            // others lose their check box.
            if (item.status != kItemCurrent && item.status != kItemNoUpdate) {
                item.checkEnabled = true;
                item.checked = true;
                newer = true;
            } else {
                item.checkEnabled = false;
            }
        }
        if (newer) m_startEnabled = true;
        // NoServer only when every entry failed: of three entries, three failures give NoServer
        // and two give Current.
        if (newer)
            m_state = UpdatePageState::Newer;
        else if (failures == static_cast<int>(m_items.size()))
            m_state = UpdatePageState::NoServer;
        else
            m_state = UpdatePageState::Current;
    }
    Changed();
}

void CUpdatePage::RunCheck(IUpdateBackend& backend, const CManualResetEvent& stop) {
    const std::string lastCheck = ReadLastCheckDate(m_setup.checkDateFile, m_setup.today());
    {
        std::lock_guard lock(m_mutex);
        m_lastCheckDate = lastCheck;
        m_state = UpdatePageState::Asking;
        m_items.clear();
        // The list is rebuilt before the first request, so every row shows from the start.
        for (const UpdateListEntry& entry : m_setup.entries) m_items.push_back(FirstRecord(entry));
    }
    Changed();
    int failures = 0;
    for (std::size_t k = 0; k < m_setup.entries.size(); ++k) {
        // A stop leaves the rows answered so far and the state Asking.
        if (stop.IsSet()) return;
        const UpdateListEntry& entry = m_setup.entries[k];
        UpdateInfo answer = backend.Request(entry, stop);
        // The no-server reply counts as a failure in any letter case, and its name is cleared so
        // the row keeps its first record.
        if (SameNoCase(answer.name, kNoLinkServerText)) {
            ++failures;
            answer.name.clear();
        }
        AnswerItem(k, std::move(answer), entry);
    }
    if (stop.IsSet()) return;
    FinishCheck(failures);
}

// ---- Downloads ----

std::vector<CUpdatePage::Choice> CUpdatePage::ChosenForDownload() {
    std::lock_guard lock(m_mutex);
    std::vector<Choice> chosen;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const UpdateItem& item = m_items[i];
        // Failed rows are taken again, so a retry downloads them anew; deviceId 1 sets the program
        // flag.
        if (item.checked && (item.status == kItemChosen || item.status == kItemFailed))
            chosen.push_back(
                {i, item.answer.downloadAddress, item.answer.localFile, item.answer.deviceId == 1});
    }
    return chosen;
}

void CUpdatePage::DownloadOne(IUpdateBackend& backend, const Choice& choice,
                              const CManualResetEvent& stop) {
    {
        std::lock_guard lock(m_mutex);
        UpdateItem& item = m_items[choice.index];
        SetStatus(item, kItemDownloading);
        // A new download clears the earlier verification.
        item.verified = false;
        m_state = UpdatePageState::Busy;
    }
    Changed();
    std::error_code error;
    // A failure to create the folder is not reported here.
    std::filesystem::create_directories(m_setup.downloadFolder, error);
    const auto progress = [this, index = choice.index](double total, double received) {
        {
            std::lock_guard lock(m_mutex);
            if (index >= m_items.size()) return;
            UpdateItem& item = m_items[index];
            // Example: 512 of 2048 bytes gives 25 percent. A total of 0 is the failure report, so
            // the row fails and the page settles before the final result arrives.
            if (total > 0) {
                item.percent = static_cast<int>(std::clamp(received * 100.0 / total, 0.0, 100.0));
            } else {
                SetStatus(item, kItemFailed);
                SettleLocked();
            }
        }
        Changed();
    };
    // An item without a local file gets the default result, Refused.
    const DownloadResult result = choice.file.empty()
                                      ? DownloadResult{}
                                      : backend.Download(choice.url, choice.file, progress, stop);
    // The hand-on check is asked only for a complete download; a complete file that fails it is
    // still Downloaded, with verified false.
    const bool verified = result.outcome == DownloadOutcome::Complete && backend.MayHandOn(result);
    {
        std::lock_guard lock(m_mutex);
        UpdateItem& item = m_items[choice.index];
        if (result.outcome == DownloadOutcome::Complete) {
            item.percent = 100;
            SetStatus(item, kItemDownloaded);
            item.verified = verified;
            // The byte count is kept so the install can compare it with the file on disk.
            item.downloadedBytes = result.received;
        } else {
            SetStatus(item, kItemFailed);
            SettleLocked();
        }
    }
    // Only a complete download wakes the install pass.
    if (result.outcome == DownloadOutcome::Complete) m_installWake.Set();
    Changed();
}

void CUpdatePage::RunDownloads(IUpdateBackend& backend, const CManualResetEvent& stop) {
    while (WaitForAny({&stop, &m_downloadWake}, -1) == 1) {
        m_downloadWake.Reset();
        // Taken before the pass: a request made during the pass starts another one.
        if (!m_downloadRequest.exchange(false)) continue;
        // The choices are taken once per pass; a row checked meanwhile waits for the next request.
        for (const Choice& choice : ChosenForDownload()) {
            if (stop.IsSet()) return;
            DownloadOne(backend, choice, stop);
        }
        {
            std::lock_guard lock(m_mutex);
            // Settling does nothing while any row is still chosen, downloading, downloaded or
            // installing.
            SettleLocked();
        }
        Changed();
    }
}

// ---- Installs ----

std::optional<CUpdatePage::Choice> CUpdatePage::NextToInstall() {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        UpdateItem& item = m_items[i];
        if (!item.checked) continue;
        // A row still installing blocks every other start, so installers run one at a time;
        // unchecked rows are skipped.
        if (item.status == kItemInstalling) return std::nullopt;
        if (item.status != kItemDownloaded) continue;
        // The row is claimed under the lock, and m_installing routes the installer's status
        // messages to it.
        SetStatus(item, kItemInstalling);
        item.installerRunning = nullptr;
        m_state = UpdatePageState::Busy;
        m_installing = static_cast<int>(i);
        return Choice{i, item.answer.downloadAddress, item.answer.localFile,
                      item.answer.deviceId == 1};
    }
    return std::nullopt;
}

void CUpdatePage::FailItem(std::size_t index) {
    {
        std::lock_guard lock(m_mutex);
        // The install slot is freed only when it belongs to this row; the message box is shown
        // after the lock is released.
        SetStatus(m_items[index], kItemFailed);
        if (m_installing == static_cast<int>(index)) m_installing = -1;
        SettleLocked();
    }
    if (m_setup.tell) m_setup.tell(kUpdateFailedText);
    Changed();
}

void CUpdatePage::InstallOne(IUpdateBackend& backend, const Choice& choice,
                             const CManualResetEvent& stop) {
    bool verified = false;
    std::int64_t expected = 0;
    {
        std::lock_guard lock(m_mutex);
        // Verification and size are read under the lock; the file itself is measured outside it.
        verified = m_items[choice.index].verified;
        expected = m_items[choice.index].downloadedBytes;
    }
    Changed();
    // The file on disk must still be the one that was checked.
    std::error_code error;
    const auto size = std::filesystem::file_size(choice.file, error);
    // Example: a download of 5000 bytes whose file now measures 4990 is failed, not started.
    if (!verified || error || static_cast<std::int64_t>(size) != expected) {
        FailItem(choice.index);
        return;
    }
    // A started row stays Installing until its status message arrives; after a desktop hand-off
    // the running check stays null.
    InstallerStart start = backend.StartInstaller(choice.file, choice.program, stop);
    if (!start.started) {
        FailItem(choice.index);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_items[choice.index].installerRunning = std::move(start.running);
    }
    Changed();
}

void CUpdatePage::RunInstalls(IUpdateBackend& backend, const CManualResetEvent& stop) {
    while (WaitForAny({&stop, &m_installWake}, -1) == 1) {
        m_installWake.Reset();
        // NextToInstall hands out nothing while a row is installing, so this loop ends there, and
        // the next status message wakes it again.
        while (std::optional<Choice> choice = NextToInstall()) {
            InstallOne(backend, *choice, stop);
            // Stop is checked after each start, never before the first.
            if (stop.IsSet()) return;
        }
    }
}
