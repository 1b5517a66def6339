/*
 * Runs HTTP transfers with libcurl and hands each outcome to the session's delegate queue. A
 * session makes a task, which does nothing until it is resumed; a request that passes the scheme
 * check then runs as one blocking transfer on a global utility queue, while two curl callbacks
 * gather body and headers in a local record. The outcome is either a body with a response or an
 * error alone. Tasks hold their session, and queued blocks hold their task, so both outlive the
 * transfer even when the caller drops them.
 */
#include "platform/net/URLSession.hpp"

#include "platform/runtime/TextForms.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

namespace plat {

namespace {

// Transfers may start on several threads at once, so the process-wide curl setup goes through a
// once flag before the first handle is made.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Text made only of blanks and line ends gives an empty string; inner blanks stay.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

NSError urlError(std::int64_t code, std::string description, const std::string& address) {
    return NSError(NSURLErrorDomain, code,
                   {{NSLocalizedDescriptionKey, std::move(description)},
                    {"NSErrorFailingURLStringKey", address}});
}

// Folds curl's many results into the few URL error codes; a result not listed becomes
// NSURLErrorUnknown. A body cut off by collectBody would end there too, which is why run() checks
// tooLong separately.
std::int64_t urlErrorCode(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return NSURLErrorTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return NSURLErrorUnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NSURLErrorCannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return NSURLErrorNetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
        return NSURLErrorHTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
        return NSURLErrorBadServerResponse;
    case CURLE_PEER_FAILED_VERIFICATION:
        return NSURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
        return NSURLErrorSecureConnectionFailed;
    default:
        return NSURLErrorUnknown;
    }
}

// What the callbacks gather for one run(). curl calls them on the thread inside curl_easy_perform,
// so no lock is needed.
struct Transfer {
    Data body;
    std::map<std::string, std::string> headers;
    std::size_t maximumBodyBytes = 0;
    bool tooLong = false;
};

std::size_t collectBody(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    // The body never grows past the maximum, so the subtraction cannot wrap. With a maximum of 100
    // and 90 bytes held, a chunk of 10 is taken and one of 11 ends the transfer.
    if (size * count > transfer.maximumBodyBytes - transfer.body.size()) {
        // Any other count than the one given ends the transfer.
        transfer.tooLong = true;
        transfer.body = Data();
        return 0;
    }
    transfer.body.append(bytes, size * count);
    return size * count;
}

// Called once per header line of every answer, redirects included: a status line starts the
// headers of a new answer, so only the last answer's fields remain.
std::size_t collectHeader(char* bytes, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::string_view line(bytes, size * count);
    if (line.starts_with("HTTP/")) {
        // Without this, fields of a redirect, such as its Location, would mix with those of the
        // final answer.
        transfer.headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer.headers[asciiLowercased(trimmed(line.substr(0, colon)))] =
            trimmed(line.substr(colon + 1));
    }
    return size * count;
}

// Also demands a URL with a scheme and a host; run() relies on this when it dereferences
// request_.url without a check.
bool isWebScheme(const URLRequest& request) {
    if (!request.url || !request.url->scheme() || !request.url->host())
        return false;
    const auto scheme = asciiLowercased(*request.url->scheme());
    return scheme == "http" || scheme == "https";
}

bool isHttps(const URLRequest& request) {
    return request.url && request.url->scheme() &&
           asciiLowercased(*request.url->scheme()) == "https";
}

} // namespace

URLSessionDataTask::URLSessionDataTask(PassKey, std::shared_ptr<URLSession> session,
                                       URLRequest request, Completion completion)
    : session_(std::move(session))
    , request_(std::move(request))
    , completion_(std::move(completion)) {}

void URLSessionDataTask::resume() {
    // The exchange lets one caller through even when several threads resume the task, so the
    // completion is not called twice.
    if (resumed_.exchange(true))
        return;
    auto self = shared_from_this();
    if (!isWebScheme(request_)) {
        const auto address = request_.url ? request_.url->absoluteString() : std::string();
        // The refusal takes the same queue as every other outcome, so callers have one place where
        // completions arrive.
        session_->delegateQueue()->async([self, address] {
            self->completion_(std::nullopt, std::nullopt,
                              urlError(NSURLErrorUnsupportedURL, "unsupported URL", address));
        });
        return;
    }
    // curl_easy_perform blocks until the transfer ends, so it must hold up neither the caller nor
    // the delegate queue.
    DispatchQueue::global(QualityOfService::utility)->async([self] { self->run(); });
}

