#pragma once
// Which HID interfaces belong to which device kind. A device's command interface and its
// notification interface are two rows of the device-type table.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/tables/DeviceKinds.h"
#include "model/HidInterfaceId.h"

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

namespace tables_detail {

constexpr std::size_t InterfaceCount() {
    std::size_t count = 0;
    for (const DeviceKindInfo& kind : kDeviceKinds) count += kind.notification ? 2 : 1;
    return count;
}

constexpr DeviceTypeRow TypeRow(const DeviceKindInfo& kind, const KindInterface& interface,
                                std::uint16_t subKind) {
    return {{kind.vendorId, kind.productId, interface.interfaceNumber, interface.collectionNumber,
             interface.usagePage, interface.usage},
            KindCode(kind.kind),
            subKind,
            interface.companionFlag,
            interface.companionRow};
}

// By kind code, each kind's command interface before its notification interface.
constexpr std::array<DeviceTypeRow, InterfaceCount()> BuildDeviceTypeRows() {
    std::array<const DeviceKindInfo*, kDeviceKindCount> byCode{};
    for (std::size_t i = 0; i < kDeviceKindCount; ++i) byCode[i] = &kDeviceKinds[i];
    std::ranges::sort(byCode, {}, [](const DeviceKindInfo* kind) { return KindCode(kind->kind); });
    std::array<DeviceTypeRow, InterfaceCount()> rows{};
    std::size_t at = 0;
    for (const DeviceKindInfo* kind : byCode) {
        rows[at++] = TypeRow(*kind, kind->command, kSubKindCommand);
        if (kind->notification)
            rows[at++] = TypeRow(*kind, *kind->notification, kSubKindNotification);
    }
    return rows;
}

}  // namespace tables_detail

// Only the mouse rows carry real ids; the others match no device.
inline constexpr std::array<DeviceTypeRow, tables_detail::InterfaceCount()> kDeviceTypeRows =
    tables_detail::BuildDeviceTypeRows();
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
    std::uint16_t version = 0;  // the HID release number of the connected device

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

// One row per kind, in kDeviceKinds' order.
inline constexpr std::array<KindPageRow, kDeviceKindCount> kKindPageRows = [] {
    std::array<KindPageRow, kDeviceKindCount> rows{};
    for (std::size_t i = 0; i < kDeviceKindCount; ++i) {
        const DeviceKindInfo& kind = kDeviceKinds[i];
        rows[i] = {kind.entryLayout, kind.tabGroup,       kind.powerContainer,
                   kind.kindName,    kind.deviceIndex,    kind.vendorId,
                   kind.productId,   KindCode(kind.kind), kSubKindCommand};
    }
    return rows;
}();
inline constexpr std::size_t kKindPageRowCount = std::size(kKindPageRows);

// The kind page row with these four values (a wireless kind looks up as its wired kind, 6
// as 2); -1 when none has them.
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

inline constexpr std::array<DevicePageRow, kDeviceKindCount> kDevicePageRows = [] {
    std::array<DevicePageRow, kDeviceKindCount> rows{};
    for (std::size_t i = 0; i < kDeviceKindCount; ++i) {
        const DeviceKindInfo& kind = kDeviceKinds[i];
        rows[i] = {kind.ledCount, kind.keyCount,   kind.powerState,
                   kind.spare,    kind.pageLayout, kind.lightConfigStem};
    }
    return rows;
}();
static_assert(std::size(kDevicePageRows) == kKindPageRowCount);
