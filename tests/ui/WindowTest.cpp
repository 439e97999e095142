// Windows: notifications and pumps, language keys, control timers, the modal loop,
// closing, DPI and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <QCloseEvent>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "UiTestSupport.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIWindowHost.h"

namespace {

constexpr const char* kLayout = R"(<Window size="200,100" caption="0,0,0,30">
    <VerticalLayout name="root" bkcolor="#FF16181D">
      <HorizontalLayout name="page" virtualwnd="page" height="40">
        <Button name="inpage" text="In page" width="80"/>
      </HorizontalLayout>
      <Button name="outside" text="Outside" height="30"/>
      <Button name="closebtn" width="20" height="20"/>
      <Label name="greeting" text="greeting_key" resourcetext="true"/>
    </VerticalLayout></Window>)";

// Sends a left press and then a release to the centre of the control's own widget. The press
// carries LeftButton in its buttons and the release carries none, as in a real click. sendEvent is
// synchronous, so every notification the click causes has been recorded before Click returns.
void Click(CControlUI* control) {
    QWidget* w = control->GetWidget();
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Records the sender name of each "click" that reaches it. Registered as the pump of virtual
// window "page", it should see only the clicks on controls inside that layout.
class CPagePump : public CNotifyPump {
public:
    CPagePump() {
        AddNotifyHandler("click",
                         [this](TNotifyUI& msg) { clicks.push_back(msg.sender->GetName()); });
    }
    std::vector<std::string> clicks;
};

// Each test gets a fresh temporary skin folder as the resource path through m_skin. Open creates a
// visible window and then pumps events until exactly one "windowinit" note has arrived, so the
// layout is built before the test looks up any control.
class WindowTest : public ::testing::Test {
protected:
    void Open(CTestWindow& w) {
        ASSERT_TRUE(w.Create(kNoWindow, "test", UIStyle::Visible, 0, 0, 0, 0, 0));
        ASSERT_TRUE(RunUntil([&] { return w.Count("windowinit") == 1; }));
    }
    CTempSkin m_skin;
};

TEST_F(WindowTest, ClicksReachNotifyAndTheVirtualWindowPump) {
    CTestWindow w(kLayout);
    CPagePump pump;
    // The pump is registered under the same name as the layout's virtualwnd attribute, and this
    // happens before the window is created.
    w.AddVirtualWnd("page", &pump);
    Open(w);
    CPaintManagerUI& pm = w.GetPaintManager();
    EXPECT_EQ(pm.GetClientSize(), (UISize{200, 100}));
    Click(pm.FindControl("inpage"));
    Click(pm.FindControl("outside"));
    EXPECT_EQ(w.Count("click", "inpage"), 1);
    EXPECT_EQ(w.Count("click", "outside"), 1);
    // Only "inpage" lies inside the "page" virtual window, so the pump sees one click while Notify
    // saw both.
    EXPECT_EQ(pump.clicks, std::vector<std::string>{"inpage"});

    // Without the async flag, this custom note with wParam 7 is the newest entry in m_notes as
    // soon as SendNotify returns.
    pm.SendNotify(pm.FindControl("outside"), "custom", 7, 9);  // synchronous
    ASSERT_FALSE(w.m_notes.empty());
    EXPECT_EQ(w.m_notes.back().type, "custom");
    EXPECT_EQ(w.m_notes.back().wParam, 7u);
}

// Notify removes the clicked "outside" button from its parent while the click is still being
// delivered. The test checks that the control is gone at once and that the click was reported
// exactly once.
TEST_F(WindowTest, ClickHandlerMayDeleteTheClickedControl) {
    struct CDeleting : CTestWindow {
        using CTestWindow::CTestWindow;
        void Notify(TNotifyUI& msg) override {
            CTestWindow::Notify(msg);
            if (msg.type == "click" && msg.sender->GetName() == "outside")
                dynamic_cast<CContainerUI*>(msg.sender->GetParent())->Remove(msg.sender);
        }
    } w(kLayout);
    Open(w);
    Click(w.GetPaintManager().FindControl("outside"));
    EXPECT_EQ(w.GetPaintManager().FindControl("outside"), nullptr);
    // Deleting the widget is deferred, so pending events must run before the test ends.
    RunPending();  // the widget goes once the event is over
    EXPECT_EQ(w.Count("click", "outside"), 1);
}

// Both notes are queued with the async flag set and run only when RunPending pumps events.
// "outside" is removed before that, so its note is dropped and only the one from "inpage" arrives.
TEST_F(WindowTest, AsyncNotificationOfADeletedControlIsDropped) {
    CTestWindow w(kLayout);
    Open(w);
    CPaintManagerUI& pm = w.GetPaintManager();
    auto* root = dynamic_cast<CContainerUI*>(pm.GetRoot());
    pm.SendNotify(pm.FindControl("outside"), "later", 0, 0, true);
    pm.SendNotify(pm.FindControl("inpage"), "later", 0, 0, true);
    root->Remove(pm.FindControl("outside"));
    RunPending();
    EXPECT_EQ(w.Count("later"), 1);
    EXPECT_EQ(w.Count("later", "inpage"), 1);
}

// A layout's text or tooltip that names a language key shows the key's text without
// "resourcetext", and follows a language change; what the program sets shows as it is.
TEST_F(WindowTest, LayoutKeysShowTheirTextWithoutResourceText) {
    // Two language files hold the same two keys. English is loaded before the layout is built, so
    // the layout resolves its keys against it.
    m_skin.Write("lang_en.xml", R"(<Language><Text key="close_key" value="Close"/>
        <Text key="close_tip_key" value="Close the window"/></Language>)");
    m_skin.Write("lang_cn.xml", R"(<?xml version="1.0" encoding="UTF-8"?><Language>
        <Text key="close_key" value="关闭"/><Text key="close_tip_key" value="关闭窗口"/></Language>)");
    CResourceManager& res = CResourceManager::Instance();
    ASSERT_TRUE(res.LoadLanguage("lang_en.xml"));
    // A paint manager with no window is enough for CDialogBuilder to build controls from layout
    // text.
    CPaintManagerUI pm;
    auto root = CDialogBuilder().Create(R"(<VerticalLayout>
        <Button name="keyed" text="close_key" tooltip="close_tip_key"/>
        <Button name="literal" text="Close now" tooltip="no_such_key"/>
        </VerticalLayout>)",
                                        {}, nullptr, &pm);
    auto* container = dynamic_cast<CContainerUI*>(root.get());
    ASSERT_NE(container, nullptr);
    CControlUI* keyed = container->GetItemAt(0);
    CControlUI* literal = container->GetItemAt(1);
    EXPECT_EQ(keyed->GetText(), "Close");
    EXPECT_EQ(keyed->GetToolTip(), "Close the window");
    EXPECT_EQ(keyed->GetWidget()->toolTip(), "Close the window");
    EXPECT_EQ(keyed->GetWidget()->accessibleName(), "Close");
    // "Close now" is not a key and "no_such_key" has no entry, so both show exactly as written.
    EXPECT_EQ(literal->GetText(), "Close now");
    EXPECT_EQ(literal->GetToolTip(), "no_such_key");

    ASSERT_TRUE(res.LoadLanguage("lang_cn.xml"));
    // After the Chinese file is loaded, ReloadText on the root updates the text, the widget
    // tooltip and the accessible name.
    root->ReloadText();
    EXPECT_EQ(keyed->GetText(), "关闭");
    EXPECT_EQ(keyed->GetWidget()->toolTip(), QString::fromUtf8("关闭窗口"));
    EXPECT_EQ(keyed->GetWidget()->accessibleName(), QString::fromUtf8("关闭"));

    // A text the program gives is its own, even when it spells a key.
    keyed->SetText("close_key");
    keyed->SetToolTip("close_tip_key");
    EXPECT_EQ(keyed->GetText(), "close_key");
    EXPECT_EQ(keyed->GetToolTip(), "close_tip_key");
}

