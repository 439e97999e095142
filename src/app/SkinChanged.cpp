// The skin-changed event and the stored background choice.
#include "app/SkinChanged.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/Platform.h"
#include "ui/UIResource.h"

namespace {

// FLAGS decides whether ReadSkinChoice looks at IMAGE or at COLOR, so the key not in use may keep
// an old value without effect.
constexpr const char* kSkinSection = "SKINIMAGE";
constexpr const char* kFlagsKey = "FLAGS";
constexpr const char* kImageKey = "IMAGE";
constexpr const char* kColourKey = "COLOR";
constexpr const char* kFlagsDefault = "0";
constexpr const char* kFlagsPicture = "1";
constexpr const char* kFlagsColour = "2";
constexpr int kColourHexDigits = 8;

// Writes '#' and eight upper-case hex digits; the buffer holds those nine characters and the
// terminator.
std::string ColourText(UIColor colour) {
    char text[kColourHexDigits + 2] = {};
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(colour));
    return text;
}

// Accepts only the form ColourText writes, '#' and exactly eight hex digits; seven digits or a
// trailing character gives nothing.
std::optional<UIColor> ParseColour(const std::string& text) {
    if (text.size() != kColourHexDigits + 1 || text[0] != '#') return std::nullopt;
    UIColor colour = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 1, end, colour, 16);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return colour;
}

// A picture chosen earlier may have been deleted or moved since.
bool PictureExists(const std::string& image) {
    // The error_code overload keeps an access or path error from throwing; any such error counts
    // as no picture.
    std::error_code error;
    return std::filesystem::is_regular_file(CResourceManager::Instance().ResolvePath(image), error);
}

}  // namespace

CSkinChangedSource& CSkinChangedSource::Instance() {
    static CSkinChangedSource source;
    return source;
}

int CSkinChangedSource::Register(Receiver receiver) {
    // Ids only grow from 0 and are not reused, which keeps the map's order the registration order.
    const int id = m_next++;
    m_receivers.emplace(id, std::move(receiver));
    return id;
}

void CSkinChangedSource::Unregister(int id) {
    m_receivers.erase(id);
}

void CSkinChangedSource::Broadcast(const SkinChangedParam& param) const {
    // A receiver may register or leave while it runs: call a snapshot.
    const std::map<int, Receiver> receivers = m_receivers;
    // A receiver registered while this loop runs is first called on the next broadcast.
    for (const auto& [id, receiver] : receivers) {
        const SkinChangedParam copy = param;
        receiver(copy);
    }
}

CSkinChangedReceiver::CSkinChangedReceiver(CSkinChangedSource::Receiver receiver)
    : m_id(CSkinChangedSource::Instance().Register(std::move(receiver))) {}

CSkinChangedReceiver::~CSkinChangedReceiver() {
    if (m_id) CSkinChangedSource::Instance().Unregister(*m_id);
}

CSkinChangedReceiver::CSkinChangedReceiver(CSkinChangedReceiver&& other) noexcept
    : m_id(std::exchange(other.m_id, std::nullopt)) {}

CSkinChangedReceiver& CSkinChangedReceiver::operator=(CSkinChangedReceiver&& other) noexcept {
    if (this == &other) return *this;
    // The old registration ends before the other's is taken, so no id stays registered without an
    // owner.
    if (m_id) CSkinChangedSource::Instance().Unregister(*m_id);
    m_id = std::exchange(other.m_id, std::nullopt);
    return *this;
}

std::string SkinSettingsPath() {
    return LocalAppDataFolder() + "main.ini";
}

bool WriteSkinChoice(const SkinChangedParam& param, bool reset) {
    CSettingsStore store(SkinSettingsPath());
    // A colour writes FLAGS then COLOR; the && stops at the first failed write, so COLOR is not
    // written when FLAGS failed.
    if (param.colourFlag)
        return store.WriteValue(kSkinSection, kFlagsKey, kFlagsColour) &&
               store.WriteValue(kSkinSection, kColourKey, ColourText(param.colour));
    return store.WriteValue(kSkinSection, kFlagsKey, reset ? kFlagsDefault : kFlagsPicture) &&
           store.WriteValue(kSkinSection, kImageKey, param.image);
}

std::optional<SkinChangedParam> ReadSkinChoice() {
    const CSettingsStore store(SkinSettingsPath());
    const std::string flags = store.ReadValue(kSkinSection, kFlagsKey);
    if (flags == kFlagsPicture) {
        const std::string image = store.ReadValue(kSkinSection, kImageKey);
        // An empty name or a picture no longer on disk is treated as no stored choice.
        if (image.empty() || !PictureExists(image)) return std::nullopt;
        return SkinChangedParam{false, 0, image};
    }
    if (flags == kFlagsColour) {
        const std::optional<UIColor> colour =
            ParseColour(store.ReadValue(kSkinSection, kColourKey));
        // An unparsable COLOR or a stored value of 0 also counts as no choice.
        if (!colour || *colour == 0) return std::nullopt;
        return SkinChangedParam{true, *colour, {}};
    }
    // FLAGS 0 after a reset, a missing key and any other text all end here.
    return std::nullopt;
}
