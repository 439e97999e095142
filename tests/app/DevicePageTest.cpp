// A device page binds its model to the skin: class names by kind, the key and LED
// buttons, the function pages.
#include <gtest/gtest.h>

#include <typeinfo>

#include "AppTestSupport.h"
#include "app/ControlRegistry.h"
#include "controls/DeviceKeyButtonUI.h"
#include "controls/SelectPanelUI.h"
#include "pages/DevicePageUI.h"
#include "pages/DevicePages.h"
#include "pages/mouse/MousePageUI.h"
#include "ui/UILib.h"

namespace {

// Gives the control its name before handing it to the parent, which takes ownership; the raw
// pointer that comes back lets a test keep a handle on a control it no longer owns.
CControlUI* AddNamed(CContainerUI& parent, std::unique_ptr<CControlUI> control,
                     std::string_view name) {
    control->SetName(name);
    return parent.Add(std::move(control));
}

TEST(DevicePage, StartsWithItsInitialValues) {
    // A new page reports the class name it was built with and starts on function page 1, with no
    // key buttons bound.
    CDevicePageUI page{std::make_unique<CTavrinUSBDevice>(), "TavrinUSBDevice"};
    EXPECT_EQ(page.GetClass(), "TavrinUSBDevice");
    EXPECT_EQ(page.GetFunctionPage(), 1);
    EXPECT_EQ(page.GetKeyButton(0), nullptr);
    // 126 keys are declared, but with no layout set BindKeyLayout finds no panel, so no index
    // (neither the last, 125, nor the one past the end, 126) gets a button.
    page.Model().SetKeyCount(126);
    page.BindKeyLayout();  // no layout: nothing to bind
    EXPECT_EQ(page.GetKeyButton(125), nullptr);
    EXPECT_EQ(page.GetKeyButton(126), nullptr);
}

TEST(DevicePage, KindClassNames) {
    CPaintManagerUI pm;
    // A mouse page built with its default constructor reports the generic USB device class name,
    // not a mouse-specific one.
    EXPECT_EQ(CMousePageUI().GetClass(), "TavrinUSBDevice");
    const struct {
        const char* tag;
        const char* className;
    } kinds[] = {{"TavrinKeyboardDevice", "TavrinKeyboardDevice"},
                 {"TavrinMousePadDevice", "TavrinMousePadDevice"},
                 {"TavrinVE6533Device", "TavrinVE6533Device"}};
    // Each non-mouse tag must give a device page whose class name equals the tag; SCOPED_TRACE
    // names the tag that failed.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.tag);
        const auto page = CreateControlForTag(kind.tag, pm);
        ASSERT_NE(dynamic_cast<CDevicePageUI*>(page.get()), nullptr);
        EXPECT_EQ(page->GetClass(), kind.className);
    }
    // IsClass also answers true for the class name with "UI" appended.
    EXPECT_TRUE(CreateControlForTag("TavrinVE6533Device", pm)->IsClass("TavrinVE6533DeviceUI"));
}

// The mouse's page over the mouse model, the other kinds' over the base model.
TEST(DevicePage, EveryKindsPageComesFromTheFactory) {
    struct Case {
        DeviceKind kind;
        const char* className;
        bool mousePage;
    };
    // Both mouse kinds map to a mouse page with the generic USB class name; keyboard, mouse pad
    // and headset each get a plain device page named after their own class.
    const Case cases[] = {
        {DeviceKind::Mouse, "TavrinUSBDevice", true},
        {DeviceKind::WirelessMouse, "TavrinUSBDevice", true},
        {DeviceKind::Keyboard, "TavrinKeyboardDevice", false},
        {DeviceKind::MousePad, "TavrinMousePadDevice", false},
        {DeviceKind::Headset, "TavrinVE6533Device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindCode(c.kind));
        const std::unique_ptr<CDevicePageUI> page = MakeDevicePage(c.kind);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetClass(), c.className);
        EXPECT_EQ(dynamic_cast<CMousePageUI*>(page.get()) != nullptr, c.mousePage);
        // Mouse pages must hold a mouse model (or a subclass of it); other pages must hold exactly
        // the base model, so typeid is compared rather than using dynamic_cast, which would also
        // accept subclasses.
        if (c.mousePage) {
            EXPECT_NE(dynamic_cast<CTavrinMouseDevice*>(&page->Model()), nullptr);
        } else {
            EXPECT_EQ(typeid(page->Model()), typeid(CTavrinUSBDevice));
        }
    }
}

class BindKeyLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-empty layout name is required; without one BindKeyLayout clears the counts instead
        // of binding.
        device.SetPageLayoutName("XML\\DeviceXml\\mousedevice.xml");
        // Eight keys and eight LEDs against ten buttons of each kind, so buttons 8 and 9 must stay
        // unbound.
        device.Model().SetKeyCount(8);
        device.Model().SetLedCount(8);
        // A label comes first and a second select panel comes after "keys", so the binder has to
        // skip a non-panel and stop at the first select panel among the page's direct children.
        AddNamed(device, std::make_unique<CLabelUI>(), "before");
        panel = static_cast<CContainerUI*>(
            AddNamed(device, std::make_unique<CSelectPanelUI>(), "keys"));
        AddNamed(device, std::make_unique<CSelectPanelUI>(), "second");
        // Key and light buttons alternate inside the panel, so binding matches each button by its
        // name prefix and number, not by its position.
        for (int i = 0; i < 10; ++i) {
            keys.push_back(static_cast<CDeviceKeyButtonUI*>(AddNamed(
                *panel, std::make_unique<CDeviceKeyButtonUI>(), "key_" + std::to_string(i))));
            lights.push_back(static_cast<CDeviceKeyButtonUI*>(AddNamed(
                *panel, std::make_unique<CDeviceKeyButtonUI>(), "light_" + std::to_string(i))));
        }
        // A plain button reusing the name key_3 comes after the real one and must not replace
        // keys[3].
        AddNamed(*panel, std::make_unique<CButtonUI>(), "key_3");  // not a key button
        // "light_0_2" has a suffix after the number; the test checks that it is left unlit.
        other = static_cast<CDeviceKeyButtonUI*>(
            AddNamed(*panel, std::make_unique<CDeviceKeyButtonUI>(), "light_0_2"));
    }
    CDevicePageUI device{std::make_unique<CTavrinUSBDevice>(), "TavrinUSBDevice"};
    CContainerUI* panel = nullptr;
    std::vector<CDeviceKeyButtonUI*> keys, lights;
    CDeviceKeyButtonUI* other = nullptr;
};

TEST_F(BindKeyLayoutTest, BindsTheButtonsBelowTheCounts) {
    device.BindKeyLayout();
    EXPECT_EQ(device.GetKeyLayoutPanel(), panel);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Index i binds to key_i and light_i only while i is below the count of 8; at 8 and 9 the
        // lookup gives nullptr.
        EXPECT_EQ(device.GetKeyButton(i), i < 8 ? keys[i] : nullptr);
        EXPECT_EQ(device.GetLedButton(i), i < 8 ? lights[i] : nullptr);
        // Binding lights every bound LED preview in opaque white (colour 0x00FFFFFF, alpha 255);
        // key buttons and unbound lights stay dark.
        EXPECT_EQ(lights[i]->IsLit(), i < 8);
        if (i < 8) {
            EXPECT_EQ(lights[i]->GetLightColour(), 0x00FFFFFFu);
            EXPECT_EQ(lights[i]->GetLightAlpha(), 255);
        }
        EXPECT_FALSE(keys[i]->IsLit());
    }
    EXPECT_FALSE(other->IsLit());
}

TEST_F(BindKeyLayoutTest, WithoutAPageLayoutTheListsAreEmptied) {
    // Clearing the layout name makes BindKeyLayout reset the model's key and LED counts to 0 and
    // empty its LED colour list, even though the fixture's panel and buttons are still in place.
    device.SetPageLayoutName("");
    device.BindKeyLayout();
    EXPECT_EQ(device.Model().GetKeyCount(), 0);
    EXPECT_EQ(device.Model().GetLedCount(), 0);
    EXPECT_TRUE(device.Model().Light().GetLedColours().empty());
    EXPECT_EQ(device.GetKeyButton(0), nullptr);
}

