/*
 * Carries out the control tool's commands: listing HID interfaces, reading a device's information
 * block and forwarding an installer's status. Listing asks each backend for its paths, builds an
 * entry per path from the path's own ids, then opens it to take the real ids, usages and report
 * lengths and to match a device-type row; entries print as text or as one JSON array. Open
 * failures that look like missing access add a hint naming the udev rule. The information command
 * opens the interface through CCommandChannel and brackets the read with BeginTransfer and
 * EndTransfer.
 */
#include "app/ctl/CtlCommands.h"

#include <unistd.h>

#include <json/json.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>

#include "app/AppMessages.h"
#include "device/channel/CommandChannel.h"
#include "device/hid/HidTypes.h"
#include "device/tables/DeviceKinds.h"
#include "device/tables/DeviceTables.h"
#include "model/HidInterfaceId.h"
#include "platform/Platform.h"
#include "update/UpdatePage.h"

namespace {

constexpr const char* kUdevRule = "data/udev/70-tolmi-q318.rules";

// One listed interface: the identity its path carries, completed by opening it.
struct InterfaceEntry : HidInterfaceId {
    std::string path;
    bool described = false;  // opened: the lengths and usages are known
    std::string error;
    std::uint16_t inputReportLength = 0;
    std::uint16_t outputReportLength = 0;
    // Stays -1 when the interface was not opened or matched no row.
    int kind = -1;  // kind code of the matching device-type row
};

const char* KindNameOfCode(int code) {
    const std::optional<DeviceKind> kind = DeviceKindFromCode(code);
    const DeviceKindInfo* info = kind ? KindInfo(*kind) : nullptr;
    if (info == nullptr) return "none";
    // KindInfo can return info whose kind differs from the one asked for; then the wireless name
    // is printed.
    return info->kind == *kind ? info->ctlName : info->ctlWirelessName;
}

InterfaceEntry Describe(IHidBackend& backend, const std::string& path) {
    InterfaceEntry entry;
    entry.path = path;
    // These path ids remain when the interface cannot be opened; a successful open replaces vendor
    // and product with the device's own attributes.
    const HidPathIds ids = ParseDevicePath(path);
    entry.vendorId = ids.vendorId;
    entry.productId = ids.productId;
    entry.interfaceNumber = ids.interfaceNumber;
    entry.collectionNumber = ids.collectionNumber;
    const std::unique_ptr<IHidConnection> connection = backend.Open(path, true, false, entry.error);
    // On failure described stays false and error holds whatever the backend's Open left in it.
    if (!connection) return entry;
    entry.described = true;
    entry.vendorId = connection->Attributes().vendorId;
    entry.productId = connection->Attributes().productId;
    entry.usagePage = connection->Collection().usagePage;
    entry.usage = connection->Collection().usage;
    entry.inputReportLength = connection->Collection().inputReportLength;
    entry.outputReportLength = connection->Collection().outputReportLength;
    const int row = MatchDeviceType(entry);
    if (row >= 0) entry.kind = kDeviceTypeRows[row].kindCode;
    return entry;
}

// The device node a hidraw path names ("/dev/hidraw3"), or the path itself.
std::string NodeOf(const std::string& path) {
    // For a path containing "/dev/hidraw3#1" the node is "/dev/hidraw3"; with no '#' everything
    // from "/dev/" on is kept.
    const std::size_t start = path.find("/dev/");
    if (start == std::string::npos) return path;
    const std::size_t end = path.find('#', start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool LacksPermission(const std::string& node, const std::string& error) {
    // "ermission" matches both "Permission" and "permission" in the backend's message.
    if (error.find("ermission") != std::string::npos) return true;
    // Otherwise the node is checked for read and write access; only EACCES counts, so a missing
    // node is not reported as a permission problem.
    return node.starts_with("/dev/") && access(node.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
}

void ReportOpenFailure(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "tolmi-q318-ctl: cannot open %s%s%s\n", path.c_str(),
                 error.empty() ? "" : ": ", error.c_str());
    const std::string node = NodeOf(path);
    // The udev hint is added only for a permission failure.
    if (LacksPermission(node, error))
        std::fprintf(stderr,
                     "tolmi-q318-ctl: no permission to use %s; install the udev rule %s "
                     "(see README.md, \"Device access\") and plug the device in again\n",
                     node.c_str(), kUdevRule);
}

Json::Value ToJson(const InterfaceEntry& entry) {
    Json::Value value(Json::objectValue);
    value["path"] = entry.path;
    value["vendor_id"] = entry.vendorId;
    value["product_id"] = entry.productId;
    value["interface"] = entry.interfaceNumber;
    value["collection"] = entry.collectionNumber;
    // Unknown without opening the interface.
    value["usage_page"] = entry.described ? Json::Value(entry.usagePage) : Json::Value();
    value["usage"] = entry.described ? Json::Value(entry.usage) : Json::Value();
    value["input_report_length"] =
        entry.described ? Json::Value(entry.inputReportLength) : Json::Value();
    value["output_report_length"] =
        entry.described ? Json::Value(entry.outputReportLength) : Json::Value();
    // Kind stays null when nothing matched, even for an opened interface.
    value["kind"] = entry.kind >= 0 ? Json::Value(entry.kind) : Json::Value();
    // The error key appears only for interfaces that could not be opened.
    if (!entry.described) value["error"] = entry.error;
    return value;
}

void PrintText(const InterfaceEntry& entry) {
    std::printf("%s  vid=%04x pid=%04x mi=%u col=%u", entry.path.c_str(), entry.vendorId,
                entry.productId, entry.interfaceNumber, entry.collectionNumber);
    if (!entry.described) {
        std::printf("  (cannot open: %s)\n", entry.error.c_str());
        return;
    }
    std::printf("  usage=%04x:%04x in=%u out=%u  kind=", entry.usagePage, entry.usage,
                entry.inputReportLength, entry.outputReportLength);
    if (entry.kind >= 0)
        std::printf("%d (%s)\n", entry.kind, KindNameOfCode(entry.kind));
    else
        std::printf("none\n");
}

// A plain decimal number within [low, high]: no sign, no spaces, nothing after it.
std::optional<int> ParseInRange(std::string_view text, int low, int high) {
    int value = 0;
    // from_chars rejects a leading '+' or space but takes '-', hence the check; "-0" would
    // otherwise pass as 0, and "4x" fails because parsing stops before the end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    // Two-space indentation, and the added newline ends the output's last line.
    writer["indentation"] = "  ";
    return Json::writeString(writer, value) + "\n";
}

}  // namespace

int ListInterfaces(const std::vector<std::shared_ptr<IHidBackend>>& backends, OutputForm form) {
    bool listed = true;
    std::vector<InterfaceEntry> entries;
    for (const std::shared_ptr<IHidBackend>& backend : backends) {
        std::vector<std::string> paths;
        // One failing backend does not stop the others; any paths it gave are still described, and
        // the failure only sets the exit code and adds a line on stderr.
        if (!backend->Enumerate(paths)) listed = false;
        for (const std::string& path : paths) entries.push_back(Describe(*backend, path));
    }
    if (form == OutputForm::Json) {
        Json::Value array(Json::arrayValue);
        for (const InterfaceEntry& entry : entries) array.append(ToJson(entry));
        std::fputs(WriteJson(array).c_str(), stdout);
    } else {
        for (const InterfaceEntry& entry : entries) PrintText(entry);
        // Text form says so when nothing was found; JSON prints an empty array.
        if (entries.empty()) std::puts("no HID interfaces");
    }
    if (!listed) std::fputs("tolmi-q318-ctl: a HID listing failed\n", stderr);
    // Hints come after the listing, one per unopened interface whose failure looks like missing
    // access.
    for (const InterfaceEntry& entry : entries)
        if (!entry.described && LacksPermission(NodeOf(entry.path), entry.error))
            ReportOpenFailure(entry.path, entry.error);
    // Exit code 1 when any listing failed, even though the entries found were printed.
    return listed ? kExitOk : kExitDeviceError;
}

int ShowDeviceInfo(std::vector<std::shared_ptr<IHidBackend>> backends, const std::string& path,
                   OutputForm form) {
    CCommandChannel channel(std::move(backends));
    // The interface's last open error is passed on so the permission hint sees the backend's
    // message.
    if (!channel.Open(path)) {
        ReportOpenFailure(path, channel.Interface().LastOpenError());
        return kExitDeviceError;
    }
    DeviceInfoBlock info{};
    // Names the last stage attempted, for the error message.
    const char* step = "begin transfer";
    int result = channel.BeginTransfer();
    if (result == kResultOk) {
        step = "read device information";
        result = channel.ReadDeviceInfo(info);
        // Closes the transfer even after a failed read.
        const int end = channel.EndTransfer();
        // A read failure outranks an end failure: read result 5 with a good end reports "read
        // device information" and 5.
        if (result == kResultOk && end != kResultOk) {
            step = "end transfer";
            result = end;
        }
    }
    if (result != kResultOk) {
        std::fprintf(stderr, "tolmi-q318-ctl: %s on %s failed: channel result %d\n", step,
                     path.c_str(), result);
        return kExitDeviceError;
    }

    // Macro capacity is its byte times kMacroCapacityUnit; the minimum DPI is the two bytes
    // GetLe16 reads at its offset.
    const unsigned keySlots = info[InfoOffset::KeySlotCount];
    const unsigned macroCapacity = info[InfoOffset::MacroCapacity] * kMacroCapacityUnit;
    const unsigned dpiStep = info[InfoOffset::DpiStep];
    const unsigned minimumDpi = GetLe16(info, InfoOffset::MinimumDpi);
    if (form == OutputForm::Json) {
        Json::Value value(Json::objectValue);
        Json::Value bytes(Json::arrayValue);
        for (const std::uint8_t byte : info) bytes.append(byte);
        value["info"] = bytes;
        value["key_slot_count"] = keySlots;
        value["macro_capacity"] = macroCapacity;
        value["dpi_step"] = dpiStep;
        value["minimum_dpi"] = minimumDpi;
        std::fputs(WriteJson(value).c_str(), stdout);
        return kExitOk;
    }
    std::printf("information block: %s\n", HexGroups(info).c_str());
    // The key table's size is the slot count times kKeySlotBytes.
    std::printf("key-slot count:    %u (key table of %u bytes)\n", keySlots,
                keySlots * static_cast<unsigned>(kKeySlotBytes));
    std::printf("macro capacity:    %u bytes\n", macroCapacity);
    std::printf("DPI step:          %u\n", dpiStep);
    std::printf("minimum DPI:       %u\n", minimumDpi);
    return kExitOk;
}

std::optional<UpdateStatusReport> ParseUpdateStatus(const std::vector<std::string_view>& args) {
    // One or two arguments only; the code must lie between kInstallFinished and kInstallProgress.
    if (args.empty() || args.size() > 2) return std::nullopt;
    const std::optional<int> code = ParseInRange(args[0], kInstallFinished, kInstallProgress);
    if (!code) return std::nullopt;
    // Only a progress report carries a percent, and it must.
    if ((*code == kInstallProgress) != (args.size() == 2)) return std::nullopt;
    UpdateStatusReport report{*code, 0};
    if (*code == kInstallProgress) {
        const std::optional<int> percent = ParseInRange(args[1], 0, 100);
        if (!percent) return std::nullopt;
        report.percent = *percent;
    }
    return report;
}

int SendUpdateStatus(const UpdateStatusReport& report) {
    // The returned count is how many running programs received the message; 0 means none did.
    const int reached =
        CMessageBus::Broadcast(kUpdateStatusMessageName, static_cast<WPARAM>(report.code),
                               static_cast<LPARAM>(report.percent));
    if (reached == 0) {
        std::fputs("tolmi-q318-ctl: no running TOLMI Q318 Driver received the update status\n",
                   stderr);
        return kExitDeviceError;
    }
    std::printf("update status sent to %d running program%s\n", reached, reached == 1 ? "" : "s");
    return kExitOk;
}
