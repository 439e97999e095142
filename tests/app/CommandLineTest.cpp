// The command line: our options, Qt's left to Qt, everything else ignored.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every case goes through this one call; the parser fills the options through the reference and
// returns only whether the line is usable.
CommandLineResult Parse(std::vector<std::string_view> arguments, ProgramOptions& options) {
    return ParseCommandLine(arguments, options);
}

TEST(CommandLine, OurOptionsQtsOptionsAndTheRest) {
    // Each row pairs an argument list with the expected result and the expected value of every
    // ProgramOptions field the loop checks; ignored holds the passed-over arguments in order.
    struct Case {
        std::vector<std::string_view> arguments;
        CommandLineResult result;
        std::string file, tab;
        bool help, version;
        std::vector<std::string> ignored;
    };
    using R = CommandLineResult;
    // Help and version still give Run. A Mistake keeps what was parsed before it: "--screenshot
    // c.png --tab sideways" leaves file "c.png" and an empty tab, and "--tab dpi" alone stores
    // "dpi". Qt's options swallow their values ("offscreen", "s1"), while "/tmp/y" after ours is
    // ignored.
    const Case cases[] = {
        {{}, R::Run, "", "", false, false, {}},
        {{"--screenshot", "a.png", "--tab", "dpi"}, R::Run, "a.png", "dpi", false, false, {}},
        {{"--help"}, R::Run, "", "", true, false, {}},
        {{"-h"}, R::Run, "", "", true, false, {}},
        {{"--version"}, R::Run, "", "", false, true, {}},
        // Qt's own, with and without a value, with one dash or two.
        {{"-platform", "offscreen", "-style", "Fusion", "-reverse", "--session", "s1"},
         R::Run,
         "",
         "",
         false,
         false,
         {}},
        // What a launcher passes for %U, and options of nobody we know.
        {{"file:///home/u/x.json", "--bogus", "-x"},
         R::Run,
         "",
         "",
         false,
         false,
         {"file:///home/u/x.json", "--bogus", "-x"}},
        {{"-platform", "offscreen", "--screenshot", "b.png", "/tmp/y"},
         R::Run,
         "b.png",
         "",
         false,
         false,
         {"/tmp/y"}},
        // Our own options with a wrong or missing value.
        {{"--tab", "dpi"}, R::Mistake, "", "dpi", false, false, {}},
        {{"--screenshot", "c.png", "--tab", "sideways"}, R::Mistake, "c.png", "", false, false, {}},
        {{"--screenshot"}, R::Mistake, "", "", false, false, {}},
        {{"--screenshot", "d.png", "--tab"}, R::Mistake, "d.png", "", false, false, {}},
    };
    // A fresh ProgramOptions for each row keeps one case's fields from leaking into the next.
    for (const Case& c : cases) {
        std::string joined;
        // The space-joined arguments label each row in SCOPED_TRACE, so a failure names its case.
        for (const std::string_view a : c.arguments) joined += std::string(a) + " ";
        SCOPED_TRACE(joined);
        ProgramOptions options;
        EXPECT_EQ(Parse(c.arguments, options), c.result);
        EXPECT_EQ(options.screenshotFile, c.file);
        EXPECT_EQ(options.screenshotTab, c.tab);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.ignored, c.ignored);
    }
}

// --window counts only beside --screenshot, in either order; without it, or with an unknown name
// such as "tray", or with no value, the result is Mistake.
TEST(CommandLine, AWindowIsShownOnlyInAScreenshot) {
    struct Case {
        std::vector<std::string_view> arguments;
        CommandLineResult result;
        std::string window;
    };
    using R = CommandLineResult;
    const Case cases[] = {
        {{"--screenshot", "a.png", "--window", "settings"}, R::Run, "settings"},
        {{"--window", "about", "--screenshot", "a.png"}, R::Run, "about"},
        {{"--screenshot", "a.png", "--window", "skin"}, R::Run, "skin"},
        {{"--window", "settings"}, R::Mistake, "settings"},
        {{"--screenshot", "a.png", "--window", "tray"}, R::Mistake, ""},
        {{"--screenshot", "a.png", "--window"}, R::Mistake, ""},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        EXPECT_EQ(Parse(c.arguments, options), c.result) << c.window;
        EXPECT_EQ(options.screenshotWindow, c.window);
    }
    // The accepted window names must also appear in the usage text.
    for (const char* window : {"settings", "about", "skin"})
        EXPECT_NE(UsageText().find(window), std::string::npos) << window;
}

// Each tab must map to an option and be named in the usage; an unknown name such as "sideways"
// gives nullptr.
TEST(CommandLine, EveryTabOfTheUsageChoosesAnOption) {
    for (const char* tab : {"lighting", "buttons", "macros", "dpi", "recoil"}) {
        EXPECT_NE(ScreenshotTabOption(tab), nullptr) << tab;
        EXPECT_NE(UsageText().find(tab), std::string::npos) << tab;
    }
    EXPECT_EQ(ScreenshotTabOption("sideways"), nullptr);
}

}  // namespace
