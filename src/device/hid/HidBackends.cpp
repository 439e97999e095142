#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "device/hid/HidBackend.h"
#include "device/hid/VirtualBusEntry.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool ErrorMeansDeviceGone(int error) {
    switch (error) {
        case ENODEV:        // hidraw: the device was removed under the descriptor
        case ENXIO:         // opening a node whose device has gone
        case ENOENT:        // the node or the bus socket is no longer there
        case EPIPE:         // writing to a socket whose server has ended
        case ECONNRESET:    // the server ended with reports unread
        case ECONNREFUSED:  // a socket file left behind by a server that ended
        case ESHUTDOWN:
            return true;
        default:
            return false;
    }
}

bool IHidBackend::EnumeratePlugs(std::vector<HidPluggedInterface>& found) {
    std::vector<std::string> paths;
    const bool listed = Enumerate(paths);
    for (std::string& path : paths) found.push_back({std::move(path), {}});
    return listed;
}

std::unique_ptr<IHidConnection> IHidBackend::OpenPlug(const std::string& path, bool read,
                                                      bool write, HidOpenFailure& failure) {
    return Open(path, read, write, failure.text);
}

// The markers of every path begin with '#' (FormatDevicePathIds).
std::string HidrawNodePathPrefix(std::string_view node) {
    return std::string(node) + "#";
}

std::string VirtualBusPathPrefix(std::string_view name) {
    return std::string(kVirtualPathPrefix) + std::string(name) + "#";
}

std::string VirtualBusFolder() {
    if (std::string folder = Environment("TOLMI_VHID_DIR"); !folder.empty()) return folder;
    if (std::string runtime = Environment("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime + "/tolmi-vhid";
    return "/tmp/tolmi-vhid-" + std::to_string(getuid());
}

std::vector<std::shared_ptr<IHidBackend>> DefaultHidBackends() {
    return {MakeHidrawBackend(), MakeVirtualHidBackend(VirtualBusFolder())};
}
