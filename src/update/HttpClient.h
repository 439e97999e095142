#pragma once
// A small HTTP client on libcurl for the update server: one form POST with a bounded
// answer, and a file download with progress. Synchronous, for worker threads; every
// call owns its own handles. Certificates are always checked.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Events.h"

// The answer of a request is cut off here; a longer one is refused as a whole.
inline constexpr std::size_t kResponseBufferSize = 102400;
inline constexpr std::size_t kMaxResponseBytes = kResponseBufferSize - 1;
inline constexpr std::size_t kMaxHostLength = 259;
inline constexpr std::size_t kMaxPathLength = 1299;
inline constexpr const char* kNoLinkServerText = "NO_LINK_SERVER";

// Holds libcurl's process-wide set-up; one in main, before any thread asks.
class CHttpLibrary {
public:
    CHttpLibrary();
    ~CHttpLibrary();
    CHttpLibrary(const CHttpLibrary&) = delete;
    CHttpLibrary& operator=(const CHttpLibrary&) = delete;
};

// Where requests may go and whom to trust. Plain http is accepted only towards a
// loopback host and only when the configured server itself is such a host.
struct HttpPolicy {
    bool allowLoopbackHttp = false;
    std::string caFile;  // empty: the system's certificate authorities
};

// Scheme, host, port and path of an address, with the limits applied.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;
    int port = 0;
    std::string path;  // without the query
};
std::optional<UrlParts> SplitUrl(const std::string& url);
bool IsLoopbackHost(std::string_view host);
// True when the address has a host, fits the limits and its scheme is allowed.
bool IsUrlAllowed(const std::string& url, const HttpPolicy& policy);

// Sends `body` with `verb` ("GET" or "POST", any case). The answer body lands in
// `response`: the number of its bytes, or -1 on a bad verb or address, a refused
// scheme, an answer over kMaxResponseBytes or a stop. When no answer came at all,
// `response` holds "NO_LINK_SERVER" and the result is 0.
int HttpRequest(std::string_view verb, const std::string& url, std::string_view body,
                std::string& response, const HttpPolicy& policy,
                const CManualResetEvent* stop = nullptr);

// Called with (total bytes, bytes received); a total of 0 reports a failed download.
using DownloadProgress = std::function<void(double total, double received)>;

enum class DownloadOutcome {
    Complete,
    Refused,        // bad or refused address
    NoLength,       // no usable Content-Length
    LengthChanged,  // the GET announced or sent another length than the HEAD
    Truncated,      // the transfer ended early
    FileError,      // the file could not be created, written or renamed
    Stopped,
};

// What the caller needs to decide whether to hand the file on.
struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Refused;
    std::int64_t announced = 0;  // the HEAD's Content-Length
    std::int64_t received = 0;
    std::string host;  // the host the body finally came from, after redirects
};

// Fetches `url` (its query part dropped) into `file` through a temporary file that
// replaces `file` only when complete; a failure leaves `file` as it was.
DownloadResult DownloadFile(const std::string& url, const std::string& file,
                            const DownloadProgress& progress, const HttpPolicy& policy,
                            const CManualResetEvent* stop = nullptr);
