#include "profile/ProfileList.h"

#include <algorithm>
#include <cstdio>

#include "platform/Platform.h"
#include "profile/ProfileData.h"
#include "profile/ProfileFolders.h"

namespace {

Json::Value MakeEntry(const std::string& name, const std::string& uuid) {
    Json::Value entry(Json::objectValue);
    entry[ProfileKey::ProfileName] = ToFileText(name);
    entry[ProfileKey::ProfileUUID] = ToFileText(uuid);
    entry[ProfileListKey::IsLink] = 0;
    entry[ProfileListKey::LinkName] = "";
    return entry;
}

}  // namespace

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
    const FileReadResult read = ReadJsonFileResult(FilePath(), m_document);
    if (JsonArray(m_document, ProfileListKey::List).size() > 0) {
        TakeEntries();
        return true;
    }
    // Made anew; members other than the list and the selection stay.
    const std::string uuid = MakeProfileUUID(m_clock);
    Json::Value& list = JsonArrayMember(m_document, ProfileListKey::List);
    list.clear();
    list.append(MakeEntry(kFirstProfileName, uuid));
    m_document[ProfileListKey::Select] = 0;
    bool written = WriteJsonFileAfterRead(FilePath(), m_document, read);
    Json::Value defaults;
    ReadJsonFile(m_defaultProfilePath, defaults);
    written = WriteJsonFile(ProfileFilePath(m_folder, uuid),
                            MakeProfileDocument(defaults, kFirstProfileName, uuid)) &&
              written;
    if (!written) DebugOutput("profile list: cannot write " + FilePath());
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
    return JsonIntIn(m_document, ProfileListKey::Select, 0, last < 0 ? 0 : last, 0);
}

bool CProfileList::Select(int index) {
    if (m_folder.empty() || index < 0 || index >= static_cast<int>(m_entries.size())) return false;
    // Another program (or another panel) may have changed the list since it was read.
    Json::Value document;
    const FileReadResult read = ReadJsonFileResult(FilePath(), document);
    const bool alreadyStored = JsonInt(document, ProfileListKey::Select, -1) == index;
    if (JsonArray(document, ProfileListKey::List).size() == m_entries.size()) {
        m_document = std::move(document);
        TakeEntries();
    }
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
    if (m_folder.empty() || index < 0 || index >= count || count < 2) return false;
    Json::Value document;
    const FileReadResult read = ReadJsonFileResult(FilePath(), document);
    // As in Select: the file's list counts while it still matches the one shown.
    if (JsonArray(document, ProfileListKey::List).size() != m_entries.size()) document = m_document;
    Json::Value removed;
    JsonArrayMember(document, ProfileListKey::List)
        .removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    document[ProfileListKey::Select] = index > 0 ? index - 1 : 0;
    if (!WriteJsonFileAfterRead(FilePath(), document, read)) {
        DebugOutput("profile list: cannot write " + FilePath());
        return false;
    }
    m_document = std::move(document);
    TakeEntries();
    const std::string uuid = FromFileText(JsonString(removed, ProfileKey::ProfileUUID));
    // A hand-edited list may give two profiles one UUID; the other keeps its file.
    const bool shared = std::ranges::any_of(
        m_entries, [&](const ProfileListEntry& entry) { return entry.uuid == uuid; });
    const std::string file = ProfileFilePath(m_folder, uuid);
    if (!shared && !file.empty()) std::remove(file.c_str());
    return true;
}
