// The update page's passes with a scripted server and desktop: what the check lists,
// how downloads and installations move the items, what is never handed on, and when the
// window may close.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>

#include "profile/JsonFile.h"
#include "tests/support/TestSupport.h"
#include "update/UpdatePage.h"

namespace {

// setup.today returns this, so every stored check date and the rewritten date file are fixed text.
constexpr const char* kToday = "2026-12-13";

// Copies one row of the model table with its version replaced; the table itself is left unchanged.
UpdateListEntry Row(std::size_t row, int version) {
    UpdateListEntry entry = UpdateModelTable()[row];
    entry.version = version;
    return entry;
}

// The mouse at firmware 0x0107 and the program at 107.
std::vector<UpdateListEntry> MouseAndProgram() {
    return {Row(0, 0x0107), Row(3, 107)};
}

// Answers by model code, downloads of scripted bytes (optionally held at a gate), and a
// desktop that records what it was asked to start.
class CScriptedBackend : public IUpdateBackend {
public:
    std::map<std::string, std::string> answers;  // model code -> answer text
    std::int64_t downloadSize = 2048;
    bool downloadCompletes = true;
    bool handOn = true;
    bool startWorks = true;
    // Handed back by every StartInstaller call as that start's running check.
    std::function<bool()> running;
    CManualResetEvent gate;  // a download waits here after its first half
    bool holdDownloads = false;
    std::int64_t reportedExtra = 0;  // claimed beyond what was written

    std::mutex mutex;
    std::vector<std::string> started;
    std::vector<std::string> downloaded;

    // An unknown model code gets an empty UpdateInfo, and the no-link text is passed on as the
    // name alone. Any other text is parsed by ReadUpdateAnswer against the entry's version and
    // whether its typeNumber is nonzero.
    UpdateInfo Request(const UpdateListEntry& entry, const CManualResetEvent&) override {
        UpdateInfo info;
        const auto found = answers.find(entry.modelCode);
        if (found == answers.end()) return info;
        if (found->second == kNoLinkServerText) {
            info.name = kNoLinkServerText;
            return info;
        }
        ReadUpdateAnswer(found->second, entry.version, entry.typeNumber != 0, info);
        return info;
    }
    // Each call records its URL and reports half of downloadSize before any gate. A failing
    // download reports (0, half) and Truncated. A finishing one writes downloadSize bytes but
    // claims downloadSize + reportedExtra, so a nonzero extra makes the claim disagree with the
    // file.
    DownloadResult Download(const std::string& url, const std::string& file,
                            const DownloadProgress& progress,
                            const CManualResetEvent& stop) override {
        {
            std::lock_guard lock(mutex);
            downloaded.push_back(url);
        }
        const double total = static_cast<double>(downloadSize);
        progress(total, total / 2);
        if (holdDownloads) WaitForAny({&stop, &gate}, -1);
        if (!downloadCompletes) {
            progress(0, total / 2);
            return {DownloadOutcome::Truncated, downloadSize, downloadSize / 2, "127.0.0.1"};
        }
        WriteText(file, std::string(static_cast<std::size_t>(downloadSize), 'x'));
        progress(total, total);
        const std::int64_t claimed = downloadSize + reportedExtra;
        return {DownloadOutcome::Complete, claimed, claimed, "127.0.0.1"};
    }
    bool MayHandOn(const DownloadResult&) override { return handOn; }
    bool HasServer() const override { return true; }
    // Records the file with a suffix telling program from firmware, so tests can check both the
    // path and which kind of start was asked for.
    InstallerStart StartInstaller(const std::string& file, bool program,
                                  const CManualResetEvent&) override {
        std::lock_guard lock(mutex);
        started.push_back(file + (program ? " (desktop)" : " (firmware)"));
        return {startWorks, running};
    }
    // These return locked copies, because the download and install loops write the lists on their
    // own threads.
    std::vector<std::string> Downloaded() {
        std::lock_guard lock(mutex);
        return downloaded;
    }
    std::vector<std::string> Started() {
        std::lock_guard lock(mutex);
        return started;
    }
};

std::string NewerMouseAnswer() {
    return R"({"device_id":2,"name":"M","version":"0108","version_name":"V1.08",)"
           R"("path":"https://127.0.0.1/files/mouse.exe"})";
}
std::string CurrentProgramAnswer() {
    return R"({"device_id":1,"name":"AP","version":"107","version_name":"V1.0.7","path":""})";
}
std::string NewerProgramAnswer() {
    return R"({"device_id":1,"name":"AP","version":"108","version_name":"V1.0.8",)"
           R"("path":"https://127.0.0.1/files/setup.exe"})";
}

class UpdatePageTest : public ::testing::Test {
protected:
    // Builds a fresh page on each call, with its download folder and date file inside the test's
    // temporary folder. changed wakes WaitFor, and tell records the keys the page reports.
    void Make(std::vector<UpdateListEntry> entries) {
        CUpdatePage::Setup setup;
        setup.entries = std::move(entries);
        setup.downloadFolder = m_folder.Path() + "/tmp/UpdateData/";
        setup.checkDateFile = m_folder.Path() + "/updatetime.config";
        setup.today = [] { return std::string(kToday); };
        setup.changed = [this] {
            std::lock_guard lock(m_mutex);
            ++m_changes;
            m_changedCv.notify_all();
        };
        setup.tell = [this](const std::string& key) {
            std::lock_guard lock(m_mutex);
            m_told.push_back(key);
        };
        m_page = std::make_unique<CUpdatePage>(std::move(setup));
    }
    // Runs the check on this thread, and the download and install loops on their own.
    void CheckAndStartLoops() {
        // The check runs to its end on the test thread, so the loops start with every item already
        // known.
        m_page->RunCheck(m_backend, m_stop);
        ASSERT_TRUE(m_downloads.Start(
            [this](const CManualResetEvent& stop) { m_page->RunDownloads(m_backend, stop); }));
        ASSERT_TRUE(m_installs.Start(
            [this](const CManualResetEvent& stop) { m_page->RunInstalls(m_backend, stop); }));
    }
    // Stops both loops while the page and backend they use still exist.
    void TearDown() override {
        m_downloads.Stop(std::chrono::seconds(10));
        m_installs.Stop(std::chrono::seconds(10));
    }
    // Waits for the page to reach a state, woken by its change callback.
    bool WaitFor(const std::function<bool(const UpdatePageView&)>& reached) {
        // Checks the predicate at once and again after each change. The lock is released around
        // Snapshot so the page's changed callback, which takes the same mutex, can run meanwhile.
        // Returns false after 20 seconds.
        std::unique_lock lock(m_mutex);
        return m_changedCv.wait_for(lock, std::chrono::seconds(20), [&] {
            lock.unlock();
            const bool done = reached(m_page->Snapshot());
            lock.lock();
            return done;
        });
    }
    // The size guard keeps an item from being read before the list holds it.
    bool WaitForStatus(std::size_t item, int status) {
        return WaitFor([&](const UpdatePageView& view) {
            return item < view.items.size() && view.items[item].status == status;
        });
    }
    std::vector<std::string> Told() {
        std::lock_guard lock(m_mutex);
        return m_told;
    }

