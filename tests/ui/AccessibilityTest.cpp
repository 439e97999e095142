// Controls through Qt's accessibility interfaces (roles, names, states, actions and
// values), and keyboard operation: Tab order, the focus ring, keys per kind.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include "UiTestSupport.h"
#include "ui/UIControlPrivate.h"

namespace {

// One control of each kind, plus naming variants: language keys with and without resourcetext, a
// text that is a picture file, a tip key the language lacks, and disabled and hidden buttons for
// the Tab tests.
constexpr const char* kLayout = R"(<Window size="400,420">
    <VerticalLayout name="root">
      <Button name="ok" text="ok_text" resourcetext="true" height="20"/>
      <Button name="icon" tooltip="icon_tip" resourcetext="true" height="20"/>
      <Button name="picture" text="sysbtn/close.png" tooltip="Close" height="20"/>
      <Button name="untranslated" tooltip="no_such_tip" resourcetext="true" height="20"/>
      <Button name="plainkey" tooltip="icon_tip" height="20"/>
      <CheckBox name="check" text="Check" height="20"/>
      <Option name="radio_a" group="g" text="A" height="20"/>
      <Option name="radio_b" group="g" text="B" height="20"/>
      <Slider name="slider" min="0" max="50" value="10" step="5" width="120" height="20"/>
      <Progress name="progress" min="0" max="100" value="30" height="10"/>
      <Edit name="edit" tooltip="Your name" height="20"/>
      <Edit name="readonly" readonly="true" height="20"/>
      <Edit name="capture" readonly="true" tabstop="true" height="20"/>
      <Combo name="combo" tooltip="Mode" height="20">
        <ListLabelElement name="one" text="One"/><ListLabelElement name="two" text="Two"/>
      </Combo>
      <List name="list" height="50">
        <ListLabelElement name="row0" text="Row 0"/><ListLabelElement name="row1" text="Row 1"/>
      </List>
      <Label name="label" text="Hello" height="20"/>
      <TabLayout name="tabs" height="20"><Container name="page0"/><Container name="page1"/></TabLayout>
      <Button name="off" text="Off" enabled="false" height="20"/>
      <Button name="gone" text="Gone" visible="false" height="20"/>
      <Button name="last" text="Last" height="20"/>
    </VerticalLayout></Window>)";

// In layout order; "readonly", "off" and "gone" are left out; "capture" is read-only but
// says it is a stop (a key capture field).
const std::vector<std::string> kTabOrder = {
    "ok",      "icon",   "picture", "untranslated", "plainkey", "check", "radio_a",
    "radio_b", "slider", "edit",    "capture",      "combo",    "list",  "last"};

// Each test gets a fresh skin folder and a visible window built from kLayout, active and with its
// start-up notes cleared, so Notes() holds only what the test itself caused.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texts are registered before Create, so the controls that name language keys find
        // them.
        CResourceManager::Instance().AddText("ok_text", "OK");
        CResourceManager::Instance().AddText("icon_tip", "Settings");
        ASSERT_TRUE(m_window.Create(kNoWindow, "access", UIStyle::Visible, 0, 0, 0, 0, 0));
        // Waits for exactly one windowinit note before any control is used.
        ASSERT_TRUE(RunUntil([&] { return m_window.Count("windowinit") == 1; }));
        m_host = m_window.GetPaintManager().GetRoot()->GetWidget()->window();
        // Key() falls back to this window when nothing has focus, and Qt reports a focus widget
        // only in the active window, so the test waits until this window is active.
        m_host->activateWindow();
        ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == m_host; }));
        m_window.m_notes.clear();
    }
    // Looks up a control by its skin name through the paint manager; null for an unknown name.
    CControlUI* Find(const std::string& name) {
        return m_window.GetPaintManager().FindControl(name);
    }
    // Null when the name is unknown, so a misspelt case fails its ASSERT instead of crashing.
    QAccessibleInterface* Access(const std::string& name) {
        CControlUI* control = Find(name);
        return control ? QAccessible::queryAccessibleInterface(control->GetWidget()) : nullptr;
    }
    // What the window was told, as "type sender" lines.
    std::vector<std::string> Notes() const {
        std::vector<std::string> out;
        for (const auto& note : m_window.m_notes) out.push_back(note.type + " " + note.sender);
        return out;
    }
    // Press and release go straight to the widget's centre with sendEvent, so they are handled
    // before Click returns and no event loop is needed.
    void Click(const std::string& name) {
        QWidget* w = Find(name)->GetWidget();
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    // A key as the user types it: to the focused widget, else to the window.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Only a press is sent; the tests expect the controls to act on it alone.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_host;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(target, &press);
    }
    // Climbs from Qt's focus widget, which may be a native child such as an edit's field, to the
    // CControlWidget that owns it, and checks that the paint manager agrees on which control has
    // focus; empty when nothing has focus.
    std::string FocusedName() {
        const CControlUI* focus = m_window.GetPaintManager().GetFocus();
        const QWidget* w = QApplication::focusWidget();
        while (w && !qobject_cast<const CControlWidget*>(w)) w = w->parentWidget();
        if (!w) return {};
        const CControlUI* control = static_cast<const CControlWidget*>(w)->Control();
        EXPECT_EQ(control, focus);
        return control ? control->GetName() : std::string();
    }

    CTempSkin m_skin;
    CTestWindow m_window{kLayout};
    QWidget* m_host = nullptr;
};

