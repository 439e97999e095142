/*
 * Tests CMacroStore, which keeps a list file of macro names and Guids plus one Guid.mac event file
 * per macro in its folder. Guids come from a generator given to the constructor, and new macros
 * get the smallest free macro_N name. No file is made or touched for a Guid that could leave the
 * folder, yet its list entry can still be deleted. Import and Export copy whole files, and
 * BuildImage turns the macros into one byte image in list order. Bad lists and bad macro files
 * read as empty rather than failing.
 */
#include "profile/MacroStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProfileTestSupport.h"
#include "profile/JsonFile.h"

namespace fs = std::filesystem;

namespace {

// A store in a fresh folder whose macros get the identifiers g1, g2, ...
class MacroStoreTest : public testing::Test {
protected:
    // Each test starts with the store folder in place, because the store writes into it directly.
    void SetUp() override { fs::create_directories(Folder()); }

    // Two levels down, so that "../../victim" stays inside the test's root.
    std::string Folder() const { return m_root / "data/store/"; }
    // All stores built in one test share m_guids, so a second Store() continues g1, g2, ...
    // instead of starting again.
    CMacroStore Store() {
        return CMacroStore(Folder(), "macro.config",
                           [this] { return "g" + std::to_string(++m_guids); });
    }
    CTempFolder m_root;
    int m_guids = 0;
};

TEST(MacroListFile, NameDependsOnKind) {
    EXPECT_EQ(MacroListFileName("mouse"), "macro.config");
    EXPECT_EQ(MacroListFileName("keyboard"), "macro.config");
    EXPECT_EQ(MacroListFileName("MousePad"), "velko_macro.config");
    EXPECT_EQ(MacroListFileName("HD"), "velko_macro.config");
}

TEST(MacroNames, NewNameTakesSmallestFreeNumberIgnoringCase) {
    struct Case {
        std::vector<MacroInfo> macros;
        const char* next;
    };
    // The number is the smallest one no name uses, compared without case. MACRO_1 and Macro_2 take
    // 1 and 2, giving 3; macro_1 and macro_3 leave 2 free.
    const Case cases[] = {
        {{}, "macro_1"},
        {{{"macro_2", ""}}, "macro_1"},
        {{{"MACRO_1", ""}, {"Macro_2", ""}}, "macro_3"},
        {{{"macro_1", ""}, {"macro_3", ""}}, "macro_2"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextMacroName(c.macros), c.next);
}

TEST_F(MacroStoreTest, RenameRules) {
    CMacroStore store = Store();
    // Add returns the new index, and the new macros are named macro_1 and macro_2.
    ASSERT_EQ(store.Add(), 0);
    ASSERT_EQ(store.Add(), 1);
    ASSERT_EQ(store.Rename(1, "Fire"), RenameResult::Ok);
    struct Case {
        int index;
        const char* name;
        RenameResult result;
    };
    // Names are compared without case against every macro, the renamed one included, so even its
    // own name is Taken. An index outside 0..1 is NoSuchMacro, and the second Ärger clashes with
    // index 0's new name.
    const Case cases[] = {
        {1, "", RenameResult::Empty},
        {1, "Fire", RenameResult::Taken},  // its own name
        {1, "fIRE", RenameResult::Taken},  // its own name in other case
        {1, "MACRO_1", RenameResult::Taken},
        {0, "fire", RenameResult::Taken},
        {2, "Other", RenameResult::NoSuchMacro},
        {-1, "Other", RenameResult::NoSuchMacro},
        {1, "Fire 2", RenameResult::Ok},
        {0, "\xc3\x84rger", RenameResult::Ok},
        {1, "\xc3\x84rger", RenameResult::Taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.Rename(c.index, c.name), c.result);
    }
    // Only the successful renames count: index 0 ends as Ärger and index 1 as Fire 2.
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"\xc3\x84rger", "Fire 2"}));
}

TEST_F(MacroStoreTest, AddStopsAtFiftyAndKeepsIdentifiersApart) {
    // The generator always returns the same text, so the store appends _1, _2, ... to keep each
    // Guid distinct.
    CMacroStore store(Folder(), "macro.config", [] { return std::string("2024_01_01"); });
    for (int i = 0; i < kMaxMacros; ++i) ASSERT_EQ(store.Add(), i);
    // Here kMaxMacros is 50, as the list size below confirms; the 51st Add returns -1.
    EXPECT_EQ(store.Add(), -1);
    const std::vector<MacroInfo> macros = store.List();
    ASSERT_EQ(macros.size(), 50u);
    EXPECT_EQ(macros[0].guid, "2024_01_01");
    EXPECT_EQ(macros[1].guid, "2024_01_01_1");
    EXPECT_EQ(macros[49].name, "macro_50");
}

