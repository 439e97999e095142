/*
 * Checks the shoot-pattern files: each gun has one JSON file whose "Events" array holds six macro
 * events per bullet, 180 events for 30 bullets. BulletGroup describes one bullet, and
 * WriteBulletGroup and ReadBulletGroup turn it into or out of those six events. CShootFiles works
 * on the per-gun files in a mouse folder, with the factory copies in a default-data folder as the
 * source for reset and restore. It also imports and exports whole files and builds the device
 * download image from every gun file. The fixture gives each test an empty pair of folders under
 * its own temporary root.
 */
#include "profile/ShootFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "ProfileTestSupport.h"
#include "profile/JsonFile.h"
#include "profile/MacroImage.h"

namespace fs = std::filesystem;

namespace {

// A bullet that moves left 3 and, with moveUp false, down 9 after a delay of 85. Its six events
// are spelled out in kBulletOneEvents.
const BulletGroup kPull{
    .moveLeft = true, .moveUp = false, .horizontal = 3, .vertical = 9, .delay = 85};

// A file that cannot be read leaves the returned document as whatever ReadJsonFile left in it.
Json::Value Read(const fs::path& path) {
    Json::Value doc;
    ReadJsonFile(path.string(), doc);
    return doc;
}

// A mouse profile folder and a default data folder, both empty.
class ShootFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID and test name keep concurrent runs and separate tests out of each other's
        // folders.
        m_root = fs::path(testing::TempDir()) /
                 ("shoot_files_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run left under the same name, so both folders start empty.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "mouse");
        fs::create_directories(m_root / "DefaultData");
    }
    void TearDown() override { fs::remove_all(m_root); }

    CShootFiles Files() const {
        // Both folders are passed with a trailing slash.
        return CShootFiles((m_root / "mouse").string() + "/",
                           (m_root / "DefaultData").string() + "/");
    }
    fs::path Gun(int gun) const { return m_root / "mouse" / ShootFileName(gun); }
    fs::path Factory(int gun) const { return m_root / "DefaultData" / ShootFileName(gun); }
    // Writes a factory file: the still pattern with bullet 0 replaced by `first`.
    void PutFactory(int gun, const BulletGroup& first) const {
        Json::Value doc = StillShootDocument();
        WriteBulletGroup(doc, 0, first);
        ASSERT_TRUE(WriteJsonFile(Factory(gun).string(), doc));
    }

    fs::path m_root;
};

TEST(ShootFileName, NamesTheGun) {
    EXPECT_EQ(ShootFileName(0), "ShootData_0.Shoot");
    EXPECT_EQ(ShootFileName(3), "ShootData_3.Shoot");
}

// Group n occupies events 6n to 6n+5, so group 2 is events 12 to 17. Writing a group leaves the
// other events and members alone and does not grow the 180-event array.
TEST(BulletGroups, GroupIsWrittenInPlaceAndReadBack) {
    Json::Value doc = StillShootDocument();
    doc["Name"] = "kept";
    doc["Events"][0]["Delay"] = 11;  // outside the group: must survive
    ASSERT_TRUE(WriteBulletGroup(doc, 2, kPull));
    EXPECT_EQ(ReadBulletGroup(doc, 2), kPull);
    EXPECT_EQ(ReadBulletGroup(doc, 1), BulletGroup{});
    EXPECT_EQ(doc["Name"], "kept");
    EXPECT_EQ(doc["Events"][0]["Delay"], 11);
    ASSERT_EQ(doc["Events"].size(), 180u);
    const std::vector<MacroEvent> group = ReadMacroEvents(doc["Events"]);
    // A fixed click pair, then horizontal 3 and vertical 9 as the Button values of types 4 and 5.
    // The delay 85 sits on the vertical event, and the last pair is zero.
    const std::vector<MacroEvent> expected = {{1, 1, "down", 10}, {1, 1, "up", 0},
                                              {4, 3, "down", 5},  {5, 9, "up", 85},
                                              {4, 0, "down", 0},  {5, 0, "up", 0}};
    EXPECT_EQ(std::vector<MacroEvent>(group.begin() + 12, group.begin() + 18), expected);
    // Only bullets 0 to 29 are accepted.
    EXPECT_FALSE(WriteBulletGroup(doc, 30, kPull));
    EXPECT_FALSE(WriteBulletGroup(doc, -1, kPull));
}

