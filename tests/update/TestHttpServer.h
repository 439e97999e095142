#pragma once
// An HTTP(S) server on loopback for the update client's tests. It answers one canned
// response per connection, in the order the test queued them, and records what it got.
// Its certificate authority is made at run time and written to a file the client trusts.
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A certificate authority, a server certificate it signed for 127.0.0.1 and localhost,
// and a self-signed certificate for the same names.
class CTestCertificates {
public:
    explicit CTestCertificates(const std::string& caFile);
    ~CTestCertificates();
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    struct Impl;
    const Impl& Keys() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

struct CannedResponse {
    std::string bytes;                           // the whole response, status line to body
    std::size_t closeAfter = std::string::npos;  // bytes sent before the server hangs up
};
struct ReceivedRequest {
    std::string head;  // request line and headers, up to and with the empty line
    std::string body;
};

// "HTTP/1.1 200 OK" with the body and a Content-Length of `length` (the body's own
// when negative; none at all when `withLength` is false).
std::string OkResponse(const std::string& body, long long length = -1, bool withLength = true);

class CTestHttpServer {
public:
    enum class Mode { Plain, TrustedTls, SelfSignedTls };
    CTestHttpServer(Mode mode, const CTestCertificates* certificates);
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    int Port() const { return m_port; }
    // "https://127.0.0.1:PORT" (or http for Mode::Plain), without a trailing slash.
    std::string Origin() const;
    void Queue(CannedResponse response);
    std::vector<ReceivedRequest> Requests() const;

private:
    void Serve();
    void ServeOne(int fd);

    struct Tls;
    Mode m_mode;
    std::unique_ptr<Tls> m_tls;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::deque<CannedResponse> m_responses;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
};

// A loopback port where nothing listens.
int UnusedPort();
