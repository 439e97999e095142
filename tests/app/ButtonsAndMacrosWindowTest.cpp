// The buttons and macros of the mouse in the main window, against the simulated mouse on a
// private bus, with the keyboard capture fed by the test: a keyboard key captured for the
// middle button, a macro recorded in the window for another button, both saved to the
// mouse; what the capture accepts from outside; and a recording the mouse's unplugging
// ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "panels/macro/MacroControlUI.h"
#include "platform/InputCapture.h"
#include "profile/MacroStore.h"
#include "sim/MouseFirmware.h"
#include "tests/support/HexBytes.h"
#include "ui/UILib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kKeyA = 30;  // Linux key codes
constexpr std::uint32_t kKeyB = 48;
constexpr std::uint32_t kKeyEsc = 1;
constexpr int kMiddleButton = 2;
constexpr int kForwardButton = 3;
constexpr std::size_t kMiddleSlot = 2;  // where the simulated mouse keeps each button
constexpr std::size_t kForwardSlot = 4;

class ButtonsAndMacrosWindowTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        SetKeyCaptureFactory([this] {
            auto capture = std::make_unique<CInjectedKeyCapture>();
            m_keys = capture.get();
            return capture;
        });
        MouseWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(m_keys, nullptr);
        auto* macros = Find<CMacroControlUI>("MacroControlItem");
        ASSERT_NE(macros, nullptr);
        macros->SetClock([this] { return m_now; });
    }
    void TearDown() override {
        CloseWindow();
        SetKeyCaptureFactory({});
    }

    // As the user does it: the notifications go through the window's routing.
    void ShowTab(std::string_view tab) { Find<COptionUI>(tab)->Selected(true, true); }
    void Click(std::string_view name) { ASSERT_TRUE(Find(name)->Activate()) << name; }
    void Notify(std::string_view name, std::string_view type) {
        m_window->GetPaintManager().SendNotify(Find(name), type);
    }
    void ChooseFunction(const char* category) {
        auto* combo = Find<CComboUI>("keyset_function_combo");
        ASSERT_TRUE(combo->SelectItem(combo->FindItemByUserData(category), false, true));
    }
    void Choose(std::string_view combo, int item) {
        ASSERT_TRUE(Find<CComboUI>(combo)->SelectItem(item, false, true)) << combo;
    }
    void Tap(std::uint32_t key, std::uint32_t pressAt, std::uint32_t releaseAt) {
        m_now = pressAt;
        m_keys->Feed({{key, KeyAction::Press, pressAt}});
        m_now = releaseAt;
        m_keys->Feed({{key, KeyAction::Release, releaseAt}});
    }
    // A new macro, recorded with the start and stop buttons in real-time mode.
    void RecordMacroOfB() {
        ShowTab("macro_Op_tab");
        Click("macro_btn_name_add");
        m_now = 1000;
        Click("macro_btn_starredio");
        ASSERT_TRUE(m_keys->IsRunning());
        Tap(kKeyB, 1000, 1120);
    }
    std::vector<MacroEvent> SavedMacro() {
        const CMacroStore store(m_mouse->GetProfileFolder(), MacroListFileName("mouse"));
        return store.Events(0);
    }

    CInjectedKeyCapture* m_keys = nullptr;  // owned by the window's hook
    std::uint32_t m_now = 0;
};

