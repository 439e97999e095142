/*
 * Maps each device kind to a new page. The two mouse kinds get the mouse page, which builds its
 * own mouse model. Keyboards, mouse pads and headsets get the base page over a base model, named
 * by the page class in the kind table.
 */
#include "pages/DevicePages.h"

#include "pages/DevicePageUI.h"
#include "pages/mouse/MousePageUI.h"

std::unique_ptr<CDevicePageUI> MakeDevicePage(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Mouse:
        case DeviceKind::WirelessMouse:
            return std::make_unique<CMousePageUI>();
        // Kinds without a model of their own: the base model.
        case DeviceKind::Keyboard:
        case DeviceKind::MousePad:
        case DeviceKind::Headset:
            return std::make_unique<CDevicePageUI>(std::make_unique<CTavrinUSBDevice>(),
                                                   KindInfo(kind)->pageClass);
    }
    // A kind value outside the listed cases yields null.
    return nullptr;
}
