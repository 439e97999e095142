// The lighting panel of the mouse page in the main window, against the simulated mouse
// firmware on a private bus: each change writes the lighting bytes of the state record and
// saves "LightInfo", the colour edits clamp, custom modes play their effect files from the
// folder the program started in, and same mode gives the shared lighting to the mouse.
#include <gtest/gtest.h>

#include <json/json.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AppTestSupport.h"
#include "MouseWindowFixture.h"
#include "ShippedSkin.h"
#include "app/MainWnd.h"
#include "device/channel/ProtocolTable.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "pages/DevicePageUI.h"
#include "panels/lighting/LightControlUI.h"
#include "profile/LightFiles.h"
#include "sim/MouseFirmware.h"
#include "ui/UILib.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace Name = LightPanelName;

class LightingPanelTest : public MouseWindowFixture {
protected:
    void SetUp() override {
        MouseWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        m_panel = Find<CLightControlUI>("LightControlItem");
        ASSERT_NE(m_panel, nullptr);
        m_firmware.Device().ClearReceived();
    }
    void TearDown() override { CloseWindow(); }

public:  // the steps of a table act through these
    void Notify(std::string_view name, const char* type) {
        m_window->GetPaintManager().SendNotify(Find(name), type);
    }
    void TypeInto(std::string_view edit, const char* text) {
        Find<CEditUI>(edit)->SetText(text);
        Notify(edit, "killfocus");
    }
    void Slide(std::string_view slider, int value) {
        Find<CSliderUI>(slider)->SetValue(value);
        Notify(slider, "valuechanged");
    }
    void Choose(std::string_view combo, int item) {
        ASSERT_TRUE(Find<CComboUI>(combo)->SelectItem(item, false, true)) << combo;
    }
    void Pick(std::string_view option, bool selected) {
        Find<COptionUI>(option)->Selected(selected, true);
    }

protected:
    Json::Value SavedLightInfo() const {
        Json::Value root;
        std::ifstream file(m_mouse->GetProfilePath());
        file >> root;
        return root["Device"][0]["LightInfo"];
    }
    // Bytes 1..8 of the record in device memory, and that nothing but one record write
    // (begin, two writes, end) went out.
    Bytes WrittenLighting() {
        std::vector<std::uint8_t> commands;
        for (const Bytes& report : m_firmware.Device().ReceivedReports())
            if (report.at(Offset::CommandCode) != static_cast<std::uint8_t>(Command::QueryLink))
                commands.push_back(report.at(Offset::CommandCode));
        m_firmware.Device().ClearReceived();
        EXPECT_EQ(commands, (std::vector<std::uint8_t>{0x01, 0x06, 0x06, 0x02}));
        return m_firmware.Device().Memory(1, 8);
    }

    CLightControlUI* m_panel = nullptr;
};

TEST_F(LightingPanelTest, ThePanelShowsTheMousesLighting) {
    EXPECT_EQ(m_panel->GetMode(), 2);
    EXPECT_EQ(Find<CComboUI>(Name::ModeCombo)->GetCount(), 10);
    EXPECT_EQ(m_panel->GetBrightness(), 4);
    EXPECT_EQ(m_panel->GetSpeed(), 2);
    EXPECT_TRUE(m_panel->GetMulticolour());
    EXPECT_EQ(m_panel->GetColourText(ColourComponent::Red), "255");
    EXPECT_EQ(m_panel->GetPaletteColour(), 0xFFFF0000u);
    EXPECT_TRUE(Find<COptionUI>(Name::DirectionRight)->IsSelected());
    // Spectrum has no colour of its own; with one device there is no same mode.
    EXPECT_FALSE(Find(Name::ColourArea)->IsEnabled());
    EXPECT_TRUE(Find(Name::SpeedArea)->IsEnabled());
    EXPECT_FALSE(Find(Name::SameMode)->IsVisible());
}