TEST_F(MacroStoreTest, SaveAndReadBackWithTextDelays) {
    CMacroStore store = Store();
    ASSERT_EQ(store.Add(), 0);
    // Events are type, button, action and delay, in that order.
    const std::vector<MacroEvent> events = {{10, 4, "down", 120}, {10, 4, "up", 0}};
    ASSERT_TRUE(store.Save(0, events));
    EXPECT_EQ(store.Events(0), events);
    Json::Value doc;
    ASSERT_TRUE(ReadJsonFile(Folder() + "g1.mac", doc));
    // In the file the delay is stored as text, and Version 64, the name and the Guid are written
    // alongside the events.
    EXPECT_EQ(doc["Events"][0]["Delay"], "120");
    EXPECT_EQ(doc["Version"], 64);
    EXPECT_EQ(doc["MacroName"], "macro_1");
    EXPECT_EQ(doc["Guid"], "g1");

    // One event over kMaxMacroEvents is refused and the saved events stay; exactly the limit is
    // accepted.
    EXPECT_FALSE(store.Save(0, std::vector<MacroEvent>(kMaxMacroEvents + 1)));
    EXPECT_EQ(store.Events(0), events);
    EXPECT_TRUE(store.Save(0, std::vector<MacroEvent>(kMaxMacroEvents)));
}

TEST_F(MacroStoreTest, DeleteMovesLaterMacrosDownAndRemovesTheFile) {
    CMacroStore store = Store();
    // Macro i is saved with i empty events, so an event count shows which macro sits at an index.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(store.Add(), i);
        ASSERT_TRUE(store.Save(i, std::vector<MacroEvent>(static_cast<std::size_t>(i))));
    }
    // Deleting index 1 (g2) moves macro_3 down to index 1, recognised by its two events, and
    // removes g2.mac.
    ASSERT_TRUE(store.Delete(1));
    EXPECT_EQ(store.Names(),
              (std::vector<std::string>{"macro_1", "macro_3", "macro_4", "macro_5"}));
    EXPECT_EQ(store.Events(1).size(), 2u);
    EXPECT_FALSE(fs::exists(Folder() + "g2.mac"));
    // Only four macros remain, so index 4 is out of range.
    EXPECT_FALSE(store.Delete(4));
}

TEST_F(MacroStoreTest, ImportTakesOnlyMacroFilesAndCopiesThemExactly) {
    CMacroStore store = Store();
    const std::string macro =
        "{ \"Events\" : [ { \"Type\": 10, \"Button\": 5, \"Action\": \"down\", \"Delay\": \"7\" "
        "} ], \"Extra\": 1 }";
    struct Case {
        const char* label;
        std::optional<std::string> content;  // nothing: the file does not exist
    };
    // Refused sources: binary data, Events as an object, a top-level array, an empty file and a
    // missing file. Each returns -1 and adds nothing.
    const Case refused[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"events object", std::string(R"({"Events": {}})")},
        {"array", std::string(R"([{"Events": []}])")},
        {"empty", std::string()},
        {"missing", std::nullopt},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        const fs::path source = m_root / "import.mac";
        fs::remove(source);
        if (c.content) WriteText(source, *c.content);
        EXPECT_EQ(store.Import(source.string()), -1);
        EXPECT_TRUE(store.List().empty());
    }
    WriteText(m_root / "good.mac", macro);
    // A good file is copied byte for byte, the Extra member and spacing included, under a new Guid
    // and the next free name. Its Delay text "7" reads as 7.
    ASSERT_EQ(store.Import(m_root / "good.mac"), 0);
    const MacroInfo info = store.List()[0];
    EXPECT_EQ(info.name, "macro_1");
    EXPECT_EQ(ReadText(Folder() + info.guid + ".mac"), macro);
    EXPECT_EQ(store.Events(0), (std::vector<MacroEvent>{{10, 5, "down", 7}}));
}

TEST_F(MacroStoreTest, ExportCopiesExactlyAndFailureKeepsTheTarget) {
    CMacroStore store = Store();
    ASSERT_EQ(store.Add(), 0);
    const fs::path target = m_root / "out.mac";
    WriteText(target, "keep me");
    // Export needs the macro's .mac file, and there is none before the first Save; index 3 does
    // not exist. After both failures the target still holds its text.
    EXPECT_FALSE(store.Export(0, target.string()));  // no ".mac" file yet
    EXPECT_FALSE(store.Export(3, target.string()));
    EXPECT_EQ(ReadText(target), "keep me");

    ASSERT_TRUE(store.Save(0, std::vector<MacroEvent>{{1, 1, "down", 10}}));
    ASSERT_TRUE(store.Export(0, target.string()));
    EXPECT_EQ(ReadText(target), ReadText(Folder() + "g1.mac"));
    // The exported bytes import back as index 1 with the same events.
    ASSERT_EQ(store.Import(target.string()), 1);
    EXPECT_EQ(store.Events(1), store.Events(0));
}

