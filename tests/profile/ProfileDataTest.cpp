/*
 * Tests CMouseProfiledata and the profile-folder helpers. They cover loading a device record from
 * a profile file, falling back to the kind's default profile when the file is missing or unusable,
 * and saving the record without losing the file's other members. Before each test the fixture
 * writes a default profile into a temporary folder and points the object at it and at a fixed
 * profile path, so each load can be compared with DefaultRecord(). The tests load, then edit
 * DeviceRecord(), then call SaveRecord; unusable bytes are kept beside the path with a ".bad"
 * suffix. Identifiers that would leave the profile folder give an empty path and touch no file.
 */
#include "profile/ProfileData.h"

#include <cstdlib>
#include <fstream>

#include "ProfileTestSupport.h"
#include "SectionTestJson.h"
#include "platform/Platform.h"
#include "profile/JsonFile.h"
#include "profile/ProfileFolders.h"

namespace {

// The default holds one Device element plus a profilename, so a test can tell whether members
// other than Device were copied into a new profile file.
const char* const kDefaultProfile = R"({
   "Device" : [ { "DPIStages" : { "StageActive" : 1 }, "LightInfo" : { "Mode" : 3 } } ],
   "profilename" : "default"
})";

// A profile folder with the kind's default profile beside it.
class ProfileFixture : public ::testing::Test {
protected:
    // The default file must exist before any load falls back to it, and SetProfilePath names the
    // file that SaveRecord later writes.
    void SetUp() override {
        WriteText(m_folder / "mouse.Json", kDefaultProfile);
        m_profile.SetDefaultProfilePath(m_folder / "mouse.Json");
        m_profile.SetProfilePath(m_path);
    }
    // Rereads the default file on each call, so comparisons use the first Device element as stored
    // on disk rather than whatever the object holds in memory.
    Json::Value DefaultRecord() {
        Json::Value root;
        EXPECT_TRUE(ReadJsonFile(m_folder / "mouse.Json", root));
        return root["Device"][0];
    }
    // Parses the profile file as it is on disk now; if parsing fails, the raw text is printed with
    // the failed expectation and a null root is returned.
    Json::Value FileRoot() {
        Json::Value root;
        EXPECT_TRUE(ReadJsonFile(m_path, root)) << ReadText(m_path);
        return root;
    }

    CTempFolder m_folder;
    // This is declared after m_folder because members are built in declaration order and the path
    // is formed from the folder.
    std::string m_path = m_folder / "2022_02_01_09_05_03_007.Json";
    CMouseProfiledata m_profile;
};

// A missing profile file is created holding only the Device array copied from the default, without
// the default's profilename, and no ".bad" copy is made because there were no old bytes.
TEST_F(ProfileFixture, MissingFileIsCreatedFromTheDefaultRecord) {
    const Json::Value record = m_profile.LoadDeviceRecord(m_path);
    EXPECT_EQ(record, DefaultRecord());
    EXPECT_EQ(m_profile.DeviceRecord(), DefaultRecord());
    Json::Value expected;
    expected["Device"][0] = DefaultRecord();
    EXPECT_EQ(FileRoot(), expected);  // only "Device"
    EXPECT_FALSE(Exists(m_path + ".bad"));
}

// A usable file is returned as is; the byte-for-byte comparison shows the load does not rewrite
// it, even with the unknown member "x".
TEST_F(ProfileFixture, ExistingRecordIsLoadedAndTheFileLeftAlone) {
    const std::string text =
        R"({"Device":[{"DPIStages":{"StageActive":4}}],"profilename":"Mine","x":1})";
    WriteText(m_path, text);
    EXPECT_EQ(
        JsonInt(JsonObject(m_profile.LoadDeviceRecord(m_path), "DPIStages"), "StageActive", -1), 4);
    EXPECT_EQ(ReadText(m_path), text);
}

