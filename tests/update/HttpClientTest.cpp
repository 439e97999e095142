/*
 * These tests exercise the update client against a local test server that serves plain HTTP,
 * self-signed TLS or TLS signed by a test authority. The authority's certificate is written into a
 * temporary folder, and the shared policy names that file. Each test queues canned responses, then
 * calls RequestUpdateInfo, HttpRequest or DownloadFile, and checks both the result and the
 * requests the server recorded. Downloads send a HEAD to learn the length and then a GET. On any
 * failure they keep the old file, leave no ".part" file and end with a progress call whose total
 * is 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/update/TestHttpServer.h"
#include "update/HttpClient.h"
#include "update/UpdateRequest.h"

namespace {

// The app key is sent unchanged in the form body, and kFileSize is the byte count every download
// test serves.
constexpr const char* kKey = "VELKO_3_Q318_Q318_2";
constexpr long long kFileSize = 2048;

class HttpClientTest : public ::testing::Test {
protected:
    CTempFolder m_folder;
    // Members are built in declaration order, so m_folder exists before the certificate file and
    // the policy that refer to it.
    CTestCertificates m_certificates{m_folder / "ca.pem"};
    HttpPolicy m_policy{false, m_folder / "ca.pem"};

    // Each update server gets the origin plus "/api/" and the test authority's CA file. The result
    // is dereferenced, so the origin must be one that MakeUpdateServer accepts.
    UpdateServer ServerAt(const std::string& origin) const {
        return *MakeUpdateServer(origin + "/api/", m_policy.caFile);
    }
};

TEST_F(HttpClientTest, UpdateRequestSendsTheFormAndReadsTheAnswer) {
    CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    server.Queue({OkResponse(R"({"version":"0108","name":"Q318","path":"https://x/y"})")});

    // 0x0107 with the flag set goes into the form as "version=107", and the answer "0108" counts
    // as newer.
    const UpdateInfo info = RequestUpdateInfo(ServerAt(server.Origin()), kKey, 0x0107, true);

    EXPECT_EQ(info.status, kUpdateInfoNewer);
    EXPECT_EQ(info.name, "Q318");
    EXPECT_EQ(info.newVersion, "V0108");
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head,
              "POST /api/updates HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.Port()) +
                  "\r\n"
                  "User-Agent: WinHTTP Client/1.0\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "Accept:application/prs.Velko.v1+json\r\n"
                  "Content-Length: 40\r\n"
                  "\r\n");
    using namespace std::string_literals;
    // The expected body is 39 visible characters plus a trailing NUL, which gives the
    // Content-Length of 40; the s suffix keeps that NUL in the string.
    EXPECT_EQ(requests[0].body, "app_key=VELKO_3_Q318_Q318_2&version=107\0"s);
}

// A port with no listener gives the name "NO_LINK_SERVER", status 0 and an empty current version.
TEST_F(HttpClientTest, NoServerListeningGivesNoLinkServerAndNothingElse) {
    const std::string origin = "https://127.0.0.1:" + std::to_string(UnusedPort());
    const UpdateInfo info = RequestUpdateInfo(ServerAt(origin), kKey, 0x0107, true);
    EXPECT_EQ(info.name, "NO_LINK_SERVER");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.currentVersion, "");
}

// Two cases are refused: a self-signed server even with the test authority configured, and a
// server the authority did sign but checked against a CA file that does not exist. Both fail
// during the handshake, so the server records no request.
TEST_F(HttpClientTest, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
    struct Case {
        CTestHttpServer::Mode mode;
        bool withTestAuthority;
    };
    for (const Case c : {Case{CTestHttpServer::Mode::SelfSignedTls, true},
                         Case{CTestHttpServer::Mode::TrustedTls, false}}) {
        CTestHttpServer server(c.mode, &m_certificates);
        server.Queue({OkResponse(R"({"version":"0108"})")});
        UpdateServer target = ServerAt(server.Origin());
        if (!c.withTestAuthority) target.policy.caFile = m_folder / "none.pem";
        const UpdateInfo info = RequestUpdateInfo(target, kKey, 0x0107, true);
        EXPECT_EQ(info.name, "NO_LINK_SERVER");
        EXPECT_EQ(info.status, 0);
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(HttpClientTest, AnAnswerLongerThanTheBufferIsNoAnswer) {
    struct Case {
        std::size_t size;
        int result;
    };
    // A body of exactly kMaxResponseBytes is returned whole and its size is the result. A body of
    // kResponseBufferSize bytes, or of 200 KiB, returns -1 and leaves the answer empty.
    for (const Case c : {Case{kMaxResponseBytes, static_cast<int>(kMaxResponseBytes)},
                         Case{kResponseBufferSize, -1}, Case{200 * 1024, -1}}) {
        SCOPED_TRACE(c.size);
        CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
        server.Queue({OkResponse(std::string(c.size, ' '))});
        std::string answer;
        EXPECT_EQ(HttpRequest("post", server.Origin() + "/api/updates", "", answer, m_policy),
                  c.result);
        EXPECT_EQ(answer.size(), c.result < 0 ? 0u : c.size);
    }
    CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    server.Queue({OkResponse(R"({"version":"0108",)" + std::string(200 * 1024, ' ') + "}")});
    const UpdateInfo info = RequestUpdateInfo(ServerAt(server.Origin()), kKey, 0x0107, true);
    // An oversized answer gives status 0 with an empty name, not the "NO_LINK_SERVER" name that a
    // failed connection gives.
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.name, "");
}

TEST_F(HttpClientTest, RefusedRequestsNeverReachTheServer) {
    CTestHttpServer plain(CTestHttpServer::Mode::Plain, nullptr);
    CTestHttpServer tls(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    CManualResetEvent stopped;
    stopped.Set();
    struct Case {
        const char* verb;
        std::string url;
        const CManualResetEvent* stop;
    };
    // The cases are refused in turn for a PUT verb, an empty URL, plain http, a file URL, a
    // 2000-character host name, and a stop event that is already set.
    const Case cases[] = {
        {"PUT", tls.Origin() + "/api/updates", nullptr},
        {"POST", "", nullptr},
        {"POST", plain.Origin() + "/api/updates", nullptr},  // http under an https server
        {"POST", "file:///etc/hostname", nullptr},
        {"POST", "https://" + std::string(2000, 'a') + ".example.com/", nullptr},
        {"POST", tls.Origin() + "/api/updates", &stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        std::string answer = "old";
        EXPECT_EQ(HttpRequest(c.verb, c.url, "a=1", answer, m_policy, c.stop), -1);
        // Each refusal clears the caller's answer, which starts out as "old".
        EXPECT_EQ(answer, "");
    }
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_TRUE(tls.Requests().empty());
}

TEST_F(HttpClientTest, PlainHttpIsAcceptedOnlyForALoopbackServer) {
    CTestHttpServer plain(CTestHttpServer::Mode::Plain, nullptr);
    plain.Queue({OkResponse(R"({"version":"108","version_name":"V1.0.8"})")});
    // With the flag cleared, 107 is read as "V107", and the answer's "version_name" becomes the
    // new version "V1.0.8".
    const UpdateInfo info = RequestUpdateInfo(ServerAt(plain.Origin()), kKey, 107, false);
    EXPECT_EQ(info.status, kUpdateInfoNewer);
    EXPECT_EQ(info.currentVersion, "V107");
    EXPECT_EQ(info.newVersion, "V1.0.8");
    // The same policy still refuses plain http to a host that is not loopback.
    EXPECT_FALSE(IsUrlAllowed("http://updates.example.com/f", ServerAt(plain.Origin()).policy));
}

// Downloads: the HEAD's answer, then the GET's.
struct Progress {
    // Records each (total, received) pair in the order the download reports them.
    std::vector<std::pair<double, double>> calls;
    DownloadProgress Callback() {
        return [this](double total, double received) { calls.emplace_back(total, received); };
    }
};

// A repeating alphabet, so a missing, extra or reordered chunk changes the file's contents.
std::string Payload(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + i % 26);
    return data;
}

// Announces a length in the headers but sends no body, as an answer to HEAD.
std::string HeadAnswer(long long length) {
    return OkResponse("", length);
}

TEST_F(HttpClientTest, ACompleteDownloadReplacesTheFileAndReportsEveryChunk) {
    CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    const std::string data = Payload(kFileSize);
    server.Queue({HeadAnswer(kFileSize)});
    server.Queue({OkResponse(data)});
    const std::string file = m_folder.Write("setup.bin", "old");
    Progress progress;

    // The query and fragment are stripped: both requests ask only for the path "/files/setup.bin".
    const DownloadResult result = DownloadFile(server.Origin() + "/files/setup.bin?token=1#x", file,
                                               progress.Callback(), m_policy);

    EXPECT_EQ(result.outcome, DownloadOutcome::Complete);
    EXPECT_EQ(result.announced, kFileSize);
    EXPECT_EQ(result.received, kFileSize);
    EXPECT_EQ(result.host, "127.0.0.1");
    EXPECT_TRUE(MayHandOn(result, ServerAt(server.Origin())));
    EXPECT_EQ(ReadText(file), data);
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    ASSERT_FALSE(progress.calls.empty());
    // Every progress call reports the HEAD's total, and the received count rises strictly until it
    // reaches kFileSize.
    double last = 0;
    for (const auto& [total, received] : progress.calls) {
        EXPECT_EQ(total, kFileSize);
        EXPECT_GT(received, last);
        last = received;
    }
    EXPECT_EQ(last, kFileSize);
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].head.starts_with("HEAD /files/setup.bin HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[1].head.starts_with("GET /files/setup.bin HTTP/1.1\r\n"));
}

TEST_F(HttpClientTest, AFailedDownloadReportsTotalZeroAndKeepsTheOldFile) {
    const std::string data = Payload(kFileSize);
    const std::string longer = Payload(2 * kFileSize);
    // The number of header bytes in an OK response. Cutting the connection at headSize + 1000
    // therefore delivers exactly 1000 body bytes.
    const std::size_t headSize = OkResponse(data).size() - data.size();
    struct Case {
        const char* what;
        std::vector<CannedResponse> answers;
        DownloadOutcome outcome;
    };
    // Truncated means the body stopped early. LengthChanged means the GET's length, announced or
    // actually sent, differs from the HEAD's 2048. NoLength covers a HEAD with no length and a
    // 404.
    const Case cases[] = {
        {"cut after 1000 bytes",
         {{HeadAnswer(kFileSize)}, {OkResponse(data), headSize + 1000}},
         DownloadOutcome::Truncated},
        {"GET announces more",
         {{HeadAnswer(kFileSize)}, {OkResponse(longer)}},
         DownloadOutcome::LengthChanged},
        {"GET announces less",
         {{HeadAnswer(kFileSize)}, {OkResponse(data.substr(0, 1000))}},
         DownloadOutcome::LengthChanged},
        {"GET sends more without a length",
         {{HeadAnswer(kFileSize)}, {OkResponse(longer, -1, false)}},
         DownloadOutcome::LengthChanged},
        {"HEAD without a length", {{OkResponse("", -1, false)}}, DownloadOutcome::NoLength},
        {"HEAD not found",
         {{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n"}},
         DownloadOutcome::NoLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
        for (const CannedResponse& answer : c.answers) server.Queue(answer);
        const std::string file = m_folder.Write("setup.bin", "old");
        Progress progress;
        const DownloadResult result =
            DownloadFile(server.Origin() + "/setup.bin", file, progress.Callback(), m_policy);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_FALSE(MayHandOn(result, ServerAt(server.Origin())));
        ASSERT_FALSE(progress.calls.empty());
        // The last progress call reports a total of 0 and the bytes actually received.
        EXPECT_EQ(progress.calls.back().first, 0.0);
        EXPECT_EQ(progress.calls.back().second, static_cast<double>(result.received));
        EXPECT_EQ(ReadText(file), "old");
        EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    }
}

TEST_F(HttpClientTest, AStopDuringADownloadEndsItAndKeepsTheOldFile) {
    CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    server.Queue({HeadAnswer(kFileSize)});
    server.Queue({OkResponse(Payload(kFileSize))});
    const std::string file = m_folder.Write("setup.bin", "old");
    CManualResetEvent stop;
    std::vector<double> totals;
    const DownloadResult result = DownloadFile(
        server.Origin() + "/setup.bin", file,
        [&](double total, double) {
            totals.push_back(total);
            stop.Set();
        },
        m_policy, &stop);
    EXPECT_EQ(result.outcome, DownloadOutcome::Stopped);
    EXPECT_LT(result.received, kFileSize);
    EXPECT_EQ(totals.back(), 0.0);
    EXPECT_EQ(ReadText(file), "old");
}

TEST_F(HttpClientTest, TheFirstAttemptGoesDirectEvenWithAProxyInTheEnvironment) {
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(UnusedPort());
    // The proxy points at a port with nothing listening, so the request can succeed only by
    // connecting directly. The answer "0107" matches the current version and gives
    // kUpdateInfoCurrent.
    const CScopedEnv proxy("https_proxy", deadProxy.c_str());
    CTestHttpServer server(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    server.Queue({OkResponse(R"({"version":"0107"})")});
    const UpdateInfo info = RequestUpdateInfo(ServerAt(server.Origin()), kKey, 0x0107, true);
    EXPECT_EQ(info.status, kUpdateInfoCurrent);
}

TEST_F(HttpClientTest, ARefusedDownloadSendsNothing) {
    CTestHttpServer plain(CTestHttpServer::Mode::Plain, nullptr);
    CTestHttpServer tls(CTestHttpServer::Mode::TrustedTls, &m_certificates);
    tls.Queue({HeadAnswer(kFileSize)});
    struct Case {
        std::string url;
        std::string file;
        DownloadOutcome outcome;
    };
    // The first four URLs are refused before any connection: plain http, a file URL, a UNC path
    // and an overlong host. The last is refused only at the file stage, because its target folder
    // does not exist.
    const Case cases[] = {
        {plain.Origin() + "/setup.bin", m_folder / "a.bin", DownloadOutcome::Refused},
        {"file:///etc/hostname", m_folder / "a.bin", DownloadOutcome::Refused},
        {R"(\\server\share\setup.bin)", m_folder / "a.bin", DownloadOutcome::Refused},
        {"https://" + std::string(2000, 'h') + "/setup.bin", m_folder / "a.bin",
         DownloadOutcome::Refused},
        {tls.Origin() + "/setup.bin", m_folder / "missing/a.bin", DownloadOutcome::FileError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        Progress progress;
        const DownloadResult result = DownloadFile(c.url, c.file, progress.Callback(), m_policy);
        EXPECT_EQ(result.outcome, c.outcome);
        // A refused download reports only a single (0, 0) progress call and creates no file.
        EXPECT_EQ(progress.calls, (std::vector<std::pair<double, double>>{{0.0, 0.0}}));
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_EQ(tls.Requests().size(), 1u);  // only the HEAD
}

}  // namespace
