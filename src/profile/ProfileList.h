#pragma once
// The profile list of one device kind: "ProfileList.ini" in the kind's profile folder, a
// JSON object with the profiles in the order the profile combo shows them and the index
// of the selected one. There is always at least one profile: a missing or empty list is
// made anew with "profile1", a copy of the default profile.
#include <json/value.h>

#include <span>
#include <string>
#include <string_view>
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
// "Add" stops here; copies and imports are the user's own files and are not counted.
inline constexpr std::size_t kMaxAddedProfiles = 50;
// Names the list makes: "profile" N, name + " copy", name + "(N)".
inline constexpr const char* kAddedNamePrefix = "profile";
inline constexpr const char* kCopyNameSuffix = " copy";

enum class ProfileRename { Renamed, NameTaken, Failed };

// Profile names are compared without regard to the case of ASCII letters.
bool SameProfileName(std::string_view a, std::string_view b);
// What an import takes: an object whose "profilename" and "profileUUID" are strings and
// whose "Device", when present, is an array with an object (or nothing) as element 0.
bool IsImportableProfile(const Json::Value& document);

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

    // The operations below give the new entry's index, or -1 when nothing changed (the
    // list is full, the source is refused, or a file could not be written). The new
    // profile's file is written before the list names it. Only Add stores the new entry
    // as the selection, so that it is the selected profile at the next start.
    int Add();
    // A copy of profile `index`'s file, named name + " copy" (+ " copy" while taken).
    int Copy(int index);
    // The file at `path` under a fresh UUID, named its "profilename" + "(N)" while taken;
    // refused unless IsImportableProfile takes it. The device it came from is not checked.
    int Import(const std::string& path);
    // Writes profile `index`'s file to `path`; false when it cannot be read or written.
    bool Export(int index, const std::string& path) const;
    // Refused when another entry has the name; the entry and its file take the name.
    ProfileRename Rename(int index, const std::string& name);
    // Profile `index`'s file becomes the default profile with its name and UUID; the
    // device record's `keptMembers` (a headset's own equaliser presets) stay as they are.
    bool Reset(int index, std::span<const std::string_view> keptMembers = {});

    // True when an entry other than `except` has the name.
    bool IsNameTaken(std::string_view name, int except = -1) const;
    std::string EntryFilePath(int index) const;
    std::string FilePath() const;

private:
    void TakeEntries();
    bool IsIndex(int index) const;
    // The list file as read now, or the list last read when the file no longer holds the
    // entries shown (edited meanwhile, unreadable).
    Json::Value CurrentDocument(FileReadResult& read) const;
    std::string FreshUUID() const;
    // Writes `profile` as a new profile's file and appends its entry.
    int Append(const std::string& name, Json::Value profile, bool select);

    std::string m_folder;
    std::string m_defaultProfilePath;
    LocalTimeSource m_clock;
    Json::Value m_document;
    std::vector<ProfileListEntry> m_entries;
    std::string m_selectedUUID;
};
