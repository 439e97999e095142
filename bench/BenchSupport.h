#pragma once
// What the benchmarks against the simulated mouse share: scratch folders and the protocol
// floor that a measured time is set against.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A new folder under /tmp; empty when none could be made.
inline std::string MakeTempFolder(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The floor of what the device received, in ms: 2 ms a report (1 ms each way on the
// modelled link) and the 10 ms wait before each end-transfer command.
inline double ProtocolFloorMs(const std::vector<std::vector<std::uint8_t>>& reports) {
    constexpr std::uint8_t kEndTransferCode = 0x02;
    constexpr std::size_t kCommandByte = 3;
    double floor = 0;
    for (const auto& report : reports) {
        const bool end = report.size() > kCommandByte && report[kCommandByte] == kEndTransferCode;
        floor += 2.0 + (end ? 10.0 : 0.0);
    }
    return floor;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
