/*
 * Builds the simulated mouse as the virtual bus shows it: a plain information block, two interface
 * descriptions and the call that plugs them. Both interfaces start from the same identity in
 * MouseInterface and differ only in collection, usage, report lengths and descriptor. PlugMouse
 * registers the notification interface first, then the command interface, whose handler passes
 * output reports to the CSimDevice. If the second plug fails, the first is undone, so no
 * half-plugged mouse is left behind.
 */
#include "sim/MouseSim.h"

namespace {

// Report id 4, 63 bytes in and out.
constexpr std::uint8_t kCommandDescriptor[] = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0x00, 0xFF,
    0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
// Report id 1, one 16-bit consumer usage.
constexpr std::uint8_t kNotificationDescriptor[] = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x03,
    0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};

// Fields shared by both interfaces; callers fill in the collection, usage page, report lengths and
// descriptor afterwards.
VirtualInterface MouseInterface(const std::string& name) {
    VirtualInterface iface;
    iface.name = name;
    iface.vendorId = kMouseVendorId;
    iface.productId = kMouseProductId;
    iface.interfaceNumber = 1;
    iface.version = kMouseFirmwareVersion;
    return iface;
}

}  // namespace

// Only key slot count, macro capacity, DPI step and minimum DPI are set; every other information
// byte keeps its SimDeviceConfig default. The key table holds sixteen slots of kKeySlotBytes each.
SimDeviceConfig PlainMouseConfig() {
    SimDeviceConfig config;
    config.info[InfoOffset::KeySlotCount] = kSimMouseKeySlots;
    config.info[InfoOffset::MacroCapacity] = kSimMouseMacroUnits;
    config.info[InfoOffset::DpiStep] = kSimMouseDpiStep;
    PutLe16(config.info, InfoOffset::MinimumDpi, kSimMouseMinimumDpi);
    config.keyTableSize = kSimMouseKeySlots * kKeySlotBytes;
    return config;
}

VirtualInterface MouseCommandInterface(const std::string& name) {
    VirtualInterface iface = MouseInterface(name);
    iface.collectionNumber = 4;
    iface.usagePage = 0xFF1C;
    iface.usage = 0x92;
    iface.inputReportLength = kReportSize;
    iface.outputReportLength = kReportSize;
    iface.reportDescriptor.assign(std::begin(kCommandDescriptor), std::end(kCommandDescriptor));
    return iface;
}

VirtualInterface MouseNotificationInterface(const std::string& name) {
    VirtualInterface iface = MouseInterface(name);
    iface.collectionNumber = 3;
    iface.usagePage = 0x000C;
    iface.usage = 0x0001;
    // Three bytes: the report id plus one 16-bit usage, as the descriptor above declares; there
    // are no output reports.
    iface.inputReportLength = 3;
    iface.outputReportLength = 0;
    iface.reportDescriptor.assign(std::begin(kNotificationDescriptor),
                                  std::end(kNotificationDescriptor));
    return iface;
}

std::optional<PluggedMouse> PlugMouse(CVirtualBusServer& bus, CSimDevice& device,
                                      const std::string& name) {
    const VirtualInterface command = MouseCommandInterface(name + "-col04");
    const VirtualInterface notification = MouseNotificationInterface(name + "-col03");
    // Captures `device` by reference, which is why the device must outlive the plug. Input-report
    // traffic gets an empty response; any other type goes to the device.
    const auto answer = [&device](std::uint8_t type, std::span<const std::uint8_t> report) {
        return type == kBusInputReport ? SimResponse{} : device.Receive(report);
    };
    if (!bus.Plug(notification, {})) return std::nullopt;
    // On failure the notification interface plugged just before is removed again, so callers see
    // either both interfaces or neither.
    if (!bus.Plug(command, answer)) {
        bus.Unplug(notification.name);
        return std::nullopt;
    }
    return PluggedMouse{command.name, notification.name, VirtualInterfacePath(command),
                        VirtualInterfacePath(notification)};
}
