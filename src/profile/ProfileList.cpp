/*
 * Keeps one device kind's profile list in step with its list file and the per-profile files. Most
 * changes read the list file again and keep it only while its list length matches the entries
 * shown. Otherwise they use the document last read. They write with WriteJsonFileAfterRead, and
 * only after a successful write replace m_document and rebuild m_entries through TakeEntries.
 * Until Init reads or makes the list, the entries are empty. Add, Copy and Import all go through
 * Append, which writes the new profile's file before the list names it.
 */
#include "profile/ProfileList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/Platform.h"
#include "profile/ProfileData.h"
#include "profile/ProfileFolders.h"

namespace {

// New entries carry name and UUID through ToFileText, a link flag of 0 and an empty link name.
Json::Value MakeEntry(const std::string& name, const std::string& uuid) {
    Json::Value entry(Json::objectValue);
    entry[ProfileKey::ProfileName] = ToFileText(name);
    entry[ProfileKey::ProfileUUID] = ToFileText(uuid);
    entry[ProfileListKey::IsLink] = 0;
    entry[ProfileListKey::LinkName] = "";
    return entry;
}

char LowerAscii(char c) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Element 0 of the profile's "Device" array as an object to write members into.
Json::Value& FirstDeviceRecord(Json::Value& profile) {
    Json::Value& devices = JsonArrayMember(profile, ProfileKey::Device);
    // A missing or non-object element 0 is replaced, so Reset can always write members into it.
    if (devices.empty() || !devices[0].isObject())
        JsonSetElement(devices, 0, Json::Value(Json::objectValue));
    return devices[0];
}

}  // namespace

bool SameProfileName(std::string_view a, std::string_view b) {
    // Both sides are lowered before comparing, and lengths must match: "Profile1" and "PROFILE1"
    // are the same name.
    return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}

bool IsImportableProfile(const Json::Value& document) {
    if (!document.isObject()) return false;
    if (!JsonMember(document, ProfileKey::ProfileName).isString() ||
        !JsonMember(document, ProfileKey::ProfileUUID).isString())
        return false;
    const Json::Value& devices = JsonMember(document, ProfileKey::Device);
    // A document without "Device" is taken; an array passes when element 0 is an object or null.
    if (devices.isNull()) return true;
    if (!devices.isArray()) return false;
    const Json::Value& record = JsonElement(devices, 0);
    return record.isNull() || record.isObject();
}

CProfileList::CProfileList(std::string profileFolder, std::string defaultProfilePath,
                           LocalTimeSource clock)
    : m_folder(std::move(profileFolder)),
      m_defaultProfilePath(std::move(defaultProfilePath)),
      m_clock(std::move(clock)) {}

std::string CProfileList::FilePath() const {
    return FileInFolder(m_folder, kProfileListFileName);
}

bool CProfileList::Init() {
    if (m_folder.empty()) return false;  // never a list in the current directory
    // The read result is kept for the later WriteJsonFileAfterRead call.
    const FileReadResult read = ReadJsonFileResult(FilePath(), m_document);
    // Any non-empty stored list is taken; its selection is bounded only later, by StoredSelection.
    if (JsonArray(m_document, ProfileListKey::List).size() > 0) {
        TakeEntries();
        return true;
    }
    // Made anew; members other than the list and the selection stay.
    const std::string uuid = MakeProfileUUID(m_clock);
    Json::Value& list = JsonArrayMember(m_document, ProfileListKey::List);
    // Clearing drops a list member that held something other than entries.
    list.clear();
    list.append(MakeEntry(kFirstProfileName, uuid));
    m_document[ProfileListKey::Select] = 0;
    bool written = WriteJsonFileAfterRead(FilePath(), m_document, read);
    Json::Value defaults;
    ReadJsonFile(m_defaultProfilePath, defaults);
    // The profile file is written even when the list write failed, because it is evaluated before
    // the `&& written`.
    written = WriteJsonFile(ProfileFilePath(m_folder, uuid),
                            MakeProfileDocument(defaults, kFirstProfileName, uuid)) &&
              written;
    if (!written) DebugOutput("profile list: cannot write " + FilePath());
    // The entries are rebuilt even after a failed write, so the one new profile is shown.
    TakeEntries();
    return written;
}

void CProfileList::TakeEntries() {
    m_entries.clear();
    for (const Json::Value& entry : JsonArray(m_document, ProfileListKey::List))
        m_entries.push_back({FromFileText(JsonString(entry, ProfileKey::ProfileName)),
                             FromFileText(JsonString(entry, ProfileKey::ProfileUUID))});
}

int CProfileList::StoredSelection() const {
    const int last = static_cast<int>(m_entries.size()) - 1;
    // With no entries `last` is -1 and the range becomes 0..0; with three entries a stored 7 gives
    // 0.
    return JsonIntIn(m_document, ProfileListKey::Select, 0, last < 0 ? 0 : last, 0);
}

