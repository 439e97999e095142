#pragma once
// Which page, over which model, each device kind gets. The kind table in the device layer
// cannot name page classes; this is the one place that does.
#include <memory>

#include "device/tables/DeviceKinds.h"

class CDevicePageUI;

// A new page for `kind`, its model on the standard HID backends.
std::unique_ptr<CDevicePageUI> MakeDevicePage(DeviceKind kind);