// Every file that holds no usable record falls back to the default one, and nothing throws.
TEST_F(ProfileFixture, BadFilesFallBackToTheDefaultRecord) {
    struct Case {
        const char* name;
        std::string bytes;
        bool keepsCopy;     // the old bytes go to ".bad"
        bool keepsMembers;  // "profilename" survives in the rewritten file
    };
    // Where the top level is a JSON object, the rewrite keeps profilename; where it is not an
    // object or does not parse, only Device is written. A ".bad" copy is made in every case except
    // an empty Device array, a null first element, and a numeric profilename with no Device.
    const Case cases[] = {
        {"empty Device", R"({"profilename":"Mine","Device":[]})", false, true},
        {"null record", R"({"profilename":"Mine","Device":[null]})", false, true},
        {"Device object", R"({"profilename":"Mine","Device":{"a":1}})", true, true},
        {"Device text", R"({"profilename":"Mine","Device":"x"})", true, true},
        {"record number", R"({"profilename":"Mine","Device":[5]})", true, true},
        {"record array", R"({"profilename":"Mine","Device":[[{"a":1}]]})", true, true},
        {"profilename number", R"({"profilename":7})", false, true},
        {"top-level array", R"([{"Device":[{}]}])", true, false},
        {"not JSON", "this is not JSON", true, false},
        {"trailing comma", R"({"profilename":"Mine",})", true, false},
        {"non-UTF-8", "\xFF\xFE{\x00\"", true, false},
        {"empty file", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's copy so that each Exists check reflects this case alone.
        std::filesystem::remove(m_path + ".bad");
        WriteText(m_path, c.bytes);
        // The same object serves every case, so each load must replace the record rather than keep
        // the previous one.
        EXPECT_EQ(m_profile.LoadDeviceRecord(m_path), DefaultRecord());
        const Json::Value root = FileRoot();
        EXPECT_EQ(root["Device"][0], DefaultRecord());
        EXPECT_EQ(root.isMember("profilename"), c.keepsMembers);
        EXPECT_EQ(Exists(m_path + ".bad"), c.keepsCopy);
        if (c.keepsCopy) {
            EXPECT_EQ(ReadText(m_path + ".bad"), c.bytes);
        }
    }
}

TEST_F(ProfileFixture, FileAboveTheSizeLimitIsKeptAndReplaced) {
    {
        std::ofstream out(m_path, std::ios::binary);
        out << R"({"profilename":")";
    }
    // Pads the unterminated string with zero bytes to 100 bytes over kMaxJsonFileBytes. The load
    // must refuse the file by its size, and the ".bad" copy must keep the full length.
    std::filesystem::resize_file(m_path, kMaxJsonFileBytes + 100);
    EXPECT_EQ(m_profile.LoadDeviceRecord(m_path), DefaultRecord());
    EXPECT_EQ(std::filesystem::file_size(m_path + ".bad"), kMaxJsonFileBytes + 100);
    EXPECT_EQ(FileRoot()["Device"][0], DefaultRecord());
}

// Only Device is replaced, while Unknown and profileUUID survive. The expected text shows the
// writer's layout: three-space indent, keys in byte order, short arrays on one line, and a
// trailing blank line.
TEST_F(ProfileFixture, SaveRecordKeepsTheOtherMembers) {
    WriteText(m_path, R"({"profilename":"Mine","profileUUID":"2022_02_01_09_05_03_007",
                    "Unknown":[1,2],"Device":[{"DPIStages":{"StageActive":0}}]})");
    m_profile.LoadDeviceRecord(m_path);
    // JsonObjectMember returns a reference into the in-memory record, so this edit is what the
    // following save writes.
    JsonObjectMember(m_profile.DeviceRecord(), "DPIStages")["StageActive"] = 3;
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(ReadText(m_path),
              "{\n"
              "   \"Device\" : [\n"
              "      {\n"
              "         \"DPIStages\" : {\n"
              "            \"StageActive\" : 3\n"
              "         }\n"
              "      }\n"
              "   ],\n"
              "   \"Unknown\" : [ 1, 2 ],\n"
              "   \"profileUUID\" : \"2022_02_01_09_05_03_007\",\n"
              "   \"profilename\" : \"Mine\"\n"
              "}\n\n");
}

// A save reuses the document it last read or wrote only while the file is unchanged.
TEST_F(ProfileFixture, SaveKeepsWhatAnotherWriterChangedMeanwhile) {
    WriteText(m_path, R"({"profilename":"Mine","Device":[{"a":1}]})");
    m_profile.LoadDeviceRecord(m_path);
    ASSERT_TRUE(m_profile.SaveRecord());
    Json::Value renamed = FileRoot();
    renamed["profilename"] = "Lent";  // same size, rewritten in place
    WriteText(m_path, StyledJsonText(renamed));
    // An editor saving later; the clock tick may be coarser than this test.
    std::filesystem::last_write_time(
        m_path, std::filesystem::last_write_time(m_path) + std::chrono::seconds(1));
    // The file size did not change, so only the later modification time tells the second save that
    // its cached document is stale and must be reread to keep "Lent".
    m_profile.DeviceRecord()["a"] = 2;
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(FileRoot()["profilename"], "Lent");
    renamed = FileRoot();
    renamed["Other"] = true;  // replaced by rename, as the profile list does
    // WriteJsonFile replaces the file outright, and the third save must still pick up "Other"
    // while writing the new "a".
    ASSERT_TRUE(WriteJsonFile(m_path, renamed));
    m_profile.DeviceRecord()["a"] = 3;
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(FileRoot()["Other"], true);
    EXPECT_EQ(FileRoot()["Device"][0]["a"], 3);
}

