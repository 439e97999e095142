// The about window from the tray menu and the skin window from the title bar, on the main
// window with the shipped skin: the version, closing only the child, the background choice
// in "main.ini" and at the next start, and the maker's home page setting.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <regex>

#include "AccessibleNames.h"
#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/AboutWnd.h"
#include "app/CommandLine.h"
#include "app/FileDialogs.h"
#include "app/MainWnd.h"
#include "app/SkinFrame.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"
#include "ui/UIMenu.h"

namespace {

// Keeps an eye on the about window the real hook makes.
class CWatchedMainWnd : public CMainWnd {
public:
    using CMainWnd::CMainWnd;
    // Calls the real hook and keeps a raw pointer to its window; dynamic_cast leaves about null
    // for any other window type, which RunAboutFromTray's ASSERT_NE catches.
    std::unique_ptr<WindowImplBase> MakeAboutWindow() override {
        auto window = CMainWnd::MakeAboutWindow();
        about = dynamic_cast<CAboutWnd*>(window.get());
        return window;
    }
    CAboutWnd* about = nullptr;  // not owned; valid while the window runs
};

// The top-level widget of the root control, where the desktop would deliver keys and close
// requests.
QWidget* HostOf(WindowImplBase& window) {
    return window.GetPaintManager().GetRoot()->GetWidget()->window();
}

// sendEvent delivers at once, so the window has handled the key when PressKey returns.
void PressKey(WindowImplBase& window, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(HostOf(window), &press);
}

// What the window manager does for Alt+F4.
void CloseByWindowManager(WindowImplBase& window) {
    HostOf(window)->close();
}

class AboutAndSkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages are registered and the shipped skin's res.xml loaded before any window exists;
        // a failed load stops the test.
        RegisterProgramMessages();
        CResourceManager::Instance().SetResourcePath(ProgramFolder() + "skin/");
        ASSERT_TRUE(CResourceManager::Instance().LoadResource("res.xml"));
    }
    void TearDown() override {
        // Clears the file dialog script so no later test gets these answers, and closes the main
        // window the program's way, expecting code 0, only if it is still created.
        SetFileDialogScript({});
        if (m_window && m_window->IsCreated()) {
            EXPECT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        }
        // The window is destroyed before the shared resources are released.
        m_window.reset();
        CResourceManager::Instance().Release();
    }

    void Open() {
        m_window =
            std::make_unique<CWatchedMainWnd>(VirtualBusWindowOptions(m_root.Path() + "/vhid"));
        const std::uint32_t style = UIStyle::Popup | UIStyle::Visible;
        ASSERT_TRUE(m_window->Create(kNoWindow, kProductName, style, 0, 0, 0, 1000, 640));
        // A timeout fails the assertion and ends the test.
        ASSERT_TRUE(RunEventsUntil([&] { return m_window->IsInitialised(); }));
    }
    // A second start of the program in the same folders.
    void Restart() {
        // The temporary folders stay, so the reopened window reads the main.ini the first one
        // wrote.
        ASSERT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        m_window.reset();
        Open();
    }
    CControlUI* Root() { return m_window->GetPaintManager().FindControl("root"); }

    // Opens the about window from the tray menu and runs `whileOpen` on it; returns when
    // the window has closed.
    void RunAboutFromTray(const std::function<void(CAboutWnd&)>& whileOpen) {
        // Reset so a pointer from an earlier opening cannot pass the check. The zero timer fires
        // inside the about window's own event loop once MakeAboutWindow has set the pointer;
        // whileOpen must close the window for SendMessage to return.
        m_window->about = nullptr;
        QTimer::singleShot(0, [&] {
            ASSERT_NE(m_window->about, nullptr);
            whileOpen(*m_window->about);
        });
        auto command = std::make_unique<MenuCmd>();
        command->name = "about_menu";
        // The command is moved into the store, and its handle travels as the message's first
        // parameter.
        SendMessage(m_window->GetHWND(), kMenuCommandMessage, StoreMenuCmd(std::move(command)), 0);
    }

    CSkinFrame& OpenSkinFromTitleBar() {
        m_window->GetPaintManager().SendNotify(m_window->GetPaintManager().FindControl("skinbtn"),
                                               "click");
        // The main window keeps the frame; the EXPECTs report a frame that is missing or hidden.
        CSkinFrame* frame = m_window->SkinWindow();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(frame != nullptr && frame->IsVisible());
        return *frame;
    }
    void ClickInSkin(CSkinFrame& frame, const char* name, int index = 0) {
        std::vector<CControlUI*> found;
        // Returning false visits every control, so found holds all controls of that name in tree
        // order, and index picks among them; e.g. index 2 of "skin_color_btn" is the third colour
        // button.
        frame.GetPaintManager().GetRoot()->FindControl([&](CControlUI* control) {
            if (control->GetName() == name) found.push_back(control);
            return false;
        });
        ASSERT_LT(index, static_cast<int>(found.size())) << name;
        frame.GetPaintManager().SendNotify(found[static_cast<std::size_t>(index)], "click");
    }
    std::string MainIni() const {
        // The program writes main.ini under XDG_DATA_HOME; the tests compare it to "" when nothing
        // was chosen.
        return ReadText(m_root.Path() + "/data/" + kProductName + "/main.ini");
    }

    // Declared before the environment members, which take paths from it during their own
    // construction.
    CTempFolder m_root;
    // Runtime, config, data and bus folders all lie under one temporary root per test.
    CScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_root.Path() + "/run"};
    CScopedEnv m_config{"XDG_CONFIG_HOME", m_root.Path() + "/config"};
    CScopedEnv m_data{"XDG_DATA_HOME", m_root.Path() + "/data"};
    CScopedEnv m_vhid{"TOLMI_VHID_DIR", m_root.Path() + "/vhid"};
    std::unique_ptr<CWatchedMainWnd> m_window;
};

