// The macro editor over its shipped layout in a window, on a mouse model whose profiles
// and macro store live in a temporary data folder: recording through the captured-input
// routes with an injected clock, the macro list (add, delete with renumbered keys,
// rename, import, export), step edits and the ".mac" text they save, and the names the
// layout gives a screen reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/ControlRegistry.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "panels/macro/MacroControlUI.h"
#include "profile/KeyRecords.h"
#include "profile/MacroStore.h"
#include "profile/ProfileData.h"
#include "profile/ProfileFolders.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"

namespace {

namespace fs = std::filesystem;

// Key-down message value used by every captured key in these tests, alongside kKeyUp below.
constexpr std::uint32_t kKeyDown = 0x0100;
constexpr std::uint32_t kKeyUp = 0x0101;
// Every captured key carries this scan code; the expectations below record it as a step of type
// 10, button 4.
constexpr std::uint32_t kScanA = 0x1E;
// Route names for the two append captures; a key sent under the mouse's name is not recorded (see
// the first test).
constexpr const char* kAppendKeys = "WM_HOOK_KEY_KBMACRO_MSG";
constexpr const char* kAppendMouse = "WM_HOOK_KEY_MSMACRO_MSG";

// The window's side of the panel: answers as the test says and notes what was asked.
class CFakeHost : public IPanelHost {
public:
    // Each capture request is noted in order; the return value comes from captureStarts, so a test
    // can make the capture fail.
    bool StartInputCapture(CaptureFor purpose) override {
        started.push_back(purpose);
        return captureStarts;
    }
    void StopInputCapture() override { ++stops; }
    // Confirmations are answered from the front of the queue; once the queue is empty every
    // question is refused, and each question's text key is noted either way.
    bool Confirm(std::string_view textKey) override {
        asked.emplace_back(textKey);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(std::string_view textKey) override { told.emplace_back(textKey); }
    // The number is dropped; only the text key is noted, in the same list as Tell.
    void TellNumber(std::string_view textKey, int) override { told.emplace_back(textKey); }
    // Both file dialogs ignore their filter and return the path the test preset, which may be
    // empty.
    std::string AskOpenFile(std::string_view) override { return openFile; }
    std::string AskSaveFile(std::string_view) override { return saveFile; }

    bool captureStarts = true;
    std::deque<bool> answers;
    std::string openFile, saveFile;
    std::vector<CaptureFor> started;
    int stops = 0;
    std::vector<std::string> asked, told;
};

// A bare window whose whole layout is one macro panel, sized like the window SetUp creates.
class CMacroWindow : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "MacroPanelWindow"; }
    // The skin is inline, so the panel is found by the name given here, "MacroControlItem".
    std::string GetSkinFile() override {
        return "<Window size=\"520,430\"><MacroSetControlUI name=\"MacroControlItem\"/></Window>";
    }
    // Tags go to the program's own factory, so the MacroSetControlUI tag yields the real macro
    // panel.
    std::unique_ptr<CControlUI> CreateControl(std::string_view tag) override {
        return CreateControlForTag(tag, GetPaintManager());
    }
};

class MacroPanelTest : public testing::Test {
protected:
    // The resource path and language are set before the window is created, and the layout is
    // updated before the panel is looked up.
    void SetUp() override {
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetResourcePath(ProgramFolder() + "skin/");
        ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
        ASSERT_TRUE(m_window.Create(kNoWindow, "macro", UIStyle::Popup, 0, 0, 0, 520, 430));
        m_window.GetPaintManager().UpdateLayout();
        m_panel = Find<CMacroControlUI>("MacroControlItem");
        ASSERT_NE(m_panel, nullptr);
        m_mouse.SetKindName("mouse");
        m_mouse.SetProfileText("p1");
        m_mouse.LoadProfile();
        // The clock must be set before any recording: step delays are computed from m_now, so
        // tests pass time by adding to it.
        m_panel->SetClock([this] { return m_now; });
        // Attaching comes after the mouse has loaded its profile, so the panel sees that profile's
        // macros.
        m_panel->Attach(m_mouse);
    }
    // The resource manager is a singleton; releasing it keeps one test's language switch out of
    // the next test.
    void TearDown() override { CResourceManager::Instance().Release(); }

