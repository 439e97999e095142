/*
 * Models a mouse's firmware on top of a simulated device with a plain mouse configuration, and
 * turns its memory into a readable state. The constructor loads the factory key table and power
 * status, and installs a check that drops macro and recoil image chunks that would overrun
 * capacity or carry a malformed header. Receive forwards each report to the device; after any
 * write or end-transfer command, Refresh re-decodes the current slot's record, key table and both
 * images into m_state under m_mutex, and tells the listener only when something changed.
 * PressDpiButton edits memory directly and then announces the change through the notifier that
 * PlugFirmwareMouse wires to the bus's notification interface.
 */
#include "sim/MouseFirmware.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Indexes 0 to 48 scale linearly with the device's DPI step from 200; higher indexes continue from
// 5000 in fixed 200 DPI steps.
constexpr std::uint8_t kLastStepIndex = 48;  // indexes above step by kHighDpiStep
constexpr int kLowDpiBase = 200;
constexpr int kHighDpiBase = 5000;
constexpr int kHighDpiStep = 200;
constexpr int kPollingHz[] = {125, 250, 500, 1000, 2000};

// Sent on the notification interface whenever the firmware changes its own state, as
// PressDpiButton does.
constexpr std::uint8_t kChangeAnnouncement[] = {0x01, 0x01, 0x04};  // report 1, usage 0x0401

// Macro and shoot images share one header.
namespace ImageOffset {
constexpr std::size_t Magic = 0;
constexpr std::size_t Length = 2;
constexpr std::size_t Count = 4;
constexpr std::size_t Offsets = 16;
}  // namespace ImageOffset
constexpr std::uint16_t kImageMagic = 0x55AA;
// Each macro or gun block starts with a 4-byte head whose first two bytes are its event count;
// events follow at 4 bytes each.
constexpr std::size_t kImageBlockHead = 4;
constexpr std::size_t kImageEventSize = 4;
constexpr std::size_t kShootEntries = 4;
// A bullet is six events; the pull is in the third (across) and fourth (up or down).
constexpr std::size_t kBulletEvents = 6;
constexpr std::size_t kBulletMoveX = 2;
constexpr std::size_t kBulletMoveY = 3;
constexpr std::uint8_t kEventDown = 0x80;

// Sixteen slots: the ten buttons' factory codes, and the wheel and side controls the
// program has no button for.
constexpr std::uint8_t kFactoryKeyTable[] = {
    0x10, 0x01, 0x00,  // slot 0: left
    0x10, 0x02, 0x00,  // slot 1: right
    0x10, 0x04, 0x00,  // slot 2: middle
    0x10, 0x08, 0x00,  // slot 3: back
    0x10, 0x10, 0x00,  // slot 4: forward
    0x13, 0x01, 0x00,  // slot 5: DPI up
    0x13, 0x02, 0x00,  // slot 6: DPI down
    0x11, 0x01, 0x00,  // slot 7: wheel up
    0x11, 0xFF, 0x00,  // slot 8: wheel down
    0x13, 0x03, 0x00,  // slot 9: DPI loop
    0xA0, 0x1B, 0x00,  // slot 10: game mode
    0x16, 0x90, 0x01,  // slot 11: M8
    0x12, 0x01, 0x00,  // slot 12: tilt left
    0x12, 0x02, 0x00,  // slot 13: tilt right
    0x00, 0x00, 0x00,  // slots 14, 15: not fitted
    0x00, 0x00, 0x00,
};
// Ties the table's 48 bytes to the slot count times the bytes per slot, so a changed slot layout
// fails to compile.
static_assert(sizeof kFactoryKeyTable == kSimMouseKeySlots * kKeySlotBytes);

constexpr std::uint8_t kBatteryPercent = 85;

std::size_t StageDpiOffset(std::size_t stage) {
    // The first four stages lie side by side from StageDpi, and stage index 4 or above reads the
    // separate Stage5Dpi byte.
    return stage < 4 ? MouseStateOffset::StageDpi + stage : MouseStateOffset::Stage5Dpi;
}

