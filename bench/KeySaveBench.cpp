// A full macro store (50 macros, 2000 events in all) with a full key table:
// - building the device macro image from the store's files and composing the key table;
// - saving the keys to the simulated mouse as the key panel's save button does (macro
//   download, key table write, profile save), over the virtual bus with a modelled USB
//   link of 1 ms per report each way, until the mouse holds both; as a ratio to the
//   protocol floor: 2 ms for every report and 10 ms before every end command.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "panels/KeySaveToDevice.h"
#include "profile/MacroStore.h"
#include "sim/MouseFirmware.h"
#include "sim/VirtualBusServer.h"

namespace {

constexpr int kMacros = 50;
constexpr int kTotalEvents = 2000;
constexpr int kRuns = 20;
constexpr std::uint8_t kMacroUnits = 80;  // 10240 bytes: room for the whole store
using Clock = std::chrono::steady_clock;

bool FillStore(CMacroStore& store) {
    for (int m = 0; m < kMacros; ++m) {
        if (store.Add() != m) return false;
        std::vector<MacroEvent> events;
        for (int i = 0; i < kTotalEvents / kMacros; ++i)
            events.push_back({static_cast<int>(MacroEventType::Key), 4 + (m + i / 2) % 26,
                              i % 2 == 0 ? kActionDown : kActionUp, 20 + i});
        if (!store.Save(m, events)) return false;
    }
    return true;
}

void MeasureBuild(const CMacroStore& store, CTavrinMouseDevice& mouse) {
    std::vector<std::uint8_t> read(mouse.KeySlotCount() * 3, 0);
    const auto image = MakeKeyTableImage(read, mouse.KeySlotCount());
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const auto macros = store.BuildImage();
        const auto table = image ? ComposeKeyTable(*image, mouse.KeySlotCount(),
                                                   mouse.ButtonSlotMap(), mouse.KeyRecords())
                                 : std::nullopt;
        const auto end = Clock::now();
        if (!macros || !table) return;
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("macro image (%d macros, %d events) and key table from the files: median %.3f ms\n",
                kMacros, kTotalEvents, Median(ms));
}

bool MeasureSave(CTavrinMouseDevice& mouse, CMouseFirmware& firmware) {
    std::vector<double> ms;
    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        firmware.Device().ClearReceived();
        const auto start = Clock::now();
        SaveKeysToDevice(mouse, nullptr);
        const auto end = Clock::now();
        if (firmware.Device().MacroImage().empty()) return false;
        const double took = std::chrono::duration<double, std::milli>(end - start).count();
        ms.push_back(took);
        ratios.push_back(took / ProtocolFloorMs(firmware.Device().ReceivedReports()));
    }
    std::printf(
        "save to device until the mouse holds macros and key table: median %.1f ms, "
        "median ratio %.3f to the floor (%d runs)\n",
        Median(ms), Median(ratios), kRuns);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bus = MakeTempFolder("tolmi-key-bench-bus");
    const std::string data = MakeTempFolder("tolmi-key-bench-data");
    setenv("TOLMI_VHID_DIR", bus.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    QCoreApplication app(argc, argv);
    int exitCode = 1;
    {
        CVirtualBusServer server(bus);
        server.SetLinkDelay(std::chrono::milliseconds(1));
        CMouseFirmware firmware;
        DeviceInfoBlock info = firmware.Device().Info();
        info[InfoOffset::MacroCapacity] = kMacroUnits;
        firmware.Device().SetInfo(info);
        const auto plug = PlugFirmwareMouse(server, firmware, "bench");
        CTavrinMouseDevice mouse;
        mouse.SetKindName("mouse");
        mouse.SetProfileText("bench-profile");
        mouse.SetLightConfigStem("velko_light");
        mouse.Light().SetWindowActive(0);
        CMacroStore store(mouse.GetProfileFolder(), MacroListFileName("mouse"));
        if (plug && mouse.CommandChannel().Open(plug->commandPath) && FillStore(store)) {
            mouse.OpenDevice();
            MeasureBuild(store, mouse);
            exitCode = MeasureSave(mouse, firmware) ? 0 : 1;
            if (exitCode != 0) std::fprintf(stderr, "the macros were not sent\n");
        } else {
            std::fprintf(stderr, "the simulated mouse or the macro store could not be set up\n");
        }
        mouse.StopThreads();
    }
    std::filesystem::remove_all(bus);
    std::filesystem::remove_all(data);
    return exitCode;
}
