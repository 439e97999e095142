/*
 * Sends small HTTP requests and downloads files through libcurl, after checking each URL against a
 * policy that allows https, and http only to loopback hosts when the policy says so. Every
 * transfer handle comes from OpenHandle, which applies certificate checks, the same scheme list to
 * redirects, and a stop event polled by the transfer-info callback. HttpRequest first tries
 * without a proxy and retries through the environment's proxy only when no server answered.
 * DownloadFile asks for the length with a HEAD, streams the body into a ".part" file while
 * checking each chunk against that length, and renames it only when the download is complete.
 * CHttpLibrary brackets libcurl's global init and cleanup, which libcurl expects before and after
 * all other calls.
 */
#include "update/HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Sent by HttpRequest only; download handles set no user agent.
constexpr const char* kUserAgent = "WinHTTP Client/1.0";
constexpr long kConnectTimeoutMs = 60000;
// libcurl has no send or receive time-out; a transfer that stalls this long ends.
constexpr long kStallSeconds = 30;
// With kStallSeconds: a transfer staying below 1 byte per second for 30 seconds is aborted.
constexpr long kLowSpeedBytesPerSecond = 1;
// Requested as the receive buffer of downloads, so each write callback, and so each progress
// update, covers at most about this many bytes.
constexpr long kDownloadChunkBytes = 1024;
// libcurl's value for requiring that the certificate matches the host name.
constexpr long kVerifyHostName = 2;
constexpr const char* kPartSuffix = ".part";

// One deleter for every libcurl and C resource, picked by overload, so all the handle aliases
// below share it.
struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
    void operator()(char* s) const { curl_free(s); }
    void operator()(FILE* f) const { std::fclose(f); }
};
using CurlEasy = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlDeleter>;
using CurlText = std::unique_ptr<char, CurlDeleter>;
using FileHandle = std::unique_ptr<FILE, CurlDeleter>;

// Nothing when libcurl cannot give the part (absent or invalid); the string libcurl allocates is
// freed by CurlText.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, flags) != CURLUE_OK) return std::nullopt;
    CurlText text(raw);
    return std::string(text.get());
}

// ASCII only and independent of the locale; other bytes stay as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

CurlUrl ParseUrl(const std::string& url) {
    CurlUrl handle(curl_url());
    if (!handle) return nullptr;
    // CURLU_URLENCODE lets libcurl percent-encode characters such as spaces instead of rejecting
    // the URL.
    if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return nullptr;
    return handle;
}

// The address to fetch: the URL without its query and fragment.
std::optional<std::string> WithoutQuery(const std::string& url) {
    CurlUrl handle = ParseUrl(url);
    if (!handle) return std::nullopt;
    // Setting a part to null removes it.
    curl_url_set(handle.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return UrlPart(handle.get(), CURLUPART_URL);
}

// A null event means the transfer can never be stopped.
bool IsStopped(const CManualResetEvent* stop) {
    return stop != nullptr && stop->IsSet();
}

int OnTransferInfo(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer; the callback runs during the transfer
    // even while no bytes arrive, so a stop is seen during a stall.
    return IsStopped(static_cast<const CManualResetEvent*>(stop)) ? 1 : 0;
}

// Settings every handle shares: certificate checks on, allowed schemes, the stop event.
CurlEasy OpenHandle(const std::string& url, const HttpPolicy& policy,
                    const CManualResetEvent* stop) {
    CurlEasy easy(curl_easy_init());
    if (!easy) return nullptr;
    CURL* h = easy.get();
    // Redirects get the same scheme list, so following a Location cannot switch to a scheme the
    // first request could not use.
    const char* protocols = policy.allowLoopbackHttp ? "http,https" : "https";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals, which matters when transfers run on threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
    if (!policy.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, policy.caFile.c_str());
    // Progress must be on, or libcurl never calls the transfer-info callback that checks the stop
    // event.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    // libcurl takes a plain void pointer; the callback only reads the event.
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<CManualResetEvent*>(stop));
    return easy;
}

