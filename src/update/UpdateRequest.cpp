/*
 * Builds and reads update-server requests. MakeUpdateServer and ReadUpdateServer turn a
 * base-address setting into an UpdateServer, whose policy, slash-terminated base and lower-case
 * host the later calls reuse. RequestUpdateInfo posts an application key and version to the base's
 * "updates" address. ReadUpdateAnswer then fills an UpdateInfo from the JSON object answer,
 * comparing the server's version with the local one in hexadecimal or decimal. MayHandOn checks a
 * finished download against the same server's host.
 */
#include "update/UpdateRequest.h"

#include "profile/JsonFile.h"

#include <json/json.h>

#include <cstdio>
#include <limits>
#include <memory>

namespace {

constexpr const char* kUpdatesPath = "updates";
constexpr const char* kPostVerb = "POST";
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;

// Measures the output with a null buffer first, then writes into a string one byte longer for
// snprintf's terminating zero and trims that byte. A failed or empty result gives an empty string.
std::string Format(const char* format, auto... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, values...);
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + kDecimalBase;
    if (c >= 'A' && c <= 'Z') return c - 'A' + kDecimalBase;
    return std::numeric_limits<int>::max();
}

// Leading digits of the base; saturates like the C library's reading of a long number.
std::uint32_t ReadUnsigned(const std::string& text, int base) {
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        // Stops at the first character that is not a digit of the base, since DigitValue gives
        // INT_MAX for non-alphanumerics; "2x" in base 10 gives 2, and "" gives 0.
        if (digit >= base) break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<Json::Value> ParseObject(const std::string& text) {
    Json::Value root = ParseJsonText(text);
    if (!root.isObject()) return std::nullopt;
    return root;
}

std::string TextMember(const Json::Value& root, const char* name) {
    const Json::Value& value = root[name];
    return value.isString() ? value.asString() : std::string();
}

int IntMember(const Json::Value& root, const char* name) {
    const Json::Value& value = root[name];
    return value.isInt() ? value.asInt() : 0;
}

}  // namespace

std::optional<UpdateServer> MakeUpdateServer(const std::string& base, const std::string& caFile) {
    const std::optional<UrlParts> parts = SplitUrl(base);
    if (!parts) return std::nullopt;
    UpdateServer server;
    server.policy.caFile = caFile;
    // Plain http is allowed only to a loopback host; IsUrlAllowed has the final say.
    server.policy.allowLoopbackHttp = parts->scheme == "http" && IsLoopbackHost(parts->host);
    if (!IsUrlAllowed(base, server.policy)) return std::nullopt;
    // The trailing slash lets RequestUpdateInfo append "updates" directly.
    server.base = base.ends_with('/') ? base : base + "/";
    server.host = Lower(parts->host);
    return server;
}

std::optional<UpdateServer> ReadUpdateServer(const CSettingsStore& settings) {
    const std::string base = settings.ReadValue(kUpdateServerKey);
    if (base.empty()) return std::nullopt;
    return MakeUpdateServer(base, settings.ReadValue(kUpdateCaFileKey));
}

std::string MakeAppKey(const UpdateListEntry& row) {
    // For example, vendor "A", 3, "M", "P", 5 gives "A_3_M_P_5".
    if (row.version == 0) return "NULL";
    return row.vendor + Format("_%d", row.typeNumber) + "_" + row.modelCode + "_" +
           row.productName + Format("_%d", row.secondNumber);
}

std::string UpdateRequestBody(const std::string& appKey, int version, bool hex) {
    std::string body = "app_key=" + appKey;
    body += hex ? Format("&version=%x", static_cast<unsigned>(version))
                : Format("&version=%d", version);
    // The zero byte stays inside the string and counts in its size: hex version 255 gives
    // "app_key=k&version=ff" plus one byte.
    body.push_back('\0');
    return body;
}

void ReadUpdateAnswer(const std::string& answer, int version, bool hex, UpdateInfo& info) {
    const std::optional<Json::Value> root = ParseObject(answer);
    // A non-object answer leaves info untouched, so status stays 0.
    if (!root) return;
    const std::string serverVersion = TextMember(*root, "version");
    info.downloadAddress = TextMember(*root, "path");
    info.name = TextMember(*root, "name");
    info.versionName = TextMember(*root, "version_name");
    info.newVersion = "V" + serverVersion;
    info.deviceId = IntMember(*root, "device_id");
    // In hex, server "1a2" reads as 418, newer than local 0x100 (256), shown as "V0100". In
    // decimal, newVersion becomes the server's version_name.
    const std::uint32_t number = ReadUnsigned(serverVersion, hex ? kHexBase : kDecimalBase);
    if (hex) {
        info.currentVersion = Format("V%04x", static_cast<unsigned>(version));
    } else {
        info.currentVersion = Format("V%d", version);
        info.newVersion = info.versionName;
    }
    info.status =
        static_cast<std::int32_t>(number) > version ? kUpdateInfoNewer : kUpdateInfoCurrent;
}

UpdateInfo RequestUpdateInfo(const UpdateServer& server, const std::string& appKey, int version,
                             bool hex, const CManualResetEvent* stop) {
    UpdateInfo info;
    std::string answer;
    const int received =
        HttpRequest(kPostVerb, server.base + kUpdatesPath, UpdateRequestBody(appKey, version, hex),
                    answer, server.policy, stop);
    // A negative count returns the default UpdateInfo. With 0, the raw answer is kept as the name
    // unless a parsed object replaces it.
    if (received < 0) return info;
    if (received == 0) info.name = answer;
    ReadUpdateAnswer(answer, version, hex, info);
    return info;
}

bool MayHandOn(const DownloadResult& download, const UpdateServer& server) {
    // The server's host is already lower case, so letter case does not matter; announced > 0
    // refuses downloads of unknown or zero size.
    return download.outcome == DownloadOutcome::Complete && download.announced > 0 &&
           download.received == download.announced && Lower(download.host) == server.host;
}
