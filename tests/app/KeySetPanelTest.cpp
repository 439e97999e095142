// The key assignment panel of the mouse page in the main window, against the simulated mouse
// firmware on a private bus: the window routes the panel's notifications to it, each change
// reaches the mouse's key record and its profile at once, the cancel button shows the stored
// record again, and saving to the device sends the key table and the macro image.
#include <gtest/gtest.h>

#include <QAccessible>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/channel/ProtocolTable.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "device/tables/DeviceKinds.h"
#include "pages/DevicePageUI.h"
#include "panels/keyset/KeySetControlUI.h"
#include "profile/KeyRecords.h"
#include "profile/MacroStore.h"
#include "sim/MouseFirmware.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Name = KeySetName;

// Index of the key under test, used both in the mouse's key records and in its button slot map.
// SetUp asserts that the records reach it.
constexpr int kRightButton = 1;

// Prints type and both parameters as two-digit hex separated by spaces, so expectations read like
// "10 02 00". snprintf never writes past the 16-byte buffer.
std::string Hex(const KeyAssignment& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.type, a.param1, a.param2);
    return text;
}

// Opens the main window over the simulated mouse. It then leaves the key panel as the page would:
// bound to the mouse, given its kind and macro names, with the right button selected and shown.
class KeySetPanelTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        MouseWindowFixture::SetUp();
        // Returning here keeps the rest of setup from running once the base fixture has already
        // failed fatally.
        if (HasFatalFailure()) return;
        ASSERT_GT(m_mouse->KeyRecords().size(), static_cast<std::size_t>(kRightButton));

        // What the page does once it is built, and when the model selects a key.
        m_panel = Find<CKeySetControlUI>("KeySetControlItem");
        ASSERT_NE(m_panel, nullptr);
        m_panel->Attach(*m_mouse);
        // The kind decides which function categories the combo offers, as the keyboard test below
        // shows.
        m_panel->SetKind(m_mouse->GetKindCode());
        m_panel->SetMacroNames(m_mouse->MacroNames());
        Find<COptionUI>("key_Op_tab")->Selected(true, true);
        m_mouse->SelectKey(kRightButton);
        m_panel->ShowSelectedKey();
        // Layout runs before any test queries visibility.
        m_window->GetPaintManager().UpdateLayout();
        // Dropping the reports sent during setup means each test sees only the reports its own
        // actions cause.
        m_firmware.Device().ClearReceived();
    }
    void TearDown() override { CloseWindow(); }

public:  // the steps of a table act through these
    // As the user picks an item, types into an edit and leaves it, or clicks.
    void Choose(std::string_view combo, int item) {
        ASSERT_TRUE(Find<CComboUI>(combo)->SelectItem(item, false, true)) << combo;
    }
    void TypeInto(std::string_view edit, const char* text) {
        Find<CEditUI>(edit)->SetText(text);
        // The steps expect a typed value to be taken when the user leaves the edit. Sending
        // killfocus after setting the text acts that out.
        m_window->GetPaintManager().SendNotify(Find(edit), "killfocus");
    }
    bool Click(std::string_view button) { return Find(button)->Activate(); }
    // Hands a captured key straight to the panel's route handler. The message defaults to the
    // value the key-down cases use; the release case passes 0x0101.
    void Press(std::uint32_t scanCode, bool extended, std::uint32_t message = 0x0100) {
        const CapturedKey key{message, scanCode, extended, 0};
        PanelRoute route{kCapturedKeyRouteType, Name::KeyCaptureMessage};
        // The route points at the local key, so it is valid only during this call.
        route.key = &key;
        m_panel->OnPanelRoute(PanelKind::KeyAssignment, route);
    }

protected:
    // Reads the assignment from the mouse's own record, not from the panel, so a match shows the
    // change reached the model.
    KeyAssignment Stored() const { return m_mouse->KeyRecords()[kRightButton].current; }
    // Reads the same key from the profile's JSON key list, where the assignment is one packed
    // number, e.g. 20 01 04 is 0x200104.
    std::uint32_t ProfileAssignment() const {
        const Json::Value& keys = m_mouse->Profile().DeviceRecord()[KeyListKey::KeyList];
        return keys[kRightButton][KeyListKey::Assignment].asUInt();
    }
    // Apply, cancel and save-to-device must agree. The two EXPECTs record any mismatch, and the
    // apply state goes back for the caller's own check.
    bool ChangeButtonsEnabled() {
        const bool apply = Find(Name::ApplyButton)->IsEnabled();
        EXPECT_EQ(Find(Name::CancelButton)->IsEnabled(), apply);
        EXPECT_EQ(Find(Name::DeviceSaveButton)->IsEnabled(), apply);
        return apply;
    }
    int ShownPage() { return Find<CTabLayoutUI>(Name::FunctionTabs)->GetCurSel(); }
    int Selected(std::string_view combo) { return Find<CComboUI>(combo)->GetCurSel(); }

    CKeySetControlUI* m_panel = nullptr;
};

