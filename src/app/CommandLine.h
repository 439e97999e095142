#pragma once
// The program's command line. Its own options are few; Qt's options are left to Qt, and
// whatever else a launcher passes (a "%U" file or address, an option of another program)
// is ignored with one line on stderr instead of keeping the program from starting.
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ProgramOptions {
    std::string screenshotFile;        // --screenshot FILE: render the window and exit
    std::string screenshotTab;         // --tab NAME: the function tab shown in the screenshot
    std::string screenshotWindow;      // --window NAME: a window of the title bar instead
    bool help = false;                 // --help: the usage on stdout, exit 0
    bool version = false;              // --version: the version on stdout, exit 0
    std::vector<std::string> ignored;  // arguments neither ours nor Qt's
};

enum class CommandLineResult {
    Run,      // start as the options say
    Mistake,  // one of our options is wrong: the usage on stderr, exit 2
};

// Reads the arguments after the program name.
CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments,
                                   ProgramOptions& options);

// The function tab option a screenshot tab name chooses; null for an unknown name.
const char* ScreenshotTabOption(std::string_view name);

std::string_view ProgramVersion();
// "settings", "about" or "skin": the windows a screenshot can show.
bool IsScreenshotWindow(std::string_view name);
std::string UsageText();