TEST_F(LightingPanelTest, EachChangeWritesTheLightingBytesAndSavesLightInfo) {
    struct Step {
        const char* name;
        std::function<void(LightingPanelTest&)> act;
        Bytes lighting;  // record bytes 1..8 afterwards
        const char* lightInfo;
    };
    const Step steps[] = {
        {"mode 3",
         [](LightingPanelTest& t) { t.Choose(Name::ModeCombo, 3); },
         {3, 4, 2, 0, 1, 0xFF, 0, 0},
         R"({"SelectItem":3,"Light":4,"Speed":2,"MultiColor":1,"Red":255,"Green":0,"Blue":0,"Fx":0})"},
        {"brightness",
         [](LightingPanelTest& t) { t.Slide(Name::BrightnessSlider, 1); },
         {3, 1, 2, 0, 1, 0xFF, 0, 0},
         R"({"SelectItem":3,"Light":1,"Speed":2,"MultiColor":1,"Red":255,"Green":0,"Blue":0,"Fx":0})"},
        {"speed",
         [](LightingPanelTest& t) { t.Slide(Name::SpeedSlider, 3); },
         {3, 1, 3, 0, 1, 0xFF, 0, 0},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":1,"Red":255,"Green":0,"Blue":0,"Fx":0})"},
        {"direction left",
         [](LightingPanelTest& t) { t.Pick(Name::DirectionLeft, true); },
         {3, 1, 3, 1, 1, 0xFF, 0, 0},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":1,"Red":255,"Green":0,"Blue":0,"Fx":1})"},
        {"green 300",
         [](LightingPanelTest& t) { t.TypeInto(Name::GreenEdit, "300"); },
         {3, 1, 3, 1, 0, 0xFF, 0xFF, 0},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":0,"Red":255,"Green":255,"Blue":0,"Fx":1})"},
        {"red -5",
         [](LightingPanelTest& t) { t.TypeInto(Name::RedEdit, "-5"); },
         {3, 1, 3, 1, 0, 0, 0xFF, 0},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":0,"Red":0,"Green":255,"Blue":0,"Fx":1})"},
        {"blue 18",
         [](LightingPanelTest& t) { t.TypeInto(Name::BlueEdit, "18"); },
         {3, 1, 3, 1, 0, 0, 0xFF, 0x12},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":0,"Red":0,"Green":255,"Blue":18,"Fx":1})"},
        {"multicolour",
         [](LightingPanelTest& t) { t.Pick(Name::Multicolour, true); },
         {3, 1, 3, 1, 1, 0, 0xFF, 0x12},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":1,"Red":0,"Green":255,"Blue":18,"Fx":1})"},
        {"swatch 5",
         [](LightingPanelTest& t) { t.Notify("color_option_5", "click"); },
         {3, 1, 3, 1, 0, 0x3A, 0x6E, 0xE5},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":0,"Red":58,"Green":110,"Blue":229,"Fx":1})"},
        {"palette",
         [](LightingPanelTest& t) {
             t.Find<CColorPaletteUI>(Name::Palette)->SetSelectColor(0xFF102030);
             t.Notify(Name::Palette, "colorchanged");
         },
         {3, 1, 3, 1, 0, 0x10, 0x20, 0x30},
         R"({"SelectItem":3,"Light":1,"Speed":3,"MultiColor":0,"Red":16,"Green":32,"Blue":48,"Fx":1})"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*this);
        EXPECT_EQ(WrittenLighting(), step.lighting);
        Json::Value expected;
        ASSERT_TRUE(Json::Reader().parse(step.lightInfo, expected));
        EXPECT_EQ(SavedLightInfo(), expected);
    }
    // The sim decodes what it was given; the edits show what was stored.
    const MouseState state = m_firmware.State();
    EXPECT_EQ(state.lightMode, 3);
    EXPECT_EQ(state.direction, 1);
    EXPECT_EQ(state.lightColour, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(m_panel->GetColourText(ColourComponent::Green), "32");
    EXPECT_FALSE(m_panel->GetMulticolour());
}

TEST_F(LightingPanelTest, ColourEditsShowTheClampedNumber) {
    struct Case {
        std::string_view edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{Name::GreenEdit, "300", "255"},
                          {Name::BlueEdit, "", "0"},
                          {Name::RedEdit, "-5", "0"},
                          {Name::RedEdit, "99999999999999999999", "255"}};
    for (const Case& c : cases) {
        TypeInto(c.edit, c.typed);
        EXPECT_EQ(Find<CEditUI>(c.edit)->GetText(), c.shown) << c.typed;
    }
}

TEST_F(LightingPanelTest, ModesEnableTheAreasTheyUse) {
    Choose(Name::ModeCombo, 3);  // ripple runs in a direction
    EXPECT_TRUE(Find(Name::DirectionArea)->IsEnabled());
    Choose(Name::ModeCombo, 0);  // static has no speed
    EXPECT_FALSE(Find(Name::SpeedArea)->IsEnabled());
    EXPECT_FALSE(Find(Name::DirectionArea)->IsEnabled());
    EXPECT_TRUE(Find(Name::ColourArea)->IsEnabled());
    EXPECT_FALSE(Find(Name::SameMode)->IsVisible());  // one device
}

// The effect file is found in the folder the program started in, even after a file dialog
// moved the current directory.
TEST_F(LightingPanelTest, CustomModesPlayTheirEffectFilesFromTheStartFolder) {
    const std::string guid = "lighting-panel-test-" + std::to_string(::getpid());
    const std::string effectPath = EffectFolder() + guid + kEffectFileExtension;
    {
        std::ofstream effect(effectPath);
        effect << R"({"LEDEffectList":[)"
               << R"({"LEDREGMode":3,"LEDBrightness":4,"LEDSpeed":1,"LEDDirection":0,)"
               << R"("LEDMultiColor":0,"red":1,"green":2,"blue":3,"Time":500},)"
               << R"({"LEDREGMode":8,"LEDBrightness":0,"LEDSpeed":0,"LEDDirection":0,)"
               << R"("LEDMultiColor":0,"red":0,"green":0,"blue":0,"Time":250}]})";
    }
    {
        std::ofstream config(m_mouse->Profile().GetLightConfigPath());
        config << R"({"LightInfo":[[],[{"LightName":"Aurora","Guid":")" << guid << R"("}]]})";
    }
    m_mouse->ApplyLightInfo();
    m_mouse->RefreshPanels();
    ASSERT_EQ(Find<CComboUI>(Name::CustomCombo)->GetCount(), 1);
    EXPECT_TRUE(Find(Name::CustomModeArea)->IsVisible());

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_root.Path());  // as a file dialog leaves it
    Choose(Name::CustomCombo, 0);
    std::filesystem::current_path(before);
    std::filesystem::remove(effectPath);

    EXPECT_EQ(m_mouse->GetLightInfo().mode, kMouseFirstCustomMode);
    EXPECT_EQ(m_mouse->Profile().LedEffects().size(), 2u);
    EXPECT_EQ(m_panel->GetMode(), -1);
    EXPECT_EQ(SavedLightInfo()["SelectItem"], kMouseFirstCustomMode);
    // The mouse cannot play it: it is sent as mode 0.
    EXPECT_EQ(WrittenLighting(), (Bytes{0, 4, 2, 0, 1, 0xFF, 0, 0}));
}

