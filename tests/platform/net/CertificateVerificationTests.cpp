// A TLS server on 127.0.0.1 with a certificate made on the spot: nobody trusts it, so every
// transfer to it must fail on verification rather than talk to it.

#include "platform/net/URLSession.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

class UntrustedTlsServer {
public:
    UntrustedTlsServer() {
        key_ = EVP_RSA_gen(2048);
        certificate_ = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate_), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate_), 3600);
        X509_set_pubkey(certificate_, key_);
        X509_NAME* name = X509_get_subject_name(certificate_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate_, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate_, certificate_, nullptr, nullptr, 0);
        if (X509_EXTENSION* san =
                X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(certificate_, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(certificate_, key_, EVP_sha256());

        tls_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(tls_, certificate_);
        SSL_CTX_use_PrivateKey(tls_, key_);

        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~UntrustedTlsServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(tls_);
        X509_free(certificate_);
        EVP_PKEY_free(key_);
    }

    int port() const { return port_; }
    int handshakes() const { return handshakes_; }

private:
    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            SSL* ssl = SSL_new(tls_);
            SSL_set_fd(ssl, connection);
            if (SSL_accept(ssl) == 1) {
                ++handshakes_;
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
                SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(connection);
        }
    }

    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

} // namespace

TEST(URLSessionCertificates, UntrustedCertificateFailsTheTransfer) {
    UntrustedTlsServer server;
    auto request = plat::URLRequest(
        plat::URL::fromString("https://127.0.0.1:" + std::to_string(server.port()) + "/").value());
    request.timeoutInterval = 10;
    std::promise<std::pair<bool, std::optional<plat::NSError>>> promise;
    auto future = promise.get_future();
    plat::URLSession::shared()
        ->dataTask(request,
                   [&promise](std::optional<plat::Data> data, std::optional<plat::HTTPURLResponse>,
                              std::optional<plat::NSError> error) {
                       promise.set_value({data.has_value(), std::move(error)});
                   })
        ->resume();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [hadData, error] = future.get();
    EXPECT_FALSE(hadData);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), plat::NSURLErrorServerCertificateUntrusted) << error->description();
    EXPECT_EQ(server.handshakes(), 0);
}