TEST(BulletGroups, ValuesAreClampedToWhatTheDeviceTakes) {
    struct Case {
        BulletGroup entered, stored;
    };
    // Horizontal and vertical are clamped to 0 to 255, and delay to 0 to 65535. For example, 300
    // is stored as 255, and -5 as 0.
    const Case cases[] = {
        {{.horizontal = 300, .vertical = 256, .delay = 70000},
         {.horizontal = 255, .vertical = 255, .delay = 65535}},
        {{.horizontal = -5, .vertical = -1, .delay = -5}, {}},
        {{.horizontal = 255, .vertical = 0, .delay = 65535},
         {.horizontal = 255, .vertical = 0, .delay = 65535}},
    };
    for (const Case& c : cases) {
        Json::Value doc;
        // Writing into a null document succeeds, so the events array is created on demand.
        ASSERT_TRUE(WriteBulletGroup(doc, 0, c.entered));
        EXPECT_EQ(ReadBulletGroup(doc, 0), c.stored);
    }
}

TEST(BulletGroups, BadContentReadsAsZero) {
    struct Case {
        const char* doc;
        BulletGroup group;
    };
    // In order: not an object, an array, non-array events, non-object events, and wrong-typed
    // members, all of which read as zero. In the last case, "DOWN" and "Down" are read without
    // regard to case and set both directions, Button -4 clamps to 0, 1e9 to 255, and the string
    // "250" is read as a delay of 250.
    const Case cases[] = {
        {R"(null)", {}},
        {R"([])", {}},
        {R"({"Events": {}})", {}},
        {R"({"Events": [null, null, 5, "x"]})", {}},
        {R"({"Events": [null, null, {"Action": 1, "Button": {}}, {"Button": [], "Delay": {}}]})",
         {}},
        {R"({"Events": [null, null, {"Action": "DOWN", "Button": -4}, {"Action": "Down", "Button": 1e9, "Delay": "250"}]})",
         {.moveLeft = true, .moveUp = true, .horizontal = 0, .vertical = 255, .delay = 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        EXPECT_EQ(ReadBulletGroup(ParseMacroFileText(c.doc), 0), c.group);
    }
    // An out-of-range bullet index reads as zero.
    EXPECT_EQ(ReadBulletGroup(StillShootDocument(), 30), BulletGroup{});
}

// Bullet 1 of kPull after six null events: what a write leaves in a file that held no
// events before.
const char* const kBulletOneEvents = R"(   "Events" : [
      null,
      null,
      null,
      null,
      null,
      null,
      {
         "Action" : "down",
         "Button" : 1,
         "Delay" : 10,
         "Type" : 1
      },
      {
         "Action" : "up",
         "Button" : 1,
         "Delay" : 0,
         "Type" : 1
      },
      {
         "Action" : "down",
         "Button" : 3,
         "Delay" : 5,
         "Type" : 4
      },
      {
         "Action" : "up",
         "Button" : 9,
         "Delay" : 85,
         "Type" : 5
      },
      {
         "Action" : "down",
         "Button" : 0,
         "Delay" : 0,
         "Type" : 4
      },
      {
         "Action" : "up",
         "Button" : 0,
         "Delay" : 0,
         "Type" : 5
      }
   ])";