// Right after setup the editor shows instead of the hint, and the panel's record equals the stored
// one. With nothing changed, only the default button is enabled.
TEST_F(KeySetPanelTest, TheSelectedKeyShowsWithNothingChanged) {
    EXPECT_TRUE(Find(Name::Editor)->IsVisible());
    EXPECT_FALSE(Find(Name::Hint)->IsVisible());
    EXPECT_EQ(Hex(m_panel->Record().current), Hex(Stored()));
    EXPECT_FALSE(ChangeButtonsEnabled());
    EXPECT_TRUE(Find(Name::DefaultButton)->IsEnabled());
}

// Each step works one control, then checks the stored bytes, the packed copy in the profile and
// the change buttons. Some steps only switch page or set a field the current function doesn't use,
// and these keep the bytes, e.g. the DPI page with no action still holds 12 00 FB. Typing 300
// stores 7F as scroll count but FF as fire count.
TEST_F(KeySetPanelTest, EachChangeReachesTheKeyRecordAndTheProfileAtOnce) {
    struct Step {
        const char* name;
        std::function<void(KeySetPanelTest&)> act;
        const char* stored;
    };
    // Each of these returns a closure that holds a control name and a value, so the table lists
    // actions to run later on the fixture.
    const auto choose = [](std::string_view combo, int item) {
        return [combo, item](KeySetPanelTest& t) { t.Choose(combo, item); };
    };
    const auto type = [](std::string_view edit, const char* text) {
        return [edit, text](KeySetPanelTest& t) { t.TypeInto(edit, text); };
    };
    const Step steps[] = {
        {"mouse button page", choose(Name::FunctionCombo, 1), "10 02 00"},
        {"left button", choose(Name::MouseButtonCombo, 0), "10 01 00"},
        {"horizontal scroll page", choose(Name::FunctionCombo, 2), "11 00 00"},
        {"scroll count past the top", type(Name::SwingCount, "300"), "11 00 7F"},
        {"scroll delay", type(Name::SwingDelay, "3"), "11 30 7F"},
        {"scroll right", choose(Name::SwingCombo, 1), "11 30 FF"},
        {"wheel page", choose(Name::FunctionCombo, 3), "12 00 00"},
        {"wheel down", choose(Name::WheelCombo, 1), "12 00 80"},
        {"wheel count", type(Name::WheelCount, "5"), "12 00 FB"},
        {"DPI page without an action", choose(Name::FunctionCombo, 4), "12 00 FB"},
        {"DPI down", choose(Name::DpiCombo, 1), "13 02 00"},
        {"fire page", choose(Name::FunctionCombo, 5), "14 00 00"},
        {"fire count", type(Name::FireCount, "300"), "14 00 FF"},
        {"fire interval", type(Name::FireInterval, "40"), "14 28 FF"},
        {"media play", choose(Name::MediaCombo, 1), "14 28 FF"},
        {"media page", choose(Name::FunctionCombo, 7), "30 CD 00"},
        {"system page", choose(Name::FunctionCombo, 8), "30 CD 00"},
        {"sleep", choose(Name::SystemCombo, 1), "40 02 00"},
        {"gun key page", choose(Name::FunctionCombo, 10), "40 02 00"},
        {"pattern 3", choose(Name::GunKeyCombo, 2), "72 02 00"},
        {"shortcut page", choose(Name::FunctionCombo, 11), "72 02 00"},
        {"Ctrl+V", choose(Name::CombinationCombo, 6), "20 01 19"},
        {"keyboard page empties the key", choose(Name::FunctionCombo, 6), "20 00 00"},
        {"default page", choose(Name::FunctionCombo, 0), "10 02 00"},
    };
    for (const Step& step : steps) {
        // Tags any failure inside this iteration with the step's name.
        SCOPED_TRACE(step.name);
        step.act(*this);
        EXPECT_EQ(Hex(Stored()), step.stored);
        EXPECT_EQ(ProfileAssignment(), PackAssignment(Stored()));
        EXPECT_TRUE(ChangeButtonsEnabled());
    }
    // Every page the function combo chose was shown; the edits show what the bytes carry.
    EXPECT_EQ(ShownPage(), 0);
    // 127 and 255 are the typed 300 as stored, matching the 7F and FF bytes above.
    EXPECT_EQ(Find<CEditUI>(Name::SwingCount)->GetText(), "127");
    EXPECT_EQ(Find<CEditUI>(Name::FireCount)->GetText(), "255");
}