    // The dynamic_cast yields null when the name is missing or the control has another type.
    template <class T = CControlUI>
    T* Find(std::string_view name) {
        return dynamic_cast<T*>(m_window.GetPaintManager().FindControl(name));
    }
    CListUI& Names() { return *Find<CListUI>(MacroPanelName::NameList); }
    CListUI& StepRows() { return *Find<CListUI>(MacroPanelName::StepList); }
    // Every plain route carries number -1, no key or mouse, and the fake host, so confirmations,
    // messages and captures land in m_host.
    void Route(std::string_view type, std::string_view name) {
        m_panel->OnPanelRoute(PanelKind::Macro, {type, name, -1, nullptr, nullptr, &m_host});
    }
    void Click(std::string_view name) { Route("click", name); }
    void Menu(std::string_view item) { Route("menucommand", item); }
    // The row is selected in the list first, then the itemselect route makes the panel act on the
    // new selection.
    void SelectMacro(int row) {
        Names().SelectItem(row);
        Route("itemselect", MacroPanelName::NameList);
    }
    // The key lives on this call's stack and the route only points at it, so the panel must use it
    // before the call returns.
    void CapturedKey(const char* message, std::uint32_t keyMessage, std::uint32_t scanCode) {
        const ::CapturedKey key{keyMessage, scanCode, false, 0};
        PanelRoute route{kCapturedKeyRouteType, message, -1, nullptr, nullptr, &m_host};
        route.key = &key;
        m_panel->OnPanelRoute(PanelKind::Macro, route);
    }
    void CapturedMouse(const char* message, std::uint32_t mouseMessage) {
        const ::CapturedMouse mouse{mouseMessage, {}, 0};
        PanelRoute route{kCapturedMouseRouteType, message, -1, nullptr, nullptr, &m_host};
        route.mouse = &mouse;
        m_panel->OnPanelRoute(PanelKind::Macro, route);
    }
    // A fresh store on each call reads what the panel has saved on disk rather than anything the
    // panel holds.
    CMacroStore Store() const {
        return CMacroStore(m_mouse.GetProfileFolder(), MacroListFileName("mouse"));
    }
    // The macro's file is found through its guid; at() throws when the index is past the list.
    std::string MacroFile(int index) const {
        return Store().MacroFilePath(Store().List().at(static_cast<std::size_t>(index)).guid);
    }
    std::vector<std::string> RowTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < Names().GetCount(); ++i)
            texts.push_back(Names().GetItemAt(i)->GetText());
        return texts;
    }
    // The delay edit is the last child of a step row: the fourth of a move row and the third of a
    // button row.
    CEditUI* DelayEdit(int row) {
        auto* container = dynamic_cast<CContainerUI*>(StepRows().GetItemAt(row));
        return dynamic_cast<CEditUI*>(container->GetItemAt(container->GetCount() - 1));
    }
    // Each click adds one macro; they are named macro_1, macro_2 and so on in order.
    void AddMacros(int count) {
        for (int i = 0; i < count; ++i) Click("macro_btn_name_add");
    }

    // Members are built in declaration order, so the temporary folder exists and XDG_DATA_HOME
    // points at it before the window and the mouse are constructed.
    CTempFolder m_data;
    CScopedEnv m_dataHome{"XDG_DATA_HOME", m_data.Path()};
    CMacroWindow m_window;
    CMacroControlUI* m_panel = nullptr;
    CTavrinMouseDevice m_mouse;
    CFakeHost m_host;
    // The start time is arbitrary; only the differences between captures become delays.
    std::uint32_t m_now = 1000;
};

