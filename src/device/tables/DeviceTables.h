#pragma once
// Which HID interfaces belong to which device kind. A device's command interface and its
// notification interface are two rows of the device-type table.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/HidInterfaceId.h"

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

// Sub-kinds: which of the device's channels an interface is opened as.
inline constexpr std::uint16_t kSubKindCommand = 0;
inline constexpr std::uint16_t kSubKindNotification = 255;

struct DeviceTypeRow : HidInterfaceId {
    std::uint16_t kindCode;
    std::uint16_t subKind;
    // In wireless mode a non-zero flag takes the page tables' vendor and product id from
    // the companion row.
    std::uint16_t companionFlag;
    std::uint16_t companionRow;

    // The base's == would ignore the kind; compare the fields that count.
    bool operator==(const DeviceTypeRow&) const = delete;
};

// Only the mouse rows carry real ids; the others match no device.
inline constexpr DeviceTypeRow kDeviceTypeRows[] = {
    {{0x0000, 0x0000, 1, 4, 0xFF1C, 0x0092}, KindCode(DeviceKind::Keyboard), kSubKindCommand, 0, 0},
    {{0x0000, 0x0000, 1, 3, 0x000C, 0x0001},
     KindCode(DeviceKind::Keyboard),
     kSubKindNotification,
     0,
     0},
    {{0x0C45, 0x6656, 1, 4, 0xFF1C, 0x0092}, KindCode(DeviceKind::Mouse), kSubKindCommand, 0, 0},
    {{0x0C45, 0x6656, 1, 3, 0x000C, 0x0001},
     KindCode(DeviceKind::Mouse),
     kSubKindNotification,
     0,
     0},
    {{0x0000, 0x0000, 1, 4, 0xFF1C, 0x0092}, KindCode(DeviceKind::MousePad), kSubKindCommand, 0, 0},
    {{0x0000, 0x0000, 1, 3, 0x000C, 0x0001},
     KindCode(DeviceKind::MousePad),
     kSubKindNotification,
     0,
     0},
    {{0x0000, 0x0000, 3, 0, 0x000C, 0x0001}, KindCode(DeviceKind::Headset), kSubKindCommand, 0, 0},
};
inline constexpr std::size_t kDeviceTypeRowCount = std::size(kDeviceTypeRows);
// Every row's code converts, so a row's kind is never missing.
static_assert([] {
    for (const DeviceTypeRow& row : kDeviceTypeRows)
        if (!DeviceKindFromCode(row.kindCode)) return false;
    return true;
}());

// A row without ids is a placeholder for a kind not sold yet, not a wildcard.
constexpr bool HasIds(const DeviceTypeRow& row) {
    return row.vendorId != 0 || row.productId != 0;
}

// The first row with ids whose interface identity equals `id`; -1 when none does.
int MatchDeviceType(const HidInterfaceId& id);

// ---- Device identity ----

// A copy of one device-type row as a device object and the main window's slot list keep
// it: the row's values, whether the interface is attached, and the interface's path.
struct DeviceIdentity : HidInterfaceId {
    std::uint16_t kindCode = 0;
    std::uint16_t subKind = 0;
    std::uint16_t connected = 0;
    std::uint16_t companionFlag = 0;
    std::uint16_t companionRow = 0;
    std::string path;

    // Row r of the device-type table, not connected, with an empty path.
    static DeviceIdentity FromRow(const DeviceTypeRow& row);
    // Two identities name the same device when vendor id, product id, kind code and
    // sub-kind are equal; the other fields (path, connected flag, ...) do not count.
    bool SameDevice(const DeviceIdentity& other) const;
    // The base's == would ignore kind and path; use SameDevice or compare the ids.
    bool operator==(const DeviceIdentity&) const = delete;
};

// ---- Kind page table: one row per device kind shown in the selector ----

struct KindPageRow {
    std::string_view entryLayout;     // the selector entry's layout
    std::string_view tabGroup;        // option group of the selector entries
    std::string_view powerContainer;  // tab layout holding the power panels
    std::string_view kindName;        // names the profile folder and default profile
    int deviceIndex;                  // handed to SetDeviceIndex
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t kindCode;
    std::uint16_t subKind;
};

inline constexpr std::string_view kDeviceOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
inline constexpr std::string_view kDeviceTabGroup = "tab_header_device";
inline constexpr std::string_view kDevicePowerContainer = "device_power_switch";

inline constexpr KindPageRow kKindPageRows[] = {
    {kDeviceOptionLayout, kDeviceTabGroup, kDevicePowerContainer, "mouse", 1, 0x0C45, 0x6656,
     KindCode(DeviceKind::Mouse), kSubKindCommand},
    {kDeviceOptionLayout, kDeviceTabGroup, kDevicePowerContainer, "keyboard", 0, 0, 0,
     KindCode(DeviceKind::Keyboard), kSubKindCommand},
    {kDeviceOptionLayout, kDeviceTabGroup, kDevicePowerContainer, "MousePad", 2, 0, 0,
     KindCode(DeviceKind::MousePad), kSubKindCommand},
    {kDeviceOptionLayout, kDeviceTabGroup, kDevicePowerContainer, "HD", 3, 0, 0,
     KindCode(DeviceKind::Headset), kSubKindCommand},
};
inline constexpr std::size_t kKindPageRowCount = std::size(kKindPageRows);

// The kind page row with these four values (kind 6 looks up as 2); -1 when none has them.
int FindKindPageRow(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t kindCode,
                    std::uint32_t subKind);
// The kind page row of device-type row `typeRow` with sub-kind `subKind`, as the main window
// looks it up when it builds a kind's page: kind 6 counts as 2, and a kind 6 row with a
// non-zero companion flag takes vendor and product id from its companion row. -1 when
// none matches or `typeRow` (or its companion) is outside the table.
int KindPageRowForType(std::size_t typeRow, std::uint32_t subKind);

// ---- Device page table: indexed by the kind page row ----

struct DevicePageRow {
    int ledCount;
    int keyCount;
    int powerState;  // initial power state
    int spare;       // handed to the device kind unchanged
    std::string_view pageLayout;
    std::string_view lightConfigStem;  // + ".config" names the kind's light configuration
};

inline constexpr DevicePageRow kDevicePageRows[] = {
    {8, 8, 0, -1, "XML\\DeviceXml\\mousedevice.xml", "velko_light"},
    {126, 126, 0, -1, "XML\\DeviceXml\\keyboarddevice.xml", "velko_light"},
    {15, 0, 0, -1, "XML\\DeviceXml\\mousepaddevice.xml", "velko_light"},
    {13, 0, 0, -1, "XML\\DeviceXml\\ve6533device.xml", "velko_light"},
};
static_assert(std::size(kDevicePageRows) == kKindPageRowCount);
