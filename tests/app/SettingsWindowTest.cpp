// The settings window over the main window with the simulated mouse: the update page
// against a local HTTPS update server, its states and the refused close, the installer's
// reports through the main window, and the language switch.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AccessibleNames.h"
#include "MouseWindowFixture.h"
#include "app/AppMessages.h"
#include "app/MsgWnd.h"
#include "app/SetWnd.h"
#include "app/UpdateInfoListItemUI.h"
#include "platform/WindowMessages.h"
#include "tests/update/TestHttpServer.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"
#include "ui/UIControlPrivate.h"
#include "update/UpdateBackend.h"

namespace {

// Keeps an eye on the settings window the real hook makes.
class CSettingsMainWnd : public CMainWnd {
public:
    using CMainWnd::CMainWnd;
    // Builds the window through the real hook and keeps a pointer to it; this is null if the hook
    // made a window that is not a CSetWnd.
    std::unique_ptr<WindowImplBase> MakeSettingsWindow(const SettingsWindowContext& c) override {
        auto window = CMainWnd::MakeSettingsWindow(c);
        settings = dynamic_cast<CSetWnd*>(window.get());
        return window;
    }
    CSetWnd* settings = nullptr;  // not owned; valid while the window runs
};

// The real server backend, with what reaches the desktop recorded; downloads can be held.
class CRecordingBackend : public IUpdateBackend {
public:
    // The real backend every call is forwarded to; SetUp sets it and some tests replace it.
    std::shared_ptr<IUpdateBackend> inner;
    // Set by the test to release a held download.
    CManualResetEvent gate;
    bool holdDownloads = false;

    UpdateInfo Request(const UpdateListEntry& entry, const CManualResetEvent& stop) override {
        return inner->Request(entry, stop);
    }
    DownloadResult Download(const std::string& url, const std::string& file,
                            const DownloadProgress& progress,
                            const CManualResetEvent& stop) override {
        // A held download first reports 1024 of 2048 received (the row shows 50%), then blocks
        // until the window's stop event or the test's gate is set, and only then downloads for
        // real.
        if (holdDownloads) {
            progress(2048, 1024);
            WaitForAny({&stop, &gate}, -1);
        }
        // Each (total, received) report is recorded under the mutex before it is passed on,
        // because the test reads the record under the same mutex.
        return inner->Download(
            url, file,
            [&](double total, double received) {
                {
                    std::lock_guard lock(mutex);
                    progressCalls.emplace_back(total, received);
                }
                progress(total, received);
            },
            stop);
    }
    bool MayHandOn(const DownloadResult& download) override { return inner->MayHandOn(download); }
    bool HasServer() const override { return inner->HasServer(); }
    // Records each start request with the file, whether it is the program, and whether the inner
    // backend started it.
    InstallerStart StartInstaller(const std::string& file, bool program,
                                  const CManualResetEvent& stop) override {
        InstallerStart start = inner->StartInstaller(file, program, stop);
        std::lock_guard lock(mutex);
        starts.push_back({file, program, start.started});
        return start;
    }

    struct Start {
        std::string file;
        bool program;
        bool started;
    };
    // Guards progressCalls and starts.
    std::mutex mutex;
    std::vector<std::pair<double, double>> progressCalls;
    std::vector<Start> starts;
};

// A missing key comes back as the key in angle brackets, so a missing text shows up in a
// comparison instead of matching an empty string.
std::string Language(std::string_view key) {
    return CResourceManager::Instance().FindLanguageText(key).value_or("<" + std::string(key) +
                                                                       ">");
}

// Pads the head with letters chosen by position and cycling through a to z; for example, size 5
// with head "MZ" gives "MZcde", since position 2 gives 'a' + 2.
std::string Payload(std::size_t size, std::string_view head) {
    std::string data(head);
    while (data.size() < size) data.push_back(static_cast<char>('a' + data.size() % 26));
    return data;
}

class SettingsWindowTest : public MouseWindowFixture {
protected:
    // Hands the test's service and backend to the main window and keeps a pointer to it, which the
    // settings steps rely on.
    std::unique_ptr<CMainWnd> MakeMainWindow(MainWndOptions options) override {
        options.updateService = m_service;
        options.updateBackend = m_backend;
        auto window = std::make_unique<CSettingsMainWnd>(std::move(options));
        m_main = window.get();
        return window;
    }
    // The backend gets its server and the message-box script is installed before the base SetUp
    // runs, so both are in place for whatever the main window starts.
    void SetUp() override {
        m_backend->inner = std::make_shared<CServerUpdateBackend>(
            MakeUpdateServer(m_server.Origin() + "/api/", m_root / "ca.pem"));
        // Every message box's text is recorded and answered with 1.
        SetMessageBoxScript([this](const MessageBoxRequest& request) {
            std::lock_guard lock(m_boxMutex);
            m_boxes.push_back(request.text);
            return 1;
        });
        MouseWindowFixture::SetUp();
    }
    void TearDown() override {
        MouseWindowFixture::TearDown();
        // The script is cleared only after the base teardown, so boxes shown while the window
        // closes are still answered.
        SetMessageBoxScript({});
    }

