/*
 * Tests the light parts of a profile and the files around them: the LightInfo object and LightList
 * array of a record, the custom modes listed per device in a light configuration, and the .light
 * effect files that those modes name by Guid. A custom mode is found by its mode number minus the
 * count of built-in modes, within its device's row. Its Guid then names a file in the effect
 * folder, but no file is read for Guids in the refused list. Built-in mode names come from
 * DefaultLightName rows.
 */
#include "profile/LightFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProfileTestSupport.h"
#include "SectionTestJson.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(LightFiles, ReadLightInfo) {
    struct Case {
        const char* text;
        LightRecord expected;
    };
    // Case 2: the missing Fx is 0, true counts as 1 and Red 300 is cut to a byte, 44. Case 3:
    // MultiColor 7 reads as 1, Light -1 as 255, and the text "4" is not read. A non-object
    // LightInfo or a key in the wrong case gives an empty record.
    const Case cases[] = {
        {R"({"LightInfo":{"SelectItem":3,"Light":4,"Speed":2,"Fx":1,"MultiColor":1,
             "Red":255,"Green":128,"Blue":7}})",
         {3, 4, 2, 1, 1, 255, 128, 7, {}}},
        {R"({"LightInfo":{"SelectItem":3,"MultiColor":true,"Red":300}})",  // no "Fx"
         {3, 0, 0, 0, 1, 44, 0, 0, {}}},
        {R"({"LightInfo":{"MultiColor":7,"Light":-1,"Speed":"4"}})",
         {0, 255, 0, 0, 1, 0, 0, 0, {}}},
        {R"({"LightInfo":[3,4]})", {}},
        {R"({"lightinfo":{"SelectItem":3}})", {}},
        {"null", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadLightInfo(ParseTestJson(c.text)), c.expected);
    }
}

TEST(LightFiles, WriteLightInfoReplacesTheObjectWhole) {
    Json::Value record = ParseTestJson(R"({"LightInfo":{"SelectItem":1,"Old":5},"KeyList":[]})");
    // Each word is taken a byte at a time from the low end: 0x01020304 gives SelectItem 4, Light
    // 3, Speed 2, Fx 1, and 0xFF804001 gives MultiColor 1, Red 64, Green 128, Blue 255. The third
    // word does not appear in LightInfo, and the old object with Old is replaced whole.
    WriteLightInfo(record, LightRecord::FromWords(0x01020304, 0xFF804001, 0x00AABBCC));
    EXPECT_SAME_JSON(record, ParseTestJson(R"({"LightInfo":{"SelectItem":4,"Light":3,"Speed":2,
        "Fx":1,"MultiColor":1,"Red":64,"Green":128,"Blue":255},"KeyList":[]})"));
    Json::Value notAnObject = ParseTestJson("[1]");
    // A root that is not an object is turned into one.
    WriteLightInfo(notAnObject, {});
    EXPECT_TRUE(notAnObject.isObject());
}

TEST(LightFiles, ReadLightListMarksNullElements) {
    // Only the lower-case red, green and blue keys are read; blue 258 keeps its low byte, 2, and
    // true counts as 1. The last field is 1 for each object element and 0 for null and for the
    // number 5.
    const auto entries = ReadLightList(ParseTestJson(R"({"LightList":[
        {"LEDREGMode":2,"LEDBrightness":4,"LEDSpeed":1,"LEDDirection":true,
         "LEDMultiColor":0,"red":1,"green":2,"blue":258},
        null,
        {"Red":9}, 5]})"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (LedEntry{2, 4, 1, 1, 0, 1, 2, 2, 0, 0, 1}));
    EXPECT_EQ(entries[1], LedEntry{});
    EXPECT_EQ(entries[2], (LedEntry{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));  // "red" is lower-case
    EXPECT_EQ(entries[3], LedEntry{});
    // A LightList that is an object, not an array, gives no entries.
    EXPECT_TRUE(ReadLightList(ParseTestJson(R"({"LightList":{"0":{}}})")).empty());
}

