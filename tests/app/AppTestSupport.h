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

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

// The name these tests have always used for the shared event-loop wait.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = kWaitDeadlineMs) {
    return RunUntil(done, timeoutMs);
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