// Two saves in a row leave the in-memory record equal to the loaded one. Setting index 1 on a
// one-element Device array then adds a second element, and element 0 keeps the loaded record.
TEST_F(ProfileFixture, RepeatedSavesKeepTheRecordInMemoryAndInEveryElement) {
    m_profile.LoadDeviceRecord(m_path);
    const Json::Value loaded = m_profile.DeviceRecord();
    ASSERT_TRUE(m_profile.SaveRecord());
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(m_profile.DeviceRecord(), loaded);
    m_profile.SetRecordIndex(1);
    m_profile.DeviceRecord()["b"] = 1;
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(FileRoot()["Device"][0], loaded);
    EXPECT_EQ(FileRoot()["Device"][1]["b"], 1);
}

// No load comes first: the record is edited directly, the unparsable file is copied to ".bad", and
// the new file holds only Device because the broken text gives no members to keep.
TEST_F(ProfileFixture, SaveOverAnUnparsableFileKeepsACopyAndWritesOnlyDevice) {
    const std::string broken = R"({"profilename":"Mine","Device":[{"a":1},]})";
    WriteText(m_path, broken);
    m_profile.DeviceRecord()["a"] = 2;
    ASSERT_TRUE(m_profile.SaveRecord());
    EXPECT_EQ(ReadText(m_path + ".bad"), broken);
    Json::Value expected;
    expected["Device"][0]["a"] = 2;
    EXPECT_EQ(FileRoot(), expected);
}

// Loading the default path replaces only the in-memory record. Because SetProfilePath still names
// the profile file, the save keeps its profilename and profileUUID.
TEST_F(ProfileFixture, RestoringDefaultsChangesOnlyTheRecord) {
    WriteText(m_path, R"({"profilename":"Mine","profileUUID":"u","Device":[{"a":1}]})");
    m_profile.LoadDeviceRecord(m_path);
    m_profile.LoadDeviceRecord(m_profile.GetDefaultProfilePath());
    ASSERT_TRUE(m_profile.SaveRecord());
    const Json::Value root = FileRoot();
    EXPECT_EQ(root["Device"][0], DefaultRecord());
    EXPECT_EQ(root["profilename"], "Mine");
    EXPECT_EQ(root["profileUUID"], "u");
}

// Gives Device[0] only when Device is a non-empty array whose first element is an object; other
// shapes, unparsable text, a missing file and an empty path all give null.
TEST_F(ProfileFixture, TheFirstDeviceRecordOfAFileOrNothing) {
    EXPECT_EQ(ReadFirstDeviceRecord(m_folder / "mouse.Json"), DefaultRecord());
    struct Case {
        const char* text;
    };
    for (const Case c :
         {Case{R"({"Device":[]})"}, Case{R"({"Device":[3]})"}, Case{R"({"Device":{"KeyList":[]}})"},
          Case{R"([{"KeyList":[]}])"}, Case{"not json"}}) {
        SCOPED_TRACE(c.text);
        WriteText(m_path, c.text);
        EXPECT_TRUE(ReadFirstDeviceRecord(m_path).isNull());
    }
    EXPECT_TRUE(ReadFirstDeviceRecord(m_folder / "missing.Json").isNull());
    EXPECT_TRUE(ReadFirstDeviceRecord("").isNull());
}

// With no default there is nothing to fall back on: the load yields null, yet the profile file is
// still created with a Device array.
TEST_F(ProfileFixture, MissingDefaultProfileGivesANullRecord) {
    std::filesystem::remove(m_folder / "mouse.Json");
    EXPECT_TRUE(m_profile.LoadDeviceRecord(m_path).isNull());
    EXPECT_TRUE(FileRoot()["Device"].isArray());
}

