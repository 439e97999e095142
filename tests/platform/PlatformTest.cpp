/*
 * Tests the folder helpers and debug output. It covers data and config folders derived from HOME
 * and the XDG variables, the runtime folder and its permissions, the program folder, creating
 * nested folders, and routing DebugOutput to a test sink.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

// An XDG value counts only when it is absolute, and a trailing slash is not doubled. An unset or
// relative value falls back to HOME/.local/share and HOME/.config. Both variables get the same
// value, so the data and config folders coincide.
TEST(Folders, FollowTheXdgVariables) {
    const CScopedEnv home("HOME", "/home/someone");
    struct Case {
        const char* value;  // of XDG_DATA_HOME and XDG_CONFIG_HOME
        const char* data;
        const char* config;
    };
    const Case cases[] = {
        {"/x/data", "/x/data/TOLMI Q318 Driver/", "/x/data/TOLMI Q318 Driver/"},
        {"/x/data/", "/x/data/TOLMI Q318 Driver/", "/x/data/TOLMI Q318 Driver/"},
        {nullptr, "/home/someone/.local/share/TOLMI Q318 Driver/",
         "/home/someone/.config/TOLMI Q318 Driver/"},
        {"relative", "/home/someone/.local/share/TOLMI Q318 Driver/",
         "/home/someone/.config/TOLMI Q318 Driver/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // A null value means the variable is unset for this case.
        const CScopedEnv data("XDG_DATA_HOME", c.value);
        const CScopedEnv config("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(LocalAppDataFolder(), c.data);
        EXPECT_EQ(ConfigFolder(), c.config);
    }
}

// Under CTempEnvironment the runtime folder is made with mode 0700. Without XDG_RUNTIME_DIR it
// falls back to /tmp with the uid appended, so uid 1000 gives "/tmp/tolmi-q318-1000/".
TEST(Folders, RuntimeFolderIsMadePrivate) {
    const CTempEnvironment env;
    const std::string folder = RuntimeFolder();
    EXPECT_EQ(folder, env.Root() + "/run/tolmi-q318/");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << "not created";
    // Masking with 0777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const CScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(RuntimeFolder(), "/tmp/tolmi-q318-" + std::to_string(getuid()) + "/");
}

// ProgramFolder names the folder of the running test executable, with a trailing slash.
TEST(Folders, ProgramFolderHoldsTheTestProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "tolmi_platform_tests"));
}

// MakeFolders creates every missing level, accepts a path with or without a trailing slash, and
// reports true when the folder already exists.
TEST(Folders, MakeFoldersMakesEveryLevel) {
    const CTempEnvironment env;
    EXPECT_TRUE(MakeFolders(env.Root() + "/a/b/c/"));
    EXPECT_TRUE(std::filesystem::is_directory(env.Root() + "/a/b/c"));
    EXPECT_TRUE(MakeFolders(env.Root() + "/a/b/c"));  // already there
}

// Text reaches the sink byte for byte, and an empty function removes the sink again.
TEST(DebugOutput, GoesToTheSinkOfTheTest) {
    std::string captured;
    SetDebugSink([&](std::string_view text) { captured += text; });
    DebugOutput("所有对象处于激发状态\n");
    SetDebugSink({});
    DebugOutput("not captured\n");
    EXPECT_EQ(captured, "所有对象处于激发状态\n");
}

}  // namespace