    // Opens the settings window from the title bar and runs `whileOpen` in it; returns
    // once the window has closed. A window left open ends the run as a failure.
    void RunSettings(const std::function<void(CSetWnd&)>& whileOpen) {
        // Cleared so that RunInSettings waits for the window this click opens, not the one from an
        // earlier opening.
        m_main->settings = nullptr;
        m_whileOpen = whileOpen;
        // The click does not return until the settings window has closed, so the steps must be
        // queued before it to run inside that window's event loop.
        UiPost([this] { RunInSettings(); });
        CPaintManagerUI& pm = m_window->GetPaintManager();
        pm.SendNotify(pm.FindControl("setbtn"), "click");
        // After the click returns, the main window must no longer report a settings window.
        EXPECT_EQ(m_window->SettingsWindow(), kNoWindow);
    }
    // Runs the steps once the window has started its update page: its start-up is queued
    // behind this call, so until then the call queues itself again.
    void RunInSettings() {
        // Retries while the main window, the settings window or its update page does not exist
        // yet.
        if (m_main == nullptr || m_main->settings == nullptr ||
            m_main->settings->Page() == nullptr) {
            UiPost([this] { RunInSettings(); });
            return;
        }
        CSetWnd& settings = *m_main->settings;
        m_whileOpen(settings);
        // Ending the event loop lets the click in RunSettings return, so a window left open fails
        // the test instead of blocking it.
        if (settings.IsVisible()) {
            ADD_FAILURE() << "the settings window stayed open";
            PostQuitMessage(0);
        }
    }
    // ASSERT_NE can only return from this void helper, so a missing control fails the test without
    // ending the caller.
    static void Click(CSetWnd& settings, const char* name) {
        CPaintManagerUI& pm = settings.GetPaintManager();
        CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        pm.SendNotify(control, "click");
    }
    static std::string Text(CSetWnd& settings, const char* name) {
        CControlUI* control = settings.GetPaintManager().FindControl(name);
        return control != nullptr ? control->GetText() : "<none>";
    }
    // Runs events until the page reaches the state; false means RunEventsUntil gave up first.
    static bool WaitForState(CSetWnd& settings, UpdatePageState state) {
        return RunEventsUntil([&] { return settings.GetPageState() == state; });
    }
    // The row may not exist yet while the list is being filled, so a missing row only means "not
    // yet".
    static bool WaitForStatus(CSetWnd& settings, int row, int status) {
        return RunEventsUntil([&] {
            CUpdateInfoListItemUI* item = settings.ItemAt(row);
            return item != nullptr && item->GetItemStatus() == status;
        });
    }
    static std::string RowText(CSetWnd& settings, int row, const char* child) {
        CUpdateInfoListItemUI* item = settings.ItemAt(row);
        if (item == nullptr) return "<no row>";
        CControlUI* found = settings.GetPaintManager().FindSubControlByName(item, child);
        return found != nullptr ? found->GetText() : "<none>";
    }
    // Points the program's settings at the local server and at the CA the server's certificate
    // comes from.
    void WriteServerSetting() {
        WriteText(m_root.Path() + "/config/" + kProductName + "/settings.ini",
                  "[General]\nUPDATE_SERVER=" + m_server.Origin() +
                      "/api/\nUPDATE_CA_FILE=" + (m_root / "ca.pem") + "\n");
    }
    // The server answers in queue order: the first check request gets a newer firmware with a
    // download path, and the second gets an entry with no path.
    void QueueCheckAnswers(const std::string& downloadPath) {
        m_server.Queue({OkResponse(R"({"device_id":2,"name":"M21","version":"0108",)"
                                   R"("version_name":"V1.08","path":")" +
                                   downloadPath + R"("})")});
        m_server.Queue({OkResponse(R"({"device_id":1,"name":"AP","version":"107",)"
                                   R"("version_name":"V1.0.7","path":""})")});
    }
    // Returns a copy taken under the lock, because boxes are recorded from the window's side.
    std::vector<std::string> Boxes() {
        std::lock_guard lock(m_boxMutex);
        return m_boxes;
    }
    // Where a download lands, under the temporary folder that m_tmp sets.
    std::string DownloadedFile() const {
        return m_root.Path() + "/tmp/UpdateData/TOLMI Q318 Driver.exe";
    }

