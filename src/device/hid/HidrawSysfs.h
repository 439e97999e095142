#pragma once
// What sysfs says about hidraw nodes: identity, interface number, USB version, the
// parsed report descriptor and the plug the node belongs to.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/hid/HidTypes.h"

struct HidrawNode {
    std::string name;  // "hidraw3"
    HidAttributes attributes;
    std::uint32_t interfaceNumber = 0;
    // Numbered as paths number them: a lone collection is 0 (its path has no "&col"),
    // several are 1..n in descriptor order.
    std::vector<HidCollectionCaps> collections;
    // The HID device's sysfs name and the node's device number, "0003:0C45:6656.000A
    // 243:1": the kernel counts the last part of the name up on every plug, so a device
    // plugged in again on the same node gets another one.
    std::string plugId;
};

// Names of the nodes under <sysRoot>/class/hidraw in numeric order. A missing folder is
// an empty listing (none was ever plugged in); false only when it cannot be read.
bool ListHidrawNames(const std::string& sysRoot, std::vector<std::string>& names);
// Nullopt when the node's uevent or report descriptor cannot be read or parsed.
std::optional<HidrawNode> DescribeHidrawNode(const std::string& sysRoot, const std::string& name);
