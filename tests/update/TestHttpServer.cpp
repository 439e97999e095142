/*
 * Builds throwaway certificates and a loopback HTTP or HTTPS server that tests script one response
 * at a time. CTestCertificates::Impl makes three P-256 keys and certificates in memory: a CA, a
 * leaf it signed, and a self-signed leaf. Only the CA is written to a PEM file, for the client to
 * trust. CTestHttpServer binds a free loopback port and starts a thread that accepts connections
 * one after another. Each connection gets an optional TLS handshake, then has one request read and
 * recorded, then receives the front queued response, cut at its closeAfter. The queue and the
 * record are shared with the test thread under m_mutex, so responses must be queued before the
 * client connects; a connection that finds the queue empty is closed unanswered.
 */
#include "tests/update/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

// Certificates start an hour in the past and last a day, so a verifier whose clock lags slightly
// behind still accepts them.
constexpr long kValidSeconds = 24 * 60 * 60;
constexpr long kBackdateSeconds = 60 * 60;
constexpr int kReadChunk = 4096;
constexpr const char* kServerNames = "IP:127.0.0.1,DNS:localhost";

struct OpenSslDeleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
    void operator()(FILE* p) const { std::fclose(p); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslDeleter>;
using Cert = std::unique_ptr<X509, OpenSslDeleter>;
using Context = std::unique_ptr<SSL_CTX, OpenSslDeleter>;
using Session = std::unique_ptr<SSL, OpenSslDeleter>;

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Builds an extension from OpenSSL config text; the issuer and subject context lets values such as
// "hash" be computed from the keys. X509_add_ext keeps its own copy, so this one is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Require(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is null.
Cert MakeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                     EVP_PKEY* issuerKey, bool authority) {
    Cert cert(X509_new());
    Require(cert != nullptr, "certificate");
    // The version field is zero-based: 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kBackdateSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate signs itself, so its issuer name is its own subject name,
    // which must already be set above.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // Only a CA gets CA:TRUE and certificate-signing usage; leaves get CA:FALSE, the loopback
    // names and server-authentication usage.
    if (authority) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_subject_alt_name, kServerNames);
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    Require(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0,
            "signature");
    return cert;
}

Key MakeKey() {
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key");
    return key;
}

Context MakeServerContext(X509* cert, EVP_PKEY* key) {
    Context ctx(SSL_CTX_new(TLS_server_method()));
    Require(ctx != nullptr, "TLS context");
    Require(SSL_CTX_use_certificate(ctx.get(), cert) == 1, "server certificate");
    Require(SSL_CTX_use_PrivateKey(ctx.get(), key) == 1, "server key");
    return ctx;
}

}  // namespace

// Members initialize in declaration order, so caKey and ca exist before server is signed with
// them; reordering these lines would break that.
struct CTestCertificates::Impl {
    Key caKey = MakeKey();
    Cert ca = MakeCertificate(caKey.get(), "Test Update CA", 1, nullptr, nullptr, true);
    Key serverKey = MakeKey();
    Cert server = MakeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
    Key selfKey = MakeKey();
    Cert self = MakeCertificate(selfKey.get(), "127.0.0.1", 3, nullptr, nullptr, false);
};

// Writes only the CA certificate as PEM, truncating caFile; the keys stay in memory. Throws if the
// file cannot be opened or written.
CTestCertificates::CTestCertificates(const std::string& caFile) : m_impl(std::make_unique<Impl>()) {
    std::unique_ptr<FILE, OpenSslDeleter> file(std::fopen(caFile.c_str(), "w"));
    Require(file != nullptr && PEM_write_X509(file.get(), m_impl->ca.get()) == 1, "CA file");
}

CTestCertificates::~CTestCertificates() = default;

struct CTestHttpServer::Tls {
    Context context;
};

// A negative length states the body's real size: "abc" gives Content-Length: 3, while a length of
// 10 claims more than is sent. Without the header the client must read until the server closes.
std::string OkResponse(const std::string& body, long long length, bool withLength) {
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " +
                std::to_string(length < 0 ? static_cast<long long>(body.size()) : length) + "\r\n";
    return head + "\r\n" + body;
}