    CTempFolder m_folder;
    CScriptedBackend m_backend;
    CManualResetEvent m_stop;
    std::unique_ptr<CUpdatePage> m_page;
    CWorkerThread m_downloads;
    CWorkerThread m_installs;
    std::mutex m_mutex;
    std::condition_variable m_changedCv;
    int m_changes = 0;
    std::vector<std::string> m_told;
};

// One check scenario: the entries and the backend's answer per model code, then the page state,
// statuses, version texts and start button expected afterwards.
struct CheckCase {
    const char* what;
    std::vector<UpdateListEntry> entries;
    std::map<std::string, std::string> answers;
    UpdatePageState state;
    std::vector<int> statuses;
    std::vector<std::string> currentTexts;
    std::vector<std::string> newTexts;
    bool startEnabled;
};

TEST_F(UpdatePageTest, TheCheckListsEveryEntryAndDecidesThePageState) {
    // In these cases the page is NoServer when no entry was reachable or there are no entries, and
    // one reachable entry is enough for Current. The program's current text comes from its answer:
    // unanswered it keeps the table's "V0107", answered it becomes "V107".
    const CheckCase cases[] = {
        {"a newer mouse firmware",
         MouseAndProgram(),
         {{"RT40C07B", NewerMouseAnswer()}, {"ALL", CurrentProgramAnswer()}},
         UpdatePageState::Newer,
         {kItemNewer, kItemCurrent},
         {"V0107", "V107"},
         {"V0108", ""},
         true},
        {"everything current",
         MouseAndProgram(),
         {{"RT40C07B", R"({"name":"M","version":"0107"})"}, {"ALL", CurrentProgramAnswer()}},
         UpdatePageState::Current,
         {kItemCurrent, kItemCurrent},
         {"V0107", "V107"},
         {"", ""},
         false},
        {"no server for any entry",
         MouseAndProgram(),
         {{"RT40C07B", kNoLinkServerText}, {"ALL", kNoLinkServerText}},
         UpdatePageState::NoServer,
         {kItemCurrent, kItemCurrent},
         {"V0107", "V0107"},
         {"", ""},
         false},
        {"one entry unreachable, the other current",
         MouseAndProgram(),
         {{"RT40C07B", kNoLinkServerText}, {"ALL", CurrentProgramAnswer()}},
         UpdatePageState::Current,
         {kItemCurrent, kItemCurrent},
         {"V0107", "V107"},
         {"", ""},
         false},
        {"an answer that is no JSON counts as current",
         {Row(0, 0x0107)},
         {{"RT40C07B", "<html>busy</html>"}},
         UpdatePageState::Current,
         {kItemCurrent},
         {"V0107"},
         {""},
         false},
        {"no entry at all", {}, {}, UpdatePageState::NoServer, {}, {}, {}, false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh page, so nothing from the case before carries over.
        Make(c.entries);
        m_backend.answers = c.answers;
        m_page->RunCheck(m_backend, m_stop);
        const UpdatePageView view = m_page->Snapshot();
        EXPECT_EQ(view.state, c.state);
        EXPECT_EQ(view.startEnabled, c.startEnabled);
        ASSERT_EQ(view.items.size(), c.statuses.size());
        for (std::size_t i = 0; i < view.items.size(); ++i) {
            const UpdateItem& item = view.items[i];
            EXPECT_EQ(item.name, c.entries[i].displayName);
            EXPECT_EQ(item.status, c.statuses[i]);
            EXPECT_EQ(item.currentVersion, c.currentTexts[i]);
            EXPECT_EQ(item.newVersion, c.newTexts[i]);
            // An item is checked, and its box enabled, exactly when it is newer.
            const bool newer = item.status == kItemNewer;
            EXPECT_EQ(item.checked, newer);
            EXPECT_EQ(item.checkEnabled, newer);
        }
    }
}

// Before any answer the program's item is called "AP" and shows the table's version text.
TEST_F(UpdatePageTest, ItemsShowTheirFirstRecordWhileTheServerIsAsked) {
    Make(MouseAndProgram());
    // Snapshots the page at its first Request, before any answer, to see the items as the check
    // first lists them.
    struct CWatching : CScriptedBackend {
        CUpdatePage* page = nullptr;
        UpdatePageView seen;
        UpdateInfo Request(const UpdateListEntry& entry, const CManualResetEvent& stop) override {
            if (seen.items.empty()) seen = page->Snapshot();
            return CScriptedBackend::Request(entry, stop);
        }
    } watching;
    watching.page = m_page.get();
    m_page->RunCheck(watching, m_stop);
    ASSERT_EQ(watching.seen.items.size(), 2u);
    EXPECT_EQ(watching.seen.state, UpdatePageState::Asking);
    EXPECT_EQ(watching.seen.items[0].name, "TOLMI Q318 Driver");
    EXPECT_EQ(watching.seen.items[0].currentVersion, "V0107");
    EXPECT_EQ(watching.seen.items[1].name, "AP");
    EXPECT_EQ(watching.seen.items[1].currentVersion, "V0107");
    for (const UpdateItem& item : watching.seen.items) {
        EXPECT_EQ(item.status, kItemCurrent);
        EXPECT_FALSE(item.checkEnabled);
    }
}

// The date shown is that of the check before; each answer stores today's.
TEST_F(UpdatePageTest, TheCheckDateComesFromTheFileAndIsRewrittenWithToday) {
    // The exact text the page writes after each check, with kToday as the stored value.
    const std::string file = m_folder.Path() + "/updatetime.config";
    const std::string todayText =
        "{\n   \"updatelasttime\" : {\n      \"value\" : \"2026-12-13\"\n   }\n}\n\n";
    struct Case {
        const char* what;
        const char* before;  // null: no file
        const char* shown;
    };
    // A missing file, a null date, text that is not JSON and an unusable path all show kToday;
    // only a stored date is shown as it was.
    const Case cases[] = {
        {"no file", nullptr, kToday},
        {"an earlier check", R"({"updatelasttime":{"value":"2021-11-9"}})", "2021-11-9"},
        {"a null date", R"({"updatelasttime":{"value":null}})", kToday},
        {"no JSON", "garbage", kToday},
        {"a folder in its place", nullptr, kToday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file);
        // A folder at the file's path makes both reading and writing the file fail.
        const bool unwritable = std::string_view(c.what) == "a folder in its place";
        if (unwritable) std::filesystem::create_directories(file);
        if (c.before != nullptr) WriteText(file, c.before);
        Make({Row(0, 0x0107)});
        m_page->RunCheck(m_backend, m_stop);
        EXPECT_EQ(m_page->Snapshot().lastCheckDate, c.shown);
        // A file that cannot be written is left alone, without a word.
        if (unwritable)
            EXPECT_TRUE(std::filesystem::is_directory(file));
        else
            EXPECT_EQ(ReadText(file), todayText);
    }
}

// A download of 2,048 bytes shows 50% after its first half and status 5 at its end; the
// installer starts, reports progress (clamped) and success through the update-status
// message, and the page ends current.
TEST_F(UpdatePageTest, AChosenUpdateIsDownloadedInstalledAndReported) {
    Make(MouseAndProgram());
    m_backend.answers = {{"RT40C07B", NewerMouseAnswer()}, {"ALL", CurrentProgramAnswer()}};
    // Holding the download at its gate freezes it after 1,024 of 2,048 bytes, so the 50% can be
    // observed.
    m_backend.holdDownloads = true;
    m_backend.running = [] { return true; };
    CheckAndStartLoops();
    m_page->StartDownloads();
    // Right after StartDownloads the item is at least chosen, before the loop thread picks it up.
    EXPECT_EQ(m_page->Snapshot().items[0].status >= kItemChosen, true);
    ASSERT_TRUE(WaitFor([](const UpdatePageView& view) {
        return view.items[0].status == kItemDownloading && view.items[0].percent == 50;
    }));
    EXPECT_EQ(m_page->Snapshot().state, UpdatePageState::Busy);
    // A running download keeps the window from closing.
    EXPECT_FALSE(m_page->MayClose());
    m_backend.gate.Set();
    ASSERT_TRUE(WaitForStatus(0, kItemInstalling));
    ASSERT_TRUE(WaitFor([&](const UpdatePageView&) { return m_backend.Started().size() == 1; }));
    // The installer is saved in the download folder as the item's display name plus .exe, and the
    // mouse's installer is started as firmware.
    EXPECT_EQ(m_backend.Started()[0],
              m_folder.Path() + "/tmp/UpdateData/TOLMI Q318 Driver.exe (firmware)");
    EXPECT_FALSE(m_page->MayClose());  // its installer still runs

    m_page->OnUpdateStatus(kInstallProgress, 60);
    EXPECT_EQ(m_page->Snapshot().items[0].percent, 60);
    // A report of 250 shows as 100.
    m_page->OnUpdateStatus(kInstallProgress, 250);
    EXPECT_EQ(m_page->Snapshot().items[0].percent, 100);
    // Finishing moves the new version into the current one and clears the choice. With no item
    // left newer, the page returns to Current.
    m_page->OnUpdateStatus(kInstallFinished, 0);
    const UpdatePageView view = m_page->Snapshot();
    EXPECT_EQ(view.items[0].status, kItemCurrent);
    EXPECT_EQ(view.items[0].currentVersion, "V0108");
    EXPECT_EQ(view.items[0].newVersion, "");
    EXPECT_FALSE(view.items[0].checked);
    EXPECT_EQ(view.state, UpdatePageState::Current);
    EXPECT_TRUE(m_page->MayClose());
    // A second report names no installation any more.
    m_page->OnUpdateStatus(kInstallFinished, 0);
    EXPECT_EQ(m_page->Snapshot().items[0].currentVersion, "V0108");
    // The successful path tells no key.
    EXPECT_TRUE(Told().empty());
}

// A request made while a pass downloads is not lost: the next pass takes it.
TEST_F(UpdatePageTest, DownloadsAskedForDuringAPassAreDownloadedToo) {
    // The first pass takes only the mouse, since the program is unchecked. Checking the program
    // and asking again while that pass is held must leave a request the next pass honours, giving
    // two download URLs.
    Make(MouseAndProgram());
    m_backend.answers = {{"RT40C07B", NewerMouseAnswer()}, {"ALL", NewerProgramAnswer()}};
    m_backend.holdDownloads = true;
    m_backend.startWorks = true;
    CheckAndStartLoops();
    m_page->SetChecked(1, false);
    m_page->StartDownloads();
    ASSERT_TRUE(WaitForStatus(0, kItemDownloading));
    m_page->SetChecked(1, true);
    m_page->StartDownloads();  // the download request flag is set during the pass
    m_backend.gate.Set();
    ASSERT_TRUE(WaitFor([](const UpdatePageView& view) {
        // Either status will do, since the install loop may already have taken the program's
        // download.
        return view.items[1].status == kItemInstalling || view.items[1].status == kItemDownloaded;
    }));
    EXPECT_EQ(m_backend.Downloaded().size(), 2u);
}

// Nothing unverified is handed on, an installer that does not start fails its item, and a
// failed download can be chosen again; none of them keeps the window from closing.
TEST_F(UpdatePageTest, FailuresEndInStatusEightAndLeaveTheWindowFree) {
    // started is the number of installer starts expected; told says whether kUpdateFailedText is
    // expected.
    struct Case {
        const char* what;
        bool completes;
        bool handOn;
        bool startWorks;
        std::int64_t reportedExtra;
        std::size_t started;
        bool told;
    };
    // A truncated download fails without a message. A refused hand-on, or a file that differs from
    // the claimed size, fails with the message before any start. An installer that will not start
    // is started once and fails with the message.
    const Case cases[] = {
        {"truncated download", false, true, true, 0, 0, false},
        {"from another host or of another size", true, false, true, 0, 0, true},
        {"the file on disk is not what was checked", true, true, true, 10, 0, true},
        {"installer does not start", true, true, false, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(MouseAndProgram());
        m_backend.answers = {{"RT40C07B", NewerMouseAnswer()}, {"ALL", NewerProgramAnswer()}};
        m_backend.downloadCompletes = c.completes;
        m_backend.handOn = c.handOn;
        m_backend.startWorks = c.startWorks;
        m_backend.reportedExtra = c.reportedExtra;
        // Reset between cases, because the backend and the told list outlive each page.
        m_backend.started.clear();
        m_told.clear();
        CheckAndStartLoops();
        m_page->SetChecked(1, false);  // the program's update is left for later
        m_page->StartDownloads();
        // While a pass runs, the unchecked program cannot be checked.
        EXPECT_FALSE(m_page->Snapshot().items[1].checkEnabled);
        ASSERT_TRUE(WaitFor([](const UpdatePageView& view) {
            return view.items[0].status == kItemFailed && view.state == UpdatePageState::Newer;
        }));
        const UpdatePageView view = m_page->Snapshot();
        EXPECT_TRUE(view.items[0].checkEnabled);
        EXPECT_TRUE(view.items[1].checkEnabled);  // can be chosen now
        EXPECT_TRUE(view.startEnabled);
        EXPECT_EQ(m_backend.Started().size(), c.started);
        EXPECT_EQ(Told(), c.told ? std::vector<std::string>{kUpdateFailedText}
                                 : std::vector<std::string>{});
        EXPECT_TRUE(m_page->MayClose());
        // The loops call m_page, so they are stopped before the next case's Make replaces it.
        m_downloads.Stop(std::chrono::seconds(10));
        m_installs.Stop(std::chrono::seconds(10));
    }
}

// The update-status message: failures fail the installing item, other codes and a page
// without an installation change nothing.
TEST_F(UpdatePageTest, UpdateStatusMessagesOnlyTouchTheInstallingItem) {
    Make(MouseAndProgram());
    m_backend.answers = {{"RT40C07B", NewerMouseAnswer()}, {"ALL", NewerProgramAnswer()}};
    // Check only, with no loops running: while nothing is installing, finish and failure reports
    // change no item.
    m_page->RunCheck(m_backend, m_stop);
    m_page->OnUpdateStatus(kInstallFinished, 0);
    m_page->OnUpdateStatus(kInstallFailed, 0);
    UpdatePageView view = m_page->Snapshot();
    EXPECT_EQ(view.items[0].status, kItemNewer);
    EXPECT_EQ(view.items[1].status, kItemNewer);

    // Left null, the desktop start gives the page no running installer to follow.
    m_backend.running = nullptr;  // the program's installer goes to the desktop
    CheckAndStartLoops();
    // Unchecks the mouse so that only the program is downloaded and installed.
    m_page->SetChecked(0, false);
    m_page->StartDownloads();
    ASSERT_TRUE(WaitForStatus(1, kItemInstalling));
    ASSERT_TRUE(WaitFor([&](const UpdatePageView&) { return m_backend.Started().size() == 1; }));
    EXPECT_EQ(m_backend.Started()[0], m_folder.Path() + "/tmp/UpdateData/AP.exe (desktop)");
    EXPECT_TRUE(m_page->MayClose());  // nothing follows the desktop's installer
    // A code the page does not act on leaves the program installing.
    m_page->OnUpdateStatus(9, 0);
    EXPECT_EQ(m_page->Snapshot().items[1].status, kItemInstalling);
    // This failure code also fails the item, and the page goes back to Newer because the mouse is
    // still newer.
    m_page->OnUpdateStatus(kInstallFailedToo, 0);
    view = m_page->Snapshot();
    EXPECT_EQ(view.items[1].status, kItemFailed);
    EXPECT_EQ(view.state, UpdatePageState::Newer);
}

}  // namespace
