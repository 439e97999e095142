/*
 * Reads the language list from a JSON file: a "Language" array whose elements give name, file, id
 * and display text. An unreadable file, a root that is not an object or a missing array yields an
 * empty list. An element that is not an object still takes a default entry, so list positions
 * match array positions.
 */
#include "app/LanguageConfig.h"

#include <json/json.h>

#include "platform/Platform.h"
#include "profile/JsonFile.h"

namespace {

std::string StringMember(const Json::Value& object, const char* key) {
    // A missing key or a value of another type gives an empty string.
    const Json::Value& v = object[key];
    return v.isString() ? v.asString() : std::string();
}

// Ids are written as numbers; text holding a number is accepted too.
int IntMember(const Json::Value& object, const char* key) {
    const Json::Value& v = object[key];
    if (v.isInt()) return v.asInt();
    if (v.isString()) {
        try {
            // stoi reads a leading number, so "12abc" gives 12. Text without a number, or a number
            // out of range, throws and gives 0.
            return std::stoi(v.asString());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

std::vector<LanguageEntry> ReadLanguageList(const std::string& configFile) {
    std::string content;
    if (ReadFileText(configFile, content) != FileReadResult::Ok) return {};
    Json::Value root = ParseJsonText(content);
    if (!root.isObject() || !root["Language"].isArray()) return {};
    std::vector<LanguageEntry> list;
    for (const Json::Value& element : root["Language"]) {
        if (!element.isObject()) {
            list.push_back({});
            continue;
        }
        list.push_back({StringMember(element, "Language_name"),
                        StringMember(element, "Language_file"), IntMember(element, "Language_ID"),
                        StringMember(element, "Language_text")});
    }
    return list;
}

std::string LanguageConfigPath() {
    return ProgramFolder() + "DefaultData/Language.config";
}