void URLSessionDataTask::run() {
    initialiseCurlOnce();
    const auto address = request_.url->absoluteString();
    const auto& configuration = session_->configuration();
    Transfer transfer;
    transfer.maximumBodyBytes = configuration.maximumBodyBytes;
    char message[CURL_ERROR_SIZE] = {};
    const bool secure = isHttps(request_);

    CURL* curl = curl_easy_init();
    if (!curl) {
        session_->delegateQueue()->async([self = shared_from_this(), address] {
            self->completion_(std::nullopt, std::nullopt,
                              urlError(NSURLErrorUnknown, "cannot start a transfer", address));
        });
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began on https may not be redirected to plain http; one that began on http
    // may go to either.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // NOCOPY makes curl read the session's own bytes, which stay in place because the task holds
    // the session for the whole run.
    curl_blob trusted{const_cast<char*>(configuration.additionalTrustedCertificatesPem.data()),
                      configuration.additionalTrustedCertificatesPem.size(), CURL_BLOB_NOCOPY};
    if (!configuration.additionalTrustedCertificatesPem.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trusted);
    // An announced length beyond the limit fails before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(configuration.maximumBodyBytes));
    // Keeps curl from using signals for timeouts, which is unsafe when transfers run on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The limit covers the whole transfer, redirects included. Zero or negative means 60 seconds;
    // 0.0004 s rounds up to 1 ms, since curl takes 0 as no limit at all.
    const double seconds = request_.timeoutInterval > 0 ? request_.timeoutInterval : 60.0;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1.0, std::ceil(seconds * 1000.0))));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

    if (request_.httpMethod == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request_.httpMethod != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request_.httpMethod.c_str());
    }
    // curl keeps only a pointer to the body, so request_ must stay unchanged until the transfer
    // ends. The explicit size lets the body contain zero bytes.
    if (request_.httpBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_.httpBody->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request_.httpBody->data());
    }

    // curl copies each string but not the list, which therefore has to live until after the
    // transfer.
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request_.allHTTPHeaderFields)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (request_.cachePolicy != URLRequestCachePolicy::useProtocolCachePolicy) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    // The effective address belongs to the handle, so it is copied before the cleanup below frees
    // it.
    const std::string finalAddress = effective ? effective : address;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    auto self = shared_from_this();
    // Only failed transfers come here. An HTTP status such as 404 is still CURLE_OK and reaches
    // the completion as a response.
    if (result != CURLE_OK) {
        // The error buffer holds the more specific text, but curl may leave it empty; then the
        // general text of the result is used.
        std::string description = message[0] ? trimmed(message) : curl_easy_strerror(result);
        std::int64_t code = urlErrorCode(result);
        // Two ways to exceed the limit give one error: collectBody stopping midway, or curl
        // refusing the announced length.
        if (transfer.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
            code = NSURLErrorDataLengthExceedsMaximum;
            description = "the answer is longer than " +
                          std::to_string(configuration.maximumBodyBytes) + " bytes";
        } else if (secure && result == CURLE_UNSUPPORTED_PROTOCOL) {
            description = "refused a redirect from https to another scheme (" + description + ")";
        }
        session_->delegateQueue()->async(
            [self, error = urlError(code, std::move(description), address)] {
                self->completion_(std::nullopt, std::nullopt, error);
            });
        return;
    }
    // Should the final address not parse, the response carries the requested URL instead.
    HTTPURLResponse response{URL::fromString(finalAddress).value_or(*request_.url),
                             static_cast<int>(status), std::move(transfer.headers)};
    session_->delegateQueue()->async(
        [self, body = std::move(transfer.body), response = std::move(response)] {
            self->completion_(body, response, std::nullopt);
        });
}

URLSession::URLSession(PassKey, std::shared_ptr<DispatchQueue> delegateQueue,
                       URLSessionConfiguration configuration)
    : delegateQueue_(std::move(delegateQueue))
    , configuration_(std::move(configuration)) {}

const std::shared_ptr<URLSession>& URLSession::shared() {
    // Made at the first call and kept until the program ends; callers share its one delegate
    // queue.
    static const auto session = make(DispatchQueue::make("URLSession.shared"));
    return session;
}

std::shared_ptr<URLSession> URLSession::make(std::shared_ptr<DispatchQueue> delegateQueue,
                                             URLSessionConfiguration configuration) {
    return std::make_shared<URLSession>(PassKey{}, std::move(delegateQueue),
                                        std::move(configuration));
}

std::shared_ptr<URLSessionDataTask>
URLSession::dataTask(URLRequest request, URLSessionDataTask::Completion completion) {
    // shared_from_this needs a session already owned by a shared_ptr, which make() provides. The
    // session keeps no record of the task.
    return std::make_shared<URLSessionDataTask>(URLSessionDataTask::PassKey{}, shared_from_this(),
                                                std::move(request), std::move(completion));
}

} // namespace plat
