// The profile operations on the files: add, copy, import, export, rename and reset, with
// the exact text of "ProfileList.ini" and of the profile files after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileTestSupport.h"
#include "profile/JsonFile.h"
#include "profile/ProfileData.h"
#include "profile/ProfileList.h"

namespace {

// Every call returns the same instant, so every profile made in a test gets a predictable
// identifier: the seven fields, joined by underscores with the last padded to three digits
// ("045"), form the UUID the expected texts name.
LocalTime FixedTime() {
    return {2026, 12, 13, 10, 20, 30, 45};
}

// The mouse's default profile, which SetUp writes as "mouse.Json". The added profile below carries
// its "DPIStages" content, while the hand-made profiles hold "Stage" instead.
constexpr const char* kDefaultProfile =
    R"({"Device":[{"DPIStages":{"StageActive":1}}],"profilename":"default"})";

class ProfileOperationsTest : public ::testing::Test {
protected:
    // Each test starts with the default file in place, because MakeList hands its path to every
    // list the test builds.
    void SetUp() override { WriteText(m_folder / "mouse.Json", kDefaultProfile); }
    // The trailing slash lets callers append a file name directly, as in Folder() +
    // "ProfileList.ini".
    std::string Folder() const { return m_folder.Path() + "/"; }
    CProfileList MakeList() const {
        // A fresh list built here sees only what is on disk, which is how the tests check what a
        // later start would read.
        return CProfileList(Folder(), m_folder / "mouse.Json", FixedTime);
    }
    // A list of `names` whose UUIDs are "uuid_" + position; each file holds its name.
    CProfileList ListOf(const std::vector<std::string>& names, int select = 0) const {
        // The list text is assembled by hand in the compact form, so the styled text that the
        // expectations compare shows that the list was rewritten.
        std::string list = "{\"profilelist\":[";
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string uuid = "uuid_" + std::to_string(i);
            // Every entry but the first is preceded by a comma.
            list += (i == 0 ? "" : ",") + std::string("{\"profilename\":\"") + names[i] +
                    "\",\"profileUUID\":\"" + uuid + "\"}";
            // Each profile file holds "Stage" set to its position, so a test can tell whose
            // settings were copied, exported or reset: for example, the second name gets
            // {"Stage":1} in "uuid_1.Json".
            WriteText(Folder() + uuid + ".Json", "{\"Device\":[{\"Stage\":" + std::to_string(i) +
                                                     "}],\"profilename\":\"" + names[i] +
                                                     "\",\"profileUUID\":\"" + uuid + "\"}");
        }
        WriteText(Folder() + "ProfileList.ini",
                  list + "],\"profileselect\":" + std::to_string(select) + "}");
        CProfileList profiles = MakeList();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(profiles.Init());
        return profiles;
    }
    // Names in list order, which is the order the operations append in.
    static std::vector<std::string> Names(const CProfileList& list) {
        std::vector<std::string> names;
        for (const ProfileListEntry& entry : list.Entries()) names.push_back(entry.name);
        return names;
    }
    std::string ListText() const { return ReadText(Folder() + "ProfileList.ini"); }

    CTempFolder m_folder;
};

// "profile2" counts as taken by "PROFILE2", so the name check ignores case and the next free
// number is 3. The returned 2 is the new entry's position.
TEST_F(ProfileOperationsTest, AddTakesTheSmallestFreeNumberAndBecomesTheStoredSelection) {
    CProfileList list = ListOf({"profile1", "PROFILE2"});
    ASSERT_EQ(list.Add(), 2);

    // The list is written back styled: members sorted by name, three-space indents, a blank line
    // at the end. Only the added entry carries "profileislink" and "profilelinkmame".
    EXPECT_EQ(ListText(),
              "{\n"
              "   \"profilelist\" : [\n"
              "      {\n"
              "         \"profileUUID\" : \"uuid_0\",\n"
              "         \"profilename\" : \"profile1\"\n"
              "      },\n"
              "      {\n"
              "         \"profileUUID\" : \"uuid_1\",\n"
              "         \"profilename\" : \"PROFILE2\"\n"
              "      },\n"
              "      {\n"
              "         \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "         \"profileislink\" : 0,\n"
              "         \"profilelinkmame\" : \"\",\n"
              "         \"profilename\" : \"profile3\"\n"
              "      }\n"
              "   ],\n"
              "   \"profileselect\" : 2\n"
              "}\n\n");
    // The new profile's file is the default profile's content with its own UUID and name added.
    EXPECT_EQ(ReadText(Folder() + "2026_12_13_10_20_30_045.Json"),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"DPIStages\" : {\n"
              "            \"StageActive\" : 1\n"
              "         }\n"
              "      }\n"
              "   ],\n"
              "   \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "   \"profilename\" : \"profile3\"\n"
              "}\n\n");
    // The next start selects it.
    CProfileList reread = MakeList();
    ASSERT_TRUE(reread.Init());
    // The stored selection is the added profile's position, 2.
    EXPECT_EQ(reread.StoredSelection(), 2);
}