// Picks the middle button (10 04 00). Default moves the panel to the default page but leaves the
// stored bytes alone. Cancel then shows the stored record again and disables the change buttons.
TEST_F(KeySetPanelTest, CancelShowsTheStoredRecordAgainAndDefaultStoresNothingYet) {
    Choose(Name::FunctionCombo, 1);
    Choose(Name::MouseButtonCombo, 1);
    ASSERT_EQ(Hex(Stored()), "10 04 00");

    EXPECT_TRUE(Click(Name::DefaultButton));
    EXPECT_EQ(Selected(Name::FunctionCombo), 0);
    EXPECT_EQ(ShownPage(), 0);
    EXPECT_EQ(Hex(Stored()), "10 04 00");
    EXPECT_TRUE(ChangeButtonsEnabled());

    EXPECT_TRUE(Click(Name::CancelButton));
    EXPECT_EQ(Selected(Name::FunctionCombo), 1);
    EXPECT_EQ(ShownPage(), 1);
    EXPECT_EQ(Selected(Name::MouseButtonCombo), 1);
    EXPECT_FALSE(ChangeButtonsEnabled());
    EXPECT_FALSE(Click(Name::ApplyButton));  // nothing left to apply

    // The default goes to the key with the next apply.
    EXPECT_TRUE(Click(Name::DefaultButton));
    EXPECT_TRUE(Click(Name::ApplyButton));
    // Only after apply does the stored value equal the record's defaults.
    EXPECT_EQ(Hex(Stored()), Hex(m_mouse->KeyRecords()[kRightButton].defaults));
}

// Right Ctrl selects modifier 1 with an empty key, and A then adds key 04 with its language text.
// Ticking the second modifier box replaces the first. A key release and an extended scan code with
// no key both change nothing.
TEST_F(KeySetPanelTest, CapturedKeysMakeTheKeyboardKey) {
    Choose(Name::FunctionCombo, 6);
    Press(0x1D, true);  // right Ctrl
    EXPECT_EQ(m_panel->SelectedModifier(), 1);
    EXPECT_EQ(Hex(Stored()), "20 01 00");
    EXPECT_EQ(Find<CEditUI>(Name::KeyEdit)->GetText(), "");

    Press(0x1E, false);  // A
    EXPECT_EQ(Hex(Stored()), "20 01 04");
    EXPECT_EQ(Find<CEditUI>(Name::KeyEdit)->GetText(), LanguageText("keyboard_key_A"));
    EXPECT_EQ(ProfileAssignment(), 0x200104u);

    Find<COptionUI>("key_ComBox_check_2")->Selected(true, true);  // Shift
    EXPECT_EQ(Hex(Stored()), "20 02 04");
    // Modifier boxes are exclusive: checking Shift clears the first one.
    EXPECT_FALSE(Find<COptionUI>("key_ComBox_check_1")->IsSelected());

    Press(0x30, false, 0x0101);  // B released
    Press(0x1E, true);           // no such key
    EXPECT_EQ(Hex(Stored()), "20 02 04");
    EXPECT_EQ(Find<CEditUI>(Name::KeyEdit)->GetText(), LanguageText("keyboard_key_A"));
}

