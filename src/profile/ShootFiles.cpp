/*
 * Keeps one JSON macro file per gun, named ShootData_ + gun number + ".Shoot", in the profile
 * folder, with factory copies in the default data folder. Each bullet is a fixed run of
 * kShootEventsPerBullet events in the macro event array, beginning at bullet ×
 * kShootEventsPerBullet. ReadBulletGroup and WriteBulletGroup convert a BulletGroup to and from
 * that run. CShootFiles reads and writes the per-gun files and restores unreadable ones from the
 * factory copies. BuildImage collects every gun's events into one device image through
 * BuildMacroImage.
 */
#include "profile/ShootFiles.h"

#include <algorithm>
#include <cctype>

#include "profile/JsonFile.h"
#include "profile/MacroImage.h"

namespace {

inline constexpr const char* kShootFilePrefix = "ShootData_";
inline constexpr const char* kShootFileExtension = ".Shoot";

bool ValidGun(int gun) {
    return gun >= 0 && gun < kShootGunCount;
}

bool IsDownIgnoringCase(const std::string& action) {
    // `equal` also requires the same length, so an action longer than kActionDown is never down.
    return std::ranges::equal(action, std::string_view(kActionDown), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

const char* Direction(bool down) {
    return down ? kActionDown : kActionUp;
}

// A bullet's run is: button down with the press delay, button up, the X move, then the Y move
// carrying the group's delay. Two zero-distance moves in the same directions follow. Distances and
// the delay are clamped, so a negative distance is written as 0.
std::array<MacroEvent, kShootEventsPerBullet> GroupEvents(const BulletGroup& group) {
    const int button = static_cast<int>(MacroEventType::MouseButton);
    const int moveX = static_cast<int>(MacroEventType::MouseMoveX);
    const int moveY = static_cast<int>(MacroEventType::MouseMoveY);
    const char* x = Direction(group.moveLeft);
    const char* y = Direction(group.moveUp);
    return {{
        {button, 1, kActionDown, kShootPressDelay},
        {button, 1, kActionUp, 0},
        {moveX, std::clamp(group.horizontal, 0, kMaxShootDistance), x, kShootMoveXDelay},
        {moveY, std::clamp(group.vertical, 0, kMaxShootDistance), y,
         std::clamp(group.delay, 0, kMaxShootDelay)},
        {moveX, 0, x, 0},
        {moveY, 0, y, 0},
    }};
}

}  // namespace

std::string ShootFileName(int gun) {
    return kShootFilePrefix + std::to_string(gun) + kShootFileExtension;
}

BulletGroup ReadBulletGroup(const Json::Value& doc, int bullet) {
    BulletGroup group;
    if (bullet < 0 || bullet >= kShootBulletCount) return group;
    const Json::Value& events = JsonArray(doc, MacroKey::Events);
    const auto first = static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet);
    const Json::Value& moveX = JsonElement(events, first + ShootEvent::MoveX);
    const Json::Value& moveY = JsonElement(events, first + ShootEvent::MoveY);
    // Only a down action sets the flag, whatever else the action holds.
    group.moveLeft = IsDownIgnoringCase(JsonString(moveX, MacroKey::Action));
    group.moveUp = IsDownIgnoringCase(JsonString(moveY, MacroKey::Action));
    // Read as the device encoder reads them, so the panel shows what is sent.
    group.horizontal = ReadClampedNumber(JsonMember(moveX, MacroKey::Button), 0, kMaxShootDistance);
    group.vertical = ReadClampedNumber(JsonMember(moveY, MacroKey::Button), 0, kMaxShootDistance);
    // The delay is read from the Y move, where GroupEvents stores it.
    group.delay = ReadClampedNumber(JsonMember(moveY, MacroKey::Delay), 0, kMaxShootDelay);
    return group;
}

bool WriteBulletGroup(Json::Value& doc, int bullet, const BulletGroup& group) {
    if (bullet < 0 || bullet >= kShootBulletCount) return false;
    // A document that is not an object is replaced, so a damaged file still takes the group.
    if (!doc.isObject()) doc = Json::Value(Json::objectValue);
    Json::Value& events = JsonArrayMember(doc, MacroKey::Events);
    const auto first = static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet);
    // Files written this way by earlier versions hold nulls before the group; the device
    // takes them as zero events, so they are kept rather than made up.
    if (events.size() < first) events.resize(first);
    const auto groupEvents = GroupEvents(group);
    for (Json::ArrayIndex i = 0; i < kShootEventsPerBullet; ++i)
        events[first + i] = MacroEventToJson(groupEvents[i], DelayForm::Integer);
    return true;
}