TEST_F(LightingPanelTest, SameModeGivesTheSharedLightingToTheMouse) {
    Choose(Name::ModeCombo, 6);  // blink: common type 2
    WrittenLighting();
    m_panel->OnPanelRoute(PanelKind::Lighting, {kVisibleEntriesRouteType, {}, 2});
    ASSERT_TRUE(Find(Name::SameMode)->IsVisible());

    Notify(Name::SameMode, "click");

    EXPECT_NE(m_mouse->Light().GetSyncLight(), 0);
    EXPECT_EQ(WrittenLighting(), (Bytes{6, 4, 2, 0, 1, 0xFF, 0, 0}));
    // Its own change lets the mouse's light thread render again.
    Slide(Name::BrightnessSlider, 2);
    EXPECT_EQ(m_mouse->Light().GetSyncLight(), 0);
    WrittenLighting();
    // Flow has no common type: the button goes and a click changes nothing.
    Choose(Name::ModeCombo, 4);
    WrittenLighting();
    EXPECT_FALSE(Find(Name::SameMode)->IsVisible());
    m_panel->OnPanelRoute(PanelKind::Lighting,
                          {"click", Name::SameMode, -1, nullptr, nullptr, m_window.get()});
    EXPECT_EQ(m_mouse->Light().GetSyncLight(), 0);
    EXPECT_TRUE(m_firmware.Device().ReceivedReports().empty());
    // One entry again: same mode goes, and so does the shared effect.
    m_panel->OnPanelRoute(PanelKind::Lighting, {kVisibleEntriesRouteType, {}, 1});
    Choose(Name::ModeCombo, 6);
    EXPECT_FALSE(Find(Name::SameMode)->IsVisible());
}

}  // namespace