TEST_F(AboutAndSkinWindowTest, AboutFromTheTrayShowsTheBuildsVersionAndMaximises) {
    Open();
    std::string version;
    std::vector<bool> maxShown;
    // Maximise hides maxbtn and shows restorebtn, and restore swaps them back, giving {false,
    // true, true, false} below.
    RunAboutFromTray([&](CAboutWnd& about) {
        CPaintManagerUI& pm = about.GetPaintManager();
        version = pm.FindControl("software_ver_label")->GetText();
        for (const char* button : {"maxbtn", "restorebtn"}) {
            pm.SendNotify(pm.FindControl(button), "click");
            maxShown.push_back(pm.FindControl("maxbtn")->IsVisible());
            maxShown.push_back(pm.FindControl("restorebtn")->IsVisible());
        }
        pm.SendNotify(pm.FindControl("closebtn"), "click");
    });
    // The label shows the language text "software_rev_text" followed by the build's version.
    EXPECT_EQ(version, *CResourceManager::Instance().FindLanguageText("software_rev_text") +
                           TOLMI_PROJECT_VERSION);
    EXPECT_EQ(std::string(ProgramVersion()), TOLMI_PROJECT_VERSION);
    EXPECT_EQ(maxShown, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(m_window->IsCreated());
}

// Esc and the window manager's close (Alt+F4) end the about window, never the program.
TEST_F(AboutAndSkinWindowTest, EscAndAltF4CloseOnlyTheAboutWindow) {
    Open();
    const std::function<void(CAboutWnd&)> closers[] = {
        [](CAboutWnd& about) { PressKey(about, Qt::Key_Escape); },
        [](CAboutWnd& about) { CloseByWindowManager(about); },
    };
    for (const auto& close : closers) {
        bool wasOpen = false;
        RunAboutFromTray([&](CAboutWnd& about) {
            wasOpen = about.IsVisible();
            close(about);
        });
        EXPECT_TRUE(wasOpen);
        // A quit left pending would end this loop at once with its code.
        bool loopRan = false;
        QTimer::singleShot(0, [&] {
            loopRan = true;
            QCoreApplication::exit(7);
        });
        // exec returning 7 with loopRan set shows the loop ran this timer rather than ending on a
        // leftover quit.
        EXPECT_EQ(QCoreApplication::exec(), 7);
        EXPECT_TRUE(loopRan);
        EXPECT_TRUE(m_window->IsCreated());
        EXPECT_TRUE(m_window->IsVisible());
    }
}

TEST_F(AboutAndSkinWindowTest, EscLeavingAndAltF4CloseOnlyTheSkinWindow) {
    Open();
    const std::function<void(CSkinFrame&)> closers[] = {
        [](CSkinFrame& frame) { PressKey(frame, Qt::Key_Escape); },
        [](CSkinFrame& frame) { CloseByWindowManager(frame); },
        [](CSkinFrame& frame) { frame.SendMessage(Msg::Activate, 0, 0); },
    };
    for (const auto& close : closers) {
        CSkinFrame& frame = OpenSkinFromTitleBar();
        close(frame);
        // Closing may finish after the call, so the test waits until the frame is gone.
        EXPECT_TRUE(RunEventsUntil([&] { return !frame.IsCreated(); }));
        EXPECT_TRUE(m_window->IsCreated());
        EXPECT_TRUE(m_window->IsVisible());
    }
    EXPECT_EQ(MainIni(), "");  // closing chose nothing
}

TEST_F(AboutAndSkinWindowTest, TheSkinWindowDropsDownBelowItsButton) {
    Open();
    CControlUI* button = m_window->GetPaintManager().FindControl("skinbtn");
    const UIPoint corner =
        m_window->ClientToScreen({button->GetPos().right, button->GetPos().bottom});
    const UIRect frame = OpenSkinFromTitleBar().GetWindowRect();
    EXPECT_EQ(frame.right, corner.x);
    EXPECT_EQ(frame.top, corner.y);
}

// Each choice shows at once, is written to "main.ini" as shown, and is what the next
// start shows.
TEST_F(AboutAndSkinWindowTest, TheChosenBackgroundIsStoredAndShownAtTheNextStart) {
    const std::string own = m_root.Path() + "/own.png";
    // A copy of a shipped picture outside the skin folder stands for the user's own picture.
    std::filesystem::copy_file(ProgramFolder() + "skin/skin/plum.png", own);
    struct Case {
        const char* button;
        int index;
        std::string dialogAnswer;
        std::string ini;
        UIColor colour;  // of "root" after the choice and after the restart
        std::string image;
    };
    // FLAGS 1 stores an image, 2 a colour, and 0 the reset; colour 0 means no background colour in
    // image cases.
    const Case cases[] = {
        {"skin_image_btn", 1, "", "[SKINIMAGE]\nFLAGS=1\nIMAGE=skin/deep_teal.png\n", 0,
         "skin/deep_teal.png"},
        {"skin_color_btn", 2, "", "[SKINIMAGE]\nFLAGS=2\nCOLOR=#FF16213A\n", 0xFF16213A, ""},
        {"skin_Custom", 0, own, "[SKINIMAGE]\nFLAGS=1\nIMAGE=" + own + "\n", 0, own},
        {"skin_reset", 0, "", "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n", 0,
         "common/background.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts with no stored choice; remove on a missing file just returns false.
        std::filesystem::remove(m_root.Path() + "/data/" + kProductName + "/main.ini");
        Open();
        // Only skin_Custom opens the dialog; the other cases never read the answer.
        SetFileDialogScript([&](FileDialogKind, std::string_view) { return c.dialogAnswer; });
        ClickInSkin(OpenSkinFromTitleBar(), c.button, c.index);
        EXPECT_EQ(Root()->GetBkColor(), c.colour);
        EXPECT_EQ(Root()->GetBkImage(), c.image);
        EXPECT_EQ(MainIni(), c.ini);
        Restart();
        // The default after a reset is the layout's own background.
        const bool isDefault = std::string_view(c.button) == "skin_reset";
        // Although the reset writes common/background.png, the restart shows the layout's own
        // colour 0xFF16181D and no image.
        EXPECT_EQ(Root()->GetBkColor(), isDefault ? 0xFF16181D : c.colour);
        EXPECT_EQ(Root()->GetBkImage(), isDefault ? "" : c.image);
        ASSERT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        // Closed here so the next case's Open makes a fresh window, and TearDown finds none.
        m_window.reset();
    }
}

TEST_F(AboutAndSkinWindowTest, CancellingTheOwnPictureChangesNothing) {
    Open();
    // Picks the first picture, "skin/graphite.png", so a stored choice exists; then the
    // own-picture dialog is cancelled with an empty answer.
    ClickInSkin(OpenSkinFromTitleBar(), "skin_image_btn", 0);
    const std::string before = MainIni();
    SetFileDialogScript([](FileDialogKind, std::string_view) { return std::string(); });
    ClickInSkin(OpenSkinFromTitleBar(), "skin_Custom");
    EXPECT_EQ(Root()->GetBkImage(), "skin/graphite.png");
    EXPECT_EQ(MainIni(), before);
}

// A picture of one's own that is gone by the next start leaves the default background, as
// does a stored file that names no choice the program wrote.
TEST_F(AboutAndSkinWindowTest, AStoredChoiceThatCannotBeShownLeavesTheDefault) {
    const std::string folder = m_root.Path() + "/data/" + kProductName;
    std::filesystem::create_directories(folder);
    const std::string ini = folder + "/main.ini";
    // A picture that is gone, an empty image, a colour that is not in the "#AARRGGBB" form the
    // program writes, and an unknown flag 7.
    for (const std::string& text : {"[SKINIMAGE]\nFLAGS=1\nIMAGE=" + m_root.Path() + "/gone.png\n",
                                    std::string("[SKINIMAGE]\nFLAGS=1\nIMAGE=\n"),
                                    std::string("[SKINIMAGE]\nFLAGS=2\nCOLOR=blue\n"),
                                    std::string("[SKINIMAGE]\nFLAGS=7\nIMAGE=skin/plum.png\n")}) {
        SCOPED_TRACE(text);
        WriteText(ini, text);
        Open();
        EXPECT_EQ(Root()->GetBkColor(), 0xFF16181DU);
        EXPECT_EQ(Root()->GetBkImage(), "");
        ASSERT_EQ(CloseMainWindowLikeTheProgram(*m_window), 0);
        m_window.reset();
    }
}

TEST_F(AboutAndSkinWindowTest, EveryOperableControlHasARoleAndASpokenName) {
    Open();
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        SCOPED_TRACE(language);
        // The check runs in both languages, and no spoken name may be a language key in either.
        ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(language));
        const auto unnamedIn = [](WindowImplBase& window) {
            return UnnamedOperableControls(window.GetPaintManager());
        };
        CSkinFrame& frame = OpenSkinFromTitleBar();
        for (const char* page : {"skin_image", "skin_color"}) {
            // Each page is shown first, since only controls visible in their window are checked.
            ClickInSkin(frame, page);
            EXPECT_EQ(unnamedIn(frame), std::vector<std::string>{}) << page;
        }
        frame.Close(0);
        std::vector<std::string> aboutUnnamed;
        RunAboutFromTray([&](CAboutWnd& about) {
            aboutUnnamed = unnamedIn(about);
            // Closing inside whileOpen lets RunAboutFromTray return.
            about.Close(0);
        });
        EXPECT_EQ(aboutUnnamed, std::vector<std::string>{});
    }
    // The loop ends with the Chinese file active, so English is loaded again.
    CResourceManager::Instance().LoadLanguage("lan_en.xml");
}