TEST_F(MacroPanelTest, ARecordingTakesKeysAndButtonsWithTheirTimesAndSavesThemWhenStopped) {
    AddMacros(1);
    ASSERT_EQ(Names().GetCurSel(), 0);
    // Starting asks the host for exactly one MacroAppend capture.
    Click("macro_btn_starredio");
    ASSERT_EQ(m_host.started, std::vector<CaptureFor>{CaptureFor::MacroAppend});
    EXPECT_TRUE(m_panel->IsRecording());
    EXPECT_FALSE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Find("macro_btn_stopredio")->IsVisible());
    // While recording, the name tab, both step edit tabs and the step list are disabled.
    for (const char* name : {"macro_name_tab", "macro_tab_macroaction_edit",
                             "macro_tab_macrodelay_edit", "macro_action_list"})
        EXPECT_FALSE(Find(name)->IsEnabled()) << name;

    m_now += 300;
    CapturedKey(kAppendKeys, kKeyDown, kScanA);
    m_now += 40;
    // The held key's repeat adds no step, but its 40 ms still count toward the first step's delay.
    CapturedKey(kAppendKeys, kKeyDown, kScanA);  // held: the key repeats
    m_now += 80;
    CapturedKey(kAppendKeys, kKeyUp, kScanA);
    // This key arrives under the mouse route's name and is not recorded.
    CapturedKey(kAppendMouse, kKeyDown, kScanA);  // a key under the mouse's name
    m_now += 200;
    CapturedMouse(kAppendMouse, 0x0204);
    // The pointer rests on the stop button: its click is not part of the macro.
    TEventUI enter;
    enter.type = UIEventType::MouseEnter;
    Find("macro_btn_stopredio")->DoEvent(enter);
    CapturedMouse(kAppendMouse, 0x0201);
    Click("macro_btn_stopredio");
    // Input captured after the stop adds no step.
    CapturedMouse(kAppendMouse, 0x0202);  // after the stop

    EXPECT_FALSE(m_panel->IsRecording());
    EXPECT_EQ(m_host.stops, 1);
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_FALSE(Find("macro_btn_stopredio")->IsVisible());
    EXPECT_TRUE(Find("macro_action_list")->IsEnabled());
    // Worked example: the key goes down at 1300, the repeat comes at 1340, the key goes up at 1420
    // and the mouse event at 1620. Each step's delay is the time until the next recorded step, so
    // 120 and 200. The last step has 0, and the 300 ms before the first key is not kept.
    const std::vector<MacroEvent> recorded = {
        {10, 4, "down", 120}, {10, 4, "up", 200}, {1, 2, "down", 0}};
    EXPECT_EQ(Store().Events(0), recorded);
    ASSERT_EQ(StepRows().GetCount(), 3);
    EXPECT_EQ(DelayEdit(0)->GetText(), "120");
    EXPECT_EQ(StepRows().GetItemAt(1)->GetUserData(), StepRowData(recorded[1]));
    // After recording, the last recorded step is selected.
    EXPECT_EQ(StepRows().GetCurSel(), 2);
}

TEST_F(MacroPanelTest, TheConstantDelayIsReadLimitedAndGivenToEveryStep) {
    AddMacros(1);
    Find<COptionUI>("macro_check_time")->Selected(true);
    // 99999 is out of range; starting a recording reads the edit and limits it to 65535.
    Find<CEditUI>("macro_fixed_time_edit")->SetText("99999");
    Click("macro_btn_starredio");
    EXPECT_EQ(Find<CEditUI>("macro_fixed_time_edit")->GetText(), "65535");
    Click("macro_btn_stopredio");

    Find<CEditUI>("macro_fixed_time_edit")->SetText("80");
    Click("macro_btn_starredio");
    CapturedKey(kAppendKeys, kKeyDown, kScanA);
    m_now += 500;
    CapturedKey(kAppendKeys, kKeyUp, kScanA);
    Click("macro_btn_stopredio");
    // With the constant delay checked, both steps get 80 even though 500 ms passed between them.
    EXPECT_EQ(Store().Events(0), (std::vector<MacroEvent>{{10, 4, "down", 80}, {10, 4, "up", 80}}));
}

TEST_F(MacroPanelTest, ARecordingNeedsAMacroAndACapture) {
    // With no macro in the list, no capture is even asked for.
    Click("macro_btn_starredio");  // no macro
    EXPECT_TRUE(m_host.started.empty());
    AddMacros(1);
    m_host.captureStarts = false;
    Click("macro_btn_starredio");
    EXPECT_EQ(m_host.started.size(), 1u);
    EXPECT_FALSE(m_panel->IsRecording());
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    CapturedKey(kAppendKeys, kKeyDown, kScanA);
    EXPECT_EQ(StepRows().GetCount(), 0);
    // Stop with no recording running must not call StopInputCapture.
    Click("macro_btn_stopredio");  // also sent when the device goes away
    EXPECT_EQ(m_host.stops, 0);
}

