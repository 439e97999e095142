#include "device/tables/DeviceKinds.h"

#include <cstdint>
#include <limits>
#include <optional>

// Every kind has exactly one row, as itself or as a row's wireless kind, so KindInfo never
// gives null for a DeviceKind. Checked here, once, rather than in every file including the
// header: it tries every code.
static_assert([] {
    for (int code = 0; code <= std::numeric_limits<std::uint16_t>::max(); ++code) {
        const std::optional<DeviceKind> kind = DeviceKindFromCode(code);
        if (!kind) continue;
        int rows = 0;
        for (const DeviceKindInfo& info : kDeviceKinds)
            if (info.kind == *kind || info.wirelessKind == *kind) ++rows;
        if (rows != 1) return false;
    }
    return true;
}());
