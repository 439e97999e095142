/*
 * Turns HID interface identities into rows of the device tables. MatchDeviceType finds an
 * interface's device-type row, DeviceIdentity copies that row, and KindPageRowForType goes from a
 * type row to its kind page row through FindKindPageRow.
 */
#include "device/tables/DeviceTables.h"

#include <optional>

int MatchDeviceType(const HidInterfaceId& id) {
    for (std::size_t i = 0; i < kDeviceTypeRowCount; ++i) {
        const DeviceTypeRow& row = kDeviceTypeRows[i];
        // Rows without ids are skipped, so a placeholder never matches; the first matching row
        // wins.
        if (HasIds(row) && row == id) return static_cast<int>(i);
    }
    return -1;
}

DeviceIdentity DeviceIdentity::FromRow(const DeviceTypeRow& row) {
    DeviceIdentity identity;
    // Copies only the interface ids; connected, path and version keep their defaults.
    static_cast<HidInterfaceId&>(identity) = row;
    identity.kindCode = row.kindCode;
    identity.subKind = row.subKind;
    identity.companionFlag = row.companionFlag;
    identity.companionRow = row.companionRow;
    return identity;
}

bool DeviceIdentity::SameDevice(const DeviceIdentity& other) const {
    return vendorId == other.vendorId && productId == other.productId &&
           kindCode == other.kindCode && subKind == other.subKind;
}

int FindKindPageRow(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t kindCode,
                    std::uint32_t subKind) {
    // A wireless kind looks up as its wired kind.
    if (const DeviceKindInfo* kind = KindInfoOfCode(static_cast<int>(kindCode)))
        kindCode = KindCode(kind->kind);
    for (std::size_t i = 0; i < kKindPageRowCount; ++i) {
        const KindPageRow& row = kKindPageRows[i];
        if (row.vendorId == vendorId && row.productId == productId && row.kindCode == kindCode &&
            row.subKind == subKind)
            return static_cast<int>(i);
    }
    return -1;
}

int KindPageRowForType(std::size_t typeRow, std::uint32_t subKind) {
    if (typeRow >= kDeviceTypeRowCount) return -1;
    const DeviceTypeRow& row = kDeviceTypeRows[typeRow];
    const DeviceTypeRow* ids = &row;
    const std::optional<DeviceKind> kind = DeviceKindFromCode(row.kindCode);
    // The kind code stays 6 here; FindKindPageRow turns it into 2.
    if (kind && IsWirelessKind(*kind) && row.companionFlag != 0) {
        if (row.companionRow >= kDeviceTypeRowCount) return -1;
        ids = &kDeviceTypeRows[row.companionRow];
    }
    return FindKindPageRow(ids->vendorId, ids->productId, row.kindCode, subKind);
}
