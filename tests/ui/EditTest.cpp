// Edits: focus notifications, typing, Return, length and number limits; rich edit tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "UiTestSupport.h"
#include "ui/UIControlPrivate.h"

namespace {

// "second" carries every limit the number test checks: at most six characters, digits only, and
// values from 10 to 65535. "locked" is read-only with preset text, and "notes" is a rich edit
// whose tip is its placeholder.
constexpr const char* kLayout = R"(<Window size="300,200">
    <VerticalLayout name="root">
      <Edit name="first" height="30"/>
      <Edit name="second" height="30" maxchar="6" numberonly="true" numberrange="10,65535"/>
      <Edit name="locked" height="30" readonly="true" text="fixed"/>
      <RichEdit name="notes" height="60" tipvalue="Type here"/>
    </VerticalLayout></Window>)";

// Finds the Qt editor nested inside a control's widget by its type. Returns nullptr for a null
// control, or when findChild finds no widget of that type.
template <class Field>
Field* FieldOf(CControlUI* control) {
    return control ? control->GetWidget()->findChild<Field*>() : nullptr;
}

// Each character becomes one KeyPress with key code 0 and the character as the event text, so the
// field inserts it by text. sendEvent is synchronous, so the text and the notifications are in
// place when this returns.
void Type(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// A press with a key code and no text, for keys such as Return that insert nothing.
void PressKey(QWidget* field, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_window.Create(kNoWindow, "edit", UIStyle::Visible, 0, 0, 0, 0, 0));
        // Creation is only complete once "windowinit" has been reported exactly once.
        ASSERT_TRUE(RunUntil([&] { return m_window.Count("windowinit") == 1; }));
        // The host window is activated and the test waits until Qt reports it active, so the focus
        // tests start from an active window.
        QWidget* host = m_window.GetPaintManager().GetRoot()->GetWidget()->window();
        host->activateWindow();
        ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == host; }));
        m_first = Find<CEditUI>("first");
        m_second = Find<CEditUI>("second");
        ASSERT_TRUE(m_first && m_second);
    }
    template <class T>
    T* Find(const char* name) {
        // nullptr both when no control has that name and when the control is of another class.
        return dynamic_cast<T*>(m_window.GetPaintManager().FindControl(name));
    }

    // Declared before m_window, so the skin is constructed before the window and destroyed after
    // it.
    CTempSkin m_skin;
    CTestWindow m_window{kLayout};
    CEditUI* m_first = nullptr;
    CEditUI* m_second = nullptr;
};

// "setfocus" on some edits starts a global key capture: an opening window must not
// put the focus into its first edit by itself.
TEST_F(EditTest, ActivatingTheWindowFocusesNoEdit) {
    // Even after every queued event has run, nothing has set the focus.
    RunPending();
    EXPECT_EQ(m_window.Count("setfocus"), 0);
    EXPECT_EQ(m_window.GetPaintManager().GetFocus(), nullptr);
}

TEST_F(EditTest, FocusMovingAwaySendsKillFocusToTheEditItLeaves) {
    m_first->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return m_window.Count("setfocus", "first") == 1; }));
    EXPECT_EQ(m_window.GetPaintManager().GetFocus(), m_first);

    // Moving the focus to the second edit reports killfocus for the first one only.
    m_second->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return m_window.Count("setfocus", "second") == 1; }));
    EXPECT_EQ(m_window.Count("killfocus", "first"), 1);
    EXPECT_EQ(m_window.Count("killfocus", "second"), 0);
    EXPECT_EQ(m_window.GetPaintManager().GetFocus(), m_second);
}

TEST_F(EditTest, OnlyTypingSendsTextChangedAndReturnIsReported) {
    m_first->SetText("set by code");
    EXPECT_EQ(m_first->GetText(), "set by code");
    // A text set by code raises no textchanged.
    EXPECT_EQ(m_window.Count("textchanged"), 0);

    QLineEdit* field = FieldOf<QLineEdit>(m_first);
    ASSERT_NE(field, nullptr);
    // clear() is also a change made by code, so the count is still zero before typing.
    field->clear();
    Type(field, "ab");
    EXPECT_EQ(m_first->GetText(), "ab");
    // Each typed character gives one notification: "ab" gives 2.
    EXPECT_EQ(m_window.Count("textchanged", "first"), 2);

    PressKey(field, Qt::Key_Return);
    PressKey(field, Qt::Key_Enter);
    // Return and keypad Enter each count as one "return".
    EXPECT_EQ(m_window.Count("return", "first"), 2);
}

TEST_F(EditTest, NumberFieldRefusesLettersLongTextAndValuesAboveItsRange) {
    QLineEdit* field = FieldOf<QLineEdit>(m_second);
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Traces: "12a3" drops the 'a'. In "1234567", 123456 and then 123457 both exceed 65535, so
    // "12345" stays. "0000123" stops at six characters, and its leading zeros are not held to the
    // minimum of 10 while typing.
    const Case cases[] = {
        {"12a3", "123"},        // letters refused
        {"1234567", "12345"},   // 123456 is above the range
        {"65535", "65535"},     // the maximum itself
        {"0000123", "000012"},  // six characters at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        Type(field, c.typed);
        EXPECT_EQ(m_second->GetText(), c.kept);
    }
}

TEST_F(EditTest, NumberBelowTheRangeIsRaisedBeforeKillFocus) {
    std::string seenOnKillFocus;
    // Notifier that copies the edit's text at the moment its own killfocus is delivered.
    struct CWatch : INotifyUI {
        std::string* seen;
        CEditUI* edit;
        void Notify(TNotifyUI& msg) override {
            if (msg.type == "killfocus" && msg.sender == edit) *seen = edit->GetText();
        }
    } watch;
    watch.seen = &seenOnKillFocus;
    watch.edit = m_second;
    // The manager is given the address of this local, so it is removed again at the end of the
    // test.
    m_window.GetPaintManager().AddNotifier(&watch);

    m_second->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return m_window.Count("setfocus", "second") == 1; }));
    // "3" is below the minimum of 10, and it is accepted while typing.
    Type(FieldOf<QLineEdit>(m_second), "3");
    m_first->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return m_window.Count("killfocus", "second") == 1; }));
    // The text is already raised to the minimum when killfocus goes out, not afterwards.
    EXPECT_EQ(seenOnKillFocus, "10");
    m_window.GetPaintManager().RemoveNotifier(&watch);
}

TEST_F(EditTest, ReadOnlyEditKeepsItsText) {
    auto* locked = Find<CEditUI>("locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->IsReadOnly());
    // A keystroke into a read-only field changes nothing and raises no textchanged.
    Type(FieldOf<QLineEdit>(locked), "x");
    EXPECT_EQ(locked->GetText(), "fixed");
    EXPECT_EQ(m_window.Count("textchanged"), 0);
}

TEST_F(EditTest, RichEditShowsItsTipWhileEmptyAndReportsTyping) {
    auto* notes = Find<CRichEditUI>("notes");
    auto* field = FieldOf<QPlainTextEdit>(notes);
    ASSERT_TRUE(notes && field);
    // The tip attribute becomes the editor's placeholder text.
    EXPECT_EQ(field->placeholderText(), "Type here");
    notes->SetText("line");
    EXPECT_EQ(notes->GetText(), "line");
    // As with the plain edit, SetText from code is silent.
    EXPECT_EQ(m_window.Count("textchanged"), 0);
    Type(field, "s");
    // One typed character gives one textchanged from "notes".
    EXPECT_EQ(m_window.Count("textchanged", "notes"), 1);
}

}  // namespace