// A chunk of a macro or shoot image is kept only when the image stays within `capacity`
// and, for the chunk holding the header, the header is sound.
bool ImageChunkFits(const Report& request, std::size_t capacity, bool shoot) {
    // Only the chunk written at address 0 carries the header, so later chunks are checked for
    // range alone.
    const std::size_t address = GetLe16(request, Offset::Address);
    const std::size_t length = request[Offset::Length];
    if (address + length > capacity) return false;
    if (address != 0) return true;
    if (length < ImageOffset::Offsets) return false;
    const auto data = std::span<const std::uint8_t>(request).subspan(Offset::Data, length);
    const std::size_t total = GetLe16(data, ImageOffset::Length);
    const std::size_t count = GetLe16(data, ImageOffset::Count);
    // The smallest image holds the 16-byte header plus, for each entry, a 2-byte offset and a
    // 4-byte block head; for four entries that is 16 + 4 × 6 = 40, so a total of 64 is accepted
    // (six events) and 62 is not.
    const std::size_t smallest = ImageOffset::Offsets + count * (2 + kImageBlockHead);
    if (GetLe16(data, ImageOffset::Magic) != kImageMagic) return false;
    if (shoot && count != kShootEntries) return false;
    return total <= capacity && total >= smallest && (total - smallest) % kImageEventSize == 0;
}

void AppendColour(std::string& text, const std::array<std::uint8_t, 3>& colour) {
    // Six hex digits and the terminating NUL fit in 8 bytes.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", colour[0], colour[1], colour[2]);
    text += buffer;
}

void AppendHexBytes(std::string& text, std::span<const std::uint8_t> bytes) {
    // " xx" plus the NUL needs exactly 4 bytes.
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += buffer;
    }
}

}  // namespace

int MouseDpiOfIndex(std::uint8_t index, std::uint8_t step) {
    // With a step of 50, index 10 gives 200 + 10 × 50 = 700; index 50 ignores the step and gives
    // 5000 + 2 × 200 = 5400.
    if (index <= kLastStepIndex) return kLowDpiBase + index * step;
    return kHighDpiBase + (index - kLastStepIndex) * kHighDpiStep;
}

int MousePollingHz(std::uint8_t index) {
    // Indexes past the table, such as 5, give 0, which the formatter prints as unknown.
    return index < std::size(kPollingHz) ? kPollingHz[index] : 0;
}

MouseState DecodeMouseState(std::span<const std::uint8_t> record, std::uint8_t dpiStep) {
    std::array<std::uint8_t, kMouseStateSize> bytes{};
    // A short record is zero-padded and a long one cut to kMouseStateSize, so every offset below
    // can be read.
    std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
    namespace O = MouseStateOffset;
    MouseState state;
    state.slot = bytes[O::CurrentSlot];
    state.lightMode = bytes[O::LightMode];
    state.brightness = bytes[O::Brightness];
    state.speed = bytes[O::Speed];
    state.direction = bytes[O::Direction];
    state.multicolour = bytes[O::Multicolour];
    std::copy_n(bytes.begin() + O::LightColour, 3, state.lightColour.begin());
    state.pollingIndex = bytes[O::PollingRate];
    state.activeStage = bytes[O::ActiveStage];
    for (std::size_t stage = 0; stage < kMouseStageCount; ++stage) {
        MouseStage& s = state.stages[stage];
        s.dpiIndex = bytes[StageDpiOffset(stage)];
        s.dpi = MouseDpiOfIndex(s.dpiIndex, dpiStep);
        std::copy_n(bytes.begin() + O::StageColour + 3 * stage, 3, s.colour.begin());
        // A stage counts as used when it has a nonzero DPI index or a nonzero colour; an all-zero
        // stage is shown as unused and skipped by the DPI button.
        s.used = s.dpiIndex != 0 || s.colour != std::array<std::uint8_t, 3>{};
    }
    return state;
}

