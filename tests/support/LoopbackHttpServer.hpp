#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread accepts connections on a port the
// system picks, reads one request per connection, answers it through the test's handler and
// closes the connection. It records every request it saw. With TLS it answers HTTPS, with a
// certificate for 127.0.0.1 made on the spot that nobody trusts unless given it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;                         // path and query as sent, e.g. "/a?b=c"
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    struct Response {
        int status = 200;
        std::string body;
        std::map<std::string, std::string> headers;
        // The answer is held back this long (the server stays stoppable meanwhile).
        std::chrono::milliseconds delay{0};
        // Without Content-Length the body ends where the connection closes.
        bool announceLength = true;
    };
    using Handler = std::function<Response(const Request&)>;

    enum class Scheme { http, https };

    explicit LoopbackHttpServer(Handler handler, Scheme scheme = Scheme::http);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" or "https://127.0.0.1:PORT/"
    std::string baseAddress() const;
    // The HTTPS server's certificate in PEM form; empty for HTTP.
    const std::string& certificatePem() const { return certificatePem_; }
    // TLS handshakes completed (HTTPS).
    int handshakes() const { return handshakes_; }

    std::vector<Request> requests() const;
    std::size_t requestCount() const;

    void stop();

private:
    void serve();
    struct Tls;
    struct Connection;
    void answer(Connection& connection);

    Handler handler_;
    std::unique_ptr<Tls> tls_;
    std::string certificatePem_;
    std::atomic<int> handshakes_{0};
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace testsupport
