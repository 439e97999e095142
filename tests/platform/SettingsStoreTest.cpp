/*
 * Tests CSettingsStore, an INI key store that uses settings.ini in the config folder by default or
 * a given file. Calls with two arguments use the section "General". Section and key names match
 * ignoring case and keep the spelling of their first write. A write replaces only the line it
 * changes. A failing write leaves the file as it was and leaves no temporary file behind, and text
 * that would break the line format is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    CTempEnvironment m_env;
};

// A missing key reads as an empty string. Writing "language" overwrites "LANGUAGE" and keeps the
// upper-case spelling. A second store sees the values, which shows they reached the file; new
// lines end in "\n", and spaces inside a value are kept.
TEST_F(SettingsStoreTest, RoundTripInTheConfigFolder) {
    CSettingsStore store;
    EXPECT_EQ(store.ReadValue("LANGUAGE"), "");
    ASSERT_TRUE(store.WriteValue("LANGUAGE", "1"));
    ASSERT_TRUE(store.WriteValue("SKINIMAGE", "IMAGE", "skin/a b.png"));
    ASSERT_TRUE(store.WriteValue("language", "2"));  // the same key, in place

    const CSettingsStore again;
    EXPECT_EQ(again.ReadValue("LANGUAGE"), "2");
    EXPECT_EQ(again.ReadValue("skinimage", "image"), "skin/a b.png");
    EXPECT_EQ(ReadText(ConfigFolder() + "settings.ini"),
              "[General]\nLANGUAGE=2\n[SKINIMAGE]\nIMAGE=skin/a b.png\n");
}

// On reading, spaces around '=' are trimmed, so "FLAGS = 0" gives "0". The rewritten FLAGS line
// and the new IMAGE line end in "\n", while untouched lines keep "\r\n". The new key goes to the
// end of its own section, before the blank line, and not into [Other], which has a key of the same
// name.
TEST_F(SettingsStoreTest, WriteKeepsEveryOtherLine) {
    const std::string file = m_env.Root() + "/main.ini";
    WriteText(file,
              "; written by hand\r\n"
              "[SKINIMAGE]\r\n"
              "FLAGS = 0\r\n"
              "\r\n"
              "[Other]\r\n"
              "IMAGE=keep\r\n");
    CSettingsStore store(file);
    EXPECT_EQ(store.ReadValue("SKINIMAGE", "FLAGS"), "0");
    ASSERT_TRUE(store.WriteValue("SKINIMAGE", "IMAGE", "b.png"));
    ASSERT_TRUE(store.WriteValue("SKINIMAGE", "FLAGS", "1"));
    EXPECT_EQ(ReadText(file),
              "; written by hand\r\n"
              "[SKINIMAGE]\r\n"
              "FLAGS=1\n"
              "IMAGE=b.png\n"
              "\r\n"
              "[Other]\r\n"
              "IMAGE=keep\r\n");
    EXPECT_EQ(store.ReadValue("Other", "IMAGE"), "keep");
}

// There are two paths that cannot be written: one whose parent is a regular file, and one that is
// itself a folder. In both, the write returns false and the read returns empty.
TEST_F(SettingsStoreTest, UnusableFileChangesNothing) {
    const std::string blocker = m_env.Root() + "/plain-file";
    WriteText(blocker, "not a folder");
    const std::string folderAsFile = m_env.Root() + "/folder.ini";
    fs::create_directory(folderAsFile);

    for (const std::string& file : {blocker + "/settings.ini", folderAsFile}) {
        SCOPED_TRACE(file);
        CSettingsStore store(file);
        EXPECT_FALSE(store.WriteValue("LANGUAGE", "1"));
        EXPECT_EQ(store.ReadValue("LANGUAGE"), "");
    }
    EXPECT_EQ(ReadText(blocker), "not a folder");
    EXPECT_TRUE(fs::is_directory(folderAsFile));
    // Exactly two entries remain: "plain-file" and "folder.ini".
    EXPECT_EQ(std::distance(fs::directory_iterator(m_env.Root()), fs::directory_iterator()), 2)
        << "a temporary file was left behind";
}

// A newline in a value or section, an '=' in a key, or a blank key is refused, and the file keeps
// only the first write.
TEST_F(SettingsStoreTest, RejectsTextThatWouldBreakTheFile) {
    CSettingsStore store(m_env.Root() + "/s.ini");
    ASSERT_TRUE(store.WriteValue("KEY", "v"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Case c : {Case{"General", "KEY", "a\nb"}, Case{"General", "K=EY", "x"},
                         Case{"Gen\neral", "KEY", "x"}, Case{"General", " ", "x"}}) {
        EXPECT_FALSE(store.WriteValue(c.section, c.key, c.value)) << c.key << c.value;
    }
    EXPECT_EQ(ReadText(m_env.Root() + "/s.ini"), "[General]\nKEY=v\n");
}

}  // namespace