TEST_F(MacroStoreTest, IdentifiersThatLeaveTheFolderAreNeverUsed) {
    const std::string victim = R"({"Events": [{"Type": 10, "Button": 4, "Action": "down"}]})";
    // Decoys at the root, one level up, and where a path cut at a NUL would end. Reading or
    // changing any of them would show in the checks below.
    for (const char* file : {"victim.mac", "data/victim.mac", "data/store/a"}) {
        WriteText(m_root / file, victim);  // "a" is where "a\0b" would end if NUL cut it
    }
    // Guids that climb out, are absolute, contain a separator, are empty or use backslashes, plus
    // the shared refused list.
    std::vector<std::string> guids = {"../victim", "..", "/tmp/victim", "a/b", "", "x\\..\\victim"};
    guids.insert(guids.end(), RefusedIdentifiers().begin(), RefusedIdentifiers().end());
    // Snapshot of the files below the root, with the list file that each round rewrites passed
    // along; it must be the same after every round.
    const auto before = FilesBelow(m_root.Path(), Folder() + "macro.config");
    for (const std::string& guid : guids) {
        SCOPED_TRACE(guid);
        Json::Value list;
        list["MacroInfo"][0]["MacroName"] = "bad";
        list["MacroInfo"][0]["Guid"] = guid;
        ASSERT_TRUE(WriteJsonFile(Folder() + "macro.config", list));
        CMacroStore store = Store();
        // No path is made for such a Guid, and every file operation on the macro then fails
        // without touching the disk.
        EXPECT_EQ(store.MacroFilePath(guid), "");
        EXPECT_TRUE(store.Events(0).empty());
        EXPECT_FALSE(store.Save(0, std::vector<MacroEvent>{{10, 4, "up", 0}}));
        EXPECT_FALSE(store.Export(0, m_root / "out.mac"));
        EXPECT_FALSE(fs::exists(m_root / "out.mac"));
        EXPECT_TRUE(store.Delete(0));  // the entry goes, the outside file stays
        EXPECT_TRUE(store.List().empty());
        EXPECT_TRUE(fs::exists(m_root / "victim.mac"));
        EXPECT_EQ(FilesBelow(m_root.Path(), Folder() + "macro.config"), before);
    }
}