// Neither the factory file nor made-up bullets fill what the file lacked: earlier events
// are null, and members beside "Events" stay.
TEST_F(ShootFilesTest, WriteIntoFileWithoutEventsAddsNullsBeforeTheGroup) {
    // Each case starts from no usable events: a missing file, unparsable text, or an object
    // without "Events".
    struct Case {
        const char* label;
        const char* before;  // nullptr: no file
        std::string after;
    };
    const Case cases[] = {
        {"missing file", nullptr, std::string("{\n") + kBulletOneEvents + "\n}\n\n"},
        {"not json", "{ damaged", std::string("{\n") + kBulletOneEvents + "\n}\n\n"},
        {"object without events", R"({"Name": "mine", "Version": 2})",
         std::string("{\n") + kBulletOneEvents +
             ",\n   \"Name\" : \"mine\",\n   \"Version\" : 2\n}\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(Gun(1));
        if (c.before != nullptr) WriteText(Gun(1), c.before);
        // If the factory file were used, bullet 0 would read back as kPull instead of zero.
        PutFactory(1, kPull);  // must not be used
        CShootFiles files = Files();
        ASSERT_TRUE(files.WriteBullet(1, 1, kPull));
        EXPECT_EQ(ReadText(Gun(1)), c.after);
        // Bullet 0 is six nulls, which read as a bullet at rest.
        EXPECT_EQ(files.ReadBullet(1, 0), BulletGroup{});  // a null group is a still bullet
        EXPECT_EQ(files.ReadBullet(1, 1), kPull);
        // Bullet 29 lies past the 12 written events and reads as zero.
        EXPECT_EQ(files.ReadBullet(1, 29), BulletGroup{});
    }
    // Gun 4 is out of range, and no file is created for it.
    EXPECT_FALSE(Files().WriteBullet(4, 0, kPull));
    EXPECT_FALSE(fs::exists(m_root / "mouse" / "ShootData_4.Shoot"));
}

TEST_F(ShootFilesTest, NullGroupsDownloadAsZeroEvents) {
    CShootFiles files = Files();
    // Writing bullet 3 into a missing file gives 24 events, the first 18 of them null.
    ASSERT_TRUE(files.WriteBullet(2, 3, kPull));
    const Json::Value doc = Read(Gun(2));
    ASSERT_EQ(doc["Events"].size(), 24u);
    for (Json::ArrayIndex i = 0; i < 18; ++i) EXPECT_TRUE(doc["Events"][i].isNull()) << i;
    const auto image = files.BuildImage();
    ASSERT_TRUE(image);
    // Gun 2's block: its event count, then 18 zero events before the bullet.
    const std::size_t block = (*image)[16 + 4] | (*image)[16 + 5] << 8;
    EXPECT_EQ((*image)[block], 24);
    const std::vector<std::uint8_t> zeros(18 * 4, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(image->begin() + static_cast<long>(block) + 4,
                                        image->begin() + static_cast<long>(block) + 4 + 72),
              zeros);
    // Only gun 2 has events, so the image is the 40 bytes of an all-empty image plus 24 × 4.
    EXPECT_EQ(image->size(), 40u + 24u * 4u);
}

TEST_F(ShootFilesTest, WriteKeepsOtherEventsAndMembers) {
    Json::Value doc = StillShootDocument();
    doc["Name"] = "kept";
    doc["Events"][40]["Delay"] = 11;
    // The file carries a top-level member and an edited event outside the bullet to be written.
    ASSERT_TRUE(WriteJsonFile(Gun(0).string(), doc));
    ASSERT_TRUE(Files().WriteBullet(0, 3, kPull));
    ASSERT_TRUE(WriteBulletGroup(doc, 3, kPull));
    // Writing through CShootFiles gives exactly the styled text of the same write done in memory.
    EXPECT_EQ(ReadText(Gun(0)), StyledJsonText(doc));
    EXPECT_EQ(Read(Gun(0))["Name"], "kept");
    EXPECT_EQ(Read(Gun(0))["Events"][40]["Delay"], 11);
}

TEST_F(ShootFilesTest, RestoreCopiesFactoryFilesOnlyWhereNeeded) {
    for (int gun = 0; gun < kShootGunCount; ++gun) PutFactory(gun, kPull);
    WriteText(Gun(1), "not json");
    Json::Value own = StillShootDocument();
    ASSERT_TRUE(WriteJsonFile(Gun(2).string(), own));
    const std::string ownBytes = ReadText(Gun(2));
    CShootFiles files = Files();
    // Counts the replaced files: the missing guns 0 and 3 and the damaged gun 1. Gun 2 parses and
    // is left alone.
    EXPECT_EQ(files.RestoreMissing(), 3);
    EXPECT_EQ(ReadText(Gun(0)), ReadText(Factory(0)));
    EXPECT_EQ(ReadText(Gun(1)), ReadText(Factory(1)));
    // The damaged bytes are kept under ".bad" before the factory copy replaces them.
    EXPECT_EQ(ReadText(Gun(1).string() + ".bad"), "not json");
    EXPECT_EQ(ReadText(Gun(2)), ownBytes);
    EXPECT_EQ(ReadText(Gun(3)), ReadText(Factory(3)));
}

TEST_F(ShootFilesTest, FailedCopiesLeaveTheTargetAsItWas) {
    // Damaged, so a restore would want to replace it.
    const std::string original = "{ \"Events\": [ damaged but mine";
    const fs::path gone = m_root / "gone.shoot";
    const fs::path png = m_root / "picture.shoot";
    const fs::path wrongEvents = m_root / "object.shoot";
    // The eight-byte PNG signature followed by the start of an IHDR chunk: bytes that are not
    // JSON.
    WriteText(png, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // The events are an object rather than an array, so the file is rejected like unparsable text.
    WriteText(wrongEvents, R"({"Events": {"Type": 1}})");
    struct Case {
        const char* label;
        std::function<bool(CShootFiles&)> copy;
    };
    const Case cases[] = {
        {"import from a deleted file", [&](CShootFiles& f) { return f.Import(gone.string(), 0); }},
        {"import a picture", [&](CShootFiles& f) { return f.Import(png.string(), 0); }},
        {"import events object", [&](CShootFiles& f) { return f.Import(wrongEvents.string(), 0); }},
        {"import empty path", [&](CShootFiles& f) { return f.Import("", 0); }},
        {"reset without factory file", [&](CShootFiles& f) { return f.Reset(0); }},
        {"restore without factory file", [&](CShootFiles& f) { return f.RestoreMissing() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteText(Gun(0), original);
        CShootFiles files = Files();
        // Every case fails and leaves gun 0's damaged bytes in place. With no factory files at
        // all, nothing counts as restored.
        EXPECT_FALSE(c.copy(files));
        EXPECT_EQ(ReadText(Gun(0)), original);
    }

    // Export of a gun whose file is missing keeps the chosen file.
    const fs::path target = m_root / "export.shoot";
    WriteText(target, "keep");
    // Gun 3 has no file, so nothing is written.
    EXPECT_FALSE(Files().Export(3, target.string()));
    // An empty target path also fails.
    EXPECT_FALSE(Files().Export(0, ""));
    EXPECT_EQ(ReadText(target), "keep");
    // A restore that finds no factory file leaves a missing gun file missing.
    Files().RestoreMissing();
    // A restore that finds no factory file leaves a missing gun file missing.
    EXPECT_FALSE(fs::exists(Gun(3)));
}

TEST_F(ShootFilesTest, ExportThenImportReproducesTheFile) {
    CShootFiles files = Files();
    ASSERT_TRUE(files.WriteBullet(0, 5, kPull));
    const fs::path exported = m_root / "out.shoot";
    ASSERT_TRUE(files.Export(0, exported.string()));
    // The export is byte for byte the gun file.
    EXPECT_EQ(ReadText(exported), ReadText(Gun(0)));
    // Importing it into gun 3 gives the same bytes and the same bullet.
    ASSERT_TRUE(files.Import(exported.string(), 3));
    EXPECT_EQ(ReadText(Gun(3)), ReadText(Gun(0)));
    EXPECT_EQ(files.ReadBullet(3, 5), kPull);
}

TEST_F(ShootFilesTest, ImageReadsEveryGunFile) {
    CShootFiles files = Files();
    const auto empty = files.BuildImage();
    ASSERT_TRUE(empty);
    // With no gun files, the image is 40 bytes.
    EXPECT_EQ(empty->size(), 40u);
    for (int gun = 0; gun < kShootGunCount; ++gun)
        ASSERT_TRUE(WriteJsonFile(Gun(gun).string(), StillShootDocument()));
    const auto full = files.BuildImage();
    ASSERT_TRUE(full);
    // Four guns of 180 events at four bytes each add 2880 to the 40: 2920.
    EXPECT_EQ(full->size(), 2920u);
}

// The factory files ship with the program; each is a whole pattern in the writer's own
// format, so reading every bullet and writing it back gives the same bytes.
TEST(FactoryShootFiles, AreWholePatternsInTheWritersFormat) {
    // Located from this source file's path, two folders up, so the source tree must be present
    // where the test runs.
    const fs::path folder = fs::path(__FILE__).parent_path() / "../../data/DefaultData";
    for (int gun = 0; gun < kShootGunCount; ++gun) {
        SCOPED_TRACE(gun);
        const fs::path path = folder / ShootFileName(gun);
        const std::string bytes = ReadText(path);
        const Json::Value doc = ParseMacroFileText(bytes);
        ASSERT_TRUE(IsMacroDocument(doc));
        ASSERT_EQ(doc["Events"].size(), 180u);
        Json::Value rewritten(Json::objectValue);
        int pulledDown = 0;
        for (int bullet = 0; bullet < kShootBulletCount; ++bullet) {
            const BulletGroup group = ReadBulletGroup(doc, bullet);
            // Counts bullets that pull down, meaning a vertical move with moveUp false.
            if (!group.moveUp && group.vertical > 0) ++pulledDown;
            // Every factory bullet has a positive delay.
            EXPECT_GT(group.delay, 0);
            ASSERT_TRUE(WriteBulletGroup(rewritten, bullet, group));
        }
        EXPECT_EQ(pulledDown, kShootBulletCount);
        // Rewriting every bullet into an empty object reproduces the bytes, so a factory file
        // holds only "Events", in the writer's layout.
        EXPECT_EQ(StyledJsonText(rewritten), bytes);
    }
}

}  // namespace