// With a layout name set but no select panel as a direct child, nothing is bound, and the counts
// of 4 stay as they were, unlike the empty-name case that resets them.
TEST(BindKeyLayout, APageWithoutSelectPanelBindsNothing) {
    CDevicePageUI device{std::make_unique<CTavrinUSBDevice>(), "TavrinUSBDevice"};
    device.SetPageLayoutName("page.xml");
    device.Model().SetKeyCount(4);
    device.Model().SetLedCount(4);
    auto holder = std::make_unique<CVerticalLayoutUI>();
    auto* nested = static_cast<CContainerUI*>(holder->Add(std::make_unique<CSelectPanelUI>()));
    AddNamed(*nested, std::make_unique<CDeviceKeyButtonUI>(), "key_1");
    device.Add(std::move(holder));  // a SelectPanel below a direct child does not count
    device.BindKeyLayout();
    EXPECT_EQ(device.GetKeyLayoutPanel(), nullptr);
    EXPECT_EQ(device.GetKeyButton(1), nullptr);
    EXPECT_EQ(device.Model().GetKeyCount(), 4);
}

// Both switches sit one level down inside a vertical layout, so ShowFunctionPage has to find them
// by name rather than as direct children; each has four pages.
class FunctionPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto page = std::make_unique<CVerticalLayoutUI>();
        pages = static_cast<CTabLayoutUI*>(
            AddNamed(*page, std::make_unique<CTabLayoutUI>(), "device_function_switch"));
        keyPages = static_cast<CTabLayoutUI*>(
            AddNamed(*page, std::make_unique<CTabLayoutUI>(), "device_key_function_switch"));
        for (int i = 0; i < 4; ++i) {
            pages->Add(std::make_unique<CControlUI>());
            keyPages->Add(std::make_unique<CControlUI>());
        }
        device.Add(std::move(page));
    }
    CDevicePageUI device{std::make_unique<CTavrinUSBDevice>(), "TavrinUSBDevice"};
    CTabLayoutUI* pages = nullptr;
    CTabLayoutUI* keyPages = nullptr;
};

TEST_F(FunctionPageTest, PagesByType) {
    struct Case {
        // kind is the raw code written into the model's identity; type is passed to
        // ShowFunctionPage; page and keyPage are the tab indices expected afterwards.
        int kind, type, page, keyPage;  // keyPage -1: unchanged
    };
    // Types 2 and 6 give page 0 with key page 1; types 3 and 8 give page 1; type 5 gives page 2.
    // Type 4 gives page 3 for kinds 2, 1 and 6, but for kinds 3, 7, 0 and 5 it falls back to page
    // 0 with key page 2, as does type 7 for kind 3. Types 0, 1, 9 and -5 give page 0 with key page
    // 0.
    const Case
        cases[] =
            {
                {2, 2, 0, 1},  {2, 6, 0, 1},  {2, 3, 1, -1}, {2, 8, 1, -1}, {2, 4, 3, -1},
                {1, 4, 3, -1}, {6, 4, 3, -1}, {3, 4, 0, 2},  {7, 4, 0, 2},  {3, 7, 0, 2},
                {2, 5, 2, -1}, {2, 0, 0, 0},  {2, 1, 0, 0},  {2, 9, 0, 0},  {3, -5, 0, 0},
                {0, 4, 0, 2},  {5, 4, 0, 2},  // codes of no kind: no key and DPI page
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
        DeviceIdentity identity;
        identity.kindCode = static_cast<std::uint16_t>(c.kind);
        device.Model().SetIdentity(identity);
        // Both tabs are moved away from the expected indices first (to 2 and 3), so an expected 0
        // proves a selection happened, and key page 3 shows the key switch was left alone.
        pages->SelectItem(2);
        keyPages->SelectItem(3);
        device.ShowFunctionPage(c.type);
        // The requested type is stored as given, even for values such as 9 and -5 that select no
        // particular page.
        EXPECT_EQ(device.GetFunctionPage(), c.type);
        EXPECT_EQ(pages->GetCurSel(), c.page);
        EXPECT_EQ(keyPages->GetCurSel(), c.keyPage < 0 ? 3 : c.keyPage);
    }
}

