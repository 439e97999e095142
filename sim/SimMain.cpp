// tolmi-q318-sim: plugs a simulated device into the virtual HID bus until SIGINT or
// SIGTERM. SIGUSR1 presses the mouse's DPI button: the next stage becomes active and the
// device announces the change (usage 0x0401 on its notification interface).
// The running mouse keeps its decoded state in "<bus folder>/<name>.state", rewritten
// after every change; `mouse --state` prints it, so no signal or socket is needed.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid/HidBackend.h"
#include "sim/MouseFirmware.h"
#include "sim/MouseSim.h"

namespace {

// Usage returns this code for a missing or unknown subcommand, an unknown option, or an option
// whose value is missing or is not a plain count.
constexpr int kExitUsage = 2;
constexpr char kStateSuffix[] = ".state";

int Usage() {
    std::fputs(
        "usage: tolmi-q318-sim mouse [--link-delay-ms N] [--zero-length-address]\n"
        "                            [--name NAME]\n"
        "       tolmi-q318-sim mouse --state [--name NAME]\n"
        "  Plugs a mouse into the virtual HID bus ($TOLMI_VHID_DIR) until SIGINT or SIGTERM.\n"
        "  --link-delay-ms N  each report takes N ms to cross the link, either way\n"
        "  --zero-length-address\n"
        "                     replies leave bytes 4-6 (length and address) zero, as some\n"
        "                     firmware does; the command code and status still come back\n"
        "  --state            prints what the running mouse NAME (without --name: every\n"
        "                     running mouse on the bus) now holds, decoded\n"
        "  SIGUSR1 presses the DPI button: the next stage becomes active and the device\n"
        "  sends its change announcement (01 01 04).\n",
        stderr);
    return kExitUsage;
}

// PrintState finds running mice by this suffix, so `--state --name` must give the same name the
// mouse was plugged with.
std::string StateFile(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / (name + kStateSuffix)).string();
}

// Written beside and renamed over, so a reader never sees half a file.
void WriteStateFile(const std::string& path, const MouseState& state) {
    // The temporary sits in the same folder as the state file, so the rename swaps it in one step.
    // After a failed write or rename, the old state file stays as it was.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // The header line names the mouse by the file's stem, e.g. "q318-mouse-4242" for
        // "q318-mouse-4242.state".
        out << "mouse " << std::filesystem::path(path).stem().string() << "\n"
            << FormatMouseState(state);
        if (!out) return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
}

// With a name, only that mouse's file is read. Without one, the folder is listed for ".state"
// files and sorted so the output order is stable; the ".new" temporaries have another extension
// and are left out. A missing folder sets `error` and leaves the list empty. Unreadable files are
// skipped, and the call fails only when nothing was printed.
int PrintState(const std::string& folder, const std::string& name) {
    std::vector<std::string> files;
    std::error_code error;
    if (!name.empty()) {
        files.push_back(StateFile(folder, name));
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == kStateSuffix) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
    }
    int printed = 0;
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        std::fputs(text.str().c_str(), stdout);
        ++printed;
    }
    if (printed == 0) {
        std::fprintf(stderr, "tolmi-q318-sim: no running mouse%s%s in %s\n",
                     name.empty() ? "" : " named ", name.c_str(), folder.c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// Accepts only 1 to 6 decimal digits, so the value stays at most 999999 and cannot overflow an
// int. A sign, space or any other character fails. "250" builds 2, 25, then 250.
bool ParseCount(std::string_view text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "mouse") return Usage();
    int linkDelayMs = 0;
    std::string name;
    bool showState = false;
    SimReplyEcho echo = SimReplyEcho::LengthAndAddress;
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        // A `--link-delay-ms` with no value, or a bad one, falls through every branch to the last
        // and prints the usage.
        if (option == "--link-delay-ms" && i + 1 < argc && ParseCount(argv[i + 1], linkDelayMs))
            ++i;
        else if (option == "--name" && i + 1 < argc)
            name = argv[++i];
        else if (option == "--state")
            showState = true;
        else if (option == "--zero-length-address")
            echo = SimReplyEcho::Zeros;
        else
            return Usage();
    }
    // `--state` only reads files, so it returns before any signal is blocked or anything is
    // plugged.
    if (showState) return PrintState(VirtualBusFolder(), name);
    // Without `--name`, the process id keeps the name apart from other running simulators.
    if (name.empty()) name = "q318-mouse-" + std::to_string(getpid());

    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CMouseFirmware firmware;
    // Set before plugging, so even the first reply a host sees follows the chosen echo.
    firmware.Device().SetReplyEcho(echo);
    CVirtualBusServer bus(VirtualBusFolder());
    bus.SetLinkDelay(std::chrono::milliseconds(linkDelayMs));
    // The state file is there before the mouse shows on the bus.
    const std::string stateFile = StateFile(bus.Folder(), name);
    std::error_code error;
    // Made here because the state file is written into the folder before Plug would create it.
    std::filesystem::create_directories(bus.Folder(), error);
    firmware.SetStateListener(
        [&stateFile](const MouseState& state) { WriteStateFile(stateFile, state); });
    const std::optional<PluggedMouse> mouse = PlugFirmwareMouse(bus, firmware, name);
    if (!mouse) {
        // The listener is cleared before the file is removed, so a later state change does not
        // write it again.
        firmware.SetStateListener({});
        std::filesystem::remove(stateFile, error);
        std::fprintf(stderr, "tolmi-q318-sim: cannot plug the mouse into %s\n",
                     bus.Folder().c_str());
        return EXIT_FAILURE;
    }
    std::printf("tolmi-q318-sim: mouse plugged into %s as %s and %s\n", bus.Folder().c_str(),
                mouse->commandPath.c_str(), mouse->notificationPath.c_str());
    std::fflush(stdout);

    // Each SIGUSR1 presses the button once and waits again. SIGINT, SIGTERM or a failed sigwait
    // ends the loop.
    for (;;) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) break;
        if (signal != SIGUSR1) break;
        firmware.PressDpiButton();
    }
    // UnplugAll removes the descriptions and joins the serving threads, so no request reaches the
    // firmware once the state file is being cleaned up.
    bus.UnplugAll();
    firmware.SetStateListener({});
    std::filesystem::remove(stateFile, error);
    return EXIT_SUCCESS;
}