// The step menu's recording items: where the next key goes and how delays are taken.
// Before the key, 30 ms pass; the constant delay is 80.
TEST_F(MacroPanelTest, TheStepMenuRecordsBeforeOrAfterTheSelectedStep) {
    // The default delay of an inserted button step is 50.
    const MacroEvent press{1, 1, "down", 50}, release{1, 1, "up", 50};
    struct Case {
        const char* item;
        bool constantChecked;
        CaptureFor purpose;
        const char* message;
        std::vector<MacroEvent> steps;
    };
    const char* before = "WM_HOOK_KEY_KBMACROPREVIOUS_MSG";
    const char* after = "WM_HOOK_KEY_KBMACROLATER_MSG";
    const MacroEvent a0{10, 4, "down", 0}, a80{10, 4, "down", 80};
    using enum CaptureFor;
    // Worked case, "before" with recorded time: the new key goes ahead of the release, the press's
    // delay becomes the 30 ms that passed, and the new key gets 0. A checked constant turns
    // "record" into 80, while "ignore" gives 0 whatever the checkbox says.
    const Case cases[] = {
        {"redio_previous_record_time",
         false,
         MacroInsertBefore,
         before,
         {{1, 1, "down", 30}, a0, release}},
        {"redio_previous_record_time",
         true,
         MacroInsertBefore,
         before,
         {{1, 1, "down", 80}, a80, release}},
        {"redio_previous_constant_time",
         false,
         MacroInsertBefore,
         before,
         {{1, 1, "down", 80}, a80, release}},
        {"redio_previous_ignore_time",
         true,
         MacroInsertBefore,
         before,
         {{1, 1, "down", 0}, a0, release}},
        {"redio_later_record_time", false, MacroInsertAfter, after, {press, {1, 1, "up", 30}, a0}},
        {"redio_later_constant_time",
         false,
         MacroInsertAfter,
         after,
         {press, {1, 1, "up", 80}, a80}},
        {"redio_later_ignore_time", false, MacroInsertAfter, after, {press, {1, 1, "up", 0}, a0}},
    };
    AddMacros(1);
    Find<CEditUI>("macro_fixed_time_edit")->SetText("80");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case restarts from the same press-and-release macro, so the cases do not build on
        // one another.
        ASSERT_TRUE(Store().Save(0, std::vector<MacroEvent>{press, release}));
        SelectMacro(0);
        StepRows().SelectItem(1);
        Find<COptionUI>("macro_check_time")->Selected(c.constantChecked);
        Menu(c.item);
        ASSERT_TRUE(m_panel->IsRecording());
        EXPECT_EQ(m_host.started.back(), c.purpose);
        m_now += 30;
        CapturedKey(c.message, kKeyDown, kScanA);
        Click("macro_btn_stopredio");
        EXPECT_EQ(Store().Events(0), c.steps);
    }
}

// The step menu's edit item replaces the selected step with the next key and ends there.
TEST_F(MacroPanelTest, ReplacingAStepTakesOneKeyAndKeepsTheDelay) {
    AddMacros(1);
    // A click inserts a press and a release, both with delay 50; row 1 is the release.
    Menu("left_click");
    StepRows().SelectItem(1);
    Menu("macro_action_edit");
    ASSERT_EQ(m_host.started, std::vector<CaptureFor>{CaptureFor::MacroReplace});
    // Replacing takes the first key only: the capture stops after the down, so the later up is
    // ignored and the replaced step keeps delay 50.
    CapturedKey("WM_HOOK_KEY_KBMACROSINGLE_MSG", kKeyDown, kScanA);
    CapturedKey("WM_HOOK_KEY_KBMACROSINGLE_MSG", kKeyUp, kScanA);
    EXPECT_FALSE(m_panel->IsRecording());
    EXPECT_EQ(m_host.stops, 1);
    EXPECT_EQ(Store().Events(0),
              (std::vector<MacroEvent>{{1, 1, "down", 50}, {10, 4, "down", 50}}));
}

// The window ends a capture itself when its device goes away.
TEST_F(MacroPanelTest, ACaptureEndedByTheWindowEndsTheRecording) {
    AddMacros(1);
    Click("macro_btn_starredio");
    CapturedKey(kAppendKeys, kKeyDown, kScanA);
    // The recording route's number is the running state the window reports: 1 leaves the recording
    // on, 0 ends it.
    const auto recording = [this](int running) {
        m_panel->OnPanelRoute(PanelKind::Macro,
                              {kRecordingRouteType, {}, running, nullptr, nullptr, &m_host});
    };
    recording(1);
    EXPECT_TRUE(m_panel->IsRecording());
    recording(0);
    EXPECT_FALSE(m_panel->IsRecording());
    EXPECT_EQ(m_host.stops, 0);  // the capture is gone already
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Find("macro_name_tab")->IsEnabled());
    // The key captured before the end is saved, with delay 0 as the last step.
    EXPECT_EQ(Store().Events(0), (std::vector<MacroEvent>{{10, 4, "down", 0}}));
}

TEST_F(MacroPanelTest, RecordedStepsScrollIntoView) {
    AddMacros(1);
    Click("macro_btn_starredio");
    // Twenty presses and releases make 40 rows, so the last row index is 39.
    for (int i = 0; i < 20; ++i) {
        CapturedKey(kAppendKeys, kKeyDown, kScanA);
        CapturedKey(kAppendKeys, kKeyUp, kScanA);
    }
    CListUI& list = StepRows();
    // With the list scrolled to the top, the scroll timer must bring the newest row back into
    // view.
    list.SetScrollPos(0);
    TEventUI timer;
    timer.type = UIEventType::Timer;
    timer.wParam = kStepScrollTimer;
    m_panel->DoEvent(timer);
    EXPECT_GT(list.GetScrollPos(), 0);
    EXPECT_LE(list.GetItemAt(39)->GetPos().bottom, list.GetPos().bottom);
}

