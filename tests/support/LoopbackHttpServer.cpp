/*
 * Serves HTTP or HTTPS on the loopback address from one background thread, handling connections
 * strictly one after another. The constructor sets up any TLS state and the listening socket
 * before it starts serve(), which accepts each client, performs the handshake if needed and hands
 * the connection to answer(). That reads one request, records it, calls the handler and writes the
 * response. The recorded requests are shared with the test's threads under mutex_, while stopping_
 * ends the accept loop, pending reads and delayed answers.
 */
#include "support/LoopbackHttpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testsupport {

namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text that is all blanks gives an empty string. Stripping "\t\r" as well as spaces lets a header
// value such as " text/plain\r" come out as "text/plain".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// A self-signed certificate for 127.0.0.1 and the server side of TLS with it.
struct LoopbackHttpServer::Tls {
    Tls() {
        key = EVP_RSA_gen(2048);
        certificate = X509_new();
        // X.509 versions count from zero, so 2 means version 3, the one that can carry the
        // extension added below.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from a minute ago, so that a small clock difference does not make it not yet
        // valid, until an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equal to subject makes it self-signed. The name is copied, so the entry has to be
        // in it already.
        X509_set_issuer_name(certificate, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
        // Clients that check an IP address look for it in the subject alternative name, not just
        // in CN. X509_add_ext stores a copy, so the extension is freed here.
        if (X509_EXTENSION* san =
                X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(certificate, san, -1);
            X509_EXTENSION_free(san);
        }
        // The signature covers all fields set above; a change made after this would invalidate it.
        X509_sign(certificate, key, EVP_sha256());
        server = SSL_CTX_new(TLS_server_method());
        // The context takes its own references to certificate and key, so the destructor still
        // releases all three.
        SSL_CTX_use_certificate(server, certificate);
        SSL_CTX_use_PrivateKey(server, key);
    }
    ~Tls() {
        SSL_CTX_free(server);
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    std::string pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, certificate);
        char* bytes = nullptr;
        // The bytes belong to the BIO and are not null-terminated: they are copied by length
        // before it is freed.
        const long length = BIO_get_mem_data(bio, &bytes);
        std::string text(bytes, static_cast<std::size_t>(length));
        BIO_free(bio);
        return text;
    }

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    SSL_CTX* server = nullptr;
};

// One accepted connection, plain or TLS.
struct LoopbackHttpServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;

    // Bytes already decrypted wait inside TLS, where poll does not see them.
    bool hasBuffered() const { return ssl && SSL_pending(ssl) > 0; }
    long receive(char* buffer, std::size_t size) {
        if (ssl)
            return SSL_read(ssl, buffer, static_cast<int>(size));
        return static_cast<long>(::recv(fd, buffer, size, 0));
    }
    // Loops because one send may take only part of the bytes. Gives up silently once the peer is
    // gone; on a plain socket MSG_NOSIGNAL turns the SIGPIPE that would end the test program into
    // an error.
    void sendAll(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const long n =
                ssl ? SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                    : static_cast<long>(
                          ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, Scheme scheme)
    : handler_(std::move(handler)) {
    if (scheme == Scheme::https) {
        tls_ = std::make_unique<Tls>();
        certificatePem_ = tls_->pem();
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        throw std::runtime_error("LoopbackHttpServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname reads it back below.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        ::close(listener_);
        // The destructor does not run when the constructor throws, hence the close by hand just
        // before.
        throw std::runtime_error("LoopbackHttpServer: cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, since serve() uses the listener, TLS state and handler at once.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

// Setting the flag under the mutex keeps a delayed answer from missing the wake-up between its
// check and its wait. The thread is joined before the listener closes, so it never polls a closed
// descriptor. A second call, as from the destructor, does nothing more.
void LoopbackHttpServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

std::string LoopbackHttpServer::baseAddress() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LoopbackHttpServer::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms limit is what lets the loop notice stopping_ without a client connecting.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        Connection connection{::accept(listener_, nullptr, nullptr)};
        if (connection.fd < 0)
            continue;
        if (tls_) {
            connection.ssl = SSL_new(tls_->server);
            SSL_set_fd(connection.ssl, connection.fd);
            if (SSL_accept(connection.ssl) == 1) {
                ++handshakes_;
                answer(connection);
                SSL_shutdown(connection.ssl);
            }
            SSL_free(connection.ssl);
        } else {
            answer(connection);
        }
        ::close(connection.fd);
    }
}

void LoopbackHttpServer::answer(Connection& connection) {
    std::string received;
    std::size_t headerEnd = std::string::npos;
    char buffer[4096];
    // One deadline for headers and body together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // True means "check again", not that bytes arrived: an empty 50 ms wait also returns true
    // until the stop or the deadline. False abandons the request unrecorded.
    auto readMore = [&] {
        pollfd waiting{connection.fd, POLLIN, 0};
        if (!connection.hasBuffered() && ::poll(&waiting, 1, 50) <= 0)
            return !stopping_ && std::chrono::steady_clock::now() < deadline;
        const auto n = connection.receive(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        received.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos)
        if (!readMore())
            return;

    Request request;
    const std::string head = received.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a?b=c HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4.
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    while (lineEnd != std::string::npos) {
        const auto start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        if (const auto colon = line.find(':'); colon != std::string::npos)
            request.headers[lowercased(trimmed(line.substr(0, colon)))] =
                trimmed(line.substr(colon + 1));
    }
    std::size_t bodyLength = 0;
    if (auto found = request.headers.find("content-length"); found != request.headers.end())
        bodyLength = std::stoul(found->second);
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and a body of 20, 124 bytes are
    // needed.
    while (received.size() < headerEnd + 4 + bodyLength)
        if (!readMore())
            return;
    request.body = received.substr(headerEnd + 4, bodyLength);

    {
        // Recorded before the handler runs, and unlocked again so that the handler may itself call
        // requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const Response response = handler_(request);
    if (response.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        // The wait releases the mutex, so requests() stays usable meanwhile. A stop drops the
        // connection without an answer.
        if (stopped_.wait_for(lock, response.delay, [this] { return stopping_.load(); }))
            return;
    }
    std::string bytes =
        "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    if (response.announceLength)
        bytes += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "\r\n" + response.body;
    connection.sendAll(bytes);
}

} // namespace testsupport
