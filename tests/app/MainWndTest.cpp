/*
 * Tests three pieces behind the main window: the DPI chosen for a monitor size, the reading of the
 * language list file, and the stored language id that selects an index in that list. The list
 * tests write each text into a temporary folder and read it back. The index test points
 * XDG_CONFIG_HOME at a temporary folder for the settings it writes, and restores the old value at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppTestSupport.h"
#include "app/LanguageConfig.h"
#include "app/MainWnd.h"
#include "platform/Platform.h"

namespace {

// Only sizes above 1500 wide and above 960 high get 144: 1501x961 does, but 1500x1080 and 2560x960
// each miss by one side and stay at 96, as does a zero size.
TEST(WindowDpiTest, LargeMonitorsGet144) {
    struct Case {
        int width, height, dpi;
    };
    for (const Case c : {Case{1920, 1080, 144}, Case{1366, 768, 96}, Case{1501, 961, 144},
                         Case{1500, 1080, 96}, Case{2560, 960, 96}, Case{0, 0, 96}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(WindowDpiForMonitor(c.width, c.height), c.dpi);
    }
}

// Text that is not an object, or a Language that is not an array, gives no entries. An array gives
// one entry per element even when the element is not an object ([5, "x"] gives 2), and a
// Language_file that is not a string leaves the file empty.
TEST(LanguageConfigTest, BadFilesGiveNoOrEmptyEntries) {
    CTempFolder folder;
    struct Case {
        const char* text;
        std::size_t entries;
    };
    for (const Case c :
         {Case{"", 0}, Case{"not json", 0}, Case{"[1,2]", 0}, Case{R"({"Language": {"a": 1}})", 0},
          Case{R"({"Language": [5, "x"]})", 2},
          Case{R"({"Language": [{"Language_ID": "2052", "Language_file": 7}]})", 1}}) {
        SCOPED_TRACE(c.text);
        const auto list = ReadLanguageList(folder.Write("Language.config", c.text));
        ASSERT_EQ(list.size(), c.entries);
        for (const auto& entry : list) EXPECT_TRUE(entry.file.empty());
    }
    EXPECT_TRUE(ReadLanguageList(folder.Path() + "/missing.config").empty());
    // Nested deeper than the reader allows: an empty list, not an escaping exception.
    const std::string deep =
        R"({"Language":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_TRUE(ReadLanguageList(folder.Write("deep.config", deep)).empty());
    // A well-formed entry with a numeric Language_ID keeps both the id and the file name.
    const auto parsed = ReadLanguageList(folder.Write(
        "ok.config", R"({"Language": [{"Language_ID": 2052, "Language_file": "lan_cn.xml",
                          "Language_name": "cn", "Language_text": "language_chinese_text"}]})"));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].id, 2052);
    EXPECT_EQ(parsed[0].file, "lan_cn.xml");
}

// The shipped Language.config beside the test program: English, then Chinese.
TEST(LanguageIndexTest, StoredIdSelectsItsLanguageAndUnknownIdsSelectTheFirst) {
    CTempFolder config;
    // The value is copied before setenv because a later setenv may invalidate the pointer getenv
    // returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    struct Case {
        const char* stored;
        int index;
    };
    CMainWnd window;
    // 2052 selects index 1, the Chinese entry. 1033, an unknown id, text and an empty value all
    // select index 0. The same window gives a different index for each stored value, so each call
    // reads the store again.
    for (const Case c :
         {Case{"2052", 1}, Case{"1033", 0}, Case{"9999", 0}, Case{"abc", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(CSettingsStore().WriteValue("LANGUAGE", c.stored));
        EXPECT_EQ(window.ReadLanguageIndex(), c.index);
    }
    // The argument is a language id, not a list index, and it is stored as its decimal text.
    window.WriteLanguageIndex(2052);
    EXPECT_EQ(CSettingsStore().ReadValue("LANGUAGE"), "2052");
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
