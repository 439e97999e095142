// The mouse page in the main window against the simulated mouse firmware on a private
// bus: every DPI and pointer control changes the saved profile, DPI and polling changes
// reach the device as the whole state record, the on-device DPI button comes back
// through the sync interface, and "default_btn" restores the default profile.
#include <gtest/gtest.h>

#include <json/json.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <array>
#include <fstream>
#include <functional>
#include <regex>

#include "AccessibleNames.h"
#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "device/channel/ProtocolTable.h"
#include "device/hid/HidBackend.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "sim/MouseFirmware.h"
#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The default profile's record: light mode 2, brightness 4, speed 2, multicolour, red;
// polling index 3; stage DPI indexes 4, 12, 28, 44 and 53 with their colours; stage 1
// active. Bytes 44..65 are zero.
Bytes DefaultRecord() {
    Bytes record = {
        0x00, 0x02, 0x04, 0x02, 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x00,  // 0..10
        0x00, 0x00, 0x00, 0x03, 0x04, 0x0C, 0x1C, 0x2C, 0x01, 0x35, 0x00,  // 11..21
        0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // 22..32
        0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,  // 33..43
    };
    record.resize(kMouseStateSize, 0);
    return record;
}

class MouseWindowTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        MouseWindowFixture::SetUp();
        m_firmware.Device().ClearReceived();
    }
    void TearDown() override {
        SetMessageBoxScript({});
        MouseWindowFixture::TearDown();
    }

public:  // the steps of a table act through these
    void Notify(CControlUI* control, const char* type) {
        m_window->GetPaintManager().SendNotify(control, type);
    }

protected:
    Json::Value SavedRecord() const {
        Json::Value root;
        std::ifstream file(m_mouse->GetProfilePath());
        file >> root;
        return root["Device"][0];
    }
    // What the host sent since the last call, the link probes left out.
    std::vector<Bytes> TakeSent() {
        std::vector<Bytes> sent;
        for (Bytes& report : m_firmware.Device().ReceivedReports())
            if (report.at(Offset::CommandCode) != static_cast<std::uint8_t>(Command::QueryLink))
                sent.push_back(std::move(report));
        m_firmware.Device().ClearReceived();
        return sent;
    }
};

// The commands of one state record write: begin, the 66 bytes at offset 0 in two
// pieces, end; returns the bytes written.
Bytes WrittenRecord(const std::vector<Bytes>& sent) {
    std::vector<std::uint8_t> commands;
    Bytes bytes;
    for (const Bytes& report : sent) {
        commands.push_back(report.at(Offset::CommandCode));
        if (report.at(Offset::CommandCode) != static_cast<std::uint8_t>(Command::WriteMemory))
            continue;
        const std::size_t address = report.at(Offset::Address) | report.at(Offset::Address + 1)
                                                                     << 8;
        EXPECT_EQ(address, bytes.size());
        const auto data = report.begin() + static_cast<std::ptrdiff_t>(Offset::Data);
        bytes.insert(bytes.end(), data, data + report.at(Offset::Length));
    }
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x01, 0x06, 0x06, 0x02}));
    return bytes;
}

