/*
 * Writes the key assignments and macros to a device in a fixed order: the macro store, key table
 * 0, then the profile file. It then reports the macro outcome through the host when there is one.
 */
#include "panels/KeySaveToDevice.h"

#include "device/TavrinUSBDevice.h"
#include "panels/PanelRoute.h"

namespace {
constexpr const char* kTextMacrosOverCapacity = "message_text_16";
constexpr const char* kTextMacrosNotPrepared = "message_text_7";
}  // namespace

void SaveKeysToDevice(CTavrinUSBDevice& device, IPanelHost* host) {
    // A positive result is the number of events over capacity; a negative one means the image was
    // not sent; zero means nothing to report.
    const int macros = device.DownloadMacros();
    device.WriteCurrentKeyTable(0);
    device.SaveProfile();
    // The key table and profile are written even without a host; only the messages are skipped.
    if (host == nullptr) return;
    if (macros > 0) host->TellNumber(kTextMacrosOverCapacity, macros);
    if (macros < 0) host->Tell(kTextMacrosNotPrepared);
}