// Unlike the previous test, "greeting" is marked resourcetext in kLayout. GetText returns the
// resolved text while GetRawText still returns the key.
TEST_F(WindowTest, LanguageKeysShowAndReadBackTheirTextAndReload) {
    m_skin.Write("lang_en.xml", R"(<Language><Text key="greeting_key" value="Hello"/></Language>)");
    m_skin.Write(
        "lang_cn.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Language><Text key="greeting_key" value="你好"/></Language>)");
    CResourceManager& res = CResourceManager::Instance();
    ASSERT_TRUE(res.LoadLanguage("lang_en.xml"));
    CTestWindow w(kLayout);
    Open(w);
    CControlUI* greeting = w.GetPaintManager().FindControl("greeting");
    EXPECT_EQ(greeting->GetText(), "Hello");
    EXPECT_EQ(greeting->GetRawText(), "greeting_key");
    ASSERT_TRUE(res.LoadLanguage("lang_cn.xml"));
    // Here the reload goes through the resource manager rather than through one control tree, and
    // the open window's label still follows it.
    res.ReloadText();
    EXPECT_EQ(greeting->GetText(), "你好");
    EXPECT_EQ(greeting->GetWidget()->accessibleName(), QString::fromUtf8("你好"));

    // The query interface answers only the key "asked" and returns an empty string for any other
    // key.
    struct CQuery : IQueryControlText {
        std::string QueryControlText(std::string_view key, std::string_view) override {
            return key == "asked" ? "answer" : "";
        }
    } query;
    res.SetTextQueryInterface(&query);
    EXPECT_EQ(res.GetText("asked"), "answer");
    // For a key that neither the language file nor the query interface answers, GetText falls back
    // to the key itself.
    EXPECT_EQ(res.GetText("unknown_key"), "unknown_key");
    // The manager is a singleton, so the query object must be removed before it goes out of scope.
    res.SetTextQueryInterface(nullptr);
}