// The profiles are named by the clock's millisecond: two within one get their own files.
TEST_F(ProfileOperationsTest, ProfilesMadeWithinOneMillisecondGetTheirOwnFiles) {
    // Both Add and Copy take their identifiers from the same frozen millisecond.
    CProfileList list = ListOf({"a"});
    ASSERT_EQ(list.Add(), 1);
    ASSERT_EQ(list.Copy(0), 2);
    ASSERT_EQ(list.Entries().size(), 3u);
    // The first identifier made at that instant is the bare time string.
    EXPECT_EQ(list.Entries()[1].uuid, "2026_12_13_10_20_30_045");
    // The second one gets "_1" appended instead of overwriting the first file.
    EXPECT_EQ(list.Entries()[2].uuid, "2026_12_13_10_20_30_045_1");
    // The copy of "a" is named "a copy".
    EXPECT_NE(ReadText(Folder() + "2026_12_13_10_20_30_045_1.Json").find("\"a copy\""),
              std::string::npos);
    // The added profile is "profile1", since only "a" was taken.
    EXPECT_NE(ReadText(Folder() + "2026_12_13_10_20_30_045.Json").find("\"profile1\""),
              std::string::npos);
}

// Fifty profiles named "p0" to "p49" fill the list up to the limit that Add enforces.
TEST_F(ProfileOperationsTest, AddStopsAtFiftyButCopyAndImportDoNot) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) names.push_back("p" + std::to_string(i));
    CProfileList list = ListOf(names);
    const std::string stored = ListText();
    // Add refuses at fifty, and the list file stays byte for byte as it was.
    EXPECT_EQ(list.Add(), -1);
    EXPECT_EQ(ListText(), stored);
    // Copy appends at position 50 regardless of the count.
    EXPECT_EQ(list.Copy(0), 50);
    // A file holding only a string name and a string UUID, with no "Device", is accepted by
    // Import.
    WriteText(m_folder / "in.json", R"({"profilename":"imported","profileUUID":"x"})");
    EXPECT_EQ(list.Import(m_folder / "in.json"), 51);
    EXPECT_EQ(list.Entries().size(), 52u);
}

// "A copy" is taken by "a COPY" when case is ignored, so " copy" is appended once more, giving "A
// copy copy".
TEST_F(ProfileOperationsTest, CopyTakesTheSourcesSettingsAndAddsCopyWhileTheNameIsTaken) {
    CProfileList list = ListOf({"A", "a COPY", "B"}, 2);
    ASSERT_EQ(list.Copy(0), 3);

    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "a COPY", "B", "A copy copy"}));
    // Copy leaves the stored selection at 2, unlike Add.
    EXPECT_EQ(list.StoredSelection(), 2);
    // The copy's file takes the source's "Stage" 0, with its own UUID and new name.
    EXPECT_EQ(ReadText(Folder() + "2026_12_13_10_20_30_045.Json"),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"Stage\" : 0\n"
              "      }\n"
              "   ],\n"
              "   \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "   \"profilename\" : \"A copy copy\"\n"
              "}\n\n");
}

TEST_F(ProfileOperationsTest, ImportKeepsTheFileAndNumbersTheNameWhileTaken) {
    // "a" blocks "A"; then "A(1)" is taken, and the next candidate expected is "A(1)(2)".
    CProfileList list = ListOf({"a", "A(1)"});
    WriteText(m_folder / "in.json",
              R"({"profilename":"A","profileUUID":"theirs","Device":[{"KeyList":[1,2]}],)"
              R"("note":"kept"})");
    // The imported profile is appended at position 2.
    ASSERT_EQ(list.Import(m_folder / "in.json"), 2);

    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "A(1)", "A(1)(2)"}));
    // Import leaves the stored selection at 0.
    EXPECT_EQ(list.StoredSelection(), 0);
    // Members the program does not use, such as "note", are kept. The foreign UUID is replaced by
    // one from the clock.
    EXPECT_EQ(ReadText(Folder() + "2026_12_13_10_20_30_045.Json"),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"KeyList\" : [ 1, 2 ]\n"
              "      }\n"
              "   ],\n"
              "   \"note\" : \"kept\",\n"
              "   \"profileUUID\" : \"2026_12_13_10_20_30_045\",\n"
              "   \"profilename\" : \"A(1)(2)\"\n"
              "}\n\n");
    // No file is made under the imported UUID.
    EXPECT_FALSE(Exists(Folder() + "theirs.Json"));
}