Json::Value StillShootDocument() {
    Json::Value doc(Json::objectValue);
    for (int bullet = 0; bullet < kShootBulletCount; ++bullet)
        WriteBulletGroup(doc, bullet, BulletGroup{});
    return doc;
}

std::optional<std::vector<std::uint8_t>> BuildShootImage(
    const std::array<Json::Value, kShootGunCount>& docs) {
    std::vector<std::vector<MacroEvent>> guns;
    for (const Json::Value& doc : docs)
        guns.push_back(ReadMacroEvents(JsonArray(doc, MacroKey::Events)));
    // An empty result from BuildMacroImage is passed on unchanged.
    return BuildMacroImage(guns);
}

CShootFiles::CShootFiles(std::string profileFolder, std::string defaultDataFolder)
    : m_profileFolder(std::move(profileFolder)),
      m_defaultDataFolder(std::move(defaultDataFolder)) {}

std::string CShootFiles::GunFilePath(int gun) const {
    // An invalid gun gives an empty path, as the other path builders do for refused names.
    return ValidGun(gun) ? m_profileFolder + ShootFileName(gun) : std::string();
}

std::string CShootFiles::FactoryFilePath(int gun) const {
    return ValidGun(gun) ? m_defaultDataFolder + ShootFileName(gun) : std::string();
}

BulletGroup CShootFiles::ReadBullet(int gun, int bullet) const {
    if (!ValidGun(gun)) return {};
    Json::Value doc;
    // The read result is ignored, and a bullet of an unreadable file is read from whatever the
    // document holds.
    ReadJsonFile(GunFilePath(gun), doc);
    return ReadBulletGroup(doc, bullet);
}

bool CShootFiles::WriteBullet(int gun, int bullet, const BulletGroup& group) {
    // The bullet is checked here as well, so a refused bullet reads no file.
    if (!ValidGun(gun) || bullet < 0 || bullet >= kShootBulletCount) return false;
    const std::string path = GunFilePath(gun);
    Json::Value doc;
    const FileReadResult read = ReadJsonFileResult(path, doc);
    // The file is written only when WriteBulletGroup accepted the bullet.
    return WriteBulletGroup(doc, bullet, group) && WriteJsonFileAfterRead(path, doc, read);
}

int CShootFiles::RestoreMissing() {
    int restored = 0;
    for (int gun = 0; gun < kShootGunCount; ++gun) {
        Json::Value doc;
        // Readable files are left alone; only guns whose file fails to read are restored.
        if (ReadJsonFile(GunFilePath(gun), doc)) continue;
        std::string old;
        // A damaged file the user may still want is kept beside the factory copy.
        if (ReadFileText(GunFilePath(gun), old) == FileReadResult::Ok && !old.empty())
            WriteFileText(GunFilePath(gun) + ".bad", old);
        if (Reset(gun)) ++restored;
    }
    return restored;
}

bool CShootFiles::Reset(int gun) {
    return ValidGun(gun) && CopyWholeFile(FactoryFilePath(gun), GunFilePath(gun));
}

bool CShootFiles::Import(const std::string& path, int gun) {
    if (path.empty() || !ValidGun(gun)) return false;
    std::string text;
    if (ReadFileText(path, text) != FileReadResult::Ok) return false;
    // The text is only checked as a macro document and then written unchanged, not rewritten.
    if (!IsMacroDocument(ParseMacroFileText(text))) return false;
    return WriteFileText(GunFilePath(gun), text);
}

bool CShootFiles::Export(int gun, const std::string& path) const {
    return !path.empty() && ValidGun(gun) && CopyWholeFile(GunFilePath(gun), path);
}

std::optional<std::vector<std::uint8_t>> CShootFiles::BuildImage() const {
    std::array<Json::Value, kShootGunCount> docs;
    for (int gun = 0; gun < kShootGunCount; ++gun)
        ReadJsonFile(GunFilePath(gun), docs[static_cast<std::size_t>(gun)]);
    return BuildShootImage(docs);
}
