#pragma once
// The function of each key or button, as the device objects hold it and as the
// profile's "KeyList" stores it: one element per key position, the current and the
// default assignment each packed as type << 16 | parameter 1 << 8 | parameter 2.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/KeyRecord.h"

namespace KeyListKey {
inline constexpr const char* KeyList = "KeyList";
inline constexpr const char* Assignment = "Assignment";
inline constexpr const char* DefaultAssignment = "DefaultAssignment";
}  // namespace KeyListKey

// Function type 0x10 with parameter 1 = 1 and parameter 2 = 0: the left button.
inline constexpr std::uint32_t kLeftButtonAssignment = 0x10 << 16 | 1 << 8 | 0;

std::uint32_t PackAssignment(const KeyAssignment& assignment);
// The low 24 bits of `packed` as type, parameter 1 and parameter 2.
KeyAssignment UnpackAssignment(std::uint16_t position, std::uint32_t packed);

// One record per "KeyList" element, key position i for element i; empty without the
// section. A key list has at most kMaxKeyPositions elements.
inline constexpr std::size_t kMaxKeyPositions = 256;
std::vector<KeyRecord> ReadKeyList(const Json::Value& record);
// Writes the current assignment of each record as "KeyList"[i]."Assignment"; the
// default assignments in the file are never touched.
void WriteKeyList(Json::Value& record, const std::vector<KeyRecord>& keys);
// A short "KeyList" (a hand-edited or older file) leaves key positions without a
// record; this appends one per missing position i < defaults.size(), with defaults[i]
// as both its current and its default assignment, so every key can be shown and edited.
void CompleteKeyList(std::vector<KeyRecord>& keys, std::span<const KeyAssignment> defaults);
// True when key position `key` of the device record's "KeyList" holds the left button and
// no other position does: reassigning it would leave the mouse without one.
bool IsOnlyLeftButtonKey(const Json::Value& deviceRecord, int key);
// Macro `deletedIndex` left the kind's macro store: a key on that macro gets its default
// assignment back, a key on a later macro follows it down by one. True when `key`
// changed.
bool RenumberMacroKey(KeyRecord& key, int deletedIndex);
// The same on every device record's "KeyList" of the profile file at `path`, which is
// written only when an assignment changed. False when a changed file was not written.
bool RenumberMacroKeysInProfileFile(const std::string& path, int deletedIndex);
// A "KeyList" element holding both halves; the shape the default profiles ship with.
Json::Value MakeKeyListElement(const KeyRecord& key);
