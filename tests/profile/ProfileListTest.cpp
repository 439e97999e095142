// The profile list file: made anew with one profile, read with a stored selection that
// may be out of range, and the selection written back.
#include "profile/ProfileList.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/JsonFile.h"

namespace {

LocalTime FixedTime() {
    return {2026, 12, 13, 10, 20, 30, 45};
}

class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText(
            m_folder / "mouse.Json",
            "{\"Device\":[{\"ReportStages\":{\"StageActive\":3}}],\"profilename\":\"default\"}");
    }
    CProfileList MakeList() {
        return CProfileList(m_folder.Path() + "/", m_folder / "mouse.Json", FixedTime);
    }

    CTempFolder m_folder;
};

TEST_F(ProfileListTest, AMissingListIsMadeWithOneProfileCopiedFromTheDefault) {
    CProfileList list = MakeList();
    ASSERT_TRUE(list.Init());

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
    EXPECT_TRUE(list.Select(list.StoredSelection()));
    EXPECT_EQ(list.SelectedUUID(), "2026_12_13_10_20_30_045");
}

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
    EXPECT_NE(stored.find("\"profileselect\" : 1"), std::string::npos) << stored;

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
    EXPECT_EQ(ReadText(m_folder / "ProfileList.ini"), handWritten);
}

TEST(ProfileListInAMissingFolder, ReportsTheFailedWrites) {
    CTempFolder root;
    CProfileList list(root / "gone/", root / "mouse.Json", FixedTime);
    EXPECT_FALSE(list.Init());
    EXPECT_FALSE(list.Select(0));
    EXPECT_FALSE(Exists(root / "gone"));
}

TEST(ProfileListWithoutFolder, TouchesNoFile) {
    CProfileList list("", "", FixedTime);
    EXPECT_FALSE(list.Init());
    EXPECT_FALSE(list.Select(0));
    EXPECT_FALSE(Exists("ProfileList.ini"));
}

}  // namespace
