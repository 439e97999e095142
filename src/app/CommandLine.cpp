/*
 * Parses the arguments after the program name into ProgramOptions. The program's own options are
 * checked against two lookup tables: the screenshot tab names and the window names. Qt's options
 * are recognised and skipped, together with their values, so that Qt can read them. Anything else
 * is collected in `ignored`, and only a wrong use of the program's own options returns Mistake.
 * Later repeats of an option overwrite earlier ones, so "--tab dpi --tab macros" ends with
 * "macros".
 */
#include "app/CommandLine.h"

#include <algorithm>

namespace {

// The function tabs a screenshot can show, by the names the usage text gives.
struct TabChoice {
    std::string_view name;
    const char* option;
};
// Pairs each tab name from the usage text with the option string that ScreenshotTabOption hands
// back, for example "recoil" gives "cursor_Op_tab".
constexpr TabChoice kScreenshotTabs[] = {
    {"lighting", "deng_Op_tab"}, {"buttons", "key_Op_tab"},   {"macros", "macro_Op_tab"},
    {"dpi", "system_Op_tab"},    {"recoil", "cursor_Op_tab"},
};

// Qt's own options (QApplication takes them out of the arguments itself), and whether each
// takes a value.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
// When takesValue is true, ParseCommandLine also skips the argument that follows, treating it as
// the option's value.
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"reverse", false},
    {"session", true},         {"display", true},
    {"geometry", true},        {"style", true},
    {"stylesheet", true},      {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},           {"name", true},
    {"title", true},           {"visual", true},
    {"ncols", true},           {"cmap", false},
    {"graphicssystem", true},
};

// The Qt option an argument names ("-style" or "--style"); null when it is none.
const QtOption* FindQtOption(std::string_view argument) {
    if (!argument.starts_with('-')) return nullptr;
    // Strips one or two dashes, so "-style" and "--style" both become "style". A single "-"
    // becomes empty and matches nothing, and "---style" keeps one dash and matches nothing.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const auto found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                    [&](const QtOption& o) { return o.name == argument; });
    return found != std::end(kQtOptions) ? found : nullptr;
}

}  // namespace

const char* ScreenshotTabOption(std::string_view name) {
    // Exact, case-sensitive comparison, so "DPI" gives null.
    for (const TabChoice& tab : kScreenshotTabs)
        if (name == tab.name) return tab.option;
    return nullptr;
}

bool IsScreenshotWindow(std::string_view name) {
    return name == "settings" || name == "about" || name == "skin";
}

std::string_view ProgramVersion() {
    // The version comes from a compile-time macro, so it needs no runtime lookup.
    return TOLMI_VERSION;
}

std::string UsageText() {
    return "usage: tolmi-q318 [--screenshot FILE.png [--tab lighting|buttons|macros|dpi|recoil]\n"
           "                  [--window settings|about|skin]]\n"
           "       tolmi-q318 --help | --version\n";
}

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments,
                                   ProgramOptions& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Worked out before any branch, so "--screenshot" as the last argument returns Mistake
        // instead of reading past the end.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--screenshot") {
            if (!hasValue) return CommandLineResult::Mistake;
            options.screenshotFile = arguments[++i];
        } else if (argument == "--tab") {
            // The value is checked before it is consumed, so "--tab --help" is a Mistake rather
            // than a tab. "--screenshot" takes whatever follows it as the file name.
            if (!hasValue || ScreenshotTabOption(arguments[i + 1]) == nullptr)
                return CommandLineResult::Mistake;
            options.screenshotTab = arguments[++i];
        } else if (argument == "--window") {
            if (!hasValue || !IsScreenshotWindow(arguments[i + 1]))
                return CommandLineResult::Mistake;
            options.screenshotWindow = arguments[++i];
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (const QtOption* qt = FindQtOption(argument)) {
            // "-style fusion" skips both arguments, while "-reverse" skips only itself. A value
            // option given last has nothing to skip.
            if (qt->takesValue && hasValue) ++i;  // Qt reads it
        } else {
            // Kept verbatim, for example "--foo" or a file address, and parsing carries on.
            options.ignored.emplace_back(argument);
        }
    }
    // A tab or a window only chooses what a screenshot shows.
    if ((!options.screenshotTab.empty() || !options.screenshotWindow.empty()) &&
        options.screenshotFile.empty())
        return CommandLineResult::Mistake;
    // "--help" and "--version" do not end parsing, so "--help --tab x" still returns Mistake.
    return CommandLineResult::Run;
}