// Saves a two-event macro to the store on disk and reloads the mouse's name lists. The panel is
// refreshed so its macro combo holds exactly that one entry. The macro is then assigned with
// repeat item 1, giving 70 00 01.
TEST_F(KeySetPanelTest, SavingWritesTheKeyTableAndTheMacroImageOnly) {
    CMacroStore store(m_mouse->GetProfileFolder(), MacroListFileName(m_mouse->GetKindName()));
    ASSERT_EQ(store.Add(), 0);
    const MacroEvent down{1, 4, "down", 10};
    const MacroEvent up{1, 4, "up", 30};
    ASSERT_TRUE(store.Save(0, std::vector<MacroEvent>{down, up}));
    m_mouse->LoadNameLists();
    m_panel->RefreshMacroNames();
    ASSERT_EQ(Find<CComboUI>(Name::MacroCombo)->GetCount(), 1);

    Choose(Name::FunctionCombo, 9);
    Choose(Name::MacroCombo, 0);
    Choose(Name::MacroRepeatCombo, 1);
    ASSERT_EQ(Hex(Stored()), "70 00 01");
    // Cleared again, so only the save's reports are counted.
    m_firmware.Device().ClearReceived();

    EXPECT_TRUE(Click(Name::DeviceSaveButton));

    // Only the four write commands are collected, as a set. The save must send exactly codes 0x09
    // and 0x15, however many reports each took.
    std::set<std::uint8_t> writes;
    for (const Bytes& report : m_firmware.Device().ReceivedReports()) {
        const auto command = static_cast<Command>(report.at(Offset::CommandCode));
        if (command == Command::WriteMemory || command == Command::WriteKeyBlock ||
            command == Command::WriteMacroData || command == Command::WriteShootData)
            writes.insert(static_cast<std::uint8_t>(command));
    }
    EXPECT_EQ(writes, (std::set<std::uint8_t>{0x09, 0x15}));
    // The key table holds three bytes per slot, found through the mouse's slot map; slot 2, say,
    // would be bytes 6 to 8.
    const std::uint8_t slot = m_mouse->ButtonSlotMap().at(kRightButton);
    const Bytes table = m_firmware.Device().KeyTable();
    EXPECT_EQ(Bytes(table.begin() + slot * 3, table.begin() + slot * 3 + 3),
              (Bytes{0x70, 0x00, 0x01}));
    const Bytes image = m_firmware.Device().MacroImage();
    // The size check guards the read at index 4.
    ASSERT_GE(image.size(), 5u);
    EXPECT_EQ(image[4], 1);  // one macro
    EXPECT_FALSE(ChangeButtonsEnabled());
}

// Index 1 renames Jump to Leap. An empty name or index -1 changes nothing, removing -1 does
// nothing, and removing 0 drops Run. That leaves Leap and Duck, with no macro selected.
TEST_F(KeySetPanelTest, MacroNamesFollowTheStoreAndTheCountRowTheRepeatItem) {
    m_panel->SetMacroNames(std::vector<std::string>{"Run", "Jump"});
    m_panel->AddMacroName("Duck");
    m_panel->RenameMacro(1, "Leap");
    m_panel->RenameMacro(1, "");
    m_panel->RenameMacro(-1, "None");
    m_panel->RemoveMacroName(-1);
    m_panel->RemoveMacroName(0);
    auto* macros = Find<CComboUI>(Name::MacroCombo);
    ASSERT_EQ(macros->GetCount(), 2);
    EXPECT_EQ(macros->GetItemAt(0)->GetText(), "Leap");
    EXPECT_EQ(macros->GetItemAt(1)->GetText(), "Duck");
    EXPECT_EQ(macros->GetItemAt(1)->GetFixedHeight(), 30);
    EXPECT_EQ(macros->GetCurSel(), -1);

    CControlUI* countRow = Find(Name::MacroCountLayout);
    // A first assignment of type 71 selects macro 1 and repeat item 4, shows the count row and
    // puts the third byte, 9, in the count edit.
    m_panel->ShowRecord({{kRightButton, 0x71, 1, 9}, {kRightButton, 0x10, 0x02, 0}});
    EXPECT_EQ(ShownPage(), 9);
    EXPECT_EQ(macros->GetCurSel(), 1);
    EXPECT_EQ(Selected(Name::MacroRepeatCombo), 4);
    EXPECT_TRUE(countRow->IsVisible());
    EXPECT_EQ(Find<CEditUI>(Name::MacroCountEdit)->GetText(), "9");

    // Macro index 2 is past the two names, so both combos end unselected and the count row hides.
    m_panel->ShowRecord({{kRightButton, 0x70, 2, 1}, {kRightButton, 0x10, 0x02, 0}});
    EXPECT_EQ(ShownPage(), 9);
    EXPECT_EQ(macros->GetCurSel(), -1);
    EXPECT_EQ(Selected(Name::MacroRepeatCombo), -1);
    EXPECT_FALSE(countRow->IsVisible());

    // With type 70 the third byte follows the repeat item (2 gives 70 00 02). Item 4 switches to
    // type 71 and stores the typed count instead.
    Choose(Name::MacroCombo, 0);
    Choose(Name::MacroRepeatCombo, 4);
    EXPECT_TRUE(countRow->IsVisible());
    TypeInto(Name::MacroCountEdit, "7");
    EXPECT_EQ(Hex(Stored()), "71 00 07");
    Choose(Name::MacroRepeatCombo, 2);
    EXPECT_FALSE(countRow->IsVisible());
    EXPECT_EQ(Hex(Stored()), "70 00 02");
}