// Fixture: a temporary folder for .light files and a fixed configuration whose mouse row holds
// five custom modes.
class EffectFiles : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) { m_folder.Write(name, text); }
    // The trailing slash matters because the readers take the folder as a prefix of the file path.
    std::string Folder() const { return m_folder.Path() + "/"; }

    CTempFolder m_folder;
    // Custom modes of the mouse (device index 1); row 0 belongs to another device.
    const Json::Value m_config = ParseTestJson(R"({"LightInfo":[
        [{"LightName":"kb","Guid":"kb"}],
        [{"LightName":"Wave","Guid":"a"},{"LightName":"Up","Guid":"..\\up"},
         {"LightName":"Pulse","Guid":"c"},{"LightName":"Bad"},{"LightName":"Broken","Guid":"d"}]]})");
};

TEST_F(EffectFiles, CustomModeTakesItsEffectsFromItsGuid) {
    Write("c.light", R"({"LEDEffectList":[
        {"LEDREGMode":1,"LEDBrightness":2,"LEDSpeed":3,"LEDDirection":1,"LEDMultiColor":1,
         "red":10,"green":20,"blue":30,"Time":70000},
        {"Time":-1}]})");
    // With 10 built-in modes, mode 12 is custom mode 2, Pulse, whose Guid c names c.light. Time
    // 70000 is kept, and -1 wraps to 0xFFFFFFFF.
    const auto steps = ReadEffectList(m_config, kDeviceIndexMouse, 12, 10, Folder());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (LedEffect{1, 2, 3, 1, 1, 10, 20, 30, 70000}));
    EXPECT_EQ(steps[1].time, 0xFFFFFFFFu);
}