    // Sends temporary files, downloads among them, to a folder under the test root.
    CScopedEnv m_tmp{"TMPDIR", m_root.Path() + "/tmp"};
    // Writes the CA file that both the server's TLS and the update settings use.
    CTestCertificates m_certificates{m_root / "ca.pem"};
    CTestHttpServer m_server{CTestHttpServer::Mode::TrustedTls, &m_certificates};
    // Shared with the main window, so the test reads what the window's backend did.
    std::shared_ptr<CRecordingBackend> m_backend = std::make_shared<CRecordingBackend>();
    std::shared_ptr<IUpdateService> m_service = std::make_shared<CNoUpdateService>();
    CSettingsMainWnd* m_main = nullptr;
    std::function<void(CSetWnd&)> m_whileOpen;
    std::mutex m_boxMutex;
    std::vector<std::string> m_boxes;
};

// The simulated mouse (firmware 0x0107) gets a newer firmware from the local server: the
// list shows it chosen, the download runs with progress, and what comes down is started
// only when it is a native program from the server's own host of the announced size.
TEST_F(SettingsWindowTest, ANewerFirmwareIsListedDownloadedAndStartedOnlyWhenVerified) {
    // TMPDIR points here, and the download is written below it.
    std::filesystem::create_directories(m_root.Path() + "/tmp");
    // A real native executable of this system, read as bytes; it must hold at least a few bytes to
    // pass as one.
    std::ifstream trueProgram("/bin/true", std::ios::binary);
    const std::string native((std::istreambuf_iterator<char>(trueProgram)), {});
    ASSERT_GT(native.size(), 4u);
    const std::string windows = Payload(2048, "MZ");
    // headLength is what HEAD reports; startAsked tells whether the backend is asked to start the
    // file; endStatus is the row's final status; told tells whether one failure box appears.
    struct Case {
        const char* what;
        std::string host;
        std::string body;
        long long headLength;
        bool startAsked;
        int endStatus;
        bool told;
    };
    const std::string origin = m_server.Origin();
    // The same server and port under another host name, so the download URL's host differs from
    // the configured one.
    const std::string otherHost = "https://localhost:" + std::to_string(m_server.Port());
    // Only the first two cases ask for a start; only the second starts and keeps installing. The
    // third fails before any start and says so, and the fourth, whose HEAD length of 1024 differs
    // from the 2048-byte body, fails silently.
    const Case cases[] = {
        {"a Windows installer", origin, windows, 2048, true, kItemFailed, true},
        {"a native installer", origin, native, static_cast<long long>(native.size()), true,
         kItemInstalling, false},
        {"from another host", otherHost, native, static_cast<long long>(native.size()), false,
         kItemFailed, true},
        {"HEAD and GET disagree", origin, windows, 1024, false, kItemFailed, false},
    };
    WriteServerSetting();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each opening takes four answers in order: two check answers, then the HEAD length and
        // the GET body.
        QueueCheckAnswers(c.host + "/files/mouse.exe?token=1");
        m_server.Queue({OkResponse("", c.headLength)});
        m_server.Queue({OkResponse(c.body)});
        {
            std::lock_guard lock(m_backend->mutex);
            m_backend->starts.clear();
            m_backend->progressCalls.clear();
        }
        m_boxes.clear();
        RunSettings([&](CSetWnd& settings) {
            ASSERT_TRUE(WaitForState(settings, UpdatePageState::Newer));
            EXPECT_EQ(RowText(settings, 0, "check_name_select"), "TOLMI Q318 Driver");
            EXPECT_EQ(RowText(settings, 0, "OldRev"), "V0107");
            EXPECT_EQ(RowText(settings, 0, "updateRev"), "V0108");
            EXPECT_EQ(RowText(settings, 0, "update_status_text"), Language("NeedUpdateText"));
            EXPECT_TRUE(settings.ItemAt(0)->IsChecked());
            EXPECT_EQ(RowText(settings, 1, "check_name_select"), "AP");
            EXPECT_EQ(RowText(settings, 1, "update_status_text"), Language("UpdateOkText"));
            EXPECT_FALSE(settings.ItemAt(1)->IsChecked());
            EXPECT_EQ(Text(settings, "Update_Status_text"), Language("HaveUpdateInfoText"));
            CControlUI* start = settings.GetPaintManager().FindControl("update_fw_and_ap");
            EXPECT_TRUE(start->IsVisible() && start->IsEnabled());
            // Every control that can be operated has an accessible name on both pages.
            EXPECT_EQ(UnnamedOperableControls(settings.GetPaintManager()),
                      std::vector<std::string>{});

            // The start button opens the confirmation page (1); OK goes back to page 0 and begins
            // the update.
            Click(settings, "update_fw_and_ap");
            auto* tabs = dynamic_cast<CTabLayoutUI*>(
                settings.GetPaintManager().FindControl("get_update_tab_layout"));
            EXPECT_EQ(tabs->GetCurSel(), 1);
            EXPECT_EQ(UnnamedOperableControls(settings.GetPaintManager()),
                      std::vector<std::string>{});
            Click(settings, "update_OK_btn");
            EXPECT_EQ(tabs->GetCurSel(), 0);
            ASSERT_TRUE(WaitForStatus(settings, 0, c.endStatus));
            // Waits for the expected number of boxes, which is checked after the window closes.
            RunEventsUntil([&] { return Boxes().size() == (c.told ? 1u : 0u); });
            if (c.endStatus == kItemInstalling) {
                EXPECT_EQ(Text(settings, "Update_Status_text"), Language("ISUpdateINGText"));
                // The installer reports through the main window, as tolmi-q318-ctl sends it.
                SendMessage(m_window->GetHWND(), AppMessages().updateStatus, kInstallProgress, 60);
                ASSERT_TRUE(RunEventsUntil(
                    [&] { return RowText(settings, 0, "update_progress_value") == "60%"; }));
                // When the install finishes, the row becomes current with the new version as its
                // old one, is unchecked, and the page reports everything current.
                SendMessage(m_window->GetHWND(), AppMessages().updateStatus, kInstallFinished, 0);
                ASSERT_TRUE(WaitForStatus(settings, 0, kItemCurrent));
                EXPECT_EQ(RowText(settings, 0, "OldRev"), "V0108");
                EXPECT_FALSE(settings.ItemAt(0)->IsChecked());
                ASSERT_TRUE(WaitForState(settings, UpdatePageState::Current));
                EXPECT_EQ(Text(settings, "Update_Status_text"),
                          Language("UpdateIsLastText") + settings.GetLastCheckDate());
            } else {
                // A failed row stays selectable and the page stays in the Newer state.
                EXPECT_TRUE(settings.GetPaintManager()
                                .FindSubControlByName(settings.ItemAt(0), "check_name_select")
                                ->IsEnabled());
                EXPECT_EQ(settings.GetPageState(), UpdatePageState::Newer);
            }
            Click(settings, "closebtn");
            RunEventsUntil([&] { return !settings.IsVisible(); });
        });
        // A told case ends with exactly the one failure text.
        EXPECT_EQ(Boxes(), c.told ? std::vector<std::string>{kUpdateFailedText}
                                  : std::vector<std::string>{});
        std::lock_guard lock(m_backend->mutex);
        ASSERT_EQ(m_backend->starts.size(), c.startAsked ? 1u : 0u);
        if (c.startAsked) {
            EXPECT_EQ(m_backend->starts[0].file, DownloadedFile());
            // Only the downloaded file, never the program, is handed to the installer start.
            EXPECT_FALSE(m_backend->starts[0].program);
            EXPECT_EQ(ReadText(DownloadedFile()), c.body);
        }
        // Progress is checked only when HEAD matches the body; the last report then gives the full
        // size as both total and received.
        if (c.headLength == static_cast<long long>(c.body.size())) {
            ASSERT_FALSE(m_backend->progressCalls.empty());
            EXPECT_EQ(m_backend->progressCalls.back(),
                      std::make_pair(static_cast<double>(c.body.size()),
                                     static_cast<double>(c.body.size())));
        }
    }
    // Two requests per opening, then HEAD and GET (the GET of the refused HEAD too).
    const std::vector<ReceivedRequest> requests = m_server.Requests();
    // Requests build up over all cases; the first four are the first case's two checks, HEAD and
    // GET.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_TRUE(requests[0].head.starts_with("POST /api/updates HTTP/1.1\r\n"));
    EXPECT_EQ(requests[0].body,
              std::string("app_key=VELKO_1_RT40C07B_TOLMI Q318 Driver_1&version=107") + '\0');
    EXPECT_EQ(requests[1].body,
              std::string("app_key=VELKO_0_ALL_P70_M22_M21_1&version=107") + '\0');
    EXPECT_TRUE(requests[2].head.starts_with("HEAD /files/mouse.exe HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[3].head.starts_with("GET /files/mouse.exe HTTP/1.1\r\n"));
}

// With the keyboard alone: Tab walks the window in layout order, the row that can be
// chosen included; Space (un)checks the row and
// Enter on "Update selected" asks to confirm.
TEST_F(SettingsWindowTest, TheUpdatePageWorksFromTheKeyboard) {
    WriteServerSetting();
    QueueCheckAnswers(m_server.Origin() + "/files/mouse.exe");
    RunSettings([&](CSetWnd& settings) {
        ASSERT_TRUE(WaitForState(settings, UpdatePageState::Newer));
        CPaintManagerUI& pm = settings.GetPaintManager();
        // Controls need positions before Tab can move between them.
        pm.UpdateLayout();
        QWidget* host = pm.GetRoot()->GetWidget()->window();
        // Key events go to the focus widget, which follows the active window, so the test waits
        // until the host is active.
        host->activateWindow();
        ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeWindow() == host; }));
        // Sends a press and a release to the focused widget, or to the host when nothing has
        // focus.
        const auto key = [&](int code) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
        };
        const auto focused = [&]() -> std::string {
            const CControlUI* focus = pm.GetFocus();
            return focus != nullptr ? std::string(focus->GetName()) : std::string();
        };
        // The language list takes the focus when the window opens.
        EXPECT_EQ(focused(), "Language_combox_info");
        std::vector<std::string> walk;
        // The walk ends when the focus comes back to the language list; 30 steps bound a walk that
        // never returns.
        for (int n = 0; n < 30; ++n) {
            key(Qt::Key_Tab);
            walk.push_back(focused());
            if (walk.back() == "Language_combox_info") break;
        }
        // One row can be chosen: the other is current and its check box is disabled.
        const std::vector<std::string> expected = {"set_in_update_wnd_btn",
                                                   "device_update_list_info",
                                                   "check_name_select",
                                                   "update_fw_and_ap",
                                                   "laterbtn",
                                                   "minbtn",
                                                   "maxbtn",
                                                   "closebtn",
                                                   "Language_combox_info"};
        EXPECT_EQ(walk, expected);