bool CProfileList::Select(int index) {
    if (m_folder.empty() || index < 0 || index >= static_cast<int>(m_entries.size())) return false;
    // Another program (or another panel) may have changed the list since it was read.
    Json::Value document;
    const FileReadResult read = ReadJsonFileResult(FilePath(), document);
    // The fallback -1 never equals a valid index, so a missing or unreadable selection forces a
    // write.
    const bool alreadyStored = JsonInt(document, ProfileListKey::Select, -1) == index;
    // When another program appended a profile, the file holds 4 entries against 3 shown. It is
    // then ignored, so `index` still names the entry the user picked.
    if (JsonArray(document, ProfileListKey::List).size() == m_entries.size()) {
        m_document = std::move(document);
        TakeEntries();
    }
    // Taken after the possible refresh, from the same list the index was checked against.
    m_selectedUUID = m_entries[static_cast<std::size_t>(index)].uuid;
    // Every start selects the stored profile: the file stays untouched then.
    if (read == FileReadResult::Ok && alreadyStored) return true;
    m_document[ProfileListKey::Select] = index;
    if (!WriteJsonFileAfterRead(FilePath(), m_document, read)) {
        DebugOutput("profile list: cannot write " + FilePath());
        return false;
    }
    return true;
}

bool CProfileList::Delete(int index) {
    const auto count = static_cast<int>(m_entries.size());
    // A list of one profile is never emptied, which keeps the at-least-one rule.
    if (m_folder.empty() || index < 0 || index >= count || count < 2) return false;
    Json::Value document;
    const FileReadResult read = ReadJsonFileResult(FilePath(), document);
    // As in Select: the file's list counts while it still matches the one shown.
    if (JsonArray(document, ProfileListKey::List).size() != m_entries.size()) document = m_document;
    Json::Value removed;
    // `removed` receives the dropped entry, whose UUID names the file to delete.
    JsonArrayMember(document, ProfileListKey::List)
        .removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    // Deleting index 3 selects 2; deleting index 0 selects the new first entry.
    document[ProfileListKey::Select] = index > 0 ? index - 1 : 0;
    if (!WriteJsonFileAfterRead(FilePath(), document, read)) {
        DebugOutput("profile list: cannot write " + FilePath());
        return false;
    }
    // The in-memory list changes only after the file has been written.
    m_document = std::move(document);
    TakeEntries();
    const std::string uuid = FromFileText(JsonString(removed, ProfileKey::ProfileUUID));
    // A hand-edited list may give two profiles one UUID; the other keeps its file.
    const bool shared = std::ranges::any_of(
        m_entries, [&](const ProfileListEntry& entry) { return entry.uuid == uuid; });
    const std::string file = ProfileFilePath(m_folder, uuid);
    // An empty path, from a refused UUID, deletes nothing; the result of remove is ignored.
    if (!shared && !file.empty()) std::remove(file.c_str());
    return true;
}

bool CProfileList::IsIndex(int index) const {
    return index >= 0 && index < static_cast<int>(m_entries.size());
}

bool CProfileList::IsNameTaken(std::string_view name, int except) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (static_cast<int>(i) != except && SameProfileName(m_entries[i].name, name)) return true;
    return false;
}

std::string CProfileList::EntryFilePath(int index) const {
    if (!IsIndex(index)) return {};
    return ProfileFilePath(m_folder, m_entries[static_cast<std::size_t>(index)].uuid);
}

Json::Value CProfileList::CurrentDocument(FileReadResult& read) const {
    Json::Value document;
    read = ReadJsonFileResult(FilePath(), document);
    if (JsonArray(document, ProfileListKey::List).size() != m_entries.size()) document = m_document;
    return document;
}

// Time stamps name profiles; two made within one millisecond must not share a file.
std::string CProfileList::FreshUUID() const {
    const std::string stamp = MakeProfileUUID(m_clock);
    std::string uuid = stamp;
    // If stamp S is listed or its file exists, S_1, S_2 and so on are tried until one is free on
    // both counts.
    for (int n = 1;; ++n) {
        const bool listed = std::ranges::any_of(
            m_entries, [&](const ProfileListEntry& entry) { return entry.uuid == uuid; });
        std::error_code error;
        // With the error_code overload, exists gives false on an error, so the name counts as
        // free.
        if (!listed && !std::filesystem::exists(ProfileFilePath(m_folder, uuid), error))
            return uuid;
        uuid = stamp + "_" + std::to_string(n);
    }
}

int CProfileList::Append(const std::string& name, Json::Value profile, bool select) {
    if (m_folder.empty()) return -1;
    const std::string uuid = FreshUUID();
    const std::string file = ProfileFilePath(m_folder, uuid);
    // The profile file comes first; if it fails the list is left untouched.
    if (!WriteJsonFile(file, MakeProfileDocument(std::move(profile), name, uuid))) return -1;
    FileReadResult read = FileReadResult::Missing;
    Json::Value document = CurrentDocument(read);
    Json::Value& list = JsonArrayMember(document, ProfileListKey::List);
    // The new entry's index is the list size before the append.
    const auto index = static_cast<int>(list.size());
    list.append(MakeEntry(name, uuid));
    if (select) document[ProfileListKey::Select] = index;
    if (!WriteJsonFileAfterRead(FilePath(), document, read)) {
        DebugOutput("profile list: cannot write " + FilePath());
        std::remove(file.c_str());  // no entry names it
        return -1;
    }
    m_document = std::move(document);
    TakeEntries();
    return index;
}