TEST_F(ProfileFixture, PathsAndFailedSaves) {
    // A refused UUID gives an empty path: no file, never the previous profile's.
    m_profile.SetProfilePath("");
    EXPECT_EQ(m_profile.GetProfilePath(), "");
    // An empty path loads the default record, but SaveRecord refuses it and m_path is never
    // created.
    EXPECT_EQ(m_profile.LoadDeviceRecord(m_profile.GetProfilePath()), DefaultRecord());
    EXPECT_FALSE(m_profile.SaveRecord());
    EXPECT_FALSE(Exists(m_path));
    m_profile.SetProfilePath(m_path);
    m_profile.SetDefaultProfilePath("");
    EXPECT_EQ(m_profile.GetDefaultProfilePath(), m_folder / "mouse.Json");  // empty leaves it
    m_profile.SetLightConfigPath("");
    EXPECT_EQ(m_profile.GetLightConfigPath(), "");
    // WriteRecord does not create missing folders, so a path inside a nonexistent folder fails.
    EXPECT_FALSE(m_profile.WriteRecord(Json::Value(), m_folder / "missing-folder/p.Json"));
    // A negative record index makes the save fail, and the load after it returns null without
    // creating the file.
    m_profile.SetRecordIndex(-1);
    EXPECT_FALSE(m_profile.SaveRecord());
    EXPECT_TRUE(m_profile.LoadDeviceRecord(m_path).isNull());
    EXPECT_FALSE(Exists(m_path));
}

// A profile UUID from a hand-edited list must not reach files outside the folder.
TEST_F(ProfileFixture, PathsLeavingTheFolderAreNeitherReadNorWritten) {
    // Refused forms: ".." segments, a colon, a backslash, a name that is only the extension, and a
    // bare folder path ending in a slash.
    std::filesystem::create_directory(m_folder / "kind");
    const std::string outside = m_folder / "victim.Json";
    WriteText(outside, R"({"Device":[{"secret":1}]})");
    for (const std::string& path :
         {m_folder / "kind/../victim.Json", m_folder / "kind/../x.Json", m_folder / "kind/a:b.Json",
          m_folder / "kind/a\\b.Json", m_folder / "kind/.Json", m_folder / "kind/"}) {
        SCOPED_TRACE(path);
        // A refused path still loads the default record and never the outside file's content.
        EXPECT_EQ(m_profile.LoadDeviceRecord(path), DefaultRecord());
        EXPECT_FALSE(m_profile.WriteRecord(Json::Value(), path));
        EXPECT_FALSE(IsPlainFilePath(path));
    }
    EXPECT_EQ(ReadText(outside), R"({"Device":[{"secret":1}]})");
    EXPECT_FALSE(Exists(m_folder / "x.Json"));
    // Only the two files this test wrote exist anywhere below the temporary folder, so no refused
    // path created a file.
    EXPECT_EQ(FilesBelow(m_folder.Path()),
              (std::map<std::string, std::string>{{outside, R"({"Device":[{"secret":1}]})"},
                                                  {m_folder / "mouse.Json", kDefaultProfile}}));
    EXPECT_TRUE(IsPlainFilePath(m_folder / "kind/2022_02_01_09_05_03_007.Json"));
}

// Names with spaces, braces and other text were refused before; each is its own file.
TEST_F(ProfileFixture, PathsOfForeignUUIDsAreReadAndWrittenInPlace) {
    std::filesystem::create_directory(m_folder / "kind");
    for (const std::string& uuid : ForeignIdentifiers()) {
        SCOPED_TRACE(uuid);
        // ProfileFilePath joins folder, UUID and ".Json" without changing the UUID, so each
        // foreign identifier maps to exactly one file.
        const std::string path = ProfileFilePath(m_folder / "kind/", uuid);
        ASSERT_EQ(path, m_folder / "kind/" + uuid + ".Json");
        EXPECT_TRUE(IsPlainFilePath(path));
        WriteText(path, R"({"Device":[{"own":1}]})");
        EXPECT_EQ(m_profile.LoadDeviceRecord(path)["own"], 1);
        // WriteRecord wraps the given record in a new Device array, and the file holds nothing
        // else, as the expected text shows.
        EXPECT_TRUE(m_profile.WriteRecord(ParseTestJson(R"({"own":2})"), path));
        EXPECT_EQ(ReadText(path),
                  "{\n   \"Device\" : [\n      {\n         \"own\" : 2\n      }\n   ]\n}\n\n");
    }
}

TEST(MakeProfileDocument, SetsTheEnvelopeOverACopyOfTheDefault) {
    Json::Value base;
    base["Device"][0]["a"] = 1;
    base["profilename"] = "default";
    // Copies base and overwrites profilename and profileUUID; the name is stored converted, as the
    // next expectation spells out.
    const Json::Value document = MakeProfileDocument(base, "Profil \xDC", "2022_02_01");
    EXPECT_EQ(document["profilename"], "Profil \xC3\x9C");
    EXPECT_EQ(document["profileUUID"], "2022_02_01");
    EXPECT_EQ(document["Device"], base["Device"]);
    // A non-object base still yields a document with just the two envelope members.
    EXPECT_EQ(MakeProfileDocument(Json::Value(5), "n", "u").size(), 2u);
}

