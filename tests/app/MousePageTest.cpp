// The shipped mouse page as it binds the mouse model: key buttons, the LED previews of
// both pictures and the logo, the panels, the picture tabs, the hint, and the key
// buttons' marks.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/ControlRegistry.h"
#include "controls/DeviceKeyButtonUI.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "device/tables/DeviceTables.h"
#include "pages/mouse/MousePageUI.h"
#include "ui/UILib.h"

namespace {

constexpr int kMouseKeys = 8;  // the device page table's counts for the mouse
constexpr int kMouseLeds = 8;
// The page has two picture tabs, options "mouse_device_seting_option_0" and "_1", so tab index 2
// is already outside the page.
constexpr int kPictureTabs = 2;

class MousePageTest : public ::testing::Test {
protected:
    // The model gets its counts, kind, identity, profile and light stem before BindKeyLayout, so
    // the binding runs against a fully described mouse.
    void SetUp() override {
        m_root = BuildShippedLayout(std::string(kDevicePageRows[0].pageLayout), m_pm, m_callback);
        m_page = dynamic_cast<CMousePageUI*>(m_root.get());
        // A fatal assertion in SetUp makes gtest skip the test body, so no test dereferences a
        // null page.
        ASSERT_NE(m_page, nullptr);
        m_mouse = &m_page->Mouse();
        m_page->SetPageLayoutName(kDevicePageRows[0].pageLayout);
        m_mouse->SetKeyCount(kMouseKeys);
        m_mouse->SetLedCount(kMouseLeds);
        m_mouse->SetKindName("mouse");
        DeviceIdentity identity;
        identity.kindCode = kKindMouse;
        m_mouse->SetIdentity(identity);
        m_mouse->SetProfileText("page-test");
        m_mouse->SetLightConfigStem("velko_light");
        m_page->BindKeyLayout();
    }
    template <class T = CControlUI>
    T* Find(const std::string& name) {
        return dynamic_cast<T*>(m_pm.FindSubControlByName(m_page, name));
    }
    // A control that is missing counts as hidden.
    bool Visible(const std::string& name) {
        CControlUI* control = Find(name);
        return control != nullptr && control->IsVisible();
    }

    CTempFolder m_data;
    // Declared after m_data, so the folder already exists when XDG_DATA_HOME is pointed at it and
    // the profile files land there.
    CScopedEnv m_dataHome{"XDG_DATA_HOME", m_data.Path()};
    CPaintManagerUI m_pm;
    CTagCallback m_callback{m_pm};
    // Declared after m_pm, so the control tree is destroyed before the paint manager it was built
    // with.
    std::unique_ptr<CControlUI> m_root;
    CMousePageUI* m_page = nullptr;
    CTavrinMouseDevice* m_mouse = nullptr;
};

TEST_F(MousePageTest, BindsTheButtonsPreviewsAndPanelsOfBothPictures) {
    for (int n = 0; n < kMouseKeys; ++n) {
        ASSERT_NE(m_page->GetKeyButton(n), nullptr) << n;
        EXPECT_EQ(m_page->GetKeyButton(n)->GetName(), "key_" + std::to_string(n));
    }
    for (int n = 0; n < kMouseLeds; ++n) {
        SCOPED_TRACE(n);
        CDeviceKeyButtonUI* led = m_page->GetLedButton(n);
        // The second picture's previews are named "light_0_<n>", the first picture's LEDs
        // "light_<n>".
        CDeviceKeyButtonUI* strip = m_page->GetSecondPreview(n);
        ASSERT_TRUE(led && strip);
        EXPECT_EQ(led->GetName(), "light_" + std::to_string(n));
        EXPECT_EQ(strip->GetName(), "light_0_" + std::to_string(n));
        // Previews start white at full intensity.
        EXPECT_EQ(strip->GetLightColour(), 0x00FFFFFFu);
        EXPECT_EQ(strip->GetLightAlpha(), 255);
    }
    // One past the last LED is out of range and yields null rather than a control.
    EXPECT_EQ(m_page->GetSecondPreview(kMouseLeds), nullptr);
    ASSERT_NE(m_page->GetLogoPreview(), nullptr);
    EXPECT_EQ(m_page->GetLogoPreview()->GetUserData(), "logo");
    // The first picture holding buttons is the key area the select panel drags over.
    ASSERT_NE(m_page->GetKeyLayoutPanel(), nullptr);
    EXPECT_EQ(m_page->GetKeyLayoutPanel()->GetName(), "mouse_device_key_light");
    ASSERT_TRUE(m_page->GetLightPanel() && m_page->GetKeyPanel());
    EXPECT_EQ(m_page->GetLightPanel()->GetName(), "LightControlItem");
    EXPECT_EQ(m_page->GetKeyPanel()->GetName(), "KeySetControlItem");
    for (const char* panel : {"DeviceProfileItem", "MacroControlItem", "ShootControlItem"})
        EXPECT_NE(Find(panel), nullptr) << panel;
}

TEST_F(MousePageTest, WithoutAPageLayoutNothingIsBound) {
    // An empty layout name makes BindKeyLayout unbind everything and reset the model's key and LED
    // counts to zero.
    m_page->SetPageLayoutName("");
    m_page->BindKeyLayout();
    EXPECT_EQ(m_mouse->GetKeyCount(), 0);
    EXPECT_EQ(m_mouse->GetLedCount(), 0);
    EXPECT_EQ(m_page->GetKeyButton(0), nullptr);
    EXPECT_EQ(m_page->GetSecondPreview(0), nullptr);
    EXPECT_EQ(m_page->GetLogoPreview(), nullptr);
}

// A tab the page does not have, the one past the last included, shows the first.
TEST_F(MousePageTest, PictureTabsOutsideThePagesShowTheFirst) {
    struct Case {
        int tab;
        int shown;
    };
    // Tab 1 comes between the invalid tabs, so each invalid one is seen to move the page from 1
    // back to 0. For example, {2,0} follows {1,1}.
    for (const Case c :
         {Case{1, 1}, Case{kPictureTabs, 0}, Case{1, 1}, Case{-1, 0}, Case{1, 1}, Case{99, 0}}) {
        SCOPED_TRACE(c.tab);
        const std::string name = "mouse_device_seting_option_" + std::to_string(c.tab);
        // The route carries the event type, the option's name and the tab index.
        m_page->OnPanelRoute(PanelKind::DevicePage, {"selectchanged", name, c.tab});
        EXPECT_EQ(m_page->GetPageTab(), c.shown);
        for (int t = 0; t < kPictureTabs; ++t) {
            auto* option = Find<COptionUI>("mouse_device_seting_option_" + std::to_string(t));
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->IsSelected(), t == c.shown) << t;
        }
    }
}

