// The tables built from the kind rows must be the rows the program always had: slot
// indices, page order and every value depend on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "device/tables/DeviceKinds.h"
#include "device/tables/DeviceTables.h"

namespace {

// Each row names an interface by vendor, product, interface, collection, usage page and usage, and
// carries its kind code. Kinds 1, 2 and 3 each have a subKind 0 row on collection 4 with usage
// page 0xFF1C and a subKind 255 row on collection 3 with usage page 0x000C. Kind 7 has one row, on
// interface 3, and only kind 2's rows carry a vendor and product.
TEST(DeviceKinds, TheDeviceTypeRowsAreTheKindsInterfacesByKindCode) {
    struct Row {
        std::uint16_t vendorId, productId;
        std::uint32_t interfaceNumber, collectionNumber;
        std::uint16_t usagePage, usage, kindCode, subKind, companionFlag, companionRow;
    };
    const Row expected[] = {
        {0x0000, 0x0000, 1, 4, 0xFF1C, 0x0092, 1, 0, 0, 0},
        {0x0000, 0x0000, 1, 3, 0x000C, 0x0001, 1, 255, 0, 0},
        {0x0C45, 0x6656, 1, 4, 0xFF1C, 0x0092, 2, 0, 0, 0},
        {0x0C45, 0x6656, 1, 3, 0x000C, 0x0001, 2, 255, 0, 0},
        {0x0000, 0x0000, 1, 4, 0xFF1C, 0x0092, 3, 0, 0, 0},
        {0x0000, 0x0000, 1, 3, 0x000C, 0x0001, 3, 255, 0, 0},
        {0x0000, 0x0000, 3, 0, 0x000C, 0x0001, 7, 0, 0, 0},
    };
    // The count is asserted first so the indexed loop never reads past kDeviceTypeRows.
    ASSERT_EQ(kDeviceTypeRowCount, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const DeviceTypeRow& row = kDeviceTypeRows[i];
        const Row& want = expected[i];
        EXPECT_EQ(row.vendorId, want.vendorId);
        EXPECT_EQ(row.productId, want.productId);
        EXPECT_EQ(row.interfaceNumber, want.interfaceNumber);
        EXPECT_EQ(row.collectionNumber, want.collectionNumber);
        EXPECT_EQ(row.usagePage, want.usagePage);
        EXPECT_EQ(row.usage, want.usage);
        EXPECT_EQ(row.kindCode, want.kindCode);
        EXPECT_EQ(row.subKind, want.subKind);
        EXPECT_EQ(row.companionFlag, want.companionFlag);
        EXPECT_EQ(row.companionRow, want.companionRow);
    }
}

// Kind row i and device-page row i describe the same kind. The entry layout, tab group, power
// container and light stem are the same in every row, and only the mouse row carries a vendor and
// product.
TEST(DeviceKinds, TheKindAndDevicePageRowsFollowTheKindTable) {
    struct Row {
        std::string_view kindName;
        int deviceIndex;
        std::uint16_t vendorId, productId, kindCode;
        int ledCount, keyCount;
        std::string_view pageLayout;
    };
    const Row expected[] = {
        {"mouse", 1, 0x0C45, 0x6656, 2, 8, 8, "XML\\DeviceXml\\mousedevice.xml"},
        {"keyboard", 0, 0, 0, 1, 126, 126, "XML\\DeviceXml\\keyboarddevice.xml"},
        {"MousePad", 2, 0, 0, 3, 15, 0, "XML\\DeviceXml\\mousepaddevice.xml"},
        {"HD", 3, 0, 0, 7, 13, 0, "XML\\DeviceXml\\ve6533device.xml"},
    };
    ASSERT_EQ(kKindPageRowCount, std::size(expected));
    // Both tables must have the expected length, since the loop indexes them in step.
    ASSERT_EQ(std::size(kDevicePageRows), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const KindPageRow& kind = kKindPageRows[i];
        const DevicePageRow& page = kDevicePageRows[i];
        const Row& want = expected[i];
        EXPECT_EQ(kind.entryLayout, "XML\\CustomControlXML\\DeviceOption.xml");
        EXPECT_EQ(kind.tabGroup, "tab_header_device");
        EXPECT_EQ(kind.powerContainer, "device_power_switch");
        EXPECT_EQ(kind.kindName, want.kindName);
        EXPECT_EQ(kind.deviceIndex, want.deviceIndex);
        EXPECT_EQ(kind.vendorId, want.vendorId);
        EXPECT_EQ(kind.productId, want.productId);
        EXPECT_EQ(kind.kindCode, want.kindCode);
        EXPECT_EQ(kind.subKind, 0);
        EXPECT_EQ(page.ledCount, want.ledCount);
        EXPECT_EQ(page.keyCount, want.keyCount);
        EXPECT_EQ(page.powerState, 0);
        EXPECT_EQ(page.spare, -1);
        EXPECT_EQ(page.pageLayout, want.pageLayout);
        EXPECT_EQ(page.lightConfigStem, "velko_light");
    }
}

// What the rest of the program asks of a kind, the wireless mouse as the mouse.
TEST(DeviceKinds, EveryKindHasItsDescription) {
    // Mouse and wireless mouse share row 0 and everything except the control name, which comes
    // from ctlWirelessName for the wireless kind. The headset has no attach or detach text.
    struct Case {
        DeviceKind kind;
        int row;
        std::string_view pageTag, pageClass;
        const char* attached;
        const char* detached;
        std::string_view ctlName;
        bool wireless;
        bool keyDpiPage, followsLight, refreshesOnLanguage, guardsLeftButton, paintsKeys;
    };
    const Case cases[] = {
        {DeviceKind::Mouse, 0, "TavrinMouseDevice", "TavrinUSBDevice", "添加一个鼠标设备",
         "删除一个鼠标设备", "mouse", false, true, true, true, true, false},
        {DeviceKind::WirelessMouse, 0, "TavrinMouseDevice", "TavrinUSBDevice", "添加一个鼠标设备",
         "删除一个鼠标设备", "wireless mouse", true, true, true, true, true, false},
        {DeviceKind::Keyboard, 1, "TavrinKeyboardDevice", "TavrinKeyboardDevice",
         "添加一个键盘设备", "删除一个键盘设备", "keyboard", false, true, true, true, false, true},
        {DeviceKind::MousePad, 2, "TavrinMousePadDevice", "TavrinMousePadDevice",
         "添加一个鼠标垫设备", "删除一个鼠标垫设备", "mousepad", false, false, true, false, false,
         false},
        {DeviceKind::Headset, 3, "TavrinVE6533Device", "TavrinVE6533Device", nullptr, nullptr,
         "headset", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindCode(c.kind));
        EXPECT_EQ(KindRow(c.kind), c.row);
        const DeviceKindInfo* info = KindInfo(c.kind);
        ASSERT_NE(info, nullptr);
        // KindInfo returns the address of the kind's row in kDeviceKinds, and KindInfoOfCode must
        // return that same pointer for the kind's code.
        EXPECT_EQ(info, &kDeviceKinds[c.row]);
        EXPECT_EQ(KindInfoOfCode(KindCode(c.kind)), info);
        EXPECT_EQ(IsWirelessKind(c.kind), c.wireless);
        EXPECT_EQ(info->pageTag, c.pageTag);
        EXPECT_EQ(info->pageClass, c.pageClass);
        // A null expected text means the description must hold a null pointer, not an empty
        // string.
        if (c.attached == nullptr) {
            EXPECT_EQ(info->attachedText, nullptr);
            EXPECT_EQ(info->detachedText, nullptr);
        } else {
            ASSERT_NE(info->attachedText, nullptr);
            ASSERT_NE(info->detachedText, nullptr);
            EXPECT_STREQ(info->attachedText, c.attached);
            EXPECT_STREQ(info->detachedText, c.detached);
        }
        EXPECT_EQ(c.wireless ? info->ctlWirelessName : info->ctlName, c.ctlName);
        EXPECT_EQ(info->flags.hasKeyDpiPage, c.keyDpiPage);
        EXPECT_EQ(info->flags.followsLightControl, c.followsLight);
        EXPECT_EQ(info->flags.refreshesOnLanguage, c.refreshesOnLanguage);
        EXPECT_EQ(info->flags.guardsLeftButton, c.guardsLeftButton);
        EXPECT_EQ(info->flags.paintsKeysOnLightingPage, c.paintsKeys);
    }
}

TEST(DeviceKinds, CodesOfNoKindHaveNoDescription) {
    // None of these codes is a kind. 0x10002 has 2 in its low 16 bits, so a lookup that kept only
    // those bits would wrongly find the mouse.
    for (const int code : {-1, 0, 4, 5, 8, 0x10002}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(KindInfoOfCode(code), nullptr);
    }
}

// The page lookup maps a wireless kind to its wired kind; a code past 16 bits must not
// fold onto one.
TEST(DeviceKinds, ThePageLookupMapsOnlyRealKinds) {
    struct Case {
        std::uint32_t kindCode;
        int row;
    };
    // All lookups use the mouse row's vendor 0x0C45, product 0x6656 and kSubKindCommand. Codes
    // whose low 16 bits are 2 or 6 but with higher bits set must give -1, meaning no row.
    for (const Case c : {Case{kKindMouse, 0}, Case{kKindWirelessMouse, 0}, Case{0x10002, -1},
                         Case{0x10006, -1}, Case{0x80000002u, -1}, Case{0xFFFFFFFFu, -1}}) {
        SCOPED_TRACE(c.kindCode);
        EXPECT_EQ(FindKindPageRow(0x0C45, 0x6656, c.kindCode, kSubKindCommand), c.row);
    }
}

}  // namespace