TEST_F(ButtonsAndMacrosWindowTest, AKeyAndARecordedMacroReachTheMouseOnSave) {
    // The middle button types A: the key field captures it while it has the focus.
    ShowTab("key_Op_tab");
    Click("key_2");
    ChooseFunction("6");
    Notify("keyset_keyboard_text_edit", "setfocus");
    ASSERT_TRUE(m_keys->IsRunning());
    Tap(kKeyA, 10, 20);
    Notify("keyset_keyboard_text_edit", "killfocus");
    EXPECT_FALSE(m_keys->IsRunning());
    const KeyAssignment middle = m_mouse->KeyRecords()[kMiddleButton].current;
    EXPECT_EQ((std::vector<int>{middle.type, middle.param1, middle.param2}),
              (std::vector<int>{0x20, 0x00, 0x04}));

    // A macro of B recorded in the window; the forward button plays it once.
    RecordMacroOfB();
    Click("macro_btn_stopredio");
    EXPECT_FALSE(m_keys->IsRunning());
    EXPECT_TRUE(m_window->IsSelectorEnabled());
    ShowTab("key_Op_tab");
    Click("key_3");
    ChooseFunction("9");
    Choose("keyset_macro_combo", 0);
    Choose("keyset_macro_over_combo", 0);
    const KeyAssignment forward = m_mouse->KeyRecords()[kForwardButton].current;
    EXPECT_EQ((std::vector<int>{forward.type, forward.param1, forward.param2}),
              (std::vector<int>{0x70, 0x00, 0x00}));

    Click("key_butt_prosave");
    const Bytes table = m_firmware.Device().KeyTable();
    EXPECT_EQ(Bytes(table.begin() + 3 * kMiddleSlot, table.begin() + 3 * kMiddleSlot + 3),
              FromHex("20 00 04"));
    EXPECT_EQ(Bytes(table.begin() + 3 * kForwardSlot, table.begin() + 3 * kForwardSlot + 3),
              FromHex("70 00 00"));
    // One macro: B down, 120 ms, B up.
    EXPECT_EQ(m_firmware.Device().MacroImage(),
              FromHex("aa 55 1e 00 01 00 00 00 00 00 00 00 00 00 00 00"
                      "12 00"
                      "02 00 00 00 78 00 8a 05 00 00 0a 05"));
}

// Every key goes into the recording, Tab too: holding Esc is the keyboard's way to stop.
TEST_F(ButtonsAndMacrosWindowTest, HoldingEscStopsARecordingWithoutTheEsc) {
    RecordMacroOfB();
    m_now = 2000;
    m_keys->Feed({{kKeyEsc, KeyAction::Press, 2000}});
    m_now = 2500;
    m_keys->Feed({{kKeyEsc, KeyAction::Repeat, 2500}});
    EXPECT_TRUE(m_keys->IsRunning());  // a short press is a key of the macro
    m_now = 3000;
    m_keys->Feed({{kKeyEsc, KeyAction::Repeat, 3000}});
    EXPECT_FALSE(m_keys->IsRunning());
    EXPECT_TRUE(m_window->IsSelectorEnabled());
    EXPECT_EQ(SavedMacro(),
              (std::vector<MacroEvent>{{10, 0x05, "down", 120}, {10, 0x05, "up", 0}}));
}

TEST_F(ButtonsAndMacrosWindowTest, CaptureMessagesCountOnlyWhileTheCaptureRuns) {
    const std::uint32_t message = RegisterWindowMessage("WM_HOOK_KEY_KBMACRO_MSG");
    ShowTab("macro_Op_tab");
    Click("macro_btn_name_add");
    // Anyone may send the message; without a running capture its record is never read.
    SendMessage(m_window->GetHWND(), message, 0x0100, 1);
    EXPECT_EQ(Find<CMacroControlUI>("MacroControlItem")->Steps().Count(), 0);

    Click("macro_btn_starredio");
    m_keys->Feed({{kKeyB, KeyAction::Press, 0}});
    const CMacroStepList& steps = Find<CMacroControlUI>("MacroControlItem")->Steps();
    ASSERT_EQ(steps.Count(), 1);
    EXPECT_EQ(steps.Steps()[0], (MacroEvent{10, 0x05, "down", 0}));
    SendMessage(m_window->GetHWND(), message, 0x0100, 0);  // no record: dropped
    EXPECT_EQ(steps.Count(), 1);
}

TEST_F(ButtonsAndMacrosWindowTest, UnpluggingTheMouseEndsItsRecordingAndFreesTheKeyboard) {
    RecordMacroOfB();
    ASSERT_FALSE(m_window->IsSelectorEnabled());
    m_bus->Unplug(m_plug->commandName);
    m_bus->Unplug(m_plug->notificationName);
    ASSERT_TRUE(RunEventsUntil([&] { return !m_window->Hook().IsInstalled(); }));
    EXPECT_FALSE(m_keys->IsRunning());
    EXPECT_TRUE(m_window->IsSelectorEnabled());
    // Stopped as the stop button stops it: the steps are in the macro's file.
    EXPECT_EQ(SavedMacro(),
              (std::vector<MacroEvent>{{10, 0x05, "down", 120}, {10, 0x05, "up", 0}}));
    // Keys now reach the desktop again.
    EXPECT_EQ(m_keys->Feed({{kKeyA, KeyAction::Press, 0}}), std::vector<bool>{false});
}

}  // namespace