        // Space on the only checkable row unchecks it, and the start button hides when no row is
        // chosen; a second Space brings both back.
        for (int n = 0; n < 30 && focused() != "check_name_select"; ++n) key(Qt::Key_Tab);
        key(Qt::Key_Space);
        EXPECT_FALSE(settings.ItemAt(0)->IsChecked());
        ASSERT_TRUE(
            RunEventsUntil([&] { return !pm.FindControl("update_fw_and_ap")->IsVisible(); }));
        key(Qt::Key_Space);
        EXPECT_TRUE(settings.ItemAt(0)->IsChecked());
        ASSERT_TRUE(
            RunEventsUntil([&] { return pm.FindControl("update_fw_and_ap")->IsVisible(); }));
        // Laid out again because the start button's visibility changed.
        pm.UpdateLayout();
        for (int n = 0; n < 30 && focused() != "update_fw_and_ap"; ++n) key(Qt::Key_Tab);
        // Return on the start button opens the confirmation page, as a click does.
        key(Qt::Key_Return);
        EXPECT_EQ(dynamic_cast<CTabLayoutUI*>(pm.FindControl("get_update_tab_layout"))->GetCurSel(),
                  1);
        Click(settings, "update_back_btn");
        Click(settings, "closebtn");
        RunEventsUntil([&] { return !settings.IsVisible(); });
    });
}