TEST(ProfileFolders, LiveUnderTheUserDataFolder) {
    {
        CTempFolder data;
        // Points XDG_DATA_HOME at the temporary folder for this block only, so the profile folder
        // is created there and removed with it.
        const CScopedEnv dataHome("XDG_DATA_HOME", data / "share");
        const std::string expected = data / "share/TOLMI Q318 Driver/HD/";
        EXPECT_EQ(GetProfileFolder(kKindNameHeadset), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        EXPECT_EQ(GetProfileFolder(kKindNameHeadset), expected);  // second time: nothing new
        // A kind name that would leave the data folder yields an empty path and creates nothing.
        EXPECT_EQ(GetProfileFolder("../escape"), "");
        EXPECT_FALSE(Exists(data / "share/escape"));
    }

    // DefaultProfilePathIn only joins the folder, the kind name and ".Json".
    EXPECT_EQ(DefaultProfilePathIn("/opt/q318/DefaultData/", kKindNameMousePad),
              "/opt/q318/DefaultData/MousePad.Json");
    EXPECT_EQ(GetDefaultProfilePath(kKindNameKeyboard),
              ProgramFolder() + "DefaultData/keyboard.Json");
}

// Each helper refuses the same identifiers by returning an empty string. Accepted ones are joined
// verbatim, spaces and braces included, and IdentifierFilePath appends its extension even after a
// trailing dot.
TEST(ProfileFolders, IdentifiersFromFilesNeverLeaveTheFolder) {
    std::vector<std::string> refused = {"../x", "/etc/passwd", "a/../../b", "..", "", "x\\..\\y"};
    refused.insert(refused.end(), RefusedIdentifiers().begin(), RefusedIdentifiers().end());
    for (const std::string& uuid : refused) {
        SCOPED_TRACE(uuid);
        EXPECT_EQ(ProfileFilePath("/data/mouse/", uuid), "");
        EXPECT_EQ(FileInFolder("/data/mouse/", uuid), "");
        EXPECT_EQ(IdentifierFilePath("/data/mouse/", uuid, ".mac"), "");
    }
    EXPECT_EQ(ProfileFilePath("/data/mouse/", "2021_11_19_14_03_07_045"),
              "/data/mouse/2021_11_19_14_03_07_045.Json");
    EXPECT_EQ(FileInFolder("/data/mouse/", "Guid-1.mac"), "/data/mouse/Guid-1.mac");
    EXPECT_EQ(ProfileFilePath("/data/mouse/", "{3F2A 11B0-4C5D}"),
              "/data/mouse/{3F2A 11B0-4C5D}.Json");
    EXPECT_EQ(IdentifierFilePath("/data/mouse/", "x.", ".light"), "/data/mouse/x..light");
}

}  // namespace

// The section caches follow the device record: Load reads what a loaded profile holds,
// Store changes the record that the next save writes.
TEST(ProfileSectionCaches, FollowTheDeviceRecordAndReachTheFileOnlyThroughASave) {
    CTempFolder folder;
    const std::string path = folder / "2022_02_01_09_05_03_007.Json";
    CMouseProfiledata profile;
    profile.SetProfilePath(path);
    // Starts from an empty object so the stores have a record to write into without loading any
    // file.
    profile.DeviceRecord() = Json::Value(Json::objectValue);

    KeyRecord key;
    key.current = {0, 0x10, 4, 0};  // positions are the list's own order
    key.defaults = {0, 0x10, 1, 0};
    profile.StoreKeyList({key});
    LightRecord light;
    light.mode = 2;
    light.brightness = 4;
    light.red = 200;
    profile.StoreLightInfo(light);
    EXPECT_FALSE(Exists(path));  // nothing written yet

    ASSERT_TRUE(profile.SaveRecord());
    // A fresh object shows the values travelled through the file. Each Load call reads its section
    // from the loaded record, and the matching Get call returns what Load cached.
    CMouseProfiledata reloaded;
    reloaded.LoadDeviceRecord(path);
    ASSERT_EQ(reloaded.LoadKeyList().size(), 1u);
    EXPECT_EQ(reloaded.GetKeyList()[0].current, key.current);
    EXPECT_EQ(reloaded.LoadLightInfo().mode, 2);
    EXPECT_EQ(reloaded.GetLightInfo().brightness, 4);
    EXPECT_EQ(reloaded.GetLightInfo().red, 200);
    // No light list was stored, so loading it gives an empty list.
    EXPECT_TRUE(reloaded.LoadLightList().empty());
}
