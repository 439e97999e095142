/*
 * Checks that the device-type table matches only exact interface identities, that an identity
 * built from a row takes the row's interface and kind fields with no connection state, and that
 * kind codes convert both ways while unknown codes give no kind. The static_asserts fix which of
 * these types may be compared with ==.
 */
#include <gtest/gtest.h>

#include <concepts>
#include <limits>
#include <optional>

#include "device/tables/DeviceTables.h"
#include "model/HidInterfaceId.h"

namespace {

// The structs built on the identity carry more than it; their == must not quietly
// compare only the base.
static_assert(std::equality_comparable<HidInterfaceId>);
// With no == of their own, a row or an identity can only be compared through its HidInterfaceId
// base or field by field, as the tests below do.
static_assert(!std::equality_comparable<DeviceTypeRow>);
static_assert(!std::equality_comparable<DeviceIdentity>);

// Each identity is vendor, product, interface, collection, usage page and usage; `row` is the
// table index MatchDeviceType must return, or -1 for no match. Each negative case changes one
// field of row 2 or row 3.
TEST(DeviceTables, OnlyTheMouseInterfacesMatch) {
    struct Case {
        const char* name;
        HidInterfaceId id;
        int row;
    };
    const Case cases[] = {
        {"mouse commands", {0x0C45, 0x6656, 1, 4, 0xFF1C, 0x0092}, 2},
        {"mouse notifications", {0x0C45, 0x6656, 1, 3, 0x000C, 0x0001}, 3},
        {"other collection", {0x0C45, 0x6656, 1, 2, 0xFF1C, 0x0092}, -1},
        {"other interface", {0x0C45, 0x6656, 0, 4, 0xFF1C, 0x0092}, -1},
        {"other usage page", {0x0C45, 0x6656, 1, 4, 0xFF00, 0x0092}, -1},
        {"other usage", {0x0C45, 0x6656, 1, 3, 0x000C, 0x0002}, -1},
        {"other product", {0x0C45, 0x6657, 1, 4, 0xFF1C, 0x0092}, -1},
        {"other vendor", {0x0C46, 0x6656, 1, 4, 0xFF1C, 0x0092}, -1},
        // Numbers past 16 bits must not fold onto the row's.
        {"interface past 16 bits", {0x0C45, 0x6656, 0x10001, 4, 0xFF1C, 0x0092}, -1},
        {"collection past 16 bits", {0x0C45, 0x6656, 1, 0x10004, 0xFF1C, 0x0092}, -1},
        // Rows of kinds without ids are placeholders, not wildcards.
        {"zero ids, keyboard shape", {0, 0, 1, 4, 0xFF1C, 0x0092}, -1},
        {"zero ids, headset shape", {0, 0, 3, 0, 0x000C, 0x0001}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchDeviceType(c.id), c.row);
    }
}

// Row 3 is the mouse notification row. The new identity must start unconnected and without a path,
// since FromRow only copies table data.
TEST(DeviceTables, AnIdentityTakesTheRowsInterfaceAndKind) {
    const DeviceTypeRow& row = kDeviceTypeRows[3];
    const DeviceIdentity identity = DeviceIdentity::FromRow(row);
    // The cast picks HidInterfaceId's ==; `row` converts to the same base, so only the interface
    // fields are compared.
    EXPECT_EQ(static_cast<const HidInterfaceId&>(identity), row);
    EXPECT_EQ(identity.kindCode, row.kindCode);
    EXPECT_EQ(identity.subKind, row.subKind);
    EXPECT_EQ(identity.companionFlag, row.companionFlag);
    EXPECT_EQ(identity.companionRow, row.companionRow);
    EXPECT_EQ(identity.connected, 0);
    EXPECT_TRUE(identity.path.empty());
}

// The round trip through KindCode is checked only for known codes. 0x10001 and 0x10002 would
// become 1 and 2 if the code were cut to 16 bits.
TEST(DeviceKinds, CodesConvertBothWaysAndUnknownCodesGiveNothing) {
    struct Case {
        int code;
        std::optional<DeviceKind> kind;
    };
    const Case cases[] = {
        {1, DeviceKind::Keyboard},
        {2, DeviceKind::Mouse},
        {3, DeviceKind::MousePad},
        {6, DeviceKind::WirelessMouse},
        {7, DeviceKind::Headset},
        {0, std::nullopt},
        {4, std::nullopt},
        {5, std::nullopt},
        {8, std::nullopt},
        {-1, std::nullopt},
        {std::numeric_limits<int>::min(), std::nullopt},
        {0xFFFF, std::nullopt},
        // Past 16 bits: must not wrap onto keyboard and mouse.
        {0x10001, std::nullopt},
        {0x10002, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DeviceKindFromCode(c.code), c.kind);
        if (c.kind) {
            EXPECT_EQ(KindCode(*c.kind), c.code);
        }
    }
}

// These raw constants must equal the codes the kinds convert to in the test above.
TEST(DeviceKinds, TheRawCodesAreTheKindsCodes) {
    EXPECT_EQ(kKindKeyboard, 1);
    EXPECT_EQ(kKindMouse, 2);
    EXPECT_EQ(kKindMousePad, 3);
    EXPECT_EQ(kKindWirelessMouse, 6);
    EXPECT_EQ(kKindHeadset, 7);
}

}  // namespace