// A close during a download is refused and leaves it running; once nothing is busy the
// close button closes the window.
TEST_F(SettingsWindowTest, ACloseDuringADownloadIsRefusedAndTheDownloadGoesOn) {
    WriteServerSetting();
    QueueCheckAnswers(m_server.Origin() + "/files/mouse.exe");
    const std::string body = Payload(2048, "MZ");
    m_server.Queue({OkResponse("", 2048)});
    m_server.Queue({OkResponse(body)});
    // The download reports 1024 of 2048 (50%) and then waits for the gate, so the window stays
    // busy for as long as the test needs.
    m_backend->holdDownloads = true;
    RunSettings([&](CSetWnd& settings) {
        ASSERT_TRUE(WaitForState(settings, UpdatePageState::Newer));
        Click(settings, "update_OK_btn");
        ASSERT_TRUE(
            RunEventsUntil([&] { return RowText(settings, 0, "update_progress_value") == "50%"; }));
        EXPECT_EQ(RowText(settings, 0, "update_status_text"), Language("DownloadIngText"));
        EXPECT_EQ(Text(settings, "Update_Status_text"), Language("ISUpdateINGText"));
        // Four closes are tried: the button, the system command, Escape and Close(0). Only the
        // first three are answered with a busy box.
        Click(settings, "closebtn");
        SendMessage(settings.GetHWND(), Msg::SysCommand, SysCmd::Close, 0);  // Alt+F4
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(settings.GetPaintManager().GetRoot()->GetWidget()->window(),
                                    &esc);
        settings.Close(0);  // the main window's request, refused without a word
        // Runs what the refusals queued before visibility and boxes are checked.
        RunPending();
        EXPECT_TRUE(settings.IsVisible());
        EXPECT_EQ(Boxes(), std::vector<std::string>(3, "update_busy_close_text"));
        // Releasing the gate lets the download finish; its body is not a native program, so the
        // row ends failed and the window is no longer busy.
        m_backend->gate.Set();
        ASSERT_TRUE(WaitForStatus(settings, 0, kItemFailed));  // not a native program
        Click(settings, "closebtn");
        RunEventsUntil([&] { return !settings.IsVisible(); });
    });
    // The held download was written in full, and the main window survived the refused closes.
    EXPECT_EQ(ReadText(DownloadedFile()), body);
    EXPECT_TRUE(m_window->IsCreated());
}