// The description carries each control's skin name, so controls can be told apart whatever they
// show.
TEST_F(AccessibilityTest, EveryKindReportsItsRoleNameAndSkinName) {
    struct Case {
        const char* control;
        QAccessible::Role role;
        const char* name;
    };
    // The cases trace the naming rules: the text first, then the tool tip; a text that is a
    // picture file, or a tip key the language lacks, gives no name, and a tip key without
    // resourcetext still shows its language text.
    const Case cases[] = {
        {"ok", QAccessible::Button, "OK"},          // a language key shows its text
        {"icon", QAccessible::Button, "Settings"},  // no text: the tool tip
        {"picture", QAccessible::Button, "Close"},  // a file name is no name
        {"untranslated", QAccessible::Button, ""},  // nor is a tip key the language lacks
        {"plainkey", QAccessible::Button, "Settings"},
        {"check", QAccessible::CheckBox, "Check"},
        {"radio_a", QAccessible::RadioButton, "A"},
        {"slider", QAccessible::Slider, ""},
        {"progress", QAccessible::ProgressBar, ""},
        {"edit", QAccessible::EditableText, "Your name"},
        {"combo", QAccessible::ComboBox, "Mode"},
        {"one", QAccessible::ListItem, "One"},
        {"list", QAccessible::List, ""},
        {"row0", QAccessible::ListItem, "Row 0"},
        {"label", QAccessible::StaticText, "Hello"},
        {"tabs", QAccessible::PageTabList, ""},
        {"page0", QAccessible::PageTab, ""},
        {"root", QAccessible::Grouping, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface* iface = Access(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), c.control);
    }
}

TEST_F(AccessibilityTest, StatesFollowTheControls) {
    // Asks for the state afresh on each call, so each check sees the control as it is at that
    // moment.
    auto state = [&](const char* name) { return Access(name)->state(); };
    EXPECT_TRUE(state("ok").focusable);
    EXPECT_FALSE(state("ok").disabled);
    EXPECT_FALSE(state("label").focusable);
    EXPECT_TRUE(state("off").disabled);
    EXPECT_TRUE(state("gone").invisible);
    EXPECT_FALSE(state("readonly").editable);
    EXPECT_TRUE(state("readonly").readOnly);
    EXPECT_TRUE(state("edit").editable);

    EXPECT_TRUE(state("check").checkable);
    EXPECT_FALSE(state("check").checked);
    // Selected is called directly, not through a click, so only the state is checked here.
    dynamic_cast<COptionUI*>(Find("check"))->Selected(true);
    EXPECT_TRUE(state("check").checked);

    dynamic_cast<CListUI*>(Find("list"))->SelectItem(1);
    EXPECT_FALSE(state("row0").selected);
    EXPECT_TRUE(state("row1").selected);
    EXPECT_TRUE(state("row1").selectable);

    // Page selection follows the tab layout's current item: selecting item 1 clears page0 and
    // marks page1.
    dynamic_cast<CTabLayoutUI*>(Find("tabs"))->SelectItem(1);
    EXPECT_FALSE(state("page0").selected);
    EXPECT_TRUE(state("page1").selected);

    EXPECT_FALSE(state("slider").focused);
    Find("slider")->GetWidget()->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(state("slider").focused);
    // The accessible focus action moves real keyboard focus, just as setFocus does.
    Access("edit")->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(state("edit").focused);
    EXPECT_EQ(FocusedName(), "edit");
    // The native field that holds the focus is named as its edit.
    const QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    // The native field copies its edit's name and skin name, because it, not the edit, is what
    // holds Qt's focus.
    EXPECT_EQ(field->accessibleName(), "Your name");
    EXPECT_EQ(field->accessibleDescription(), "edit");
}

