/*
 * Keeps a device kind's macros as a JSON list file of name-and-Guid entries, plus one ".mac" file
 * per Guid in the same folder. Every public method reads the list from disk, changes a local copy
 * and writes it back. As a result, list positions are the macro indexes callers pass in, and
 * nothing is held between calls. ListArray repairs a wrong-typed list before edits, while InfosOf
 * reads entries without repairing them. NextMacroName and UnusedGuid keep new names and file stems
 * distinct from the current entries. Import writes the macro file before its list entry, and
 * BuildImage feeds every macro's events, in list order, to BuildMacroImage.
 */
#include "profile/MacroStore.h"

#include <algorithm>
#include <cstdio>

#include "profile/JsonFile.h"
#include "profile/ProfileFolders.h"

namespace {

// Only ASCII A to Z are folded; bytes of UTF-8 sequences pass unchanged, so non-ASCII letters
// compare exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A non-object entry or a wrong-typed member yields empty strings. The name passes through
// FromFileText, while the Guid is taken as stored.
MacroInfo ReadInfo(const Json::Value& entry) {
    MacroInfo info;
    if (!entry.isObject()) return info;
    const Json::Value& name = entry[MacroKey::MacroName];
    const Json::Value& guid = entry[MacroKey::Guid];
    if (name.isString()) info.name = FromFileText(name.asString());
    if (guid.isString()) info.guid = guid.asString();
    return info;
}

// The list array of a document; a wrong-typed document or member starts afresh.
Json::Value& ListArray(Json::Value& list) {
    if (!list.isObject()) list = Json::Value(Json::objectValue);
    Json::Value& macros = list[MacroKey::MacroInfo];
    if (!macros.isArray()) macros = Json::Value(Json::arrayValue);
    return macros;
}

std::vector<MacroInfo> InfosOf(const Json::Value& list) {
    std::vector<MacroInfo> macros;
    // Positions are macro indexes held by key assignments, so a bad entry keeps its slot.
    for (const Json::Value& entry : JsonArray(list, MacroKey::MacroInfo))
        macros.push_back(ReadInfo(entry));
    return macros;
}

}  // namespace

// Only the exact texts "mouse" and "keyboard" get the first list name; any other kind name gets
// the second.
std::string MacroListFileName(std::string_view kindName) {
    return (kindName == "mouse" || kindName == "keyboard") ? "macro.config" : "velko_macro.config";
}