// Without a server setting nothing is asked, and the page says that none is set.
TEST_F(SettingsWindowTest, WithoutAServerSettingThePageSaysSo) {
    // A backend with no server: the rows still show the local versions, no start button is
    // offered, and nothing reaches the server.
    m_backend->inner = std::make_shared<CServerUpdateBackend>(std::nullopt);
    RunSettings([&](CSetWnd& settings) {
        ASSERT_TRUE(WaitForState(settings, UpdatePageState::NoServer));
        EXPECT_EQ(RowText(settings, 0, "OldRev"), "V0107");
        EXPECT_EQ(RowText(settings, 1, "check_name_select"), "AP");
        EXPECT_FALSE(settings.GetPaintManager().FindControl("update_fw_and_ap")->IsVisible());
        Click(settings, "laterbtn");
        RunEventsUntil([&] { return !settings.IsVisible(); });
    });
    EXPECT_TRUE(m_server.Requests().empty());
}

// The window's own controls: DPI values, the buttons that do nothing, the hint banner,
// and a system close that closes only this window.
TEST_F(SettingsWindowTest, DpiButtonsAndTheSystemClose) {
    m_backend->inner = std::make_shared<CServerUpdateBackend>(std::nullopt);
    RunSettings([&](CSetWnd& settings) {
        // A requested 100 is taken as 96, 144 stays 144, even when set twice, and 96 goes back to
        // 96; the window and its paint manager must agree each time.
        const std::pair<int, int> dpis[] = {{100, 96}, {144, 144}, {144, 144}, {96, 96}};
        for (const auto& [given, taken] : dpis) {
            settings.SetDpi(given);
            EXPECT_EQ(settings.GetDpi(), taken) << given;
            EXPECT_EQ(settings.GetPaintManager().GetDPI(), taken) << given;
        }
        // Hiding the hint banner must leave the window's size as it was.
        const UIRect before = settings.GetWindowRect();
        Click(settings, "homepage_btn");
        Click(settings, "menubtn");
        EXPECT_TRUE(settings.IsVisible());
        Click(settings, "set_in_update_wnd_btn");
        EXPECT_FALSE(settings.GetPaintManager().FindControl("update_tishi_layout")->IsVisible());
        EXPECT_EQ(settings.GetWindowRect().Width(), before.Width());
        EXPECT_EQ(settings.GetWindowRect().Height(), before.Height());
        ASSERT_TRUE(WaitForState(settings, UpdatePageState::NoServer));
        // The system close closes the settings window while the main window stays created and
        // visible.
        SendMessage(settings.GetHWND(), Msg::SysCommand, SysCmd::Close, 0);
        RunEventsUntil([&] { return !settings.IsVisible(); });
    });
    EXPECT_TRUE(m_window->IsCreated());
    EXPECT_TRUE(m_window->IsVisible());
}