// Timers belong to a control and an id, and each tick arrives as a "timer" note whose wParam is
// the id.
TEST_F(WindowTest, ControlTimersRepeatRestartAndDieWithTheirControl) {
    CTestWindow w(kLayout);
    Open(w);
    CPaintManagerUI& pm = w.GetPaintManager();
    CControlUI* target = pm.FindControl("outside");
    ASSERT_TRUE(pm.SetTimer(target, 7, 1));  // runs at 10 ms
    ASSERT_TRUE(RunUntil([&] { return w.Count("timer", "outside") >= 3; }));
    EXPECT_EQ(w.m_notes.back().wParam, 7u);
    EXPECT_TRUE(pm.KillTimer(target, 7));
    // The second kill finds no timer with id 7 on this control and returns false.
    EXPECT_FALSE(pm.KillTimer(target, 7));
    const int ticks = w.Count("timer");
    // No more ticks arrive after the kill, so the count taken before waiting stays the same.
    RunTicks(10, 3);
    EXPECT_EQ(w.Count("timer"), ticks);

    ASSERT_TRUE(pm.SetTimer(target, 8, 10));
    // Setting the same control and id again replaces the timer rather than adding a second one.
    ASSERT_TRUE(pm.SetTimer(target, 8, 10));  // restarts, no second timer
    // Removing the control kills its timers, so id 8 never fires even once.
    dynamic_cast<CContainerUI*>(pm.GetRoot())->Remove(target);
    RunTicks(10, 3);
    EXPECT_EQ(w.Count("timer"), ticks);
}

// Each case builds a fresh window without the Visible style and closes it a different way.
// Expected results: Close(42) returns 42, Escape and the closebtn click return kIdCancel, and a
// close event from the window manager returns 0.
TEST_F(WindowTest, ModalLoopReturnsHowTheWindowWasClosed) {
    struct Case {
        const char* how;
        std::function<void(CTestWindow&)> close;
        int expected;
    };
    const Case cases[] = {
        {"Close(42)", [](CTestWindow& w) { w.Close(42); }, 42},
        {"Esc",
         [](CTestWindow& w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(w.GetPaintManager().GetHost(), &esc);
         },
         kIdCancel},
        {"window manager close",
         [](CTestWindow& w) {
             QCloseEvent event;
             QCoreApplication::sendEvent(w.GetPaintManager().GetHost(), &event);
         },
         0},
        {"closebtn", [](CTestWindow& w) { Click(w.GetPaintManager().FindControl("closebtn")); },
         kIdCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CTestWindow w(kLayout);
        ASSERT_TRUE(w.Create(kNoWindow, "modal", 0, 0, 0, 0, 0, 0));
        // ShowModal blocks in its own event loop, so the close is scheduled with a zero delay and
        // runs inside that loop.
        QTimer::singleShot(0, [&] { c.close(w); });
        EXPECT_EQ(w.ShowModal(), c.expected);
        EXPECT_TRUE(w.m_destroyed);
        EXPECT_FALSE(w.IsVisible());
        // Every way of closing must reach OnDestroy, hide the window and route the Destroy message
        // through HandleCustomMessage.
        EXPECT_NE(std::find(w.m_messages.begin(), w.m_messages.end(), Msg::Destroy),
                  w.m_messages.end());
    }
}

TEST_F(WindowTest, CloseCanBeRefusedByTheWindow) {
    struct CStubborn : CTestWindow {
        using CTestWindow::CTestWindow;
        LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM w, LPARAM l, bool& handled) override {
            // Only Close is marked handled, and the base class is never called. A Close(1) request
            // therefore leaves the window visible and not destroyed.
            handled = msg == Msg::Close;
            return 0;
        }
    } w(kLayout);
    Open(w);
    w.Close(1);
    RunPending();
    EXPECT_TRUE(w.IsVisible());
    EXPECT_FALSE(w.m_destroyed);
}

