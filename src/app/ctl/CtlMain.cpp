// tolmi-q318-ctl: lists the HID interfaces the program would see and reads a device's
// information block, without the program's window; passes an installer's update status on
// to the running program.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/ctl/CtlCommands.h"

namespace {

int Usage() {
    std::fputs(
        "usage: tolmi-q318-ctl list [--json]\n"
        "       tolmi-q318-ctl info PATH [--json]\n"
        "       tolmi-q318-ctl update-status CODE [PERCENT]\n"
        "  list           every HID interface (hidraw and the virtual bus) with its identity\n"
        "                 and the device kind it belongs to\n"
        "  info           the device information block of the command interface at PATH\n"
        "  update-status  tells the running program how the installation it started went:\n"
        "                 CODE 1 finished, 2 or 3 failed, 4 progress with PERCENT 0..100\n"
        "exit codes: 0 success, 1 device error or no running program reached, 2 usage error\n",
        stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> words(argv + 1, argv + argc);
    // Its arguments are numbers only; an option there is a mistake, not an output form.
    if (!words.empty() && words[0] == "update-status") {
        const auto report = ParseUpdateStatus({words.begin() + 1, words.end()});
        return report ? SendUpdateStatus(*report) : Usage();
    }
    OutputForm form = OutputForm::Text;
    std::erase_if(words, [&form](std::string_view word) {
        if (word != "--json") return false;
        form = OutputForm::Json;
        return true;
    });
    if (words.size() == 1 && words[0] == "list") return ListInterfaces(DefaultHidBackends(), form);
    if (words.size() == 2 && words[0] == "info" && !words[1].starts_with("-"))
        return ShowDeviceInfo(DefaultHidBackends(), std::string(words[1]), form);
    return Usage();
}
