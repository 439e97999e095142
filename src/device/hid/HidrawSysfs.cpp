/*
 * Reads what sysfs says about hidraw nodes. This covers the node names under class/hidraw, plus
 * the bus, vendor, product and interface number from the HID device's uevent. It also reads the
 * report descriptor parsed into top-level collections, the bcdDevice above a USB device, and a
 * plug id. File reads are capped in size, and a uevent or descriptor that cannot be read or parsed
 * drops the whole node.
 */
#include "device/hid/HidrawSysfs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "device/hid/ReportDescriptor.h"

namespace fs = std::filesystem;

namespace {

inline constexpr std::string_view kNodePrefix = "hidraw";
inline constexpr std::string_view kHidIdKey = "HID_ID=";
inline constexpr std::string_view kHidPhysKey = "HID_PHYS=";
inline constexpr std::string_view kInputMarker = "/input";
inline constexpr std::uint32_t kUsbBus = 0x0003;
inline constexpr int kUsbDeviceLevels = 3;  // HID device -> USB interface -> USB device
inline constexpr std::size_t kMaxDescriptorFile = 65536;

std::optional<std::uint32_t> NodeNumber(std::string_view name) {
    // Only "hidraw" followed by nothing but decimal digits is a node: "hidraw", "hidraw3x" and
    // "hidraw-1" are refused, and "hidraw07" is 7.
    if (!name.starts_with(kNodePrefix) || name.size() == kNodePrefix.size()) return std::nullopt;
    std::uint32_t number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + kNodePrefix.size(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> ParseNumber(std::string_view text, int base) {
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Unlike NodeNumber, text after the digits is allowed, so a file's trailing newline passes:
    // "1a\n" in base 16 is 26. An empty or overflowing number gives nullopt.
    if (error != std::errc() || stop == text.data()) return std::nullopt;
    return value;
}

std::optional<std::string> ReadFile(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // A file longer than the limit is cut to its first limit bytes, and an empty file gives an
    // empty string, not nullopt. Reaching end of file early sets eof and fail, which are not
    // treated as errors here.
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// HID_ID=BBBB:VVVVVVVV:PPPPPPPP and HID_PHYS=...:/inputN of the HID device's uevent.
bool ParseUevent(const std::string& text, HidrawNode& node, std::uint32_t& bus) {
    std::istringstream lines(text);
    bool haveId = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string_view view(line);
        if (view.starts_with(kHidIdKey)) {
            const std::string_view id = view.substr(kHidIdKey.size());
            // Example: "HID_ID=0003:00000C45:00006656" gives bus 3, vendor 0x0C45 and product
            // 0x6656, each id keeping its low 16 bits. Fewer than two colons, or a part that is
            // not hex, rejects the whole uevent.
            const std::size_t first = id.find(':'), second = id.find(':', first + 1);
            if (first == std::string_view::npos || second == std::string_view::npos) return false;
            const auto busId = ParseNumber(id.substr(0, first), 16);
            const auto vendor = ParseNumber(id.substr(first + 1, second - first - 1), 16);
            const auto product = ParseNumber(id.substr(second + 1), 16);
            if (!busId || !vendor || !product) return false;
            bus = *busId;
            node.attributes.vendorId = static_cast<std::uint16_t>(*vendor);
            node.attributes.productId = static_cast<std::uint16_t>(*product);
            haveId = true;
        } else if (view.starts_with(kHidPhysKey)) {
            // The interface number is the decimal after the last "/input":
            // "usb-0000:00:14.0-2/input1" gives 1, and no digits there give 0.
            const std::size_t at = view.rfind(kInputMarker);
            if (at != std::string_view::npos)
                node.interfaceNumber =
                    ParseNumber(view.substr(at + kInputMarker.size()), 10).value_or(0);
        }
    }
    return haveId;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// See HidrawNode::plugId; the device number is left out where sysfs has none.
std::string PlugIdOf(const fs::path& classEntry, const fs::path& hidDevice) {
    std::error_code error;
    // The device entry is a link; the folder it resolves to is named for the HID device.
    const fs::path target = fs::canonical(hidDevice, error);
    std::string plug = error ? std::string() : target.filename().string();
    if (const auto number = ReadFile(classEntry / "dev", 32)) {
        if (const std::string trimmed = Trimmed(*number); !trimmed.empty()) plug += " " + trimmed;
    }
    return plug;
}

// bcdDevice of the USB device above the HID device; 0 when there is none.
std::uint16_t UsbVersion(const fs::path& hidDevice) {
    std::error_code error;
    fs::path folder = fs::canonical(hidDevice, error);
    if (error) return 0;
    // Looks at no more than kUsbDeviceLevels ancestors, nearest first, and stops at the first
    // bcdDevice file it finds. If that file does not parse as hex, the result is 0; no higher
    // folder is tried.
    for (int level = 0; level < kUsbDeviceLevels && folder.has_relative_path(); ++level) {
        folder = folder.parent_path();
        if (const auto text = ReadFile(folder / "bcdDevice", 16))
            return static_cast<std::uint16_t>(ParseNumber(*text, 16).value_or(0));
    }
    return 0;
}

}  // namespace

bool ListHidrawNames(const std::string& sysRoot, std::vector<std::string>& names) {
    std::error_code error;
    fs::directory_iterator it(fs::path(sysRoot) / "class" / "hidraw", error);
    // A missing class/hidraw folder is an empty but successful listing; any other error opening
    // the folder is a failure.
    if (error) return error == std::errc::no_such_file_or_directory;
    std::vector<std::pair<std::uint32_t, std::string>> found;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        if (const auto number = NodeNumber(name)) found.emplace_back(*number, std::move(name));
    }
    // An error partway through discards everything found, leaving names untouched.
    if (error) return false;
    // Sorting on the number puts hidraw10 after hidraw9, where a text sort would put it first.
    std::ranges::sort(found);
    for (auto& [number, name] : found) names.push_back(std::move(name));
    return true;
}

std::optional<HidrawNode> DescribeHidrawNode(const std::string& sysRoot, const std::string& name) {
    if (!NodeNumber(name)) return std::nullopt;
    const fs::path classEntry = fs::path(sysRoot) / "class" / "hidraw" / name;
    const fs::path device = classEntry / "device";
    HidrawNode node;
    node.name = name;
    std::uint32_t bus = 0;
    const auto uevent = ReadFile(device / "uevent", kMaxDescriptorFile);
    if (!uevent || !ParseUevent(*uevent, node, bus)) return std::nullopt;
    const auto descriptor = ReadFile(device / "report_descriptor", kMaxDescriptorFile);
    if (!descriptor) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor->data());
    auto collections = ParseReportDescriptor({bytes, descriptor->size()});
    if (!collections) return std::nullopt;
    node.collections = std::move(*collections);
    // A lone collection has no number in its path, as on the system the device tables
    // come from.
    if (node.collections.size() == 1) node.collections.front().number = 0;
    // Only USB devices are asked for bcdDevice; on other buses the version stays 0.
    if (bus == kUsbBus) node.attributes.version = UsbVersion(device);
    node.plugId = PlugIdOf(classEntry, device);
    return node;
}