TEST_F(EffectFiles, NothingToReadGivesAnEmptyList) {
    Write("a.light", R"({"LEDEffectList":[{"Time":5}]})");
    Write("d.light", "not json");
    struct Case {
        int deviceIndex;
        int mode;
        const char* why;
    };
    // With 10 built-ins: 9 is built in, 11 is Up with a Guid that climbs out, 13 has no Guid, 14
    // names the unparsable d.light, and 15 is past the row's five modes.
    const Case cases[] = {
        {kDeviceIndexMouse, 9, "built-in mode"},
        {kDeviceIndexMouse, 11, "Guid that leaves the folder"},
        {kDeviceIndexMouse, 13, "no Guid"},
        {kDeviceIndexMouse, 14, "unparsable file"},
        {kDeviceIndexMouse, 15, "no such custom mode"},
        {kDeviceIndexMouse, -5, "negative mode"},
        {7, 10, "no such device row"},
        {-1, 10, "negative device index"},
        {kDeviceIndexKeyboard, 10, "file missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(ReadEffectList(m_config, c.deviceIndex, c.mode, 10, Folder()).empty());
    }
    // Mode 10 maps to Guid a, whose file exists, so each empty result above comes from its stated
    // case and not from an unreadable folder.
    EXPECT_EQ(ReadEffectList(m_config, kDeviceIndexMouse, 10, 10, Folder()).size(), 1u);
}

// Light configurations from other tools give their modes braced or spaced Guids; those
// were refused before and the modes lost their effects.
TEST(EffectFileNames, ForeignGuidsLoadTheirEffectsAndRefusedOnesReadNothing) {
    CTempFolder root;
    // The effect folder sits two levels below the root, so a Guid that climbs out lands among the
    // test's own files.
    const std::string folder = root / "start/dir/";  // "../../victim" is the root's
    const std::string effects = R"({"LEDEffectList":[{"LEDREGMode":3,"red":9,"Time":250}]})";
    // Decoys where a path that left the folder, or one cut at a NUL, would end; if one of them
    // were loaded, a refused case would return effects.
    for (const char* file : {"victim.light", "start/victim.light", "start/dir/a"}) {
        root.Write(file, effects);  // "a" is where "a\0b" would end if NUL cut the path
    }
    // A configuration whose only custom mode, mode 10 with 10 built-ins, is on the mouse row.
    const auto ConfigWith = [](const std::string& guid) {
        Json::Value config;
        config["LightInfo"][1][0]["LightName"] = "Mine";
        config["LightInfo"][1][0]["Guid"] = guid;
        return config;
    };
    for (const std::string& guid : ForeignIdentifiers()) {
        SCOPED_TRACE(guid);
        root.Write("start/dir/" + guid + ".light", effects);
        EXPECT_EQ(ReadEffectList(ConfigWith(guid), kDeviceIndexMouse, 10, 10, folder),
                  (std::vector<LedEffect>{{3, 0, 0, 0, 0, 9, 0, 0, 250}}));
    }
    for (const std::string& guid : RefusedIdentifiers()) {
        SCOPED_TRACE(guid);
        // CustomModeGuid gives back the Guid text as stored; it is refused only when a file name
        // would be made from it.
        EXPECT_EQ(CustomModeGuid(ConfigWith(guid), kDeviceIndexMouse, 10, 10), guid);
        EXPECT_TRUE(ReadEffectList(ConfigWith(guid), kDeviceIndexMouse, 10, 10, folder).empty());
    }
}

TEST_F(EffectFiles, NamesFromFilesOnDisk) {
    Write("velko_light.config", R"({"LightInfo":[[],[{"LightName":"Mine","Guid":"a"}]]})");
    Write("default_light.json", R"({"DefaultLightName":[[{"LightName":"Wave","visible":true}]]})");
    const Json::Value config = LoadLightConfig(Folder() + "velko_light.config");
    EXPECT_EQ(ReadCustomModeNames(config, kDeviceIndexMouse), std::vector<std::string>{"Mine"});
    EXPECT_EQ(LoadBuiltInModeNames(Folder() + "default_light.json", kDeviceIndexKeyboard),
              (std::vector<LightModeName>{{"Wave", true}}));
    // Missing files give a null configuration and no names, not an error.
    EXPECT_TRUE(LoadLightConfig(Folder() + "missing.config").isNull());
    EXPECT_TRUE(LoadBuiltInModeNames(Folder() + "missing.json", kDeviceIndexKeyboard).empty());
}

TEST_F(EffectFiles, EffectFolderIsTheStartDirectory) {
    // EffectFolder must not follow later changes of the working directory.
    const std::string start = EffectFolder();
    ASSERT_FALSE(start.empty());
    const fs::path before = fs::current_path();
    fs::current_path(m_folder.Path());  // as an open or save dialog does
    EXPECT_EQ(EffectFolder(), start);
    fs::current_path(before);
    // The folder is the directory the test started in, with a trailing slash.
    EXPECT_EQ(fs::path(start), fs::path(before.string() + "/"));
}

TEST(LightFiles, ModeNames) {
    // An element without LightName reads as an empty name, visible 1 counts as true, and the
    // non-object 7 gives an empty name and false.
    const Json::Value defaults = ParseTestJson(R"({"DefaultLightName":[[],[
        {"LightName":"Static","visible":true},{"LightName":"Off","visible":false},
        {"visible":1},7]]})");
    EXPECT_EQ(
        ReadBuiltInModeNames(defaults, kDeviceIndexMouse),
        (std::vector<LightModeName>{{"Static", true}, {"Off", false}, {"", true}, {"", false}}));
    // The headset index has no row here, and a negative index reads nothing.
    EXPECT_TRUE(ReadBuiltInModeNames(defaults, kDeviceIndexHeadset).empty());
    EXPECT_TRUE(ReadBuiltInModeNames(defaults, -1).empty());

    const Json::Value config =
        ParseTestJson(R"({"LightInfo":[null,[{"LightName":"Mine","Guid":"x"},{"Guid":"y"}]]})");
    EXPECT_EQ(ReadCustomModeNames(config, kDeviceIndexMouse),
              (std::vector<std::string>{"Mine", ""}));
    EXPECT_TRUE(ReadCustomModeNames(config, kDeviceIndexKeyboard).empty());
}

TEST(LightFiles, DefaultLightDocumentLayout) {
    // There is one inner list per device index, in order. Each name becomes a LightName and
    // visible object, and an empty list stays an empty array.
    EXPECT_SAME_JSON(
        MakeDefaultLightDocument({{{"Static", true}}, {}, {{"Off", false}}}),
        ParseTestJson(R"({"DefaultLightName":[[{"LightName":"Static","visible":true}],[],
                  [{"LightName":"Off","visible":false}]]})"));
}

}  // namespace