std::string FormatMouseState(const MouseState& state) {
    std::string text = "current slot: " + std::to_string(state.slot) + "\n";
    // Stored stages are zero-based; the text shows them from 1.
    text += "active stage: " + std::to_string(state.activeStage + 1) + "\n";
    for (std::size_t stage = 0; stage < kMouseStageCount; ++stage) {
        const MouseStage& s = state.stages[stage];
        text += "stage " + std::to_string(stage + 1) + ": ";
        if (!s.used) {
            text += "unused\n";
            continue;
        }
        text += std::to_string(s.dpi) + " dpi (index " + std::to_string(s.dpiIndex) + "), colour ";
        AppendColour(text, s.colour);
        text += "\n";
    }
    const int hz = MousePollingHz(state.pollingIndex);
    text += "polling rate: " + (hz ? std::to_string(hz) + " Hz" : std::string("unknown")) +
            " (index " + std::to_string(state.pollingIndex) + ")\n";
    text += "lighting: mode " + std::to_string(state.lightMode) + ", brightness " +
            std::to_string(state.brightness) + ", speed " + std::to_string(state.speed) +
            ", direction " + std::to_string(state.direction) + ", multicolour " +
            std::to_string(state.multicolour) + ", colour ";
    AppendColour(text, state.lightColour);
    text += "\n";
    text += "key table:";
    // Walks the key table in 3-byte slots; a trailing partial slot is not printed.
    for (std::size_t i = 0; i + 2 < state.keyTable.size(); i += 3) {
        text += i == 0 ? " " : " | ";
        AppendHexBytes(text, std::span(state.keyTable).subspan(i, 3));
    }
    text += "\n";
    text += FormatMacroImage(state.macroImage);
    text += FormatShootImage(state.shootImage);
    return text;
}

std::string FormatMacroImage(std::span<const std::uint8_t> image) {
    if (image.empty()) return "macros: none sent\n";
    const auto le16 = [&image](std::size_t at) {
        // Returns -1 for any read that would pass the end, so truncated offsets and counts fail
        // the checks below instead of reading out of range.
        return at + 1 < image.size() ? image[at] | image[at + 1] << 8 : -1;
    };
    constexpr std::size_t kHeader = 16;
    // Memory keeps the tail of a longer image sent earlier: the header says where it ends.
    const int length = le16(2);
    const int count = le16(4);
    if (le16(0) != 0x55AA || length < static_cast<int>(kHeader) ||
        length > static_cast<int>(image.size()) || count < 0)
        return "macros: image not well formed\n";
    // The lambda captures image by reference, so after this cut its bounds checks also stop at the
    // header's length.
    image = image.first(static_cast<std::size_t>(length));
    std::string text = "macros: " + std::to_string(count) + "\n";
    for (int m = 0; m < count; ++m) {
        const int block = le16(kHeader + 2 * static_cast<std::size_t>(m));
        // Each entry in the offset table gives the block's position; the block's first two bytes
        // are its event count.
        const int events = block < 0 ? -1 : le16(static_cast<std::size_t>(block));
        if (events < 0 ||
            static_cast<std::size_t>(block) + 4 + 4 * std::size_t(events) > image.size())
            return text + "macro " + std::to_string(m + 1) + ": block not well formed\n";
        text += "macro " + std::to_string(m + 1) + ": " + std::to_string(events) + " events";
        for (int e = 0; e < events; ++e) {
            const std::size_t at = static_cast<std::size_t>(block) + 4 + 4 * std::size_t(e);
            const std::uint8_t kind = image[at + 2];
            text += e == 0 ? ": " : ", ";
            // Bit 7 of the third byte marks a press and the low seven bits are the event kind; the
            // fourth byte is the code and the first two are the delay, so kind 0x81, code 0x04 and
            // delay 20 print as "down 1/04 +20 ms".
            text += (kind & 0x80 ? "down " : "up ") + std::to_string(kind & 0x7F) + "/";
            AppendHexBytes(text, image.subspan(at + 3, 1));
            text += " +" + std::to_string(le16(at)) + " ms";
        }
        text += "\n";
    }
    return text;
}

