// The profile list file: made anew with one profile, read with a stored selection that
// may be out of range, the selection written back, and profiles deleted.
#include "profile/ProfileList.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/JsonFile.h"
#include "profile/ProfileData.h"
#include "profile/ProfileFolders.h"

namespace {

// A fixed clock makes each new UUID predictable: the fields form the date-style name, and the last
// field is padded to three digits (45 becomes 045).
LocalTime FixedTime() {
    return {2026, 12, 13, 10, 20, 30, 45};
}

class ProfileListTest : public ::testing::Test {
protected:
    // The default's profilename "default" is replaced by "profile1" in the new profile file, which
    // shows the envelope is rewritten rather than copied.
    void SetUp() override {
        WriteText(
            m_folder / "mouse.Json",
            "{\"Device\":[{\"ReportStages\":{\"StageActive\":3}}],\"profilename\":\"default\"}");
    }
    CProfileList MakeList() {
        // The folder is given a trailing slash, and FixedTime is passed as the clock, so each
        // profile made here is named 2026_12_13_10_20_30_045.
        return CProfileList(m_folder.Path() + "/", m_folder / "mouse.Json", FixedTime);
    }

    CTempFolder m_folder;
};

TEST_F(ProfileListTest, AMissingListIsMadeWithOneProfileCopiedFromTheDefault) {
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());

    // The new list has one entry with profileislink 0, an empty profilelinkmame and selection 0;
    // keys appear in byte order.
    EXPECT_EQ(ReadText(m_folder / "ProfileList.ini"),
              "{\n"
              "   \"profilelist\" : [\n"
              "      {\n"
              "         \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "         \"profileislink\" : 0,\n"
              "         \"profilelinkmame\" : \"\",\n"
              "         \"profilename\" : \"profile1\"\n"
              "      }\n"
              "   ],\n"
              "   \"profileselect\" : 0\n"
              "}\n\n");
    // The new profile file copies the default's Device, sets profilename to "profile1", and adds
    // the new entry's profileUUID.
    EXPECT_EQ(ReadText(m_folder / "2026_12_13_10_20_30_045.Json"),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"ReportStages\" : {\n"
              "            \"StageActive\" : 3\n"
              "         }\n"
              "      }\n"
              "   ],\n"
              "   \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "   \"profilename\" : \"profile1\"\n"
              "}\n\n");
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(list.Entries()[0].name, "profile1");
    // Init does not select anything; Select takes the stored index and sets SelectedUUID from that
    // entry.
    EXPECT_TRUE(list.Select(list.StoredSelection()));
    EXPECT_EQ(list.SelectedUUID(), "2026_12_13_10_20_30_045");
}

// An empty profilelist is treated like a missing file: one entry is added and the selection reset
// to 0, while the unknown member "note" is written back unchanged.
TEST_F(ProfileListTest, AnEmptyListIsMadeAnewAndOtherMembersStay) {
    WriteText(m_folder / "ProfileList.ini",
              "{\"profilelist\":[],\"profileselect\":4,\"note\":\"kept\"}");
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    Json::Value document;
    ASSERT_TRUE(ReadJsonFile(m_folder / "ProfileList.ini", document));
    EXPECT_EQ(document["note"].asString(), "kept");
    EXPECT_EQ(document["profileselect"].asInt(), 0);
    EXPECT_EQ(document["profilelist"].size(), 1u);
    EXPECT_TRUE(Exists(m_folder / "2026_12_13_10_20_30_045.Json"));
}

// A hand-edited selection that names no entry selects the first, and the list keeps its
// entries when the selection is written back.
TEST_F(ProfileListTest, AStoredSelectionOutsideTheListSelectsTheFirst) {
    // Covers a negative number, one past the list, a string, and a fraction; each is replaced by
    // 0.
    for (const char* stored : {"-1", "99", "\"2\"", "1.5"}) {
        SCOPED_TRACE(stored);
        WriteText(m_folder / "ProfileList.ini",
                  std::string("{\"profilelist\":[") +
                      "{\"profilename\":\"a\",\"profileUUID\":\"uuid_a\"}," +
                      "{\"profilename\":\"b\",\"profileUUID\":\"uuid_b\"}," +
                      "{\"profilename\":\"c\",\"profileUUID\":\"uuid_c\"}],\"profileselect\":" +
                      stored + "}");
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        EXPECT_EQ(list.StoredSelection(), 0);
        ASSERT_TRUE(list.Select(list.StoredSelection()));
        EXPECT_EQ(list.SelectedUUID(), "uuid_a");
        Json::Value document;
        // Init has already written the corrected selection back to the file, keeping all three
        // entries.
        ASSERT_TRUE(ReadJsonFile(m_folder / "ProfileList.ini", document));
        EXPECT_EQ(document["profilelist"].size(), 3u);
        EXPECT_EQ(document["profileselect"], Json::Value(0));
    }
}