TEST_F(MacroPanelTest, DeletingAMacroRenumbersTheKeysOfEveryProfileOnlyWhenConfirmed) {
    // Two profiles of the kind; keys on macros 0, 1 and 3.
    const std::string folder = m_mouse.GetProfileFolder();
    // The profile list names p1 and p2; p2 becomes a copy of p1 below, so both need renumbering.
    WriteText(folder + kProfileListFileName,
              R"({"profilelist":[{"profilename":"one","profileUUID":"p1"},)"
              R"({"profilename":"two","profileUUID":"p2"}],"profileselect":0})");
    std::vector<KeyRecord> keys = m_mouse.KeyRecords();
    ASSERT_GE(keys.size(), 5u);
    // The third value is param1, the macro index used by the key: keys 2, 3 and 4 use macros 0, 1
    // and 3.
    keys[2].current = {2, 0x70, 0, 0};
    keys[3].current = {3, 0x70, 1, 0};
    keys[4].current = {4, 0x71, 3, 0};
    m_mouse.Profile().StoreKeyList(keys);
    m_mouse.SaveProfile();
    m_mouse.LoadProfile();
    fs::copy_file(ProfileFilePath(folder, "p1"), ProfileFilePath(folder, "p2"));
    AddMacros(5);
    const std::vector<std::string> names = {"macro_1", "macro_2", "macro_3", "macro_4", "macro_5"};

    struct Refusal {
        std::deque<bool> answers;
        std::vector<std::string> asked;
    };
    // The first refusal stops at the first question. The second accepts message_text_4 but refuses
    // message_text_2. Neither removes a macro or changes a key.
    const Refusal refusals[] = {{{false}, {"message_text_4"}},
                                {{true, false}, {"message_text_4", "message_text_2"}}};
    for (const Refusal& r : refusals) {
        m_host.answers = r.answers;
        m_host.asked.clear();
        SelectMacro(1);
        Click("macro_btn_name_sub");
        EXPECT_EQ(m_host.asked, r.asked);
        EXPECT_EQ(Store().Names(), names);
        EXPECT_EQ(RowTexts(), names);
        EXPECT_EQ(m_mouse.KeyRecords()[3].current.param1, 1);
    }

    // Both questions accepted, so the selected macro_2, index 1, is deleted.
    m_host.answers = {true, true};
    Click("macro_btn_name_sub");

    const std::vector<std::string> left = {"macro_1", "macro_3", "macro_4", "macro_5"};
    EXPECT_EQ(Store().Names(), left);
    EXPECT_EQ(RowTexts(), left);
    // After deleting row 1 the selection lands on row 0 and the steps stay editable.
    EXPECT_EQ(Names().GetCurSel(), 0);
    EXPECT_TRUE(Find("macro_action_layout")->IsEnabled());
    for (const std::string& profile : {std::string("p1"), std::string("p2")}) {
        SCOPED_TRACE(profile);
        const std::vector<KeyRecord> saved =
            ReadKeyList(ReadFirstDeviceRecord(ProfileFilePath(folder, profile)));
        ASSERT_GE(saved.size(), 5u);
        // Worked example of renumbering: index 0 is below the deleted index and stays, index 1 was
        // deleted so that key returns to its defaults, and index 3 moves down to 2.
        EXPECT_EQ(saved[2].current, (KeyAssignment{2, 0x70, 0, 0}));
        EXPECT_EQ(saved[3].current, keys[3].defaults);  // its macro is gone
        EXPECT_EQ(saved[4].current, (KeyAssignment{4, 0x71, 2, 0}));
    }
    // The live mouse's key records are renumbered too, not only the saved files.
    EXPECT_EQ(m_mouse.KeyRecords()[4].current.param1, 2);
}

TEST_F(MacroPanelTest, DeletingTheLastMacroLeavesNoStepsToEdit) {
    AddMacros(1);
    m_host.answers = {true};
    Click("macro_btn_name_sub");
    EXPECT_EQ(Names().GetCount(), 0);
    // With no macro left, the step layout is disabled.
    EXPECT_FALSE(Find("macro_action_layout")->IsEnabled());
    EXPECT_TRUE(Store().List().empty());
}

