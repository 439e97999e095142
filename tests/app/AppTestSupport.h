#pragma once
// Helpers of the program's tests: child processes, on top of the helpers all tests share
// (temporary folders, environment variables, event-loop waits).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/DeviceDiscovery.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

// The name these tests have always used for the shared event-loop wait.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = kWaitDeadlineMs) {
    return RunUntil(done, timeoutMs);
}

// Waits until a change of the bus folder made after `passesBefore` has been seen whole:
// discovery runs one pass at a time, and a change of the folder (a description nobody
// can read) starts another; once two such passes began, the earlier ones are over. Then
// the messages those passes sent are delivered.
inline bool SettleDiscovery(const CDeviceDiscovery& discovery, std::uint64_t passesBefore,
                            const std::string& busFolder) {
    if (!RunUntil([&] { return discovery.PassCount() > passesBefore; })) return false;
    for (int round = 0; round < 2; ++round) {
        const std::uint64_t passes = discovery.PassCount();
        WriteText(busFolder + "/settle.json", "not a description " + std::to_string(round));
        if (!RunUntil([&] { return discovery.PassCount() > passes; })) return false;
    }
    RunPending();
    return true;
}

// The build puts the programs beside the test programs.
inline std::string BinDir() {
    return ProgramFolder();
}

// Environment of a child program: its own runtime, data and config folders, no display.
inline QProcessEnvironment ChildEnvironment(const std::string& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, folder] : XdgFolders(root))
        env.insert(QString::fromStdString(name), QString::fromStdString(folder));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TOLMI_DEBUG", "1");
    std::filesystem::create_directories(root + "/run");
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    return env;
}