long ResponseCode(CURL* h) {
    long code = 0;
    // Stays 0 when no response arrived, which HttpRequest reads as "nothing answered".
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

bool HasUserProxy() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

struct ResponseSink {
    std::string* text = nullptr;
    bool overflow = false;
};

size_t OnResponseBytes(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<ResponseSink*>(context);
    const size_t bytes = size * count;
    // Written as a subtraction so that size plus bytes cannot overflow: with a limit of 1000, 900
    // held and 150 arriving, 150 > 100 marks an overflow. Returning 0 makes libcurl end the
    // transfer with a write error.
    if (bytes > kMaxResponseBytes - sink->text->size()) {
        sink->overflow = true;
        return 0;
    }
    sink->text->append(data, bytes);
    return bytes;
}

bool IsKnownVerb(std::string_view verb) {
    const std::string lower = Lower(verb);
    return lower == "get" || lower == "post";
}

// One attempt; `direct` bypasses any proxy of the environment.
CURLcode SendOnce(const std::string& url, std::string_view verb, std::string_view body,
                  ResponseSink& sink, const HttpPolicy& policy, const CManualResetEvent* stop,
                  bool direct, long& code) {
    CurlEasy easy = OpenHandle(url, policy, stop);
    if (!easy) return CURLE_FAILED_INIT;
    CURL* h = easy.get();
    CurlList headers;
    for (const char* line : {"Content-Type: application/x-www-form-urlencoded",
                             "Accept:application/prs.Velko.v1+json", "Expect:"}) {
        // A null return leaves the list built so far owned by headers, which frees it; on success
        // the old head is released before the reset because it is now part of the grown list.
        curl_slist* grown = curl_slist_append(headers.get(), line);
        if (grown == nullptr) return CURLE_OUT_OF_MEMORY;
        (void)headers.release();
        headers.reset(grown);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // An empty proxy string turns off every proxy, including those from the environment.
    if (direct) curl_easy_setopt(h, CURLOPT_PROXY, "");
    // The explicit size means the body need not end in a null byte.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // A null body would make libcurl read the body from stdin.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    // POSTFIELDS makes the request a POST; for "get" only the method word changes, and the fields
    // set above are still sent as a body.
    if (Lower(verb) == "get") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnResponseBytes);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(h);
    code = ResponseCode(h);
    return rc;
}

struct DownloadSink {
    CURL* handle = nullptr;
    FILE* file = nullptr;
    const DownloadProgress* progress = nullptr;
    const CManualResetEvent* stop = nullptr;
    std::int64_t total = 0;
    std::int64_t received = 0;
    bool lengthChanged = false;
    bool writeFailed = false;
};

// True only when the GET's Content-Length is known (not -1) and differs from the HEAD's.
bool AnnouncesOtherLength(CURL* h, std::int64_t total) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return false;
    return length >= 0 && length != total;
}

size_t OnDownloadBytes(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<DownloadSink*>(context);
    const size_t bytes = size * count;
    // A stop ends the transfer at the next chunk.
    if (IsStopped(sink->stop)) return 0;
    // Also refuses more bytes than announced: total 1000, received 900 and a 200-byte chunk gives
    // 200 > 100.
    if (AnnouncesOtherLength(sink->handle, sink->total) ||
        static_cast<std::int64_t>(bytes) > sink->total - sink->received) {
        sink->lengthChanged = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->writeFailed = true;
        return 0;
    }
    sink->received += static_cast<std::int64_t>(bytes);
    // An empty progress callback is skipped.
    if (*sink->progress)
        (*sink->progress)(static_cast<double>(sink->total), static_cast<double>(sink->received));
    return bytes;
}

void SetDownloadOptions(CURL* h, curl_slist* headers) {
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // Downloads always go without a proxy, over HTTP/1.1.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
}