TEST_F(MacroPanelTest, RenameRefusesANameInUseWhateverItsCase) {
    AddMacros(2);
    CEditUI* edit = Find<CEditUI>("macro_edit_macroname");
    // The comparison ignores case, so both names clash with existing macros and each is refused
    // with message_text_5.
    for (const char* taken : {"MACRO_1", "Macro_2"}) {
        edit->SetText(taken);
        Click("macro_btn_name_edit");
    }
    EXPECT_EQ(m_host.told, (std::vector<std::string>{"message_text_5", "message_text_5"}));
    EXPECT_EQ(Store().Names(), (std::vector<std::string>{"macro_1", "macro_2"}));

    // The rename applies to the selected macro, the last one added, and it clears the edit and
    // updates the mouse's macro names.
    edit->SetText("Reload");
    Click("macro_btn_name_edit");
    EXPECT_EQ(Store().Names(), (std::vector<std::string>{"macro_1", "Reload"}));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"macro_1", "Reload"}));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(m_mouse.MacroNames(), (std::vector<std::string>{"macro_1", "Reload"}));
}

TEST_F(MacroPanelTest, AddingStopsAtFiftyMacros) {
    // One click more than the limit: that click adds nothing, tells macro_list_full_text once, and
    // the last macro stays selected.
    AddMacros(kMaxMacros + 1);
    EXPECT_EQ(Names().GetCount(), kMaxMacros);
    EXPECT_EQ(Store().List().size(), static_cast<std::size_t>(kMaxMacros));
    EXPECT_EQ(m_host.told, std::vector<std::string>{"macro_list_full_text"});
    EXPECT_EQ(Names().GetCurSel(), kMaxMacros - 1);
}

TEST_F(MacroPanelTest, ImportTakesOnlyMacroFilesByteForByteAndExportCopiesTheFile) {
    AddMacros(1);
    // A snapshot of the profile folder, used to show that refused imports leave no file behind.
    const std::vector<fs::path> before = {fs::directory_iterator(m_mouse.GetProfileFolder()), {}};
    struct Refused {
        const char* label;
        std::string bytes;
    };
    // Three refused inputs: binary bytes, an Events value that is not a list, and text cut off
    // inside an object.
    const Refused refused[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"events not a list", R"({"Events": 3})"},
        {"cut short", R"({"Events": [ {"Type": 10)"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.label);
        m_host.told.clear();
        m_host.openFile = m_data.Write("import.mac", r.bytes);
        Click("macro_btn_import");
        EXPECT_EQ(m_host.told, std::vector<std::string>{"macro_import_refused_text"});
        EXPECT_EQ(Names().GetCount(), 1);
        EXPECT_EQ(Store().List().size(), 1u);
        EXPECT_EQ(
            (std::vector<fs::path>{fs::directory_iterator(m_mouse.GetProfileFolder()), {}}).size(),
            before.size());
    }

    // Accepted even though one Delay is a string and the other a number, and it has an extra
    // field; it must be stored byte for byte.
    const std::string macro =
        "{\"Events\":[{\"Type\":10,\"Button\":5,\"Action\":\"down\",\"Delay\":\"7\"},\n"
        " {\"Type\":10,\"Button\":5,\"Action\":\"up\",\"Delay\":0}], \"Note\": \"kept\"}";
    m_host.told.clear();
    m_host.openFile = m_data.Write("good.mac", macro);
    Click("macro_btn_import");
    EXPECT_TRUE(m_host.told.empty());
    ASSERT_EQ(Names().GetCount(), 2);
    // The imported macro is appended and selected, and its two steps are shown.
    EXPECT_EQ(Names().GetCurSel(), 1);
    EXPECT_EQ(ReadText(MacroFile(1)), macro);
    EXPECT_EQ(StepRows().GetCount(), 2);
    EXPECT_EQ(m_mouse.MacroNames().size(), 2u);

    m_host.saveFile = m_data.File("out.mac");
    Click("macro_btn_export");
    EXPECT_EQ(ReadText(m_data.File("out.mac")), macro);
    // An export into a folder that does not exist is reported with macro_export_failed_text.
    m_host.saveFile = m_data.File("no such folder/out.mac");
    Click("macro_btn_export");
    EXPECT_EQ(m_host.told, std::vector<std::string>{"macro_export_failed_text"});
}