int CProfileList::Add() {
    // The limit counts every entry in the list.
    if (m_entries.size() >= kMaxAddedProfiles) return -1;
    std::string name;
    // The first pass builds "profile1"; with "profile1" and "Profile2" listed, the loop ends at
    // "profile3".
    for (int n = 1; name.empty() || IsNameTaken(name); ++n)
        name = kAddedNamePrefix + std::to_string(n);
    Json::Value defaults;
    ReadJsonFile(m_defaultProfilePath, defaults);
    return Append(name, std::move(defaults), true);
}

int CProfileList::Copy(int index) {
    if (!IsIndex(index)) return -1;
    // "work" becomes "work copy", then "work copy copy" while that is taken too.
    std::string name = m_entries[static_cast<std::size_t>(index)].name + kCopyNameSuffix;
    while (IsNameTaken(name)) name += kCopyNameSuffix;
    // An unreadable source gives a copy with only its name and UUID; its first load fills
    // in the default record.
    Json::Value source;
    const std::string file = EntryFilePath(index);
    // An empty path, from a refused UUID, leaves `source` empty.
    if (!file.empty()) ReadJsonFile(file, source);
    return Append(name, std::move(source), false);
}

int CProfileList::Import(const std::string& path) {
    Json::Value document;
    if (!ReadJsonFile(path, document) || !IsImportableProfile(document)) return -1;
    const std::string name = FromFileText(JsonString(document, ProfileKey::ProfileName));
    std::string candidate = name;
    // Each suffix is added to the last candidate: a taken "game" gives "game(1)", then
    // "game(1)(2)". An empty name starts from "profile(1)".
    for (int n = 1; candidate.empty() || IsNameTaken(candidate); ++n)
        candidate = (candidate.empty() ? std::string(kAddedNamePrefix) : candidate) + "(" +
                    std::to_string(n) + ")";
    return Append(candidate, std::move(document), false);
}

bool CProfileList::Export(int index, const std::string& path) const {
    const std::string file = EntryFilePath(index);
    Json::Value document;
    // The export is read and written back through JSON, not copied byte for byte.
    if (file.empty() || path.empty() || !ReadJsonFile(file, document)) return false;
    return WriteJsonFile(path, document);
}

ProfileRename CProfileList::Rename(int index, const std::string& name) {
    if (m_folder.empty() || !IsIndex(index) || name.empty()) return ProfileRename::Failed;
    // The entry itself is excluded, so changing only the case of its own name is allowed.
    if (IsNameTaken(name, index)) return ProfileRename::NameTaken;
    // A copy, because TakeEntries below rebuilds m_entries.
    const ProfileListEntry entry = m_entries[static_cast<std::size_t>(index)];
    FileReadResult read = FileReadResult::Missing;
    Json::Value document = CurrentDocument(read);
    Json::Value& element =
        JsonArrayMember(document, ProfileListKey::List)[static_cast<Json::ArrayIndex>(index)];
    // A non-object element is replaced with a whole entry so the UUID is kept.
    if (!element.isObject()) element = MakeEntry(name, entry.uuid);
    element[ProfileKey::ProfileName] = ToFileText(name);
    if (!WriteJsonFileAfterRead(FilePath(), document, read)) return ProfileRename::Failed;
    m_document = std::move(document);
    TakeEntries();
    // The list names the profile; its file keeps the name for exports.
    const std::string file = ProfileFilePath(m_folder, entry.uuid);
    Json::Value profile;
    // A failure to read or write the profile file does not change the result, since the list
    // already holds the new name.
    if (!file.empty() && ReadJsonFile(file, profile)) {
        profile[ProfileKey::ProfileName] = ToFileText(name);
        WriteJsonFile(file, profile);
    }
    return ProfileRename::Renamed;
}

bool CProfileList::Reset(int index, std::span<const std::string_view> keptMembers) {
    const std::string file = EntryFilePath(index);
    if (file.empty()) return false;
    // This reference stays valid because nothing here rebuilds m_entries.
    const ProfileListEntry& entry = m_entries[static_cast<std::size_t>(index)];
    Json::Value defaults;
    ReadJsonFile(m_defaultProfilePath, defaults);
    Json::Value document = MakeProfileDocument(std::move(defaults), entry.name, entry.uuid);
    // Read before the file is overwritten, so the kept members come from the profile as it is now.
    const Json::Value current = ReadFirstDeviceRecord(file);
    for (const std::string_view member : keptMembers) {
        const Json::Value& kept = JsonMember(current, member);
        // Only members present in the current record are copied; the others keep the default
        // profile's values.
        if (!kept.isNull()) FirstDeviceRecord(document)[std::string(member)] = kept;
    }
    return WriteJsonFile(file, document);
}