// Braces, spaces and other text were refused before, so such a macro read as empty and
// its save failed; now it has its own file.
TEST_F(MacroStoreTest, ForeignIdentifiersNameTheirOwnFiles) {
    // A foreign Guid is used unchanged as the file stem, Folder() + guid + ".mac".
    for (const std::string& guid : ForeignIdentifiers()) {
        SCOPED_TRACE(guid);
        Json::Value list;
        list["MacroInfo"][0]["MacroName"] = "Fire";
        list["MacroInfo"][0]["Guid"] = guid;
        ASSERT_TRUE(WriteJsonFile(Folder() + "macro.config", list));
        const std::string file = Folder() + guid + ".mac";
        WriteText(file, R"({"Events":[{"Type":10,"Button":4,"Action":"down","Delay":"25"}]})");
        CMacroStore store = Store();
        EXPECT_EQ(store.MacroFilePath(guid), file);
        EXPECT_EQ(store.Events(0), (std::vector<MacroEvent>{{10, 4, "down", 25}}));
        const std::vector<MacroEvent> saved = {{1, 1, "up", 7}};
        ASSERT_TRUE(store.Save(0, saved));
        EXPECT_EQ(store.Events(0), saved);
        ASSERT_TRUE(store.Delete(0));
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(MacroStoreTest, SavedFileOfABracedIdentifier) {
    const std::string guid = "{3F2A 11B0-4C5D}";
    Json::Value list;
    list["MacroInfo"][0]["MacroName"] = "Fire";
    list["MacroInfo"][0]["Guid"] = guid;
    ASSERT_TRUE(WriteJsonFile(Folder() + "macro.config", list));
    ASSERT_TRUE(Store().Save(0, std::vector<MacroEvent>{{10, 4, "down", 25}}));
    // Keys sorted, three-space indent, Delay as text, Version 64, and WriteJsonFile's extra
    // trailing newline.
    EXPECT_EQ(ReadText(Folder() + "{3F2A 11B0-4C5D}.mac"),
              "{\n"
              "   \"Events\" : [\n"
              "      {\n"
              "         \"Action\" : \"down\",\n"
              "         \"Button\" : 4,\n"
              "         \"Delay\" : \"25\",\n"
              "         \"Type\" : 10\n"
              "      }\n"
              "   ],\n"
              "   \"Guid\" : \"{3F2A 11B0-4C5D}\",\n"
              "   \"MacroName\" : \"Fire\",\n"
              "   \"Version\" : 64\n"
              "}\n\n");
}

// A hand-edited list may give two macros one Guid: deleting one keeps the other's file.
TEST_F(MacroStoreTest, DeletingOneOfTwoMacrosWithOneIdentifierKeepsTheFile) {
    Json::Value list;
    list["MacroInfo"][0]["MacroName"] = "a";
    list["MacroInfo"][0]["Guid"] = "same";
    list["MacroInfo"][1]["MacroName"] = "b";
    list["MacroInfo"][1]["Guid"] = "same";
    ASSERT_TRUE(WriteJsonFile(Folder() + "macro.config", list));
    CMacroStore store = Store();
    ASSERT_TRUE(store.Save(0, std::vector<MacroEvent>{{10, 4, "down", 1}}));
    // Entry b still uses same.mac, so the file stays; after the shift b is index 0 and reads the
    // saved events.
    ASSERT_TRUE(store.Delete(0));
    EXPECT_EQ(store.Events(0), (std::vector<MacroEvent>{{10, 4, "down", 1}}));
    // The last entry using same.mac is deleted, so the file is removed.
    ASSERT_TRUE(store.Delete(0));
    EXPECT_FALSE(fs::exists(Folder() + "same.mac"));
}

TEST_F(MacroStoreTest, WrongTypedListsReadAsWhatTheyHold) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    // A non-object list or a non-array MacroInfo gives no macros. Non-object entries and
    // non-string names give empty names, and truncated JSON reads as no macros.
    const Case cases[] = {
        {"[]", {}},
        {"5", {}},
        {R"({"MacroInfo": {}})", {}},
        {R"({"MacroInfo": "x"})", {}},
        {R"({"MacroInfo": [5, {"MacroName": 3, "Guid": {}}, {"MacroName": "ok"}]})",
         {"", "", "ok"}},
        {"{\"MacroInfo\": [", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        WriteText(Folder() + "macro.config", c.list);
        CMacroStore store = Store();
        EXPECT_EQ(store.Names(), c.names);
        for (int i = 0; i < static_cast<int>(c.names.size()); ++i)
            EXPECT_TRUE(store.Events(i).empty());
        // A list that holds nothing usable is rebuilt on the first change.
        const int added = store.Add();
        // Add appends after the entries that were read, whether or not they were usable.
        EXPECT_EQ(added, static_cast<int>(c.names.size()));
        EXPECT_EQ(store.Names().size(), c.names.size() + 1);
    }
}

TEST_F(MacroStoreTest, WrongTypedMacroFilesReadAsEmpty) {
    // Events as an object, a top-level array, Events as text, and non-JSON text each read as no
    // events.
    for (const char* file : {R"({"Events": {}})", "[]", R"({"Events": "x"})", "not json"}) {
        SCOPED_TRACE(file);
        Json::Value list;
        list["MacroInfo"][0]["MacroName"] = "m";
        list["MacroInfo"][0]["Guid"] = "g";
        ASSERT_TRUE(WriteJsonFile(Folder() + "macro.config", list));
        WriteText(Folder() + "g.mac", file);
        EXPECT_TRUE(Store().Events(0).empty());
    }
}

TEST_F(MacroStoreTest, ImageComesFromTheFilesInListOrder) {
    CMacroStore store = Store();
    // With no macros there is no image at all, not an empty one.
    EXPECT_FALSE(store.BuildImage());  // no macros: nothing to send
    ASSERT_EQ(store.Add(), 0);
    ASSERT_EQ(store.Add(), 1);
    ASSERT_TRUE(store.Save(1, std::vector<MacroEvent>{{10, 4, "down", 70000}}));
    const auto image = store.BuildImage();
    ASSERT_TRUE(image);
    // Compared byte for byte. Each macro in the list gets a block, saved or not, and the blocks
    // follow list order.
    const std::vector<std::uint8_t> expected = {
        0xaa, 0x55, 0x20, 0x00, 0x02, 0x00, 0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,    0x14, 0x00, 0x18, 0x00,  // blocks at 20 and 24
        0x00, 0x00, 0x00, 0x00,                                      // macro 0 has no file yet
        0x01, 0x00, 0x00, 0x00,                                      // macro 1: one event
        0xff, 0xff, 0x8a, 0x04};
    EXPECT_EQ(*image, expected);
}

}  // namespace
