/*
 * Checks the control registry and tag lookup of the UI layer. Each registered class name must
 * create a control of its own class, and each device page, whether made by tag or by class name,
 * must come with the right model type. It also covers case-blind tag matching, and what the dialog
 * builder does with nested layouts and unknown tags. The fixture points the global resource
 * manager at a temporary skin folder for each test and restores the old path afterwards, so layout
 * files written during a test are found by name. The last test checks the sweep angle of the
 * circle progress ring for full, empty and degenerate ranges.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "app/ControlRegistry.h"
#include "controls/CircleProgressUI.h"
#include "controls/DeviceKeyButtonUI.h"
#include "pages/DevicePageUI.h"
#include "pages/mouse/MousePageUI.h"
#include "panels/keyset/KeySetControlUI.h"
#include "ui/UILib.h"

namespace {

class ControlRegistryTest : public ::testing::Test {
protected:
    // The resource path is global, so it is saved here and restored in TearDown; the trailing "/"
    // is added to the temporary folder's path.
    void SetUp() override {
        m_oldPath = CResourceManager::Instance().GetResourcePath();
        CResourceManager::Instance().SetResourcePath(m_skin.Path() + "/");
    }
    void TearDown() override { CResourceManager::Instance().SetResourcePath(m_oldPath); }

    CTempFolder m_skin;
    // Paint manager handed to CreateControlForTag and the dialog builder.
    CPaintManagerUI m_pm;
    std::string m_oldPath;
};

TEST_F(ControlRegistryTest, EveryFactoryRowCreatesItsClass) {
    const auto& names = RegisteredControlClassNames();
    // The count and the first and last names pin the table: adding or removing a row, or changing
    // its ends, fails here.
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names.front(), "CCircleProgressUI");
    EXPECT_EQ(names.back(), "CTavrinVE6533Device");
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        auto control = CControlFactory::Instance().CreateControl(name);
        ASSERT_NE(control, nullptr);
        // Class names drop the C prefix (IsClass also takes them with "UI" appended).
        std::string expected(name.substr(1));
        // For example "CCircleProgressUI" is checked as "CircleProgressUI".
        EXPECT_TRUE(control->IsClass(expected)) << control->GetClass();
    }
    // Reachable by tag or direct construction only.
    EXPECT_FALSE(CControlFactory::Instance().IsRegistered("CTavrinMouseDevice"));
    EXPECT_FALSE(CControlFactory::Instance().IsRegistered("CTavrinKeyboardDevice"));
}

// Every kind's page by its tag, and the page classes of the factory: each over its model.
TEST_F(ControlRegistryTest, EveryDevicePageComesWithItsModel) {
    // name is looked up as a tag when byTag is set, otherwise as a factory class name; className
    // is what GetClass must report; mousePage says whether the page is a CMousePageUI.
    struct Case {
        const char* name;
        bool byTag;
        const char* className;
        bool mousePage;
    };
    // Only the mouse tag gives a mouse page, though its class reports TavrinUSBDevice; the
    // factory's CTavrinUSBDevice gives a plain page.
    const Case cases[] = {
        {"TavrinMouseDevice", true, "TavrinUSBDevice", true},
        {"TavrinKeyboardDevice", true, "TavrinKeyboardDevice", false},
        {"TavrinMousePadDevice", true, "TavrinMousePadDevice", false},
        {"TavrinVE6533Device", true, "TavrinVE6533Device", false},
        {"CTavrinUSBDevice", false, "TavrinUSBDevice", false},
        {"CTavrinMousePadDevice", false, "TavrinMousePadDevice", false},
        {"CTavrinVE6533Device", false, "TavrinVE6533Device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CControlUI> control =
            c.byTag ? CreateControlForTag(c.name, m_pm)
                    : CControlFactory::Instance().CreateControl(c.name);
        const auto* page = dynamic_cast<const CDevicePageUI*>(control.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetClass(), c.className);
        EXPECT_EQ(dynamic_cast<const CMousePageUI*>(page) != nullptr, c.mousePage);
        // A mouse page's model must be a CTavrinMouseDevice; every other page's model is checked
        // with typeid, an exact match where the dynamic_cast would also accept a derived type.
        if (c.mousePage) {
            EXPECT_NE(dynamic_cast<const CTavrinMouseDevice*>(&page->Model()), nullptr);
        } else {
            EXPECT_EQ(typeid(page->Model()), typeid(CTavrinUSBDevice));
        }
    }
}

TEST_F(ControlRegistryTest, TagsCompareWithoutCase) {
    // Three casings of one tag all build the key button; an unknown tag and an empty one give
    // nullptr.
    for (const char* tag : {"DeviceKeyButton", "devicekeybutton", "DEVICEKEYBUTTON"}) {
        SCOPED_TRACE(tag);
        auto control = CreateControlForTag(tag, m_pm);
        EXPECT_NE(dynamic_cast<CDeviceKeyButtonUI*>(control.get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<CMousePageUI*>(CreateControlForTag("tavrinmousedevice", m_pm).get()),
              nullptr);
    EXPECT_EQ(CreateControlForTag("NoSuchTag", m_pm), nullptr);
    EXPECT_EQ(CreateControlForTag("", m_pm), nullptr);
}

TEST_F(ControlRegistryTest, NestedLayoutResolvesProgramClassesWithoutCallback) {
    // Creating the "keysetcontrolui" tag loads this file from the temporary skin; its root
    // supplies the panel's name. The child given by class name goes through the factory, and the
    // one given by tag does not.
    m_skin.Write("XML/CustomControlXML/KeySetControl.xml",
                 "<CKeySetControlUI name=\"KeySetControlItem\">"
                 "<CDeviceKeyButtonUI name=\"key_1\"/>"
                 "<DeviceKeyButton name=\"by_tag\"/>"
                 "</CKeySetControlUI>");
    auto root = CreateControlForTag("keysetcontrolui", m_pm);
    auto* panel = dynamic_cast<CKeySetControlUI*>(root.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsClass("KeySetControlUI"));
    EXPECT_EQ(panel->GetName(), "KeySetControlItem");
    // ASSERT first, so an empty panel ends the test before GetItemAt(0) is called.
    ASSERT_GE(panel->GetCount(), 1);
    EXPECT_NE(dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(0)), nullptr);
    // Tags are the main window's callback; a nested layout has none, so this one
    // builds nothing.
    EXPECT_EQ(panel->GetCount(), 1);
}

TEST_F(ControlRegistryTest, UnknownTagLeavesTheRestOfTheLayout) {
    CTagCallback callback(m_pm);
    CDialogBuilder builder;
    // With the tag callback, the unknown NoSuchThing is dropped together with its child "inside",
    // while the siblings after it still build. That leaves three children: "before", the lowercase
    // "circleprogress" ring and the mouse page.
    auto root = builder.Create(
        "<VerticalLayout name=\"page\">"
        "<Label name=\"before\"/>"
        "<NoSuchThing name=\"lost\"><Label name=\"inside\"/></NoSuchThing>"
        "<circleprogress name=\"ring\"/>"
        "<TavrinMouseDevice name=\"mouse\"/>"
        "</VerticalLayout>",
        {}, &callback, &m_pm);
    auto* page = dynamic_cast<CContainerUI*>(root.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCount(), 3);
    EXPECT_EQ(page->GetItemAt(0)->GetName(), "before");
    EXPECT_NE(dynamic_cast<CCircleProgressUI*>(page->GetItemAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<CMousePageUI*>(page->GetItemAt(2)), nullptr);
}

TEST(CircleProgressTest, SweepStaysWithinTheCircle) {
    struct Case {
        int min, max, value;
        double sweep;
    };
    // Half of 0..100 gives 180 degrees, all of it 360, none 0; an empty range (50..50) and a
    // reversed one (100..0) both give 0; 10 of 0..10 gives 360.
    for (const Case c : {Case{0, 100, 50, 180.0}, Case{0, 100, 100, 360.0}, Case{0, 100, 0, 0.0},
                         Case{50, 50, 50, 0.0}, Case{100, 0, 50, 0.0}, Case{0, 10, 10, 360.0}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        CCircleProgressUI ring;
        ring.SetMinValue(c.min);
        ring.SetMaxValue(c.max);
        ring.SetValue(c.value);
        EXPECT_DOUBLE_EQ(ring.SweepDegrees(), c.sweep);
    }
}

}  // namespace