// SetDPI(192) doubles every size: the 200x100 client area becomes 400x200, and the 40 px "page"
// layout becomes 80 px. The screenshot is taken at the scaled size.
TEST_F(WindowTest, SetDpiRescalesTheWindowAndScreenshotsArePng) {
    CTestWindow w(kLayout);
    Open(w);
    CPaintManagerUI& pm = w.GetPaintManager();
    pm.SetDPI(192);
    EXPECT_EQ(pm.GetClientSize(), (UISize{400, 200}));
    EXPECT_EQ(pm.FindControl("page")->GetPos().Height(), 80);
    const std::string file = m_skin.Path() + "shot.png";
    ASSERT_TRUE(w.SaveScreenshot(file));
    QImage shot(QString::fromStdString(file));
    EXPECT_EQ(shot.width(), 400);
    EXPECT_EQ(shot.pixelColor(5, 95), QColor(0x16, 0x18, 0x1d));  // root background
    // SetAllDPI resets every paint manager, which this window shows by returning to 200x100.
    CPaintManagerUI::SetAllDPI(96);
    EXPECT_EQ(pm.GetClientSize(), (UISize{200, 100}));
}

TEST_F(WindowTest, MissingSkinStillMakesAWindowThatInitialises) {
    // GetSkinFile returns a file name that does not exist instead of layout text.
    CTestWindow w("no-such-layout.xml");
    Open(w);
    // Even so, the window still initialises with a root, and looking up any control name returns
    // null.
    EXPECT_NE(w.GetPaintManager().GetRoot(), nullptr);
    EXPECT_EQ(w.GetPaintManager().FindControl("anything"), nullptr);
}

}  // namespace

namespace {

// The window learns of its activation and of the mouse coming and going through the
// activate, hover and leave messages.
TEST_F(WindowTest, ActivationAndTheMouseReachTheWindowAsMessages) {
    CTestWindow w("<Window size=\"200,100\"><VerticalLayout name=\"root\"/></Window>");
    Open(w);
    auto count = [&](std::uint32_t msg) {
        return std::count(w.m_messages.begin(), w.m_messages.end(), msg);
    };
    // The host is the top-level widget that contains the root control; the activate, hover and
    // leave messages are sent to it.
    QWidget* host = w.GetPaintManager().GetRoot()->GetWidget()->window();
    host->activateWindow();
    // Activation arrives through the event loop, so the test pumps events until the message is
    // seen.
    EXPECT_TRUE(RunUntil([&] { return count(Msg::Activate) >= 1; }));

    // Activation may already have produced hover or leave messages, so the counts are taken first.
    // Each event sent afterwards must add exactly one.
    const auto hovers = count(Msg::MouseHover);
    const auto leaves = count(Msg::MouseLeave);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), host->mapToGlobal(QPointF(10, 10)));
    QCoreApplication::sendEvent(host, &enter);
    EXPECT_EQ(count(Msg::MouseHover), hovers + 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host, &leave);
    EXPECT_EQ(count(Msg::MouseLeave), leaves + 1);
}

}  // namespace

#ifndef NDEBUG
// A worker that changes a control directly is stopped at once in debug builds.
TEST(ControlThreadDeathTest, AChangeOffTheUiThreadStopsTheProgram) {
    // The "threadsafe" style runs the death statement in a freshly started process, so the worker
    // thread runs there and not in this one. The child must die with a message that matches "off
    // the UI thread".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CLabelUI label;
            std::thread worker([&label] { label.SetText("from a worker"); });
            worker.join();
        },
        "off the UI thread");
}
#endif
