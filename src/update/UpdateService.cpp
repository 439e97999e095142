/*
 * Walks the list in order, asking about each entry with a nonzero version, and stops at the first
 * newer version, an unreachable server or the stop event.
 */
#include "update/UpdateService.h"

bool UpdatePassFindsNewVersion(IUpdateService& service, const std::vector<UpdateListEntry>& list,
                               const CManualResetEvent& stop) {
    for (const UpdateListEntry& entry : list) {
        if (entry.version == 0) continue;
        if (stop.IsSet()) return false;
        const UpdateAnswer answer = service.Ask(entry, stop);
        if (answer.text == kNoLinkServer) return false;
        if (answer.status == kUpdateStatusCurrent) continue;
        if (!answer.text.empty()) return true;
    }
    return false;
}