// With only the function switch present and no key function switch, the tab stays on 1 even though
// type 2 would select page 0 if both were there.
TEST(FunctionPage, WithoutBothSwitchesOnlyTheTypeIsStored) {
    CDevicePageUI device{std::make_unique<CTavrinUSBDevice>(), "TavrinUSBDevice"};
    auto* pages = static_cast<CTabLayoutUI*>(
        AddNamed(device, std::make_unique<CTabLayoutUI>(), "device_function_switch"));
    pages->Add(std::make_unique<CControlUI>());
    pages->Add(std::make_unique<CControlUI>());
    pages->SelectItem(1);
    device.ShowFunctionPage(2);
    EXPECT_EQ(device.GetFunctionPage(), 2);
    EXPECT_EQ(pages->GetCurSel(), 1);
}

}  // namespace

namespace {

// A model whose changes the test announces itself.
class CAnnouncingDevice : public CTavrinUSBDevice {
public:
    using CTavrinUSBDevice::NotifyChange;
};

// The page layout needs a name and LED 1 needs a button named light_1 in a select panel, so that
// binding attaches that button as LED 1's preview.
class DevicePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.SetPageLayoutName("page.xml");
        model.SetLedCount(2);
        auto* panel = static_cast<CContainerUI*>(page.Add(std::make_unique<CSelectPanelUI>()));
        led = static_cast<CDeviceKeyButtonUI*>(
            AddNamed(*panel, std::make_unique<CDeviceKeyButtonUI>(), "light_1"));
        page.BindKeyLayout();
    }
    // Declaration order matters: made is built first, model takes a reference to it, and only then
    // is it moved into page. After the move the reference points at the object page owns, and it
    // stays valid for as long as the fixture lives.
    std::unique_ptr<CAnnouncingDevice> made = std::make_unique<CAnnouncingDevice>();
    CAnnouncingDevice& model = *made;
    CDevicePageUI page{std::move(made), "TavrinUSBDevice"};  // the page owns the model
    CDeviceKeyButtonUI* led = nullptr;
};

TEST_F(DevicePreviewTest, AFrameOfTheModelReachesTheLedPreviews) {
    // Setting a colour alone does not touch the preview; only a LedFrame change notification
    // copies the model's colours to the buttons.
    model.Light().SetLedColour(1, PackLedColour(10, 20, 30, 255));
    model.NotifyChange(DeviceChange::Panels);  // not a frame: the preview stays white
    EXPECT_EQ(led->GetLightColour(), 0x00FFFFFFu);
    model.NotifyChange(DeviceChange::LedFrame);
    // PackLedColour(10, 20, 30, 255) shows as 0x1E140A: 30 (0x1E) sits in the high byte and 10
    // (0x0A) in the low one, with alpha kept apart as 255.
    EXPECT_EQ(led->GetLightColour(), 0x1E140Au);
    EXPECT_EQ(led->GetLightAlpha(), 255);
}

// The channel is closed: the previews follow, nothing is sent.
TEST_F(DevicePreviewTest, PushLightFrameShowsThePreviewsAlsoWithoutLightControl) {
    model.Light().SetLedColour(1, PackLedColour(10, 20, 30, 255));
    page.PushLightFrame();
    EXPECT_EQ(led->GetLightColour(), 0x1E140Au);  // LED 1's preview
    EXPECT_EQ(led->GetLightAlpha(), 255);
    // With light control turned off, PushLightFrame still updates the previews: (1, 2, 3, 128)
    // shows as 0x030201 with alpha 128.
    model.Light().SetLightControl(0);
    model.Light().SetLedColour(1, PackLedColour(1, 2, 3, 128));
    page.PushLightFrame();
    EXPECT_EQ(led->GetLightColour(), 0x030201u);  // the preview still follows
    EXPECT_EQ(led->GetLightAlpha(), 128);
}

}  // namespace