CurlList NoCacheHeaders() {
    CurlList list(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!list) return nullptr;
    curl_slist* grown = curl_slist_append(list.get(), "Pragma: no-cache");
    // On failure the one-entry list is still owned by list and freed on return.
    if (grown == nullptr) return nullptr;
    (void)list.release();
    list.reset(grown);
    return list;
}

bool IsSuccessCode(long code) {
    return code >= 200 && code < 300;
}

// The HEAD's Content-Length, or nothing when absent, invalid or not a success.
std::optional<std::int64_t> AnnouncedLength(const std::string& url, curl_slist* headers,
                                            const HttpPolicy& policy,
                                            const CManualResetEvent* stop) {
    CurlEasy easy = OpenHandle(url, policy, stop);
    if (!easy) return std::nullopt;
    SetDownloadOptions(easy.get(), headers);
    // NOBODY makes this a HEAD request.
    curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    if (curl_easy_perform(easy.get()) != CURLE_OK || !IsSuccessCode(ResponseCode(easy.get())))
        return std::nullopt;
    curl_off_t length = -1;
    curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An unknown (-1) or zero length counts as no length.
    if (length <= 0) return std::nullopt;
    return static_cast<std::int64_t>(length);
}

// The host after any redirects; empty when libcurl has no effective URL or it does not split.
std::string EffectiveHost(CURL* h) {
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
        effective == nullptr)
        return {};
    const std::optional<UrlParts> parts = SplitUrl(effective);
    return parts ? parts->host : std::string();
}

DownloadOutcome Classify(const DownloadSink& sink, CURLcode rc, long code,
                         const CManualResetEvent* stop) {
    // The order decides the outcome: a stop wins over a file error, which wins over a length
    // change; libcurl failures and non-2xx codes count as Truncated.
    if (IsStopped(stop)) return DownloadOutcome::Stopped;
    if (sink.writeFailed) return DownloadOutcome::FileError;
    if (sink.lengthChanged) return DownloadOutcome::LengthChanged;
    if (rc != CURLE_OK || !IsSuccessCode(code)) return DownloadOutcome::Truncated;
    if (sink.received != sink.total) return DownloadOutcome::Truncated;
    return DownloadOutcome::Complete;
}

DownloadResult Fail(DownloadResult result, DownloadOutcome outcome,
                    const DownloadProgress& progress) {
    result.outcome = outcome;
    // A failure reports progress as (0, received).
    if (progress) progress(0.0, static_cast<double>(result.received));
    return result;
}

}  // namespace

CHttpLibrary::CHttpLibrary() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}
CHttpLibrary::~CHttpLibrary() {
    curl_global_cleanup();
}

std::optional<UrlParts> SplitUrl(const std::string& url) {
    if (url.empty()) return std::nullopt;
    CurlUrl handle = ParseUrl(url);
    if (!handle) return std::nullopt;
    std::optional<std::string> scheme = UrlPart(handle.get(), CURLUPART_SCHEME);
    std::optional<std::string> host = UrlPart(handle.get(), CURLUPART_HOST);
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none, e.g. 443 for https.
    std::optional<std::string> port = UrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::optional<std::string> path = UrlPart(handle.get(), CURLUPART_PATH);
    if (!scheme || !host || !port || !path) return std::nullopt;
    if (host->empty() || host->size() > kMaxHostLength || path->size() > kMaxPathLength)
        return std::nullopt;
    return UrlParts{Lower(*scheme), *host, std::atoi(port->c_str()), *path};
}

bool IsLoopbackHost(std::string_view host) {
    const std::string lower = Lower(host);
    // The bracketed and the bare IPv6 forms are both accepted; any name starting "127." counts.
    return lower == "localhost" || lower == "[::1]" || lower == "::1" || lower.starts_with("127.");
}