// The window, and so the device, must not tell an accessible action from the mouse.
TEST_F(AccessibilityTest, ActionsSendWhatAClickSends) {
    struct Case {
        const char* control;
        QString action;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ok", QAccessibleActionInterface::pressAction(), {"click ok"}},
        {"check",
         QAccessibleActionInterface::toggleAction(),
         {"click check", "selectchanged check"}},
        {"radio_b",
         QAccessibleActionInterface::toggleAction(),
         {"click radio_b", "selectchanged radio_b"}},
        {"row1", QAccessibleActionInterface::pressAction(), {"itemselect list", "itemclick row1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface* iface = Access(c.control);
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(c.action));
        m_window.m_notes.clear();
        // The mouse click's notes become the reference that the action must reproduce exactly.
        Click(c.control);
        const std::vector<std::string> clicked = Notes();
        EXPECT_EQ(clicked, c.expected);
        // Back to where the click started, silently.
        if (auto* option = dynamic_cast<COptionUI*>(Find(c.control))) option->Selected(false);
        // The clear that follows drops any notes these resets send, so only the action's notes are
        // compared.
        if (c.control == std::string("row1")) dynamic_cast<CListUI*>(Find("list"))->SelectItem(-1);
        m_window.m_notes.clear();
        iface->actionInterface()->doAction(c.action);
        EXPECT_EQ(Notes(), clicked);
    }
    // The check box ends checked: the click toggled it on, the reset turned it off, and the action
    // toggled it on again.
    EXPECT_TRUE(Access("check")->state().checked);
}

TEST_F(AccessibilityTest, DisabledControlsOfferNoAction) {
    QAccessibleInterface* off = Access("off");
    // A disabled control lists no actions, and calling one anyway sends nothing to the window.
    EXPECT_TRUE(off->actionInterface()->actionNames().isEmpty());
    off->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Notes().empty());
}

TEST_F(AccessibilityTest, SliderValueIsADragThatEndsThere) {
    QAccessibleValueInterface* value = Access("slider")->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 50);
    EXPECT_EQ(value->currentValue().toInt(), 10);
    EXPECT_EQ(value->minimumStepSize().toInt(), 5);

    // Setting the value sends the pair of notes a drag ends with: one for the move, one for the
    // final value.
    value->setCurrentValue(35);
    EXPECT_EQ(dynamic_cast<CSliderUI*>(Find("slider"))->GetValue(), 35);
    EXPECT_EQ(Notes(),
              (std::vector<std::string>{"movevaluechanged slider", "valuechanged slider"}));

    m_window.m_notes.clear();
    value->setCurrentValue(35);  // no change, no news
    // The repeated 35 sends nothing and 99 is clamped to the maximum 50, so just one pair of notes
    // arrives.
    value->setCurrentValue(99);  // clamped like a drag past the end
    EXPECT_EQ(value->currentValue().toInt(), 50);
    EXPECT_EQ(Notes(),
              (std::vector<std::string>{"movevaluechanged slider", "valuechanged slider"}));

    QAccessibleValueInterface* progress = Access("progress")->valueInterface();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->currentValue().toInt(), 30);
    progress->setCurrentValue(60);  // a progress bar is not for the user to set
    EXPECT_EQ(progress->currentValue().toInt(), 30);
}

TEST_F(AccessibilityTest, TabFollowsLayoutOrderAndSkipsDisabledAndHiddenControls) {
    std::vector<std::string> forward;
    // Each Tab moves one stop; the 14 presses visit every stop once, starting with 'ok'.
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        Key(Qt::Key_Tab);
        forward.push_back(FocusedName());
    }
    EXPECT_EQ(forward, kTabOrder);
    Key(Qt::Key_Tab);  // round to the start
    EXPECT_EQ(FocusedName(), kTabOrder.front());

    std::vector<std::string> backward;
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        // Shift+Tab arrives as Key_Backtab, as Qt delivers it; from 'ok' the presses run back
        // through 'last' to 'ok'.
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(FocusedName());
    }
    std::vector<std::string> expected(kTabOrder.rbegin(), kTabOrder.rend());
    EXPECT_EQ(backward, expected);

    // A control that goes away hands the focus on; one that comes back is visited.
    Find("gone")->SetVisible(true);
    Find("off")->SetEnabled(true);
    // Showing and enabling 'gone' and 'off' takes effect in the layout only once the queued events
    // are delivered.
    RunPending();  // the layout places it
    Find("radio_b")->GetWidget()->setFocus(Qt::TabFocusReason);
    // Disabling the focused control hands the focus to the next stop, from radio_b to slider.
    Find("radio_b")->SetEnabled(false);
    EXPECT_EQ(FocusedName(), "slider");
    Find("list")->GetWidget()->setFocus(Qt::TabFocusReason);
    // 'off' and 'gone' now follow 'list', since 'label' and 'tabs' between them are not stops;
    // 'off' comes first because it sits first in the layout.
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "off");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "gone");
    // Hiding the focused control hands the focus on to the next stop, 'last'.
    Find("gone")->SetVisible(false);
    EXPECT_EQ(FocusedName(), "last");
}

