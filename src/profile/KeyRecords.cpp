/*
 * Converts key assignments between their packed 24-bit form in a profile's "KeyList" and KeyRecord
 * values, and keeps those assignments consistent when a macro is deleted. ReadKeyList unpacks both
 * halves of each element, CompleteKeyList pads the result from a defaults table, and WriteKeyList
 * packs only the current halves back into the same elements. RenumberMacroKey holds the rule for
 * macro deletion. RenumberMacroKeysInProfileFile applies that rule straight to the JSON of a file
 * on disk, without building records, and rewrites the file only when some assignment moved.
 */
#include "profile/KeyRecords.h"

#include <algorithm>

#include "model/KeyFunctionTables.h"
#include "profile/JsonFile.h"
#include "profile/ProfileData.h"
#include "profile/SectionFields.h"

// Each field takes one byte. The left button (type 0x10, parameter 1 = 1, parameter 2 = 0) packs
// to 0x100100, which is the value kLeftButtonAssignment holds.
std::uint32_t PackAssignment(const KeyAssignment& a) {
    return static_cast<std::uint32_t>(a.type) << 16 | static_cast<std::uint32_t>(a.param1) << 8 |
           a.param2;
}

// The byte casts keep bits 16-23, 8-15 and 0-7, so anything above bit 23 is dropped; 0x100100
// unpacks back to type 0x10, parameter 1 = 1, parameter 2 = 0.
KeyAssignment UnpackAssignment(std::uint16_t position, std::uint32_t packed) {
    return {position, static_cast<std::uint8_t>(packed >> 16),
            static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)};
}

std::vector<KeyRecord> ReadKeyList(const Json::Value& record) {
    std::vector<KeyRecord> keys;
    const Json::Value& list = section::Member(record, KeyListKey::KeyList);
    if (!list.isArray()) return keys;
    // Elements past position 255 are ignored, so every position fits the uint16_t it is cast to.
    const std::size_t count = std::min<std::size_t>(list.size(), kMaxKeyPositions);
    for (std::size_t i = 0; i < count; ++i) {
        const Json::Value& element = list[static_cast<Json::ArrayIndex>(i)];
        const auto position = static_cast<std::uint16_t>(i);
        keys.push_back(
            {UnpackAssignment(position, section::Word32(element, KeyListKey::Assignment)),
             UnpackAssignment(position, section::Word32(element, KeyListKey::DefaultAssignment))});
    }
    return keys;
}

void WriteKeyList(Json::Value& record, const std::vector<KeyRecord>& keys) {
    Json::Value& list = section::ArrayMember(record, KeyListKey::KeyList);
    const std::size_t count = std::min(keys.size(), kMaxKeyPositions);
    // Only the first min(keys.size(), 256) elements get a new "Assignment"; trailing elements of a
    // longer list stay as they were.
    for (std::size_t i = 0; i < count; ++i) {
        section::ObjectElement(list, static_cast<Json::ArrayIndex>(i))[KeyListKey::Assignment] =
            section::Number(PackAssignment(keys[i].current));
    }
}

void CompleteKeyList(std::vector<KeyRecord>& keys, std::span<const KeyAssignment> defaults) {
    const std::size_t count = std::min(defaults.size(), kMaxKeyPositions);
    // Starts after the last record already present. With 100 records and 104 defaults, positions
    // 100 to 103 are appended; when keys is already as long as defaults, nothing happens. The
    // position is set from i, not taken from defaults[i].
    for (std::size_t i = keys.size(); i < count; ++i) {
        KeyAssignment a = defaults[i];
        a.position = static_cast<std::uint16_t>(i);
        keys.push_back({a, a});
    }
}

Json::Value MakeKeyListElement(const KeyRecord& key) {
    Json::Value element(Json::objectValue);
    element[KeyListKey::Assignment] = section::Number(PackAssignment(key.current));
    element[KeyListKey::DefaultAssignment] = section::Number(PackAssignment(key.defaults));
    return element;
}

bool IsOnlyLeftButtonKey(const Json::Value& deviceRecord, int key) {
    if (!deviceRecord.isObject()) return false;
    const Json::Value& keys = deviceRecord[KeyListKey::KeyList];
    if (!keys.isArray()) return false;
    bool selectedHoldsIt = false;
    int holders = 0;
    // Reads the raw integer rather than going through section::Word32, and counts every holder, so
    // a second left button anywhere makes the result false. A key outside the list never matches.
    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
        const Json::Value& assignment = keys[i][KeyListKey::Assignment];
        if (!assignment.isInt() || assignment.asInt() != static_cast<int>(kLeftButtonAssignment))
            continue;
        ++holders;
        selectedHoldsIt = selectedHoldsIt || static_cast<int>(i) == key;
    }
    return selectedHoldsIt && holders == 1;
}

bool RenumberMacroKey(KeyRecord& key, int deletedIndex) {
    if (!IsMacroFunction(key.current.type) || deletedIndex < 0) return false;
    // Example with macro 2 deleted: a key on macro 2 takes its default back but keeps its own
    // position, a key on macro 5 moves to 4, and a key on macro 1 stays.
    if (key.current.param1 == deletedIndex) {
        const std::uint16_t position = key.current.position;
        key.current = key.defaults;
        key.current.position = position;
        return true;
    }
    if (key.current.param1 < deletedIndex) return false;
    --key.current.param1;
    return true;
}

namespace {

// One "KeyList" of a file: "Assignment" follows the rule, "DefaultAssignment" is read only.
bool RenumberKeyListElements(Json::Value& list, int deletedIndex) {
    if (!list.isArray()) return false;
    bool changed = false;
    for (Json::Value& element : list) {
        if (!element.isObject()) continue;
        // Position 0 is used because only the packed halves are read and written here; the
        // position never reaches the file.
        KeyRecord key{UnpackAssignment(0, section::Word32(element, KeyListKey::Assignment)),
                      UnpackAssignment(0, section::Word32(element, KeyListKey::DefaultAssignment))};
        if (!RenumberMacroKey(key, deletedIndex)) continue;
        element[KeyListKey::Assignment] = section::Number(PackAssignment(key.current));
        changed = true;
    }
    return changed;
}

}  // namespace

bool RenumberMacroKeysInProfileFile(const std::string& path, int deletedIndex) {
    Json::Value root;
    const FileReadResult read = ReadJsonFileResult(path, root);
    if (read != FileReadResult::Ok || !root.isObject()) return true;  // nothing to change
    Json::Value& devices = root[ProfileKey::Device];
    if (!devices.isArray()) return true;
    bool changed = false;
    for (Json::Value& record : devices) {
        if (!record.isObject()) continue;
        // The call comes before || so that every device record is renumbered, even after an
        // earlier one has already changed.
        changed = RenumberKeyListElements(record[KeyListKey::KeyList], deletedIndex) || changed;
    }
    // Passing the read result lets the writer skip checking the old file again; a file with no
    // change is not written and counts as success.
    return !changed || WriteJsonFileAfterRead(path, root, read);
}