TEST(MakerHomePageTest, OnlyAWebAddressFromTheSettingsFileIsTaken) {
    CTempFolder root;
    // settings.ini is looked up under XDG_CONFIG_HOME, here the temporary root.
    CScopedEnv config{"XDG_CONFIG_HOME", root.Path()};
    struct Case {
        const char* stored;  // null: no setting
        const char* opened;
    };
    const Case cases[] = {
        {nullptr, kDefaultHomePage},
        {"", kDefaultHomePage},
        {"https://example.org/tolmi", "https://example.org/tolmi"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"file:///etc/passwd", kDefaultHomePage},
        {"/usr/bin/xterm", kDefaultHomePage},
        {"https://", kDefaultHomePage},
        {"javascript:alert(1)", kDefaultHomePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        std::filesystem::create_directories(root.Path() + "/" + kProductName);
        const std::string file = root.Path() + "/" + kProductName + "/settings.ini";
        WriteText(file, c.stored != nullptr
                            ? "[General]\nLANGUAGE=1033\nHOMEPAGE=" + std::string(c.stored) + "\n"
                            : "[General]\nLANGUAGE=1033\n");
        // Each case rewrites the file and expects its own answer, so MakerHomePage reads the
        // setting anew on each call.
        EXPECT_EQ(MakerHomePage(), c.opened);
    }
}

}  // namespace