TEST_F(MouseWindowTest, EachDpiAndPointerControlSavesTheProfileAndDpiChangesWriteTheRecord) {
    struct Step {
        const char* name;
        std::function<void(MouseWindowTest&)> act;
        std::function<Json::Value(const Json::Value&)> saved;  // the value read back
        Json::Value expected;
        int recordByte;  // the state record byte that changes; -1: nothing is sent
        int recordValue;
    };
    const auto typeInto = [](const char* edit, const char* text) {
        return [edit, text](MouseWindowTest& t) {
            t.Find<CEditUI>(edit)->SetText(text);
            t.Notify(t.Find(edit), "killfocus");
        };
    };
    const auto slide = [](const char* slider, int value) {
        return [slider, value](MouseWindowTest& t) {
            t.Find<CSliderUI>(slider)->SetValue(value);
            t.Notify(t.Find(slider), "valuechanged");
        };
    };
    const auto choose = [](const char* option, bool selected) {
        return [option, selected](MouseWindowTest& t) {
            t.Find<COptionUI>(option)->Selected(selected);
            t.Notify(t.Find(option), "selectchanged");
        };
    };
    const auto stage = [](int n, const char* key) {
        return [n, key](const Json::Value& r) { return r["DPIStages"]["StageDPIs"][n][key]; };
    };
    const auto system = [](const char* key) {
        return [key](const Json::Value& r) { return r["SystemStages"][key]; };
    };
    const Step steps[] = {
        {"DPI_edit_1", typeInto("DPI_edit_1", "4050"), stage(1, "StageDPIX"), 38, 16, 38},
        {"DPI_slider_3", slide("DPI_slider_3", 60), stage(3, "StageDPIX"), 60, 18, 60},
        {"DPI_enable_check_4", choose("DPI_enable_check_4", false), stage(4, "StageActive"), 0, 20,
         53},
        {"polling_rate_option_1", choose("polling_rate_option_1", true),
         [](const Json::Value& r) { return r["ReportStages"]["StageActive"]; }, 1, 14, 1},
        {"DPI_edit_2 past the top", typeInto("DPI_edit_2", "99999999999"), stage(2, "StageDPIX"),
         73, 17, 73},
        {"pointer_speed_slider", slide("pointer_speed_slider", 7), system("MouseSpeed"), 7, -1, 0},
        {"pointer_precision_check", choose("pointer_precision_check", false),
         system("PointerPrecision"), 0, -1, 0},
        {"scroll_speed_slider", slide("scroll_speed_slider", 5), system("WheelScorlllinse"), 5, -1,
         0},
        {"scrolls_page_check", choose("scrolls_page_check", true), system("ScorllPage"), 1, -1, 0},
        {"double_click_slider", slide("double_click_slider", 600), system("DoubleClickTime"), 600,
         -1, 0},
    };
    Bytes record = DefaultRecord();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*this);
        EXPECT_EQ(step.saved(SavedRecord()), step.expected);
        const std::vector<Bytes> sent = TakeSent();
        if (step.recordByte < 0) {
            EXPECT_TRUE(sent.empty()) << sent.size() << " reports";
            continue;
        }
        record[static_cast<std::size_t>(step.recordByte)] =
            static_cast<std::uint8_t>(step.recordValue);
        EXPECT_EQ(WrittenRecord(sent), record);
        EXPECT_EQ(m_firmware.Device().Memory(0, kMouseStateSize), record);
    }
    // The edits show the DPI of the index they snapped to.
    EXPECT_EQ(Find<CEditUI>("DPI_edit_1")->GetText(), "4000");
    EXPECT_EQ(Find<CEditUI>("DPI_edit_2")->GetText(), "10000");
    // The scroll slider's change cleared scrolling by page before the check set it again.
    EXPECT_TRUE(Find<COptionUI>("scrolls_page_check")->IsSelected());
}

// A screen reader's toggle and value change act as the click and the drag do: the same
// profile change and the same state record.
TEST_F(MouseWindowTest, AccessibleActionsOnDpiStagesWriteWhatAClickWrites) {
    const auto access = [&](const char* name) {
        return QAccessible::queryAccessibleInterface(Find(name)->GetWidget());
    };
    Bytes record = DefaultRecord();

    QAccessibleInterface* check = access("DPI_enable_check_4");
    ASSERT_EQ(check->role(), QAccessible::CheckBox);
    ASSERT_TRUE(check->state().checked);
    check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(check->state().checked);
    EXPECT_EQ(SavedRecord()["DPIStages"]["StageDPIs"][4]["StageActive"], 0);
    record[20] = 53;
    EXPECT_EQ(WrittenRecord(TakeSent()), record);

    QAccessibleInterface* slider = access("DPI_slider_3");
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 73);
    slider->valueInterface()->setCurrentValue(60);
    EXPECT_EQ(SavedRecord()["DPIStages"]["StageDPIs"][3]["StageDPIX"], 60);
    record[18] = 60;
    EXPECT_EQ(WrittenRecord(TakeSent()), record);
    EXPECT_EQ(m_firmware.Device().Memory(0, kMouseStateSize), record);
}

