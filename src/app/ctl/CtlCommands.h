#pragma once
// The commands of tolmi-q318-ctl. Each prints to stdout (errors to stderr) and returns
// the program's exit code.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid/HidBackend.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitDeviceError = 1;
inline constexpr int kExitUsage = 2;

enum class OutputForm { Text, Json };

// Every HID interface of every backend with its identity and matching device kind.
int ListInterfaces(const std::vector<std::shared_ptr<IHidBackend>>& backends, OutputForm form);
// Reads the device information block of the command interface at `path`.
int ShowDeviceInfo(std::vector<std::shared_ptr<IHidBackend>> backends, const std::string& path,
                   OutputForm form);

// What an installer reports to the running program: 1 installed, 2 or 3 failed, 4 progress
// with a percent.
struct UpdateStatusReport {
    int code = 0;
    int percent = 0;
};
// The arguments after "update-status": CODE 1..4, and PERCENT 0..100 with code 4 only.
std::optional<UpdateStatusReport> ParseUpdateStatus(const std::vector<std::string_view>& args);
// Sends the report to every running instance of the program; fails when none listened.
int SendUpdateStatus(const UpdateStatusReport& report);
