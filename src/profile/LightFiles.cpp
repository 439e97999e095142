/*
 * Reads device lighting from the profile, the light configuration, effect files and the built-in
 * mode name table; it writes the profile's "LightInfo" and builds the name table document. Modes
 * are numbered built-ins first: custom mode m of a device maps to element m - BuiltInModeCount of
 * that device's row in the configuration, and that element's Guid names the effect file in the
 * start folder. Per-device files hold arrays of rows indexed by device index, which DeviceRow
 * resolves. The readers return empty or default values for missing or mistyped pieces instead of
 * failing.
 */
#include "profile/LightFiles.h"

#include <filesystem>
#include <system_error>

#include "profile/JsonFile.h"
#include "profile/ProfileFolders.h"
#include "profile/SectionFields.h"

namespace {

std::string CaptureCurrentDirectory() {
    std::error_code error;
    // When the directory cannot be read, the folder is empty and no '/' is added.
    std::string folder = std::filesystem::current_path(error).string();
    if (error) return {};
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

const std::string& StartDirectory() {
    // A function-local static, so the directory is captured once, on the first call; later changes
    // of the current directory do not reach it.
    static const std::string folder = CaptureCurrentDirectory();
    return folder;
}

// Taken during static initialisation, before any dialog can run; the function-local
// static also serves callers from other static initialisers.
[[maybe_unused]] const std::string& g_startDirectory = StartDirectory();

// Row d of a per-device-index file, or null.
const Json::Value& DeviceRow(const Json::Value& document, const char* key, int deviceIndex) {
    // A negative index is caught before the cast to the unsigned ArrayIndex, where -1 would become
    // a huge index.
    if (deviceIndex < 0) return section::Element(Json::Value::nullSingleton(), 0);
    return section::Element(section::Member(document, key),
                            static_cast<Json::ArrayIndex>(deviceIndex));
}

}  // namespace

int BuiltInModeCount(int deviceIndex) {
    switch (deviceIndex) {
        case kDeviceIndexKeyboard:
            return 25;
        case kDeviceIndexMouse:
            return 10;
        case kDeviceIndexMousePad:
        case kDeviceIndexHeadset:
            return 9;
        default:
            return 0;
    }
}

LightRecord ReadLightInfo(const Json::Value& record) {
    using namespace section;
    LightRecord light;
    const Json::Value& info = Member(record, LightKey::LightInfo);
    if (info.isNull()) return light;
    light.mode = Byte(info, LightKey::SelectItem);
    light.brightness = Byte(info, LightKey::Light);
    light.speed = Byte(info, LightKey::Speed);
    // The direction comes from "Fx"; just below, the multi-colour value is read as a flag, so any
    // true value becomes 1.
    light.direction = Byte(info, LightKey::Fx);
    light.multiColour = Flag(info, LightKey::MultiColor) ? 1 : 0;
    light.red = Byte(info, LightKey::Red);
    light.green = Byte(info, LightKey::Green);
    light.blue = Byte(info, LightKey::Blue);
    return light;
}

void WriteLightInfo(Json::Value& deviceRecord, const LightRecord& light) {
    using section::Number;
    // A fresh object replaces the old one, so members other than these eight do not survive a
    // write.
    Json::Value info(Json::objectValue);
    info[LightKey::SelectItem] = Number(light.mode);
    info[LightKey::Light] = Number(light.brightness);
    info[LightKey::Speed] = Number(light.speed);
    info[LightKey::MultiColor] = Number(light.multiColour);
    info[LightKey::Red] = Number(light.red);
    info[LightKey::Green] = Number(light.green);
    info[LightKey::Blue] = Number(light.blue);
    info[LightKey::Fx] = Number(light.direction);
    section::AsObject(deviceRecord)[LightKey::LightInfo] = std::move(info);
}

std::vector<LedEntry> ReadLightList(const Json::Value& record) {
    using namespace section;
    std::vector<LedEntry> entries;
    const Json::Value& list = Member(record, LightKey::LightList);
    if (!list.isArray()) return entries;
    for (const Json::Value& element : list) {
        LedEntry e;
        // A non-object element still yields an entry, only without present being set, so entry i
        // always matches element i of the list.
        if (element.isObject()) {
            e.mode = Byte(element, LightKey::LedMode);
            e.brightness = Byte(element, LightKey::LedBrightness);
            e.speed = Byte(element, LightKey::LedSpeed);
            // Direction and multi-colour are reduced to 0 or 1 here, while ReadEffectDocument
            // keeps them as bytes.
            e.direction = Flag(element, LightKey::LedDirection) ? 1 : 0;
            e.multiColour = Flag(element, LightKey::LedMultiColor) ? 1 : 0;
            e.red = Byte(element, LightKey::LedRed);
            e.green = Byte(element, LightKey::LedGreen);
            e.blue = Byte(element, LightKey::LedBlue);
            e.present = 1;
        }
        entries.push_back(e);
    }
    return entries;
}

std::vector<LedEffect> ReadEffectDocument(const Json::Value& document) {
    using namespace section;
    std::vector<LedEffect> steps;
    const Json::Value& list = Member(document, LightKey::EffectList);
    if (!list.isArray()) return steps;
    for (const Json::Value& element : list) {
        // Every element becomes a step, whether it is an object or not, so the steps keep the
        // file's order and count; "Time" is read as a 32-bit word.
        steps.push_back({Byte(element, LightKey::LedMode), Byte(element, LightKey::LedBrightness),
                         Byte(element, LightKey::LedSpeed), Byte(element, LightKey::LedDirection),
                         Byte(element, LightKey::LedMultiColor), Byte(element, LightKey::LedRed),
                         Byte(element, LightKey::LedGreen), Byte(element, LightKey::LedBlue),
                         Word32(element, LightKey::Time)});
    }
    return steps;
}

std::string CustomModeGuid(const Json::Value& lightConfig, int deviceIndex, int mode,
                           int builtInCount) {
    // Example: with 25 built-in keyboard modes, mode 27 reads element 2 of row 0, while mode 10 or
    // a negative builtInCount gives no Guid.
    if (mode < builtInCount || builtInCount < 0) return {};
    const Json::Value& row = DeviceRow(lightConfig, LightKey::LightInfo, deviceIndex);
    const Json::Value& custom =
        section::Element(row, static_cast<Json::ArrayIndex>(mode - builtInCount));
    return section::Text(custom, LightKey::Guid);
}

std::vector<LedEffect> ReadEffectList(const Json::Value& lightConfig, int deviceIndex, int mode,
                                      int builtInCount, const std::string& folder) {
    const std::string path = IdentifierFilePath(
        folder, CustomModeGuid(lightConfig, deviceIndex, mode, builtInCount), kEffectFileExtension);
    Json::Value document;
    // An empty path ends the read before any file is opened; a file that cannot be read or parsed
    // gives no steps.
    if (path.empty() || !ReadJsonFile(path, document)) return {};
    return ReadEffectDocument(document);
}

const std::string& EffectFolder() {
    // Empty when the current directory could not be read at start.
    return StartDirectory();
}

Json::Value LoadLightConfig(const std::string& path) {
    Json::Value config;
    // The result is ignored because on failure ReadJsonFile leaves config null, which is then the
    // value returned.
    ReadJsonFile(path, config);
    return config;
}

std::vector<LightModeName> LoadBuiltInModeNames(const std::string& path, int deviceIndex) {
    return ReadBuiltInModeNames(LoadLightConfig(path), deviceIndex);
}

std::vector<LightModeName> ReadBuiltInModeNames(const Json::Value& defaultLight, int deviceIndex) {
    std::vector<LightModeName> names;
    const Json::Value& row = DeviceRow(defaultLight, LightKey::DefaultLightName, deviceIndex);
    if (!row.isArray()) return names;
    // Names pass through FromFileText, so Latin-1 bytes from older files come back as UTF-8.
    for (const Json::Value& element : row) {
        names.push_back({FromFileText(section::Text(element, LightKey::LightName)),
                         section::Flag(element, LightKey::Visible)});
    }
    return names;
}

bool HasBuiltInModeRow(const Json::Value& defaultLight, int deviceIndex) {
    // Lets a caller tell a device with no row from one whose row is empty, which an empty result
    // of ReadBuiltInModeNames cannot show.
    return DeviceRow(defaultLight, LightKey::DefaultLightName, deviceIndex).isArray();
}

bool HasCustomModeRow(const Json::Value& lightConfig, int deviceIndex) {
    return DeviceRow(lightConfig, LightKey::LightInfo, deviceIndex).isArray();
}

std::vector<std::string> ReadCustomModeNames(const Json::Value& lightConfig, int deviceIndex) {
    std::vector<std::string> names;
    const Json::Value& row = DeviceRow(lightConfig, LightKey::LightInfo, deviceIndex);
    if (!row.isArray()) return names;
    for (const Json::Value& element : row)
        names.push_back(FromFileText(section::Text(element, LightKey::LightName)));
    return names;
}

Json::Value MakeDefaultLightDocument(const std::vector<std::vector<LightModeName>>& rows) {
    Json::Value document(Json::objectValue);
    Json::Value& table = document[LightKey::DefaultLightName];
    // Set explicitly so that an empty rows vector still gives an empty array, not a null member.
    table = Json::Value(Json::arrayValue);
    for (const auto& row : rows) {
        Json::Value modes(Json::arrayValue);
        for (const LightModeName& mode : row) {
            Json::Value element(Json::objectValue);
            // ToFileText makes sure each name is stored as valid UTF-8.
            element[LightKey::LightName] = ToFileText(mode.name);
            element[LightKey::Visible] = mode.visible;
            modes.append(std::move(element));
        }
        // Rows are appended in order, so row d sits at device index d; an empty row becomes an
        // empty array, which HasBuiltInModeRow counts as present.
        table.append(std::move(modes));
    }
    return document;
}