TEST_F(ProfileListTest, SelectingStoresTheIndexAndOnlyEntriesCanBeSelected) {
    WriteText(m_folder / "ProfileList.ini",
              "{\"profilelist\":[{\"profilename\":\"a\",\"profileUUID\":\"uuid_a\"},"
              "{\"profilename\":\"b\",\"profileUUID\":\"uuid_b\"}],\"profileselect\":0}");
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    ASSERT_TRUE(list.Select(1));
    EXPECT_EQ(list.SelectedUUID(), "uuid_b");
    const std::string stored = ReadText(m_folder / "ProfileList.ini");
    // Select writes the new index to the list file at once.
    EXPECT_NE(stored.find("\"profileselect\" : 1"), std::string::npos) << stored;

    // Indexes outside 0 to size minus 1 are refused and leave both the selection and the file as
    // they were.
    EXPECT_FALSE(list.Select(2));
    EXPECT_FALSE(list.Select(-1));
    EXPECT_EQ(list.SelectedUUID(), "uuid_b");
    EXPECT_EQ(ReadText(m_folder / "ProfileList.ini"), stored);
}

// Every start selects the stored profile; the list file is then left as it is.
TEST_F(ProfileListTest, SelectingTheStoredProfileLeavesTheFileAlone) {
    const std::string handWritten =
        "{\"profilelist\":[{\"profilename\":\"a\",\"profileUUID\":\"uuid_a\"},"
        "{\"profilename\":\"b\",\"profileUUID\":\"uuid_b\"}],\"profileselect\":1}";
    WriteText(m_folder / "ProfileList.ini", handWritten);
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    ASSERT_TRUE(list.Select(list.StoredSelection()));
    EXPECT_EQ(list.SelectedUUID(), "uuid_b");
    // The byte comparison shows that selecting the index already stored writes nothing, so
    // hand-written formatting survives.
    EXPECT_EQ(ReadText(m_folder / "ProfileList.ini"), handWritten);
}

TEST(ProfileListInAMissingFolder, ReportsTheFailedWrites) {
    CTempFolder root;
    CProfileList list(root / "gone/", root / "mouse.Json", FixedTime);
    // The missing folder is not created, so the list file cannot be written and Init reports
    // failure.
    EXPECT_FALSE(list.Init());
    EXPECT_FALSE(list.Select(0));
    // Neither Init nor Select created the folder.
    EXPECT_FALSE(Exists(root / "gone"));
}

TEST(ProfileListWithoutFolder, TouchesNoFile) {
    // An empty folder must not resolve to the working directory; the check below shows no
    // ProfileList.ini appeared there.
    CProfileList list("", "", FixedTime);
    EXPECT_FALSE(list.Init());
    EXPECT_FALSE(list.Select(0));
    EXPECT_FALSE(Exists("ProfileList.ini"));
}

// A list of profiles in a profile folder two levels below the root, so that
// "../../victim" names the root's "victim"; the default profile and the victims sit
// outside the folder.
class ProfileListDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default profile sits at the root, outside the profile folder, and its Stage is 0, so
        // a fallback load is easy to tell from a profile's own file.
        m_root.Write("mouse.Json", R"({"Device":[{"Stage":0}]})");
        std::filesystem::create_directories(Folder());
        // Each decoy holds "keep", so any deletion or overwrite shows up in a FilesBelow
        // comparison.
        for (const char* file : {"victim.Json", "TOLMI/victim.Json", "TOLMI/mouse/a"})
            m_root.Write(file, "keep");  // "a" is where "a\0b" would end if NUL cut the path
    }
    std::string Folder() const { return m_root / "TOLMI/mouse/"; }
    CProfileList MakeList() const {
        return CProfileList(Folder(), m_root / "mouse.Json", FixedTime);
    }
    // Writes the list and, for every entry whose UUID is taken, a profile file whose
    // "Stage" is the entry's name (a digit).
    void WriteList(const std::vector<ProfileListEntry>& entries, int select) const {
        Json::Value document;
        for (const ProfileListEntry& entry : entries) {
            Json::Value element;
            element["profilename"] = entry.name;
            element["profileUUID"] = entry.uuid;
            document["profilelist"].append(element);
            const std::string file = ProfileFilePath(Folder(), entry.uuid);
            // Refused UUIDs give an empty path, so their entries get no profile file at all.
            if (!file.empty()) WriteText(file, R"({"Device":[{"Stage":)" + entry.name + "}]}");
        }
        document["profileselect"] = select;
        ASSERT_TRUE(WriteJsonFile(Folder() + "ProfileList.ini", document));
    }
    static std::vector<std::string> Names(const CProfileList& list) {
        std::vector<std::string> names;
        for (const ProfileListEntry& entry : list.Entries()) names.push_back(entry.name);
        return names;
    }

    CTempFolder m_root;
};