// Choosing Chinese in the settings window switches the main window's every text, tooltip
// and accessible name, stores the choice, and the settings window follows.
TEST_F(SettingsWindowTest, TheLanguageSwitchesLiveEverywhere) {
    m_backend->inner = std::make_shared<CServerUpdateBackend>(std::nullopt);
    // Each entry holds the raw key and shown text, the raw tooltip key and shown tooltip, and what
    // a screen reader would say.
    struct Shown {
        CControlUI* control;
        std::string name, textKey, text, tipKey, tip, spoken;
    };
    // Every visible control in language-text mode, with its keys and what it shows.
    const auto shownTexts = [&](CPaintManagerUI& pm) {
        std::vector<Shown> shown;
        // The predicate always returns false, so every control is visited; only visible ones in
        // language-text mode are kept.
        pm.GetRoot()->FindControl([&](CControlUI* control) {
            if (!control->IsVisible() || !control->IsResourceText()) return false;
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(control->GetWidget());
            shown.push_back({control, control->GetName(), control->GetRawText(), control->GetText(),
                             control->GetRawToolTip(), control->GetToolTip(),
                             accessible != nullptr
                                 ? accessible->text(QAccessible::Name).toStdString()
                                 : std::string()});
            return false;
        });
        return shown;
    };
    const std::vector<Shown> before = shownTexts(m_window->GetPaintManager());
    // More than ten such controls, so the later count of changed ones means something.
    ASSERT_GT(before.size(), 10u);
    RunSettings([&](CSetWnd& settings) {
        ASSERT_TRUE(WaitForState(settings, UpdatePageState::NoServer));
        auto* combo =
            dynamic_cast<CComboUI*>(settings.GetPaintManager().FindControl("Language_combox_info"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->GetCount(), 2);
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_EQ(combo->GetItemAt(1)->GetText(), "简体中文");
        combo->SelectItem(1, false, true);
        // The choice reaches the main window and the settings window's status text in the same
        // call.
        EXPECT_EQ(m_window->GetLanguageIndex(), 1);
        EXPECT_EQ(Text(settings, "Update_Status_text"), Language("update_no_server_text"));
        EXPECT_EQ(Language("update_no_server_text"), "未设置更新服务器");
        EXPECT_EQ(UnnamedOperableControls(settings.GetPaintManager()), std::vector<std::string>{});
        Click(settings, "closebtn");
        RunEventsUntil([&] { return !settings.IsVisible(); });
    });
    // The choice is stored in the settings file.
    EXPECT_NE(
        ReadText(m_root.Path() + "/config/" + kProductName + "/settings.ini").find("LANGUAGE=2052"),
        std::string::npos);
    const std::vector<Shown> after = shownTexts(m_window->GetPaintManager());
    int changed = 0;
    for (const Shown& now : after) {
        SCOPED_TRACE(now.name + " " + now.textKey + " " + now.tipKey);
        // A raw text or tooltip that is a key in the now-loaded language must show that key's
        // text.
        const bool textIsKey =
            CResourceManager::Instance().FindLanguageText(now.textKey).has_value();
        const bool tipIsKey = CResourceManager::Instance().FindLanguageText(now.tipKey).has_value();
        if (textIsKey) {
            EXPECT_EQ(now.text, Language(now.textKey));
        }
        if (tipIsKey) {
            EXPECT_EQ(now.tip, Language(now.tipKey));
        }
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const Shown& b) { return b.control == now.control; });
        // Controls that are new, or whose texts did not change, are skipped; each changed one must
        // also have a changed accessible name.
        if (old == before.end() || (old->text == now.text && old->tip == now.tip)) continue;
        // What a screen reader says follows the new texts.
        EXPECT_NE(now.spoken, old->spoken);
        ++changed;
    }
    EXPECT_GT(changed, 10);
}