bool SameMacroName(std::string_view a, std::string_view b) {
    // The lengths must match, so "Macro_1" equals "macro_1" but "macro_1 " does not.
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string NextMacroName(std::span<const MacroInfo> macros) {
    // At most macros.size() numbers are taken, so one of 1..size+1 is free.
    for (std::size_t n = 1;; ++n) {
        // Names are compared through SameMacroName, so an entry "MACRO_1" also takes n = 1. With
        // entries macro_1 and macro_3 the result is macro_2.
        std::string name = kNewMacroNamePrefix + std::to_string(n);
        const bool taken = std::ranges::any_of(
            macros, [&](const MacroInfo& info) { return SameMacroName(info.name, name); });
        if (!taken) return name;
    }
}

// m_listPath is built from m_folder, which is declared and therefore initialised first. The plain
// concatenation relies on `folder` ending with '/'.
CMacroStore::CMacroStore(std::string folder, std::string listFileName, GuidMaker makeGuid)
    : m_folder(std::move(folder)),
      m_listPath(m_folder + listFileName),
      m_makeGuid(std::move(makeGuid)) {}

Json::Value CMacroStore::ReadList() const {
    Json::Value list;
    // Whether the read succeeded is ignored: whatever ReadJsonFile leaves in `list` is used as the
    // list.
    ReadJsonFile(m_listPath, list);
    return list;
}

bool CMacroStore::WriteList(const Json::Value& list) const {
    return WriteJsonFile(m_listPath, list);
}

std::vector<MacroInfo> CMacroStore::List() const {
    return InfosOf(ReadList());
}

std::vector<std::string> CMacroStore::Names() const {
    std::vector<std::string> names;
    for (MacroInfo& info : List()) names.push_back(std::move(info.name));
    return names;
}

std::string CMacroStore::MacroFilePath(const std::string& guid) const {
    return IdentifierFilePath(m_folder, guid, kMacroFileExtension);
}

std::string CMacroStore::UnusedGuid(std::span<const MacroInfo> macros) const {
    // Time stamps repeat when two macros are made within one millisecond.
    std::string base = m_makeGuid ? m_makeGuid() : MakeProfileUUID();
    // A stem that IsSafeFileStem refuses is replaced by the fixed stem "macro".
    if (!IsSafeFileStem(base)) base = "macro";
    const auto taken = [&](const std::string& guid) {
        return std::ranges::any_of(macros, [&](const MacroInfo& m) { return m.guid == guid; });
    };
    std::string guid = base;
    // Suffixes count up from 1 until no entry holds the Guid: base, then base_1, then base_2, and
    // so on.
    for (int n = 1; taken(guid); ++n) guid = base + "_" + std::to_string(n);
    return guid;
}

int CMacroStore::Add() {
    Json::Value list = ReadList();
    Json::Value& macros = ListArray(list);
    const std::vector<MacroInfo> current = InfosOf(list);
    // The count comes from the repaired array, so a wrong-typed list counts as empty and is
    // replaced by a fresh one on write.
    if (static_cast<int>(macros.size()) >= kMaxMacros) return -1;
    Json::Value entry(Json::objectValue);
    entry[MacroKey::MacroName] = ToFileText(NextMacroName(current));
    entry[MacroKey::Guid] = UnusedGuid(current);
    macros.append(entry);
    // Only the list is written. The macro's ".mac" file appears on its first Save, and until then
    // EventsOf finds no macro document and gives no events.
    if (!WriteList(list)) return -1;
    return static_cast<int>(macros.size()) - 1;
}

bool CMacroStore::Delete(int index) {
    Json::Value list = ReadList();
    Json::Value& macros = ListArray(list);
    if (index < 0 || index >= static_cast<int>(macros.size())) return false;
    const std::string guid = ReadInfo(macros[index]).guid;
    Json::Value removed;
    macros.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    // The list is written before the file is removed, so a failed write leaves both the entry and
    // its file in place.
    if (!WriteList(list)) return false;
    // A hand-edited list may give two macros one Guid; the other keeps its file.
    const std::vector<MacroInfo> rest = InfosOf(list);
    const bool shared =
        std::ranges::any_of(rest, [&](const MacroInfo& info) { return info.guid == guid; });
    const std::string file = MacroFilePath(guid);
    // The result of std::remove is not checked; the entry is already gone from the written list
    // either way.
    if (!shared && !file.empty()) std::remove(file.c_str());
    return true;
}

RenameResult CMacroStore::Rename(int index, const std::string& name) {
    if (name.empty()) return RenameResult::Empty;
    Json::Value list = ReadList();
    Json::Value& macros = ListArray(list);
    if (index < 0 || index >= static_cast<int>(macros.size())) return RenameResult::NoSuchMacro;
    // The macro's own name counts too: a rename that changes nothing but case is refused.
    for (const Json::Value& entry : macros)
        if (SameMacroName(ReadInfo(entry).name, name)) return RenameResult::Taken;
    Json::Value& entry = macros[index];
    // A non-object entry becomes an object holding only the new name, with no Guid.
    if (!entry.isObject()) entry = Json::Value(Json::objectValue);
    entry[MacroKey::MacroName] = ToFileText(name);
    return WriteList(list) ? RenameResult::Ok : RenameResult::WriteFailed;
}

bool CMacroStore::Save(int index, std::span<const MacroEvent> events) {
    // The event count is checked before any file is touched, so an oversized list leaves the old
    // ".mac" file intact.
    if (events.size() > static_cast<std::size_t>(kMaxMacroEvents)) return false;
    const std::vector<MacroInfo> macros = List();
    if (index < 0 || index >= static_cast<int>(macros.size())) return false;
    const MacroInfo& info = macros[static_cast<std::size_t>(index)];
    const std::string file = MacroFilePath(info.guid);
    if (file.empty()) return false;
    Json::Value doc(Json::objectValue);
    // The document repeats the list's name and Guid; EventsOf reads only "Events" back.
    doc[MacroKey::MacroName] = ToFileText(info.name);
    doc[MacroKey::Guid] = info.guid;
    Json::Value& array = doc[MacroKey::Events] = Json::Value(Json::arrayValue);
    // Events are written as given, without clamping; ReadMacroEvent clamps them when they are read
    // back.
    for (const MacroEvent& event : events) array.append(MacroEventToJson(event, DelayForm::Text));
    doc[MacroKey::Version] = kMacroFileVersion;
    return WriteJsonFile(file, doc);
}

std::vector<MacroEvent> CMacroStore::Events(int index) const {
    const std::vector<MacroInfo> macros = List();
    if (index < 0 || index >= static_cast<int>(macros.size())) return {};
    return EventsOf(macros[static_cast<std::size_t>(index)]);
}

std::vector<MacroEvent> CMacroStore::EventsOf(const MacroInfo& info) const {
    const std::string file = MacroFilePath(info.guid);
    if (file.empty()) return {};
    Json::Value doc;
    // A missing, unreadable or non-macro file gives no events, exactly like an empty macro.
    ReadJsonFile(file, doc);
    return IsMacroDocument(doc) ? ReadMacroEvents(doc[MacroKey::Events])
                                : std::vector<MacroEvent>();
}

int CMacroStore::Import(const std::string& path) {
    if (path.empty()) return -1;
    std::string bytes;
    if (ReadFileText(path, bytes) != FileReadResult::Ok) return -1;
    // The file is checked as a macro document but stored as its original bytes, so members beyond
    // "Events" survive and Export hands them back.
    if (!IsMacroDocument(ParseMacroFileText(bytes))) return -1;
    Json::Value list = ReadList();
    Json::Value& macros = ListArray(list);
    if (static_cast<int>(macros.size()) >= kMaxMacros) return -1;
    const std::vector<MacroInfo> current = InfosOf(list);
    const std::string guid = UnusedGuid(current);
    // The file goes first: a list entry without its file would read as an empty macro.
    if (!WriteFileText(MacroFilePath(guid), bytes)) return -1;
    Json::Value entry(Json::objectValue);
    // The imported file's own name is not used; the new entry gets the next free "macro_" name.
    entry[MacroKey::MacroName] = ToFileText(NextMacroName(current));
    entry[MacroKey::Guid] = guid;
    macros.append(entry);
    // If the list write fails, the new file is removed, so no file is left under a Guid that no
    // entry holds.
    if (!WriteList(list)) {
        std::remove(MacroFilePath(guid).c_str());
        return -1;
    }
    return static_cast<int>(macros.size()) - 1;
}

bool CMacroStore::Export(int index, const std::string& path) const {
    const std::vector<MacroInfo> macros = List();
    // The index is checked against the list as it is on disk now, before any copy is attempted.
    if (path.empty() || index < 0 || index >= static_cast<int>(macros.size())) return false;
    const std::string file = MacroFilePath(macros[static_cast<std::size_t>(index)].guid);
    return !file.empty() && CopyWholeFile(file, path);
}

std::optional<std::vector<std::uint8_t>> CMacroStore::BuildImage() const {
    const std::vector<MacroInfo> macros = List();
    if (macros.empty()) return std::nullopt;
    std::vector<std::vector<MacroEvent>> events;
    events.reserve(macros.size());
    // A macro with no readable file contributes an empty block, which keeps image positions equal
    // to list indexes.
    for (const MacroInfo& info : macros) events.push_back(EventsOf(info));
    return BuildMacroImage(events);
}
