#pragma once
// Writing the key assignments and the macros to the device, as the key assignment panel's
// save button and the macro editor after a renumbering do.
class CTavrinUSBDevice;
class IPanelHost;

// The macro store, then the key table, then the profile file. A macro store too big for
// the device is reported through `host` (when there is one) with the number of events
// over; an image that could not be sent, with the memory message.
void SaveKeysToDevice(CTavrinUSBDevice& device, IPanelHost* host);