bool IsUrlAllowed(const std::string& url, const HttpPolicy& policy) {
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts) return false;
    if (parts->scheme == "https") return true;
    // https passes for any host; http only with the policy flag and a loopback host.
    return parts->scheme == "http" && policy.allowLoopbackHttp && IsLoopbackHost(parts->host);
}

// Returns -1 when refused, stopped or over kMaxResponseBytes, 0 with kNoLinkServerText when no
// server answered, else the body's size; an HTTP error status still returns its body.
int HttpRequest(std::string_view verb, const std::string& url, std::string_view body,
                std::string& response, const HttpPolicy& policy, const CManualResetEvent* stop) {
    response.clear();
    if (!IsKnownVerb(verb) || !IsUrlAllowed(url, policy)) return -1;
    ResponseSink sink{&response};
    long code = 0;
    CURLcode rc = SendOnce(url, verb, body, sink, policy, stop, true, code);
    // Like the user's proxy setting on a failed send: only when nothing answered.
    if (rc != CURLE_OK && code == 0 && !sink.overflow && !IsStopped(stop) && HasUserProxy()) {
        // The sink still points at response, so the failed attempt's bytes are dropped before the
        // retry.
        response.clear();
        rc = SendOnce(url, verb, body, sink, policy, stop, false, code);
    }
    if (sink.overflow || IsStopped(stop)) {
        response.clear();
        return -1;
    }
    // A libcurl failure with no status code means no server answered.
    if (rc != CURLE_OK && code == 0) {
        response = kNoLinkServerText;
        return 0;
    }
    return static_cast<int>(response.size());
}

DownloadResult DownloadFile(const std::string& url, const std::string& file,
                            const DownloadProgress& progress, const HttpPolicy& policy,
                            const CManualResetEvent* stop) {
    DownloadResult result;
    // The query and fragment are dropped for both the HEAD and the GET.
    const std::optional<std::string> target = WithoutQuery(url);
    if (!target || !IsUrlAllowed(*target, policy))
        return Fail(result, DownloadOutcome::Refused, progress);
    CurlList headers = NoCacheHeaders();
    if (!headers) return Fail(result, DownloadOutcome::Refused, progress);
    const std::optional<std::int64_t> total = AnnouncedLength(*target, headers.get(), policy, stop);
    if (!total) return Fail(result, DownloadOutcome::NoLength, progress);
    result.announced = *total;

    // Writing to a separate file leaves any existing target in place until the download is
    // complete.
    const std::string part = file + kPartSuffix;
    FileHandle out(std::fopen(part.c_str(), "wb"));
    if (!out) return Fail(result, DownloadOutcome::FileError, progress);
    CurlEasy easy = OpenHandle(*target, policy, stop);
    if (!easy) return Fail(result, DownloadOutcome::Refused, progress);
    SetDownloadOptions(easy.get(), headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_BUFFERSIZE, kDownloadChunkBytes);
    // Fields in order: handle, file, progress, stop, announced total; received starts at 0.
    DownloadSink sink{easy.get(), out.get(), &progress, stop, *total};
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &OnDownloadBytes);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(easy.get());
    result.received = sink.received;
    result.host = EffectiveHost(easy.get());
    DownloadOutcome outcome = Classify(sink, rc, ResponseCode(easy.get()), stop);
    // The handle is released first so it is not closed twice; a close that fails, e.g. on
    // flushing, turns a complete download into FileError.
    if (std::fclose(out.release()) != 0 && outcome == DownloadOutcome::Complete)
        outcome = DownloadOutcome::FileError;
    if (outcome == DownloadOutcome::Complete && std::rename(part.c_str(), file.c_str()) != 0)
        outcome = DownloadOutcome::FileError;
    if (outcome != DownloadOutcome::Complete) {
        // The part file is removed on every failure, a stop included.
        std::remove(part.c_str());
        return Fail(result, outcome, progress);
    }
    result.outcome = outcome;
    return result;
}