TEST_F(ProfileOperationsTest, ABrokenOrWrongTypedImportChangesNothing) {
    // In order: not JSON, not an object, a name that is not a string, no UUID, a UUID that is not
    // a string, and a "Device" that is an object, an array holding a number, or a string.
    const char* const files[] = {
        "not json",
        "[]",
        R"({"profilename":{},"profileUUID":"x"})",
        R"({"profilename":"a"})",
        R"({"profilename":"a","profileUUID":5})",
        R"({"profilename":"a","profileUUID":"x","Device":{}})",
        R"({"profilename":"a","profileUUID":"x","Device":[5]})",
        R"({"profilename":"a","profileUUID":"x","Device":"x"})",
    };
    CProfileList list = ListOf({"a", "b"});
    // This snapshot is taken before "in.json" exists, which is why each round deletes that file
    // before comparing.
    const auto before = FilesBelow(m_folder.Path());
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = m_folder / "in.json";
        WriteText(path, file);
        // Every rejected import returns -1 and leaves the list and the folder's files unchanged.
        EXPECT_EQ(list.Import(path), -1);
        std::filesystem::remove(path);
        EXPECT_EQ(FilesBelow(m_folder.Path()), before);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    }
    // A path that does not exist is rejected the same way.
    EXPECT_EQ(list.Import(m_folder / "missing.json"), -1);
}

TEST_F(ProfileOperationsTest, ExportWritesTheProfileFileToANewName) {
    CProfileList list = ListOf({"a", "b"});
    const std::string target = m_folder / "a.json";
    // Export writes the profile file of index 1 in the styled form.
    ASSERT_TRUE(list.Export(1, target));
    EXPECT_EQ(ReadText(target),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"Stage\" : 1\n"
              "      }\n"
              "   ],\n"
              "   \"profileUUID\" : \"uuid_1\",\n"
              "   \"profilename\" : \"b\"\n"
              "}\n\n");

    // A profile without a readable file exports nothing, rather than a file of null.
    std::filesystem::remove(Folder() + "uuid_0.Json");
    // With uuid_0's file gone, Export fails and creates no target.
    EXPECT_FALSE(list.Export(0, m_folder / "none.json"));
    EXPECT_FALSE(Exists(m_folder / "none.json"));
}

TEST_F(ProfileOperationsTest, RenameRefusesAnotherProfilesNameInAnyCase) {
    CProfileList list = ListOf({"Work", "Game"});
    const auto before = FilesBelow(m_folder.Path());
    // "WORK" matches "Work" when case is ignored, so the rename is refused.
    EXPECT_EQ(list.Rename(1, "WORK"), ProfileRename::NameTaken);
    // An empty name is a plain failure, distinct from NameTaken.
    EXPECT_EQ(list.Rename(1, ""), ProfileRename::Failed);
    // Neither refusal touches any file.
    EXPECT_EQ(FilesBelow(m_folder.Path()), before);

    // Changing only the case of a profile's own name is allowed.
    ASSERT_EQ(list.Rename(1, "GAME"), ProfileRename::Renamed);  // its own name in any case
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Work", "GAME"}));
    // The new name lands in both the list file and the profile's own file.
    EXPECT_EQ(ListText(),
              "{\n"
              "   \"profilelist\" : [\n"
              "      {\n"
              "         \"profileUUID\" : \"uuid_0\",\n"
              "         \"profilename\" : \"Work\"\n"
              "      },\n"
              "      {\n"
              "         \"profileUUID\" : \"uuid_1\",\n"
              "         \"profilename\" : \"GAME\"\n"
              "      }\n"
              "   ],\n"
              "   \"profileselect\" : 0\n"
              "}\n\n");
    EXPECT_EQ(ReadText(Folder() + "uuid_1.Json"),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"Stage\" : 1\n"
              "      }\n"
              "   ],\n"
              "   \"profileUUID\" : \"uuid_1\",\n"
              "   \"profilename\" : \"GAME\"\n"
              "}\n\n");
}