CTestHttpServer::CTestHttpServer(Mode mode, const CTestCertificates* certificates) : m_mode(mode) {
    // SSL_write has no MSG_NOSIGNAL flag, so TLS writes to a closed peer rely on this process-wide
    // setting.
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    if (mode != Mode::Plain) {
        const CTestCertificates::Impl& keys = certificates->Keys();
        const bool trusted = mode == Mode::TrustedTls;
        m_tls = std::make_unique<Tls>();
        m_tls->context = MakeServerContext(trusted ? keys.server.get() : keys.self.get(),
                                           trusted ? keys.serverKey.get() : keys.selfKey.get());
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Require(m_listen >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zero-filled address leaves port 0, so the kernel picks a free port, which getsockname
    // reads back.
    Require(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    Require(::listen(m_listen, 8) == 0, "listen");
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

// The flag is set before the shutdown so that Serve, woken by the failing accept4, leaves its
// loop. The join lets a connection in progress finish before the socket is closed.
CTestHttpServer::~CTestHttpServer() {
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);  // wakes the accept
    m_thread.join();
    ::close(m_listen);
}

std::string CTestHttpServer::Origin() const {
    return std::string(m_mode == Mode::Plain ? "http" : "https") +
           "://127.0.0.1:" + std::to_string(m_port);
}

void CTestHttpServer::Queue(CannedResponse response) {
    std::lock_guard lock(m_mutex);
    m_responses.push_back(std::move(response));
}

std::vector<ReceivedRequest> CTestHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void CTestHttpServer::Serve() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ServeOne(fd);
        ::close(fd);
    }
}

namespace {

// Reads and writes over TLS or the plain socket.
struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    int Read(char* data, int size) const {
        return ssl != nullptr ? SSL_read(ssl, data, size)
                              : static_cast<int>(::recv(fd, data, static_cast<size_t>(size), 0));
    }
    bool Write(const char* data, size_t size) const {
        while (size > 0) {
            const int sent = ssl != nullptr
                                 ? SSL_write(ssl, data, static_cast<int>(size))
                                 : static_cast<int>(::send(fd, data, size, MSG_NOSIGNAL));
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }
};

// Matches case-insensitively, and only at the start of a line. 17 is the length of
// "\r\ncontent-length:", and stoul skips the spaces after it, so "Content-Length: 42" gives 42. No
// header gives 0.
size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(lower.substr(at + 17));
}

// Reads until the blank line and keeps any bytes past it as the start of the body. It then reads
// until the body reaches the stated length. An early close returns false, and nothing is recorded.
bool ReadRequest(const Connection& connection, ReceivedRequest& request) {
    std::string data;
    char chunk[kReadChunk];
    size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const int got = connection.Read(chunk, sizeof chunk);
        if (got <= 0) return false;
        data.append(chunk, static_cast<size_t>(got));
    }
    request.head = data.substr(0, end + 4);
    const bool isHead = request.head.starts_with("HEAD ");
    const size_t length = isHead ? 0 : ContentLength(request.head);
    request.body = data.substr(end + 4);
    while (request.body.size() < length) {
        const int got = connection.Read(chunk, sizeof chunk);
        if (got <= 0) return false;
        request.body.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

}  // namespace

// A failed handshake, such as from a client rejecting the self-signed certificate, drops the
// connection without recording it. A complete request is recorded even when no response is queued;
// that connection is then closed unanswered.
void CTestHttpServer::ServeOne(int fd) {
    Session ssl;
    if (m_tls) {
        ssl.reset(SSL_new(m_tls->context.get()));
        SSL_set_fd(ssl.get(), fd);
        if (SSL_accept(ssl.get()) != 1) {
            ERR_clear_error();
            return;
        }
    }
    const Connection connection{fd, ssl.get()};
    ReceivedRequest request;
    if (!ReadRequest(connection, request)) return;
    CannedResponse response;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (m_responses.empty()) return;
        response = std::move(m_responses.front());
        m_responses.pop_front();
    }
    // closeAfter defaults to npos, which sends everything. With 40 for a 100-byte response, only
    // 40 bytes go out before the close, which looks like a cut transfer.
    const size_t size = std::min(response.bytes.size(), response.closeAfter);
    connection.Write(response.bytes.data(), size);
    if (ssl) SSL_shutdown(ssl.get());
    ERR_clear_error();
}

// Binds port 0 to get a free loopback port, then closes without listening, so nothing listens on
// the returned port.
int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}
