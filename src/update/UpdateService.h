#pragma once
// The update service: what the program asks the update server about each device model,
// and one pass over the models. CServerUpdateService (UpdateBackend.h) asks the server.
#include <string>
#include <vector>

#include "platform/Events.h"
#include "update/UpdateModels.h"

// The update server's answer to one request.
struct UpdateAnswer {
    std::string text;  // "NO_LINK_SERVER" when the server could not be reached
    int status = 0;    // kUpdateStatusCurrent when this entry needs nothing
};
inline constexpr int kUpdateStatusCurrent = 7;
inline constexpr const char* kNoLinkServer = "NO_LINK_SERVER";

// Asks the update server about one entry; runs on the update thread.
class IUpdateService {
public:
    virtual ~IUpdateService() = default;
    virtual UpdateAnswer Ask(const UpdateListEntry& entry, const CManualResetEvent& stop) = 0;
};

// Every entry is current, without asking anybody.
class CNoUpdateService final : public IUpdateService {
public:
    UpdateAnswer Ask(const UpdateListEntry&, const CManualResetEvent&) override {
        return {{}, kUpdateStatusCurrent};
    }
};

// True when the answers say some entry has a newer version. Entries with version 0
// are not asked; "NO_LINK_SERVER" ends the pass without one.
bool UpdatePassFindsNewVersion(IUpdateService& service, const std::vector<UpdateListEntry>& list,
                               const CManualResetEvent& stop);