TEST_F(ProfileOperationsTest, ResetReplacesTheRecordAndKeepsNameUuidAndTheKeptMembers) {
    struct Case {
        const char* name;
        std::vector<std::string_view> kept;
        const char* record;
    };
    // The mouse keeps nothing. The headset keeps two members: "CustomEQNameInfo" is present and
    // survives, while "CustomEQHzValueInfo" is absent and is not added.
    const Case cases[] = {
        {"mouse", {}, "         \"DPIStages\" : {\n            \"StageActive\" : 1\n         }\n"},
        {"headset",
         {"CustomEQNameInfo", "CustomEQHzValueInfo"},
         "         \"CustomEQNameInfo\" : [ \"mine\" ],\n"
         "         \"DPIStages\" : {\n            \"StageActive\" : 1\n         }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own list and files, since the previous case reset uuid_1.
        CProfileList list = ListOf({"a", "b"});
        // The file is given its own "Stage", a kept-candidate member and a top-level "extra".
        // After the reset, the Device record is the default's "DPIStages", "extra" is gone, and
        // only name and UUID remain beside "Device".
        WriteText(Folder() + "uuid_1.Json",
                  R"({"Device":[{"Stage":7,"CustomEQNameInfo":["mine"]}],"profilename":"b",)"
                  R"("profileUUID":"uuid_1","extra":1})");
        ASSERT_TRUE(list.Reset(1, c.kept));
        EXPECT_EQ(ReadText(Folder() + "uuid_1.Json"), std::string("{\n"
                                                                  "   \"Device\" : [\n"
                                                                  "      {\n") +
                                                          c.record +
                                                          "      }\n"
                                                          "   ],\n"
                                                          "   \"profileUUID\" : \"uuid_1\",\n"
                                                          "   \"profilename\" : \"b\"\n"
                                                          "}\n\n");
    }
}

// A selection that names no profile (a hand-edited list, an empty combo) changes nothing.
TEST_F(ProfileOperationsTest, NoOperationActsOnAnIndexOutsideTheList) {
    CProfileList list = ListOf({"a", "b"});
    const auto before = FilesBelow(m_folder.Path());
    // -1 is below the list, 2 is one past its end, and 99 is far beyond it.
    for (const int index : {-1, 2, 99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.Copy(index), -1);
        EXPECT_EQ(list.Rename(index, "c"), ProfileRename::Failed);
        // Reset is called with its default list of kept members.
        EXPECT_FALSE(list.Reset(index));
        EXPECT_FALSE(list.Export(index, m_folder / "out.json"));
        EXPECT_FALSE(list.Delete(index));
    }
    // None of the calls changed any file.
    EXPECT_EQ(FilesBelow(m_folder.Path()), before);
}

// The list file cannot be parsed when a profile is added: the profiles shown stay listed,
// and the broken file is kept aside.
TEST_F(ProfileOperationsTest, AnUnreadableListDuringAddKeepsTheEarlierProfiles) {
    CProfileList list = ListOf({"a", "b"});
    // The list file is cut off mid-array after the list has loaded its entries.
    WriteText(Folder() + "ProfileList.ini", "{\"profilelist\":[");
    // Add still succeeds, appending to the two entries it holds in memory.
    ASSERT_EQ(list.Add(), 2);
    CProfileList reread = MakeList();
    ASSERT_TRUE(reread.Init());
    // The rewritten list holds the earlier profiles followed by the new one.
    EXPECT_EQ(Names(reread), (std::vector<std::string>{"a", "b", "profile1"}));
    // The broken bytes are kept under ".bad".
    EXPECT_EQ(ReadText(Folder() + "ProfileList.ini.bad"), "{\"profilelist\":[");
}

TEST_F(ProfileOperationsTest, AFailedListWriteLeavesNoOrphanedProfileFile) {
    CProfileList list = ListOf({"a"});
    std::filesystem::remove(Folder() + "ProfileList.ini");
    // A directory at the list's path makes writing the list fail.
    std::filesystem::create_directory(Folder() + "ProfileList.ini");  // cannot be replaced
    // When the list cannot be written, Add returns -1.
    EXPECT_EQ(list.Add(), -1);
    // The list in memory is unchanged.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a"}));
    // The new profile's file is not left behind.
    EXPECT_FALSE(Exists(Folder() + "2026_12_13_10_20_30_045.Json"));
}

}  // namespace