// A settings window that does not know the main window yet changes no language.
TEST_F(SettingsWindowTest, WithoutItsOwnerTheLanguageListChangesNothing) {
    // Built alone, with no main window as its owner, so choosing a language has no one to pass the
    // choice to.
    CSetWnd settings(std::make_shared<CServerUpdateBackend>(std::nullopt));
    ASSERT_TRUE(settings.Create(kNoWindow, "SetWnd", UIStyle::Popup | UIStyle::Visible, 0));
    settings.ShowWindow(true);
    ASSERT_TRUE(RunEventsUntil([&] { return settings.Page() != nullptr; }));
    auto* combo =
        dynamic_cast<CComboUI*>(settings.GetPaintManager().FindControl("Language_combox_info"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 2);
    combo->SelectItem(1, false, true);
    // The settings window keeps -1 and the main window keeps its first language.
    EXPECT_EQ(settings.GetLanguageIndex(), -1);
    EXPECT_EQ(m_window->GetLanguageIndex(), 0);
    // The page's update threads are stopped before `settings` goes out of scope.
    settings.StopUpdateThreads();
}

// The background check finds a newer version: the badge shows and the settings window
// opens by itself; when its own check finds everything current, the badge goes.
class SettingsFromUpdateCheckTest : public SettingsWindowTest {
protected:
    // The background check's service answers "newer" for every entry, which shows the badge and
    // opens the settings window by itself.
    SettingsFromUpdateCheckTest() {
        struct CNewer : IUpdateService {
            UpdateAnswer Ask(const UpdateListEntry&, const CManualResetEvent&) override {
                return {"M21", kUpdateInfoNewer};
            }
        };
        m_service = std::make_shared<CNewer>();
        m_main = nullptr;
    }
    void SetUp() override {
        // Steps for the window the check opens: the badge is shown at first, and once the window's
        // own check finds version 0107 current, the badge image is cleared.
        m_whileOpen = [this](CSetWnd& settings) {
            EXPECT_EQ(m_window->GetPaintManager().FindControl("setbtn")->GetForeImage(),
                      "file='sysbtn/haveNewInfo.png'");
            ASSERT_TRUE(WaitForState(settings, UpdatePageState::Current));
            EXPECT_EQ(Text(settings, "Update_Status_text"),
                      Language("UpdateIsLastText") + settings.GetLastCheckDate());
            EXPECT_EQ(m_window->GetPaintManager().FindControl("setbtn")->GetForeImage(), "");
            opened = true;
            Click(settings, "closebtn");
            RunEventsUntil([&] { return !settings.IsVisible(); });
        };
        WriteServerSetting();
        // These answers make the window's own check find both entries current.
        m_server.Queue({OkResponse(R"({"device_id":2,"name":"M21","version":"0107"})")});
        m_server.Queue({OkResponse(R"({"device_id":1,"name":"AP","version":"107"})")});
        // Waits for the window the check opens, then runs the steps in it.
        UiPost([this] { RunInSettings(); });
        SettingsWindowTest::SetUp();
    }
    bool opened = false;
};

TEST_F(SettingsFromUpdateCheckTest, ANewerVersionOpensTheSettingsWindowByItself) {
    // Passes once the steps ran in the window the check opened; that window must then be gone.
    ASSERT_TRUE(RunEventsUntil([&] { return opened; }));
    EXPECT_EQ(m_window->SettingsWindow(), kNoWindow);
}

}  // namespace