// The keyboard kind hides categories 4 and 10, so a record of type 13 can't be edited there and
// the hint replaces the editor. Back on the mouse kind, both categories return and the same record
// opens with DPI item 0.
TEST_F(KeySetPanelTest, TheKeyboardHasNoDpiActionsAndNoGunKeys) {
    auto* functions = Find<CComboUI>(Name::FunctionCombo);
    const auto shown = [&](int category) {
        // Each category's item is found by its user data, which is the category number as text.
        return functions->GetItemAt(functions->FindItemByUserData(std::to_string(category)))
            ->IsVisible();
    };
    const KeyRecord dpiUp{{kRightButton, 0x13, 0x01, 0}, {kRightButton, 0x10, 0x02, 0}};
    m_panel->SetKind(kKindKeyboard);
    for (int category = 0; category < kCategoryCount; ++category)
        EXPECT_EQ(shown(category), category != 4 && category != 10) << category;
    m_panel->ShowRecord(dpiUp);
    EXPECT_FALSE(Find(Name::Editor)->IsVisible());
    EXPECT_TRUE(Find(Name::Hint)->IsVisible());

    m_panel->SetKind(kKindMouse);
    EXPECT_TRUE(shown(4));
    EXPECT_TRUE(shown(10));
    m_panel->ShowRecord(dpiUp);
    EXPECT_TRUE(Find(Name::Editor)->IsVisible());
    EXPECT_EQ(Selected(Name::DpiCombo), 0);
}

// On every page, each control a user can operate has a role of its kind and a name a
// screen reader can say: never empty, never a language key.
TEST_F(KeySetPanelTest, EveryOperableControlOfEachPageHasARoleAndAName) {
    // Matches a lower-case word followed by one or more underscore parts, as in close_text.
    const std::regex key("[a-z][a-z0-9]*(_[a-zA-Z0-9.]+)+");
    auto* pages = Find<CTabLayoutUI>(Name::FunctionTabs);
    // The count row only shows for a counted repeat, so it is forced visible here to include its
    // controls.
    Find(Name::MacroCountLayout)->SetVisible(true);
    for (int page = 0; page < kCategoryCount; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(pages->SelectItem(page));
        m_window->GetPaintManager().UpdateLayout();
        std::vector<std::string> unnamed;
        int operable = 0;
        // Returning false keeps the walk going over every control; the callback only counts and
        // records.
        m_panel->FindControl([&](CControlUI* control) {
            QWidget* widget = control->GetWidget();
            const bool keyEdit = control->GetName() == Name::KeyEdit;
            // Only controls the keyboard can reach, plus the key edit, and only those visible
            // within their window, are checked.
            if (!(IsKeyboardControl(*control) || keyEdit) || !widget->isVisibleTo(widget->window()))
                return false;
            ++operable;
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
            const std::string name =
                access != nullptr ? access->text(QAccessible::Name).toStdString() : std::string();
            // Client and Pane are generic roles, so like a missing interface, an empty name or a
            // key-shaped name they count as unnamed.
            if (access == nullptr || access->role() == QAccessible::Client ||
                access->role() == QAccessible::Pane || name.empty() || std::regex_match(name, key))
                unnamed.push_back(control->GetName() + ": " + name);
            return false;
        });
        EXPECT_EQ(unnamed, std::vector<std::string>{});
        // Pages whose own controls are hidden still count the function combo and the four buttons.
        EXPECT_GE(operable, 5);  // the function combo and the four buttons at least
    }
}

}  // namespace