std::string FormatShootImage(std::span<const std::uint8_t> image) {
    if (image.empty()) return "recoil: none sent\n";
    const auto le16 = [&image](std::size_t at) {
        return at + 1 < image.size() ? image[at] | image[at + 1] << 8 : -1;
    };
    const int length = le16(ImageOffset::Length);
    if (le16(ImageOffset::Magic) != kImageMagic ||
        length < static_cast<int>(ImageOffset::Offsets) ||
        length > static_cast<int>(image.size()) ||
        le16(ImageOffset::Count) != static_cast<int>(kShootEntries))
        return "recoil: image not well formed\n";
    // Cut to the header's length so a longer image sent earlier leaves no stale tail; le16 sees
    // the cut image too.
    image = image.first(static_cast<std::size_t>(length));
    std::string text;
    for (std::size_t gun = 0; gun < kShootEntries; ++gun) {
        const std::string head = "recoil: gun " + std::to_string(gun + 1) + ": ";
        const int block = le16(ImageOffset::Offsets + 2 * gun);
        const int events = block < 0 ? -1 : le16(static_cast<std::size_t>(block));
        const std::size_t first = static_cast<std::size_t>(block) + kImageBlockHead;
        if (events < 0 || first + kImageEventSize * std::size_t(events) > image.size()) {
            // A bad gun block is reported and the loop moves on, so the other guns still print.
            text += head + "block not well formed\n";
            continue;
        }
        // Fourteen events give two bullets and two leftover events.
        const std::size_t bullets = std::size_t(events) / kBulletEvents;
        const std::size_t rest = std::size_t(events) % kBulletEvents;
        text += head + std::to_string(bullets) + " bullets";
        if (rest != 0) text += " and " + std::to_string(rest) + " events";
        for (std::size_t b = 0; b < bullets; ++b) {
            const std::size_t x = first + kImageEventSize * (b * kBulletEvents + kBulletMoveX);
            const std::size_t y = first + kImageEventSize * (b * kBulletEvents + kBulletMoveY);
            // A move's "down" is left across and up vertically.
            text += b == 0 ? ": " : ", ";
            text += (image[x + 2] & kEventDown ? "left " : "right ") + std::to_string(image[x + 3]);
            text += (image[y + 2] & kEventDown ? " up " : " down ") + std::to_string(image[y + 3]);
            // A bullet's delay is taken from its vertical move event.
            text += " +" + std::to_string(le16(y)) + " ms";
        }
        text += "\n";
    }
    return text;
}

SimDeviceConfig FirmwareMouseConfig() {
    return PlainMouseConfig();
}

std::vector<std::uint8_t> FactoryMouseKeyTable() {
    return {std::begin(kFactoryKeyTable), std::end(kFactoryKeyTable)};
}

std::array<std::uint8_t, kMousePowerStatusSize> FactoryMousePowerStatus() {
    // The first byte is the battery percentage and the remaining bytes stay zero.
    return {kBatteryPercent, 0x00, 0x00, 0x00, 0x00, 0x00};
}

CMouseFirmware::CMouseFirmware() : m_device(FirmwareMouseConfig()) {
    m_device.SetKeyTable(kFactoryKeyTable);
    m_device.SetShortArea(FactoryMousePowerStatus());
    // Runs on each incoming request; returning false leaves that chunk unwritten. Macro capacity
    // is read from the info block at each call, so a changed MacroCapacity takes effect without
    // rebuilding the firmware.
    m_device.SetRequestCheck([](const Report& request, const DeviceInfoBlock& info) {
        switch (static_cast<Command>(request[Offset::CommandCode])) {
            case Command::WriteMacroData:
                return ImageChunkFits(
                    request, std::size_t{info[InfoOffset::MacroCapacity]} * kMacroCapacityUnit,
                    false);
            case Command::WriteShootData:
                return ImageChunkFits(request, kMouseShootCapacity, true);
            default:
                return true;
        }
    });
    // Refresh expects m_mutex to be held, including here for the initial decode.
    const std::scoped_lock lock(m_mutex);
    Refresh();
}

SimResponse CMouseFirmware::Receive(std::span<const std::uint8_t> report) {
    SimResponse response = m_device.Receive(report);
    // A report too short to carry a command code is answered by the device alone and triggers no
    // refresh.
    if (report.size() <= Offset::CommandCode) return response;
    switch (static_cast<Command>(report[Offset::CommandCode])) {
        case Command::WriteMemory:
        case Command::WriteKeyBlock:
        case Command::WriteMacroData:
        case Command::WriteShootData:
        // Only these commands can change memory, the key table or the images, so other commands
        // skip the decode.
        case Command::EndTransfer: {
            const std::scoped_lock lock(m_mutex);
            Refresh();
            break;
        }
        default:
            break;
    }
    return response;
}

MouseState CMouseFirmware::State() const {
    const std::scoped_lock lock(m_mutex);
    return m_state;
}