TEST_F(MousePageTest, AFunctionTabHidesTheHintUnderThePicture) {
    EXPECT_TRUE(Visible("device_tishi_info"));
    // Function page 4 maps to item 3 of "device_function_switch", named "mouse_dpi_page", as the
    // checks below show.
    m_page->ShowFunctionPage(4);  // system settings: the DPI page on a mouse
    EXPECT_FALSE(Visible("device_tishi_info"));
    auto* pages = Find<CTabLayoutUI>("device_function_switch");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetCurSel(), 3);
    EXPECT_EQ(pages->GetItemAt(3)->GetName(), "mouse_dpi_page");
}

TEST_F(MousePageTest, PreviewsOfBothPicturesAndTheLogoShowTheLedColours) {
    for (int n = 0; n < kMouseLeds; ++n)
        m_mouse->Light().SetLedColour(n, 0x80000000u | static_cast<std::uint32_t>(n * 16 + 1));
    m_page->PushLightFrame();  // the channel is closed: only the previews change
    for (int n = 0; n < kMouseLeds; ++n) {
        SCOPED_TRACE(n);
        const auto red = static_cast<std::uint32_t>(n * 16 + 1);
        EXPECT_EQ(m_page->GetLedButton(n)->GetLightColour(), red);
        EXPECT_EQ(m_page->GetSecondPreview(n)->GetLightColour(), red);
        EXPECT_EQ(m_page->GetSecondPreview(n)->GetLightAlpha(), 0x80);
    }
    // The logo shows LED 0's colour, which is 0*16+1 = 1.
    EXPECT_EQ(m_page->GetLogoPreview()->GetLightColour(), 1u);
}

TEST_F(MousePageTest, KeyButtonsMarkChangedAssignmentsAndOnlyButtonsWithRecordsAreSelected) {
    // The change is stored, saved and loaded again before RefreshPanels, so the mark comes from
    // the saved profile and not from the in-memory list.
    m_mouse->LoadProfile();
    std::vector<KeyRecord> keys = m_mouse->KeyRecords();
    ASSERT_GE(keys.size(), 2u);
    keys[1].current.type = 0x10;  // the right button now clicks the middle one
    keys[1].current.param1 = 0x04;
    m_mouse->Profile().StoreKeyList(keys);
    m_mouse->SaveProfile();
    m_mouse->LoadProfile();
    m_mouse->RefreshPanels();
    for (int n = 0; n < kMouseKeys; ++n)
        EXPECT_EQ(m_page->GetKeyButton(n)->IsSameAsDefault(), n != 1) << n;

    // The ten logical buttons have records; there is no eleventh.
    ASSERT_EQ(m_mouse->KeyRecords().size(), 10u);
    // Index 10 is one past the last of the ten records, so the selection is cleared to -1.
    m_mouse->SelectKey(10);
    EXPECT_EQ(m_mouse->GetSelectedIndex(), -1);
    m_mouse->SelectKey(4);
    EXPECT_EQ(m_mouse->GetSelectedIndex(), 4);
    // A negative index, unlike one past the end, leaves the current selection of 4 in place.
    m_mouse->SelectKey(-1);
    EXPECT_EQ(m_mouse->GetSelectedIndex(), 4);
}

}  // namespace
