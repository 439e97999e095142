#pragma once
// One row per device kind: its HID interfaces, its selector entry, its page in the skin,
// its texts and what it does differently. The device-type, kind page and device page
// tables (DeviceTables.h) are built from these rows. A new kind is its folders, one row
// here and its case in MakeDevicePage (src/pages/DevicePages.h).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

enum class DeviceKind : std::uint16_t {
    Keyboard = 1,
    Mouse = 2,
    MousePad = 3,
    WirelessMouse = 6,  // a mouse on its wireless receiver
    Headset = 7,
};

constexpr std::uint16_t KindCode(DeviceKind kind) {
    return static_cast<std::uint16_t>(kind);
}

// Nothing for a code no kind has.
constexpr std::optional<DeviceKind> DeviceKindFromCode(int code) {
    // Out of range the cast would wrap onto a real kind.
    if (code < 0 || code > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    const auto kind = static_cast<DeviceKind>(code);
    switch (kind) {
        case DeviceKind::Keyboard:
        case DeviceKind::Mouse:
        case DeviceKind::MousePad:
        case DeviceKind::WirelessMouse:
        case DeviceKind::Headset:
            return kind;
    }
    return std::nullopt;
}

// Raw codes, for code that still compares kind codes as integers.
inline constexpr std::uint16_t kKindKeyboard = KindCode(DeviceKind::Keyboard);
inline constexpr std::uint16_t kKindMouse = KindCode(DeviceKind::Mouse);
inline constexpr std::uint16_t kKindMousePad = KindCode(DeviceKind::MousePad);
inline constexpr std::uint16_t kKindWirelessMouse = KindCode(DeviceKind::WirelessMouse);
inline constexpr std::uint16_t kKindHeadset = KindCode(DeviceKind::Headset);

inline constexpr std::string_view kDeviceOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
inline constexpr std::string_view kDeviceTabGroup = "tab_header_device";
inline constexpr std::string_view kDevicePowerContainer = "device_power_switch";
// The base page's class; the mouse's page keeps it.
inline constexpr std::string_view kBasePageClass = "TavrinUSBDevice";

// One HID interface of a kind: which interface and top-level collection of the device,
// and that collection's usage; the companion fields only where they are set.
struct KindInterface {
    std::uint32_t interfaceNumber = 0;
    std::uint32_t collectionNumber = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    // In wireless mode a non-zero flag takes the page tables' vendor and product id from
    // the companion row of the device-type table.
    std::uint16_t companionFlag = 0;
    std::uint16_t companionRow = 0;
};

// What a kind does differently from the others.
struct KindFlags {
    // Function page 4 is the kind's key and DPI page; other kinds show a key page tab.
    bool hasKeyDpiPage = false;
    // Follows the main window's light-control and window-active flags.
    bool followsLightControl = false;
    // Its panels are refreshed when the language changes.
    bool refreshesOnLanguage = false;
    // A click on the key page leaves the only key holding the left button alone.
    bool guardsLeftButton = false;
    // A key click on the lighting page goes to the page, which paints the custom key.
    bool paintsKeysOnLightingPage = false;
};

struct DeviceKindInfo {
    DeviceKind kind = DeviceKind::Mouse;
    // The same kind on its wireless receiver: no row of its own, it counts as this one.
    std::optional<DeviceKind> wirelessKind = std::nullopt;
    std::string_view kindName;  // names the profile folder and default profile
    int deviceIndex = 0;        // handed to SetDeviceIndex
    // Zero ids: a kind not sold yet, whose interfaces match no device.
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    KindInterface command;
    std::optional<KindInterface> notification = std::nullopt;
    std::string_view entryLayout;     // the selector entry's layout
    std::string_view tabGroup;        // option group of the selector entries
    std::string_view powerContainer;  // tab layout holding the power panels
    std::string_view pageLayout;
    int ledCount = 0;
    int keyCount = 0;
    int powerState = 0;                // initial power state
    int spare = 0;                     // handed to the device kind unchanged
    std::string_view lightConfigStem;  // + ".config" names the kind's light configuration
    std::string_view pageTag;          // the page's tag in the skin
    std::string_view pageClass;        // what the skin and the tests know the page by
    // Diagnostic lines when a device of the kind comes and goes; null writes none.
    const char* attachedText = nullptr;
    const char* detachedText = nullptr;
    const char* ctlName = nullptr;          // the ctl tool's name for the kind
    const char* ctlWirelessName = nullptr;  // ... and for its wireless kind
    KindFlags flags = {};
};

// In the order of the selector's entries and pages.
inline constexpr DeviceKindInfo kDeviceKinds[] = {
    {
        .kind = DeviceKind::Mouse,
        .wirelessKind = DeviceKind::WirelessMouse,
        .kindName = "mouse",
        .deviceIndex = 1,
        .vendorId = 0x0C45,
        .productId = 0x6656,
        .command = {1, 4, 0xFF1C, 0x0092},
        .notification = KindInterface{1, 3, 0x000C, 0x0001},
        .entryLayout = kDeviceOptionLayout,
        .tabGroup = kDeviceTabGroup,
        .powerContainer = kDevicePowerContainer,
        .pageLayout = "XML\\DeviceXml\\mousedevice.xml",
        .ledCount = 8,
        .keyCount = 8,
        .powerState = 0,
        .spare = -1,
        .lightConfigStem = "velko_light",
        .pageTag = "TavrinMouseDevice",
        .pageClass = kBasePageClass,
        .attachedText = "添加一个鼠标设备",
        .detachedText = "删除一个鼠标设备",
        .ctlName = "mouse",
        .ctlWirelessName = "wireless mouse",
        .flags = {.hasKeyDpiPage = true,
                  .followsLightControl = true,
                  .refreshesOnLanguage = true,
                  .guardsLeftButton = true},
    },
    {
        .kind = DeviceKind::Keyboard,
        .kindName = "keyboard",
        .deviceIndex = 0,
        .command = {1, 4, 0xFF1C, 0x0092},
        .notification = KindInterface{1, 3, 0x000C, 0x0001},
        .entryLayout = kDeviceOptionLayout,
        .tabGroup = kDeviceTabGroup,
        .powerContainer = kDevicePowerContainer,
        .pageLayout = "XML\\DeviceXml\\keyboarddevice.xml",
        .ledCount = 126,
        .keyCount = 126,
        .powerState = 0,
        .spare = -1,
        .lightConfigStem = "velko_light",
        .pageTag = "TavrinKeyboardDevice",
        .pageClass = "TavrinKeyboardDevice",
        .attachedText = "添加一个键盘设备",
        .detachedText = "删除一个键盘设备",
        .ctlName = "keyboard",
        .flags = {.hasKeyDpiPage = true,
                  .followsLightControl = true,
                  .refreshesOnLanguage = true,
                  .paintsKeysOnLightingPage = true},
    },
    {
        .kind = DeviceKind::MousePad,
        .kindName = "MousePad",
        .deviceIndex = 2,
        .command = {1, 4, 0xFF1C, 0x0092},
        .notification = KindInterface{1, 3, 0x000C, 0x0001},
        .entryLayout = kDeviceOptionLayout,
        .tabGroup = kDeviceTabGroup,
        .powerContainer = kDevicePowerContainer,
        .pageLayout = "XML\\DeviceXml\\mousepaddevice.xml",
        .ledCount = 15,
        .keyCount = 0,
        .powerState = 0,
        .spare = -1,
        .lightConfigStem = "velko_light",
        .pageTag = "TavrinMousePadDevice",
        .pageClass = "TavrinMousePadDevice",
        .attachedText = "添加一个鼠标垫设备",
        .detachedText = "删除一个鼠标垫设备",
        .ctlName = "mousepad",
        .flags = {.followsLightControl = true},
    },
    {
        .kind = DeviceKind::Headset,
        .kindName = "HD",
        .deviceIndex = 3,
        // The headset has no notification interface.
        .command = {3, 0, 0x000C, 0x0001},
        .entryLayout = kDeviceOptionLayout,
        .tabGroup = kDeviceTabGroup,
        .powerContainer = kDevicePowerContainer,
        .pageLayout = "XML\\DeviceXml\\ve6533device.xml",
        .ledCount = 13,
        .keyCount = 0,
        .powerState = 0,
        .spare = -1,
        .lightConfigStem = "velko_light",
        .pageTag = "TavrinVE6533Device",
        .pageClass = "TavrinVE6533Device",
        .ctlName = "headset",
    },
};
inline constexpr std::size_t kDeviceKindCount = std::size(kDeviceKinds);

// The row of `kind` in kDeviceKinds (a wireless kind gives its wired kind's row); -1 when
// no row has it.
constexpr int KindRow(DeviceKind kind) {
    for (std::size_t i = 0; i < kDeviceKindCount; ++i)
        if (kDeviceKinds[i].kind == kind || kDeviceKinds[i].wirelessKind == kind)
            return static_cast<int>(i);
    return -1;
}

// The description of `kind`; the wireless mouse gives the mouse's. Never null: every kind
// has a row (DeviceKinds.cpp checks).
constexpr const DeviceKindInfo* KindInfo(DeviceKind kind) {
    const int row = KindRow(kind);
    return row >= 0 ? &kDeviceKinds[row] : nullptr;
}

// The description of a raw kind code; null for a code no kind has.
constexpr const DeviceKindInfo* KindInfoOfCode(int code) {
    const std::optional<DeviceKind> kind = DeviceKindFromCode(code);
    return kind ? KindInfo(*kind) : nullptr;
}

// True for a kind that is another kind on its wireless receiver.
constexpr bool IsWirelessKind(DeviceKind kind) {
    const DeviceKindInfo* info = KindInfo(kind);
    return info != nullptr && info->wirelessKind == kind;
}