TEST_F(MacroPanelTest, StepEditsSaveTheMacroFile) {
    AddMacros(1);
    Find<CEditUI>("mouse_x_left_edit")->SetText("300");
    // The edit's 300 is limited to 255 both in the edit and in the inserted move-left step.
    Click("macro_inset_moveleftkey_btn");  // a move of 255 to the left
    EXPECT_EQ(Find<CEditUI>("mouse_x_left_edit")->GetText(), "255");
    // The right click is inserted after the selected move step; the move-down is then inserted
    // after step 0.
    Menu("right_click");  // after the move
    Find<CEditUI>("mouse_y_down_edit")->SetText("7");
    StepRows().SelectItem(0);
    Click("macro_inset_movedownkey_btn");  // after the first step
    // Each step is encoded as type times 10 plus 1 when its action is "down"; for example a type-5
    // release is 50.
    const auto types = [this] {
        std::vector<int> kinds;
        for (const MacroEvent& step : Store().Events(0))
            kinds.push_back(step.type * 10 + (step.action == "down"));
        return kinds;
    };
    // 41 move left, 50 move down, 11 right press, 10 right release.
    EXPECT_EQ(types(), (std::vector<int>{41, 50, 11, 10}));

    struct Case {
        int selected;
        const char* button;
        std::vector<int> kinds;
        int selectedAfter;
    };
    // Worked case: with row 3 selected, up swaps rows 2 and 3 and moves the selection to 2. Top
    // and bottom move the step to either end, and delete keeps the selection on the same index.
    const Case cases[] = {
        {3, "macro_btn_up", {41, 50, 10, 11}, 2},
        {1, "macro_btn_down", {41, 10, 50, 11}, 2},
        {2, "macro_btn_uptop", {50, 41, 10, 11}, 0},
        {0, "macro_btn_downbottom", {41, 10, 11, 50}, 3},
        {1, "macro_btn_delete", {41, 11, 50}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StepRows().SelectItem(c.selected);
        Click(c.button);
        EXPECT_EQ(types(), c.kinds);
        EXPECT_EQ(StepRows().GetCurSel(), c.selectedAfter);
    }

    // Delays typed into the rows: an empty one is 0.
    DelayEdit(0)->SetText("300");
    DelayEdit(1)->SetText("");
    // Typed delays are taken on the delay edits' killfocus route; the empty text is written back
    // as 0.
    Route("killfocus", "macro_delay");
    EXPECT_EQ(DelayEdit(1)->GetText(), "0");
    const std::string guid = Store().List()[0].guid;
    // The saved text has sorted keys, three-space indents, delays as strings, and a blank line
    // after the closing brace.
    const std::string expected = R"({
   "Events" : [
      {
         "Action" : "down",
         "Button" : 255,
         "Delay" : "300",
         "Type" : 4
      },
      {
         "Action" : "down",
         "Button" : 2,
         "Delay" : "0",
         "Type" : 1
      },
      {
         "Action" : "up",
         "Button" : 7,
         "Delay" : "50",
         "Type" : 5
      }
   ],
   "Guid" : ")" + guid + R"(",
   "MacroName" : "macro_1",
   "Version" : 64
}

)";
    EXPECT_EQ(ReadText(MacroFile(0)), expected);

    // Delete-all empties both the rows and the saved macro.
    Click("macro_btn_deleteall");
    EXPECT_EQ(StepRows().GetCount(), 0);
    EXPECT_TRUE(Store().Events(0).empty());
}

TEST_F(MacroPanelTest, RevertShowsTheSavedSteps) {
    AddMacros(1);
    Menu("back_down");
    // The typed 999 is not saved before cancel, so revert shows the stored 50 again.
    DelayEdit(0)->SetText("999");
    Click("macro_btn_cancel");
    EXPECT_EQ(DelayEdit(0)->GetText(), "50");
    EXPECT_EQ(Store().Events(0), (std::vector<MacroEvent>{{1, 8, "down", 50}}));
}

