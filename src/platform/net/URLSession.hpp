#pragma once
// HTTP and HTTPS transfers over libcurl: a session hands out data tasks, a task runs once it is
// resumed, and its completion runs on the session's serial queue with the body, the response
// and an error (exactly one of body+response or error is present).
//
// - Only "http" and "https" addresses are fetched; any other completes with an error
//   (NSURLErrorUnsupportedURL) without touching the network. Redirects are followed (at most
//   ten, and only to http or https); a transfer that starts on https stays on https, since a
//   redirect to plain http would let anyone on the path answer for the site
//   (NSURLErrorUnsupportedURL).
// - Certificates and host names are always verified against the system's trust store.
// - A body longer than the session's maximumBodyBytes ends the transfer with
//   NSURLErrorDataLengthExceedsMaximum; what had arrived is dropped, not held.
// - timeoutInterval bounds the whole transfer; a transfer that takes longer completes with
//   NSURLErrorTimedOut. There is no cache: every request goes to the server, and the policies
//   that ignore caches also ask intermediaries not to answer from theirs.
// - Any HTTP status is an answer, not an error.
// - The transfer itself blocks a thread of the utility global queue.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URLError.hpp"
#include "platform/foundation/URLRequest.hpp"
#include "platform/net/HTTPURLResponse.hpp"
#include "platform/runtime/Data.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class URLSession;

struct URLSessionConfiguration {
    // Far above the small answers the saver asks for.
    std::size_t maximumBodyBytes = 64 * 1024;
    // Certificates (PEM) trusted beside the system's store, for a test's own HTTPS server.
    std::string additionalTrustedCertificatesPem;
};

class URLSessionDataTask final : public std::enable_shared_from_this<URLSessionDataTask> {
public:
    using Completion = std::function<void(std::optional<Data>, std::optional<HTTPURLResponse>,
                                          std::optional<NSError>)>;

    const URLRequest& originalRequest() const { return request_; }
    // Starts the transfer; a second call does nothing.
    void resume();

    struct PassKey {};
    URLSessionDataTask(PassKey, std::shared_ptr<URLSession> session, URLRequest request,
                       Completion completion);

private:
    void run();

    std::shared_ptr<URLSession> session_;
    URLRequest request_;
    Completion completion_;
    std::atomic<bool> resumed_{false};
};

class URLSession final : public std::enable_shared_from_this<URLSession> {
public:
    // The process's session; its completions run on the serial queue "URLSession.shared".
    static const std::shared_ptr<URLSession>& shared();
    // A session whose completions run on the given queue.
    static std::shared_ptr<URLSession> make(std::shared_ptr<DispatchQueue> delegateQueue,
                                            URLSessionConfiguration configuration = {});

    const std::shared_ptr<DispatchQueue>& delegateQueue() const { return delegateQueue_; }
    const URLSessionConfiguration& configuration() const { return configuration_; }

    // A task for the request; it does nothing until resumed.
    std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request,
                                                 URLSessionDataTask::Completion completion);

    struct PassKey {};
    URLSession(PassKey, std::shared_ptr<DispatchQueue> delegateQueue,
               URLSessionConfiguration configuration);

private:
    std::shared_ptr<DispatchQueue> delegateQueue_;
    URLSessionConfiguration configuration_;
};

} // namespace plat
