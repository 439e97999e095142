#pragma once
// The update request: which server to ask (a setting), the application key of a
// product, the request to /api/updates and how its answer decides on a newer version.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Events.h"
#include "platform/Platform.h"
#include "update/HttpClient.h"
#include "update/UpdateModels.h"

// Settings of [General] in settings.ini: the server's base address (its /api/ folder)
// and, optionally, a file of certificate authorities to trust instead of the system's.
inline constexpr const char* kUpdateServerKey = "UPDATE_SERVER";
inline constexpr const char* kUpdateCaFileKey = "UPDATE_CA_FILE";

struct UpdateServer {
    std::string base;  // ends with '/'
    std::string host;
    HttpPolicy policy;
};

// The configured server, or nothing when none is set or its address is refused
// (not https, and not http on a loopback host).
std::optional<UpdateServer> MakeUpdateServer(const std::string& base, const std::string& caFile);
std::optional<UpdateServer> ReadUpdateServer(const CSettingsStore& settings);

inline constexpr int kUpdateInfoNewer = 1;
inline constexpr int kUpdateInfoCurrent = 7;

// The answer to one update request.
struct UpdateInfo {
    int status = 0;  // 0 until an answer parsed
    int deviceId = 0;
    std::string name;  // "NO_LINK_SERVER" when the request could not be sent
    std::string currentVersion;
    std::string versionName;
    std::string newVersion;
    std::string downloadAddress;
    std::string localFile;
};

std::string MakeAppKey(const UpdateListEntry& row);

// The POST body, with its terminating zero byte.
std::string UpdateRequestBody(const std::string& appKey, int version, bool hex);
// Reads the server's answer text into `info` (see RequestUpdateInfo).
void ReadUpdateAnswer(const std::string& answer, int version, bool hex, UpdateInfo& info);
// Asks the server about `version` of the product `appKey`; `hex` for device firmware.
UpdateInfo RequestUpdateInfo(const UpdateServer& server, const std::string& appKey, int version,
                             bool hex, const CManualResetEvent* stop = nullptr);

// True when a finished download may be handed on: complete, of the announced size
// and from the update server's own host.
bool MayHandOn(const DownloadResult& download, const UpdateServer& server);