TEST_F(AccessibilityTest, KeysOperateTheFocusedControl) {
    Find("ok")->GetWidget()->setFocus(Qt::TabFocusReason);
    // Space and Return each click a focused button, one click note per key.
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"click ok", "click ok"}));

    m_window.m_notes.clear();
    Find("check")->GetWidget()->setFocus(Qt::TabFocusReason);
    // On a check box both keys toggle: Space checks, Return unchecks, each with a click and a
    // selectchanged note.
    Key(Qt::Key_Space);
    EXPECT_TRUE(dynamic_cast<COptionUI*>(Find("check"))->IsSelected());
    Key(Qt::Key_Return);
    EXPECT_FALSE(dynamic_cast<COptionUI*>(Find("check"))->IsSelected());
    EXPECT_EQ(Notes(), (std::vector<std::string>{"click check", "selectchanged check",
                                                 "click check", "selectchanged check"}));

    // Step 5, page 10 steps, limits as a drag has them.
    auto* slider = dynamic_cast<CSliderUI*>(Find("slider"));
    slider->GetWidget()->setFocus(Qt::TabFocusReason);
    struct Step {
        int key;
        int expected;
    };
    // From 10: Right adds 5 to 15, Up adds 5 to 20, Left takes 5 to 15, PageUp adds 50 (10 steps
    // of 5) and clamps to 50, PageDown takes 50 to 0; each key sends the same note pair as a drag.
    for (const Step s : {Step{Qt::Key_Right, 15}, Step{Qt::Key_Up, 20}, Step{Qt::Key_Left, 15},
                         Step{Qt::Key_PageUp, 50}, Step{Qt::Key_PageDown, 0}}) {
        SCOPED_TRACE(s.key);
        m_window.m_notes.clear();
        Key(s.key);
        EXPECT_EQ(slider->GetValue(), s.expected);
        EXPECT_EQ(Notes(),
                  (std::vector<std::string>{"movevaluechanged slider", "valuechanged slider"}));
    }

    auto* combo = dynamic_cast<CComboUI*>(Find("combo"));
    combo->GetWidget()->setFocus(Qt::TabFocusReason);
    m_window.m_notes.clear();
    // The combo starts with no selection: the first Down picks item 0, the next item 1, and Up
    // goes back, each change sending one itemselect note.
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"itemselect combo", "itemselect combo",
                                                 "itemselect combo"}));
    EXPECT_FALSE(Access("combo")->state().expanded);
    // Alt+Down opens the list instead of moving the selection, and the accessible state reports it
    // expanded.
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->IsDropped());
    EXPECT_TRUE(Access("combo")->state().expanded);
    // Closes the drop list before the window goes.
    combo->CloseDropList();
}

// Esc reaches the window through a focused control; typing reaches an edit.
TEST_F(AccessibilityTest, EscapeStillClosesAndEditsStillTakeTheirKeys) {
    Find("edit")->GetWidget()->setFocus(Qt::TabFocusReason);
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    // Sent straight to the native field with its text, as a typed letter; the edit's text follows
    // the field.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(field, &a);
    EXPECT_EQ(Find("edit")->GetText(), "a");
    // Tab from inside the field still moves on to the next stop, 'capture', so the edit does not
    // keep the key.
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "capture");

    Find("ok")->GetWidget()->setFocus(Qt::TabFocusReason);
    // Esc pressed on a focused button still reaches the window, which destroys itself; RunUntil
    // waits for that on the event loop.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(RunUntil([&] { return m_window.m_destroyed; }));
}

TEST_F(AccessibilityTest, KeyboardFocusDrawsARingInTheAccentColour) {
    QWidget* button = Find("last")->GetWidget();
    auto ringAt = [&](const QImage& image) {
        // Samples a pixel one in from the left edge at mid-height and compares it, without alpha,
        // with the accent colour the test expects.
        return image.pixelColor(1, button->height() / 2).rgb() == QColor(0x19c3a0).rgb();
    };
    EXPECT_FALSE(ringAt(button->grab().toImage()));
    button->setFocus(Qt::TabFocusReason);
    // A Tab focus reason draws the ring; grab renders the widget afresh, so the change shows at
    // once.
    EXPECT_TRUE(ringAt(button->grab().toImage()));
    // Focus by the mouse shows no ring.
    Find("slider")->GetWidget()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(ringAt(Find("slider")->GetWidget()->grab().toImage()));
}

}  // namespace