// A move step's row: name, distance, press or release, and the delay edit.
TEST_F(MacroPanelTest, StepRowsShowTheStepInTheLayoutsStyles) {
    AddMacros(1);
    // A move up of 12 becomes a type-5 down step with button 12.
    Find<CEditUI>("mouse_y_up_edit")->SetText("12");
    Click("macro_inset_moveupkey_btn");
    auto* row = dynamic_cast<CListContainerElementUI*>(StepRows().GetItemAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), "macro_action");
    EXPECT_EQ(row->GetUserData(), StepRowData({5, 12, "down", 50}));
    // A move row has four children; a button row has three, with no distance label.
    ASSERT_EQ(row->GetCount(), 4);
    const CPaintManagerUI& pm = m_window.GetPaintManager();
    // A throwaway label is given the named style so that its text colour can be compared with the
    // row's.
    const auto colourOf = [&](std::string_view style) {
        CLabelUI probe;
        probe.ApplyAttributeList(pm.GetStyle(style));
        return probe.GetTextColor();
    };
    EXPECT_EQ(dynamic_cast<CLabelUI*>(row->GetItemAt(0))->GetTextColor(),
              colourOf("macro_label_mouse_style"));
    EXPECT_EQ(row->GetItemAt(1)->GetText(), "12");
    auto* direction = dynamic_cast<CLabelUI*>(row->GetItemAt(2));
    EXPECT_EQ(direction->GetText(), "Press");
    EXPECT_EQ(direction->GetTextColor(), colourOf("macro_label_down_style"));
    auto* delay = dynamic_cast<CEditUI*>(row->GetItemAt(3));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->GetName(), "macro_delay");
    EXPECT_EQ(delay->GetText(), "50");
    // The delay edit allows six characters, digits only.
    EXPECT_EQ(delay->GetMaxChar(), 6);
    EXPECT_TRUE(delay->IsNumberOnly());
    EXPECT_EQ(delay->GetToolTip(), "Delay after this step in milliseconds");

    Menu("forward_up");
    auto* button = dynamic_cast<CListContainerElementUI*>(StepRows().GetItemAt(1));
    ASSERT_EQ(button->GetCount(), 3);
    EXPECT_EQ(button->GetItemAt(1)->GetText(), "Release");
}

TEST_F(MacroPanelTest, StepRowsFollowTheLanguageAndKeepTypedDelays) {
    AddMacros(1);
    Menu("left_down");
    DelayEdit(0)->SetText("75");
    CResourceManager& resources = CResourceManager::Instance();
    // After the language is switched, the rows' texts and tooltip are read again, while the typed,
    // uncommitted 75 is kept.
    ASSERT_TRUE(resources.LoadLanguage("lan_cn.xml"));
    resources.AddText("mouse_key_left", "Linke Taste");
    resources.ReloadText();
    auto* row = dynamic_cast<CContainerUI*>(StepRows().GetItemAt(0));
    EXPECT_EQ(row->GetItemAt(0)->GetText(), "Linke Taste");
    EXPECT_EQ(row->GetItemAt(1)->GetText(), "按下");
    EXPECT_EQ(DelayEdit(0)->GetText(), "75");
    EXPECT_EQ(DelayEdit(0)->GetToolTip(), "此步骤之后的延时（毫秒）");
}

// Every control a user can operate has a text or tooltip naming a language text of both
// languages, the step rows' edits and the step menu's items too.
TEST_F(MacroPanelTest, EveryOperableControlNamesATextOfBothLanguages) {
    AddMacros(1);
    Menu("left_down");
    struct Named {
        std::string control;
        std::vector<std::string> keys;  // one of them must be a language key
    };
    std::vector<Named> named;
    // Returning false keeps the walk going, so every keyboard-operable control gets visited; its
    // raw text and tooltip are the candidate keys.
    m_panel->FindControl([&](CControlUI* control) {
        if (IsKeyboardControl(*control))
            named.push_back(
                {control->GetName(), {control->GetRawText(), control->GetRawToolTip()}});
        return false;
    });
    CMenuWnd menu;
    // The step menu's items come from the menu file, not from the panel, so they are checked on
    // their own.
    ASSERT_TRUE(menu.Init(m_window.GetHWND(), "XML\\Menus\\macro_action_menu.xml", {0, 0},
                          MenuAlign::Right | MenuAlign::Bottom, &m_window.GetPaintManager()));
    for (const char* item : {"redio_previous_record_time",
                             "redio_previous_constant_time",
                             "redio_previous_ignore_time",
                             "redio_later_record_time",
                             "redio_later_constant_time",
                             "redio_later_ignore_time",
                             "macro_action_edit",
                             "left_down",
                             "left_up",
                             "left_click",
                             "middle_down",
                             "middle_up",
                             "middle_click",
                             "right_down",
                             "right_up",
                             "right_click",
                             "forward_down",
                             "forward_up",
                             "forward_click",
                             "back_down",
                             "back_up",
                             "back_click"}) {
        CControlUI* element = menu.FindItem(item);
        ASSERT_NE(element, nullptr) << item;
        named.push_back({item, {element->GetRawText()}});
    }
    // A lower bound, so an empty walk cannot pass.
    EXPECT_GT(named.size(), 50u);
    CResourceManager& resources = CResourceManager::Instance();
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(resources.LoadLanguage(language));
        std::vector<std::string> unnamed;
        for (const Named& n : named)
            if (std::ranges::none_of(n.keys, [&](const std::string& key) {
                    return !key.empty() && resources.FindLanguageText(key).has_value();
                }))
                unnamed.push_back(n.control);
        EXPECT_EQ(unnamed, std::vector<std::string>{}) << language;
    }
}

}  // namespace
