#pragma once
// Which HID interface something is: the ids of its device, which interface and top-level
// collection of it, and that collection's usage. A device-type row asks for one, a probe
// finds one, the simulator plugs one in.
#include <cstdint>

struct HidInterfaceId {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // As wide as a device path's markers, so an odd number never folds onto a real one.
    std::uint32_t interfaceNumber = 0;
    std::uint32_t collectionNumber = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    friend bool operator==(const HidInterfaceId&, const HidInterfaceId&) = default;
};