void CMouseFirmware::SetStateListener(StateListener listener) {
    const std::scoped_lock lock(m_mutex);
    m_listener = std::move(listener);
    // A new listener receives the current state at once, while the lock is still held, so it never
    // misses the state in place before it was set.
    if (m_listener) m_listener(m_state);
}

void CMouseFirmware::SetNotifier(Notifier notifier) {
    const std::scoped_lock lock(m_mutex);
    m_notifier = std::move(notifier);
}

void CMouseFirmware::PressDpiButton() {
    Notifier notifier;
    {
        const std::scoped_lock lock(m_mutex);
        // The current slot number lives in slot 0's first byte; each slot's record starts at slot
        // × kMouseSlotSize.
        const std::size_t slot = m_device.Memory(MouseStateOffset::CurrentSlot, 1).at(0);
        const auto address = static_cast<std::uint16_t>(slot * kMouseSlotSize);
        const MouseState state = DecodeMouseState(m_device.Memory(address, kMouseStateSize),
                                                  m_device.Info()[InfoOffset::DpiStep]);
        std::size_t next = state.activeStage;
        // Searches forward from the active stage with wraparound: with stage 1 active and only
        // stages 0 and 3 used, stage 2 is skipped and stage 3 is chosen. The last step returns to
        // the active stage itself, and when no stage is used, next keeps its starting value.
        for (std::size_t step = 1; step <= kMouseStageCount; ++step) {
            const std::size_t stage = (state.activeStage + step) % kMouseStageCount;
            if (state.stages[stage].used) {
                next = stage;
                break;
            }
        }
        const std::uint8_t active[] = {static_cast<std::uint8_t>(next)};
        m_device.SetMemory(static_cast<std::uint16_t>(address + MouseStateOffset::ActiveStage),
                           active);
        Refresh();
        // The notifier is copied under the lock and called after it is released, so sending on the
        // bus does not run while m_mutex is held.
        notifier = m_notifier;
    }
    if (notifier) notifier(kChangeAnnouncement);
}

void CMouseFirmware::Refresh() {
    const std::size_t slot = m_device.Memory(MouseStateOffset::CurrentSlot, 1).at(0);
    MouseState state = DecodeMouseState(
        m_device.Memory(static_cast<std::uint16_t>(slot * kMouseSlotSize), kMouseStateSize),
        m_device.Info()[InfoOffset::DpiStep]);
    // Byte 0 of slot 0 names the current slot; in other slots it means nothing.
    state.slot = static_cast<std::uint8_t>(slot);
    state.keyTable = m_device.KeyTable();
    state.macroImage = m_device.MacroImage();
    state.shootImage = m_device.ShootImage();
    // Every field of the decoded state is compared, so the listener fires only on a real change.
    if (state == m_state) return;
    m_state = state;
    if (m_listener) m_listener(m_state);
}

std::optional<PluggedMouse> PlugFirmwareMouse(CVirtualBusServer& bus, CMouseFirmware& firmware,
                                              const std::string& name) {
    const VirtualInterface command = MouseCommandInterface(name + "-col04");
    const VirtualInterface notification = MouseNotificationInterface(name + "-col03");
    const auto answer = [&firmware](std::uint8_t type, std::span<const std::uint8_t> report) {
        // Input reports coming back on the command interface get an empty response; every other
        // report goes to the firmware.
        return type == kBusInputReport ? SimResponse{} : firmware.Receive(report);
    };
    // The notification interface has no handler because it only carries reports from the mouse.
    if (!bus.Plug(notification, {})) return std::nullopt;
    if (!bus.Plug(command, answer)) {
        // Unplugs the notification interface again when the command interface fails, so no
        // interface is left plugged after a failed plug.
        bus.Unplug(notification.name);
        return std::nullopt;
    }
    // The notifier holds the bus by reference, and the answer handler holds the firmware the same
    // way, so both must stay alive while the interfaces are plugged.
    firmware.SetNotifier([&bus, name = notification.name](std::span<const std::uint8_t> report) {
        bus.SendInputReport(name, report);
    });
    return PluggedMouse{command.name, notification.name, VirtualInterfacePath(command),
                        VirtualInterfacePath(notification)};
}