// With the keyboard alone: Tab walks the DPI page's stage rows in order, each row's
// check, slider and edit, and the keys change what a click changes.
TEST_F(MouseWindowTest, TabWalksTheStageRowsInOrderAndKeysChangeThem) {
    Find<COptionUI>("system_Op_tab")->Selected(true, true);  // the DPI page, as a click
    m_window->GetPaintManager().UpdateLayout();              // as the next paint would
    ASSERT_TRUE(Find("DPI_slider_0")->IsVisible());
    QWidget* host = Find("DPI_enable_check_0")->GetWidget()->window();
    host->activateWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return QApplication::activeWindow() == host; }));
    const auto key = [&](int code) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    };
    const auto focused = [&]() -> std::string {
        const CControlUI* focus = m_window->GetPaintManager().GetFocus();
        return focus != nullptr ? std::string(focus->GetName()) : std::string();
    };

    std::vector<std::string> stageRows;
    for (int n = 0; n < 200 && stageRows.size() < 15; ++n) {
        key(Qt::Key_Tab);
        const std::string name = focused();
        if (name.starts_with("DPI_")) stageRows.push_back(name);
    }
    std::vector<std::string> expected;
    for (int n = 0; n < kDpiStageCount; ++n)
        for (const char* prefix : {"DPI_enable_check_", "DPI_slider_", "DPI_edit_"})
            expected.push_back(prefix + std::to_string(n));
    EXPECT_EQ(stageRows, expected);

    // Back to stage 2's slider: the right arrow moves it a step, as a drag does.
    for (int n = 0; n < 200 && focused() != "DPI_slider_2"; ++n) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "DPI_slider_2");
    TakeSent();
    const int before = Find<CSliderUI>("DPI_slider_2")->GetValue();
    key(Qt::Key_Right);
    EXPECT_EQ(SavedRecord()["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), before + 1);
    Bytes record = DefaultRecord();
    record[17] = static_cast<std::uint8_t>(before + 1);
    EXPECT_EQ(WrittenRecord(TakeSent()), record);
}

// Every control a user can operate on the shown window has a role of its kind and a name
// a screen reader can say: never empty, never a language key.
TEST_F(MouseWindowTest, EveryOperableControlHasARoleAndAName) {
    // Each function page, the key editor with a button chosen.
    for (const char* tab :
         {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"}) {
        SCOPED_TRACE(tab);
        Find<COptionUI>(tab)->Selected(true, true);
        if (std::string_view(tab) == "key_Op_tab") m_window->CurrentDevice()->SelectKey(2);
        EXPECT_EQ(UnnamedOperableControls(m_window->GetPaintManager()), std::vector<std::string>{});
    }
}

TEST_F(MouseWindowTest, TheDpiButtonOnTheMouseComesBackThroughTheSyncInterface) {
    // The mouse steps through the stages the host wrote.
    Find<CSliderUI>("DPI_slider_0")->SetValue(8);
    Notify(Find("DPI_slider_0"), "valuechanged");
    ASSERT_EQ(m_firmware.State().activeStage, 1);
    ASSERT_EQ(SavedRecord()["DPIStages"]["StageActive"].asInt(), 1);

    m_firmware.PressDpiButton();  // 01 01 04 on the notification interface

    ASSERT_TRUE(RunEventsUntil(
        [&] { return SavedRecord()["DPIStages"]["StageActive"].asInt() == 2; }, 3000));
    EXPECT_EQ(m_mouse->GetActiveStage(), 2);
    // The page marks the new active stage's slider.
    EXPECT_EQ(Find<CSliderUI>("DPI_slider_2")->GetBkImage(), "Control/SliderBar_BK3.png");
    EXPECT_EQ(Find<CSliderUI>("DPI_slider_1")->GetBkImage(), "Control/SliderBar_BK1.png");
}

TEST_F(MouseWindowTest, DefaultsRestoreTheDefaultProfileAndWriteItToTheMouse) {
    Find<CSliderUI>("DPI_slider_0")->SetValue(30);
    Notify(Find("DPI_slider_0"), "valuechanged");
    ASSERT_EQ(SavedRecord()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 30);
    TakeSent();
    std::vector<std::string> asked;
    SetMessageBoxScript([&](const MessageBoxRequest& request) {
        asked.push_back(request.text);
        return 1;
    });

    Notify(Find("default_btn"), "click");

    EXPECT_EQ(asked, std::vector<std::string>{"message_text_22"});
    EXPECT_EQ(SavedRecord()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 4);
    EXPECT_EQ(Find<CSliderUI>("DPI_slider_0")->GetValue(), 4);
    std::vector<std::uint8_t> commands;
    for (const Bytes& report : TakeSent()) commands.push_back(report.at(Offset::CommandCode));
    // Information block, then the key table, then the state record.
    EXPECT_EQ(commands,
              (std::vector<std::uint8_t>{0x03, 0x01, 0x09, 0x02, 0x01, 0x06, 0x06, 0x02}));
    EXPECT_EQ(m_firmware.Device().Memory(0, kMouseStateSize), DefaultRecord());
}

}  // namespace
