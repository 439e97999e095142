/*
 * Turns one NAME.json of the bus folder into a VirtualBusEntry, and lists and names those files.
 * ReadVirtualBusEntry reads the JSON object and checks every member's type before it takes any
 * value. It then decodes the hex report descriptor, hands it to ParseReportDescriptor and picks
 * one collection from the result, so a failure at any step gives nullopt. The picked caps, the ids
 * and a plug id built from the socket file's inode feed both the connection and VirtualBusPath,
 * whose string callers enumerate and later pass back to open.
 */
#include "device/hid/VirtualBusEntry.h"

#include <json/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/hid/ReportDescriptor.h"
#include "platform/Platform.h"

namespace {

namespace Key {
// Member names of NAME.json; every one but version and plug must be present.
inline constexpr const char* VendorId = "vendor_id";
inline constexpr const char* ProductId = "product_id";
inline constexpr const char* Interface = "interface";
inline constexpr const char* Collection = "collection";
inline constexpr const char* UsagePage = "usage_page";
inline constexpr const char* Usage = "usage";
inline constexpr const char* InputReportLength = "input_report_length";
inline constexpr const char* OutputReportLength = "output_report_length";
inline constexpr const char* ReportDescriptor = "report_descriptor";
inline constexpr const char* Socket = "socket";
inline constexpr const char* Version = "version";  // optional
inline constexpr const char* Plug = "plug";        // optional
}  // namespace Key

// Each of these must be an unsigned JSON integer; a negative or fractional number or a string
// fails HasExpectedTypes.
inline constexpr const char* kIntegerKeys[] = {
    Key::VendorId,  Key::ProductId, Key::Interface,         Key::Collection,
    Key::UsagePage, Key::Usage,     Key::InputReportLength, Key::OutputReportLength,
};
inline constexpr std::string_view kJsonSuffix = ".json";

// Nullopt when the file cannot be opened or parsed, or its top level is not an object, so later
// lookups by key are always on an object.
std::optional<Json::Value> ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return std::nullopt;
    return root;
}

// On a const Json::Value a missing key reads as null, so a missing required member fails its
// isUInt or isString check while a missing version or plug passes; asUInt and asString later give
// 0 and an empty string for those two.
bool HasExpectedTypes(const Json::Value& root) {
    for (const char* key : kIntegerKeys)
        if (!root[key].isUInt()) return false;
    const Json::Value& version = root[Key::Version];
    const Json::Value& plug = root[Key::Plug];
    return root[Key::ReportDescriptor].isString() && root[Key::Socket].isString() &&
           (version.isNull() || version.isUInt()) && (plug.isNull() || plug.isString());
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hexadecimal digit pairs; blanks between pairs are allowed.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    // A blank is skipped only where a pair would start: "0A 1f" gives 0x0A, 0x1F, but "0 A" fails
    // because the blank is read as a low digit, and "0A1" fails on its lone digit. Empty text
    // gives an empty vector, which ParseReportDescriptor then judges.
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (at + 1 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        at += 2;
    }
    return bytes;
}

// The collection with the file's usage page and usage, else the one with its number,
// else the only one.
std::optional<HidCollectionCaps> PickCollection(const std::vector<HidCollectionCaps>& all,
                                                const Json::Value& root) {
    // Example: a file with usage page 1, usage 6 and collection 2 takes a descriptor collection
    // with page 1 and usage 6 even if its number is 0. Otherwise it takes the one numbered 2, and
    // otherwise a lone collection whatever it holds.
    const auto usagePage = root[Key::UsagePage].asUInt(), usage = root[Key::Usage].asUInt();
    const auto number = root[Key::Collection].asUInt();
    for (const HidCollectionCaps& caps : all)
        if (caps.usagePage == usagePage && caps.usage == usage) return caps;
    for (const HidCollectionCaps& caps : all)
        if (caps.number == number) return caps;
    if (all.size() == 1) return all.front();
    return std::nullopt;
}

// Keeps the socket inside the bus folder: a name with no slash cannot be a subfolder path or an
// absolute path, and the folder itself and its parent are refused.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// A socket file that is missing gives no inode: that plug is gone anyway.
std::string PlugIdOf(const std::string& folder, const std::string& socket,
                     const std::string& serial) {
    struct stat status {};
    const std::string file = (std::filesystem::path(folder) / socket).string();
    // Example: inode 4711 and plug "a" give "4711/a"; a missing socket file with plug "a" gives
    // "/a", and with no plug gives an empty id.
    std::string plug = stat(file.c_str(), &status) == 0 ? std::to_string(status.st_ino) : "";
    if (!serial.empty()) plug += "/" + serial;
    return plug;
}

}  // namespace

std::optional<VirtualBusEntry> ReadVirtualBusEntry(const std::string& folder,
                                                   const std::string& name) {
    const auto root = ReadJson(std::filesystem::path(folder) / (name + std::string(kJsonSuffix)));
    if (!root || !HasExpectedTypes(*root)) return std::nullopt;
    const auto descriptor = ParseHex((*root)[Key::ReportDescriptor].asString());
    const auto collections = descriptor ? ParseReportDescriptor(*descriptor) : std::nullopt;
    const auto caps = collections ? PickCollection(*collections, *root) : std::nullopt;
    VirtualBusEntry entry;
    entry.socket = (*root)[Key::Socket].asString();
    // Only a file that parsed as far as its members is reported as skipped; a missing or
    // unreadable file returns quietly above.
    if (!caps || !IsPlainFileName(entry.socket)) {
        DebugOutput("virtual HID bus: " + name + ".json skipped\n");
        return std::nullopt;
    }
    entry.name = name;
    entry.attributes.vendorId = static_cast<std::uint16_t>((*root)[Key::VendorId].asUInt());
    entry.attributes.productId = static_cast<std::uint16_t>((*root)[Key::ProductId].asUInt());
    entry.attributes.version = static_cast<std::uint16_t>((*root)[Key::Version].asUInt());
    entry.interfaceNumber = (*root)[Key::Interface].asUInt();
    entry.collectionNumber = (*root)[Key::Collection].asUInt();
    entry.caps = *caps;
    entry.caps.number = entry.collectionNumber;  // the path's number, not the descriptor's
    entry.plugId = PlugIdOf(folder, entry.socket, (*root)[Key::Plug].asString());
    return entry;
}

bool ListVirtualBusNames(const std::string& folder, std::vector<std::string>& names) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that does not exist is not an error: the result is true with nothing listed. Any
    // other failure to open the folder gives false.
    if (error) return error == std::errc::no_such_file_or_directory;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string file = it->path().filename().string();
        // '#' would end the name inside the path.
        if (file.size() > kJsonSuffix.size() && file.ends_with(kJsonSuffix) &&
            file.find('#') == std::string::npos)
            names.push_back(file.substr(0, file.size() - kJsonSuffix.size()));
    }
    // An error met while stepping through the folder makes the whole listing false.
    if (error) return false;
    // Sorts everything in `names`, including entries the caller put there before.
    std::ranges::sort(names);
    return true;
}

std::string VirtualBusPath(const VirtualBusEntry& entry) {
    HidPathIds ids;
    ids.vendorId = entry.attributes.vendorId;
    ids.productId = entry.attributes.productId;
    ids.interfaceNumber = entry.interfaceNumber;
    ids.collectionNumber = entry.collectionNumber;
    // Must give the same string for the same file every time: OpenPlug compares the path it is
    // given with this string to reject a description that has changed.
    return std::string(kVirtualPathPrefix) + entry.name + FormatDevicePathIds(ids);
}
