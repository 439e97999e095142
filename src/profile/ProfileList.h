#pragma once
// The profile list of one device kind: "ProfileList.ini" in the kind's profile folder, a
// JSON object with the profiles in the order the profile combo shows them and the index
// of the selected one. There is always at least one profile: a missing or empty list is
// made anew with "profile1", a copy of the default profile.
#include <json/value.h>

#include <string>
#include <vector>

#include "profile/JsonFile.h"

// An entry's name and UUID have the keys of the profile file's envelope (ProfileKey).
namespace ProfileListKey {
inline constexpr const char* List = "profilelist";
inline constexpr const char* Select = "profileselect";
inline constexpr const char* IsLink = "profileislink";
inline constexpr const char* LinkName = "profilelinkmame";  // the files' spelling
}  // namespace ProfileListKey

inline constexpr const char* kFirstProfileName = "profile1";

struct ProfileListEntry {
    std::string name;
    std::string uuid;
};

class CProfileList {
public:
    CProfileList(std::string profileFolder, std::string defaultProfilePath,
                 LocalTimeSource clock = CurrentLocalTime);

    // Reads the list; a missing or empty one is made anew with one profile whose file is
    // written from the default profile. False when a file could not be written, and
    // without a profile folder.
    bool Init();
    const std::vector<ProfileListEntry>& Entries() const { return m_entries; }
    // The stored selection; one that is not an entry's index counts as 0.
    int StoredSelection() const;
    // Stores `index` as the selection (the file is read again, and written back when the
    // stored selection differs) and makes its profile the selected one. Nothing changes
    // for an index outside the list.
    bool Select(int index);
    const std::string& SelectedUUID() const { return m_selectedUUID; }
    // Removes entry `index` and stores the entry before it (the first for the first) as
    // the selection, which Select(StoredSelection()) then applies. The profile's file is
    // deleted only when IsSafeFileStem takes its UUID and no other entry has that UUID.
    // Nothing changes, and the result is false, for an index outside the list, a list of
    // one profile, or when the list file cannot be written.
    bool Delete(int index);
    std::string FilePath() const;

private:
    void TakeEntries();

    std::string m_folder;
    std::string m_defaultProfilePath;
    LocalTimeSource m_clock;
    Json::Value m_document;
    std::vector<ProfileListEntry> m_entries;
    std::string m_selectedUUID;
};