TEST_F(ProfileListDeleteTest, TheFileAfterADelete) {
    WriteList({{"1", "uuid_a"}, {"2", "uuid_b"}}, 1);
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    // Deleting the selected last entry removes its file, leaves uuid_a's file byte for byte, and
    // stores selection 0.
    ASSERT_TRUE(list.Delete(1));
    EXPECT_EQ(ReadText(Folder() + "ProfileList.ini"),
              "{\n"
              "   \"profilelist\" : [\n"
              "      {\n"
              "         \"profileUUID\" : \"uuid_a\",\n"
              "         \"profilename\" : \"1\"\n"
              "      }\n"
              "   ],\n"
              "   \"profileselect\" : 0\n"
              "}\n\n");
    EXPECT_FALSE(Exists(Folder() + "uuid_b.Json"));
    EXPECT_EQ(ReadText(Folder() + "uuid_a.Json"), R"({"Device":[{"Stage":1}]})");
}

TEST_F(ProfileListDeleteTest, LaterProfilesMoveDownAndTheOneBeforeIsSelected) {
    struct Case {
        int index;
        std::vector<std::string> names;
        int selection;
    };
    // The selection starts at 2 in each case: deleting index 0 or 1 stores 0, and deleting index 2
    // stores 1, the entry before it.
    const Case cases[] = {
        {0, {"2", "3"}, 0},
        {1, {"1", "3"}, 0},
        {2, {"1", "2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        WriteList({{"1", "uuid_a"}, {"2", "uuid_b"}, {"3", "uuid_c"}}, 2);
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        // The UUID is read before Delete because the entry is gone afterwards.
        const std::string deleted = list.Entries()[static_cast<std::size_t>(c.index)].uuid;
        ASSERT_TRUE(list.Delete(c.index));
        EXPECT_EQ(Names(list), c.names);
        EXPECT_EQ(list.StoredSelection(), c.selection);
        // A second list read from disk shows that the shortened list and the new selection were
        // written, not only held in memory.
        CProfileList reread = MakeList();
        ASSERT_TRUE(reread.Init());
        EXPECT_EQ(Names(reread), c.names);
        EXPECT_EQ(reread.StoredSelection(), c.selection);
        // Only the deleted entry's file is gone; the other two remain.
        for (const char* uuid : {"uuid_a", "uuid_b", "uuid_c"})
            EXPECT_EQ(Exists(Folder() + uuid + ".Json"), uuid != deleted) << uuid;
    }
}

TEST_F(ProfileListDeleteTest, TheLastProfileAndIndexesOutsideTheListStay) {
    WriteList({{"1", "uuid_a"}}, 0);
    const std::string stored = ReadText(Folder() + "ProfileList.ini");
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    // A single entry cannot be deleted, and -1 and 1 are out of range; none of these attempts
    // writes the list or removes the profile file.
    for (const int index : {0, -1, 1}) EXPECT_FALSE(list.Delete(index)) << index;
    EXPECT_EQ(ReadText(Folder() + "ProfileList.ini"), stored);
    EXPECT_TRUE(Exists(Folder() + "uuid_a.Json"));
    WriteList({{"1", "uuid_a"}, {"2", "uuid_b"}}, 0);
    CProfileList two = MakeList();
    ASSERT_TRUE(two.Init());
    // Index 2 equals the size of a two-entry list, so it is refused and both names stay.
    EXPECT_FALSE(two.Delete(2));
    EXPECT_EQ(Names(two), (std::vector<std::string>{"1", "2"}));
}

// A hand-edited UUID that is refused loses its entry; no file is deleted, inside the
// folder or outside it.
TEST_F(ProfileListDeleteTest, ARefusedUUIDLeavesTheListAndNoFileIsTouched) {
    for (const std::string& uuid : RefusedIdentifiers()) {
        SCOPED_TRACE(uuid);
        WriteList({{"1", uuid}, {"2", "uuid_b"}}, 0);
        // The list file is left out of the comparison because Delete rewrites it; every other file
        // must stay the same.
        const auto before = FilesBelow(m_root.Path(), Folder() + "ProfileList.ini");
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        // The entry leaves the list, but because its UUID maps to no path, no file is removed.
        ASSERT_TRUE(list.Delete(0));
        EXPECT_EQ(Names(list), (std::vector<std::string>{"2"}));
        EXPECT_EQ(FilesBelow(m_root.Path(), Folder() + "ProfileList.ini"), before);
    }
}

TEST_F(ProfileListDeleteTest, AForeignUUIDLosesItsOwnFile) {
    for (const std::string& uuid : ForeignIdentifiers()) {
        SCOPED_TRACE(uuid);
        WriteList({{"1", "uuid_a"}, {"2", uuid}}, 0);
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        ASSERT_TRUE(Exists(Folder() + uuid + ".Json"));
        ASSERT_TRUE(list.Delete(1));
        // An accepted foreign UUID names its own file, which Delete removes while the other
        // entry's file stays.
        EXPECT_FALSE(Exists(Folder() + uuid + ".Json"));
        EXPECT_TRUE(Exists(Folder() + "uuid_a.Json"));
    }
}

TEST_F(ProfileListDeleteTest, AUUIDTwoProfilesShareKeepsItsFile) {
    WriteList({{"1", "same"}, {"2", "same"}}, 0);
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());
    // The remaining entry still names "same.Json", so Delete keeps that file.
    ASSERT_TRUE(list.Delete(0));
    EXPECT_TRUE(Exists(Folder() + "same.Json"));
}

// The device's way to its profile: the selected UUID names the file it loads and saves.
TEST_F(ProfileListDeleteTest, AForeignUUIDLoadsAndSavesItsOwnFile) {
    for (const std::string& uuid : ForeignIdentifiers()) {
        SCOPED_TRACE(uuid);
        WriteList({{"1", "uuid_a"}, {"2", uuid}}, 0);
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        CMouseProfiledata profile;
        profile.SetDefaultProfilePath(m_root / "mouse.Json");
        ASSERT_TRUE(list.Select(0));
        // The selected UUID is resolved to a path again each time the selection changes; nothing
        // in the profile object follows the list by itself.
        profile.SetProfilePath(ProfileFilePath(Folder(), list.SelectedUUID()));
        EXPECT_EQ(profile.LoadDeviceRecord(profile.GetProfilePath())["Stage"], 1);
        ASSERT_TRUE(list.Select(1));
        profile.SetProfilePath(ProfileFilePath(Folder(), list.SelectedUUID()));
        EXPECT_EQ(profile.GetProfilePath(), Folder() + uuid + ".Json");
        EXPECT_EQ(profile.LoadDeviceRecord(profile.GetProfilePath())["Stage"], 2);
        profile.DeviceRecord()["Stage"] = 5;
        ASSERT_TRUE(profile.SaveRecord());
        // The save rewrites only the foreign profile's file in the writer's layout, while uuid_a's
        // file keeps its hand-written text.
        EXPECT_EQ(ReadText(Folder() + uuid + ".Json"),
                  "{\n   \"Device\" : [\n      {\n         \"Stage\" : 5\n      }\n   ]\n}\n\n");
        EXPECT_EQ(ReadText(Folder() + "uuid_a.Json"), R"({"Device":[{"Stage":1}]})");
    }
}

// Before, a refused UUID left the previous profile's path in place, and its loads and
// saves went to that profile's file.
TEST_F(ProfileListDeleteTest, ARefusedUUIDNeverFallsBackToThePreviousProfilesFile) {
    for (const std::string& uuid : RefusedIdentifiers()) {
        SCOPED_TRACE(uuid);
        WriteList({{"1", "uuid_a"}, {"2", uuid}}, 0);
        CProfileList list = MakeList();
        ASSERT_TRUE(list.Init());
        CMouseProfiledata profile;
        profile.SetDefaultProfilePath(m_root / "mouse.Json");
        ASSERT_TRUE(list.Select(0));
        profile.SetProfilePath(ProfileFilePath(Folder(), list.SelectedUUID()));
        EXPECT_EQ(profile.LoadDeviceRecord(profile.GetProfilePath())["Stage"], 1);
        ASSERT_TRUE(list.Select(1));
        const auto before = FilesBelow(m_root.Path(), Folder() + "ProfileList.ini");
        // The refused UUID yields an empty path, which replaces uuid_a's path instead of leaving
        // it in place.
        profile.SetProfilePath(ProfileFilePath(Folder(), list.SelectedUUID()));
        EXPECT_EQ(profile.GetProfilePath(), "");
        EXPECT_EQ(profile.LoadDeviceRecord(profile.GetProfilePath())["Stage"], 0);  // default
        profile.DeviceRecord()["Stage"] = 5;
        // With an empty path the save fails, and no file under the root changes.
        EXPECT_FALSE(profile.SaveRecord());
        EXPECT_EQ(FilesBelow(m_root.Path(), Folder() + "ProfileList.ini"), before);
    }
}

}  // namespace
