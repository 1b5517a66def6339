/*
 * Runs real HTTP and HTTPS transfers through plat::URLSession against loopback servers and checks
 * both what the caller receives and what the server saw. Tests typically start a
 * LoopbackHttpServer whose handler fixes the answer, build a request from its base address, and
 * pass it to fetch, which blocks until the asynchronous completion has delivered its results. The
 * server's recorded requests then show whether a transfer really went out, how often, and with
 * which headers. Servers are created per test or per loop pass, so their counts start afresh,
 * while the shared session is reused by every test that passes none of its own.
 */
#include "platform/net/URLSession.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

using testsupport::LoopbackHttpServer;

namespace {

// Carries the completion's three arguments out of the callback, plus the label of the queue it ran
// on. The members are filled by position in fetch, so their order matters there.
struct Outcome {
    std::optional<plat::Data> data;
    std::optional<plat::HTTPURLResponse> response;
    std::optional<plat::NSError> error;
    std::optional<std::string> queueLabel;
};

// Turns the asynchronous task into a blocking call: the completion fills a promise and the caller
// waits on its future. The request is taken by value, so a test can change its own copy and fetch
// again.
Outcome fetch(plat::URLRequest request,
              const std::shared_ptr<plat::URLSession>& session = plat::URLSession::shared()) {
    // The completion captures this local by reference, so fetch must not return before the
    // completion has run.
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    session
        ->dataTask(std::move(request),
                   [&promise](std::optional<plat::Data> data,
                              std::optional<plat::HTTPURLResponse> response,
                              std::optional<plat::NSError> error) {
                       // The label has to be read here, inside the completion; after future.get()
                       // the code is back on the test's own thread.
                       promise.set_value({std::move(data), std::move(response), std::move(error),
                                          plat::DispatchQueue::currentQueueLabel()});
                   })
        ->resume();
    // The 20 seconds only guard against a hang. They must stay above the timeouts that tests set
    // on their requests, or a slow failure would abort the run instead of being reported as an
    // error.
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the transfer did not complete";
        std::abort(); // the completion still refers to the promise
    }
    return future.get();
}

// Accepts only addresses that URL::fromString can parse, because the result is unwrapped without a
// check.
plat::URLRequest requestFor(const std::string& address) {
    return plat::URLRequest(plat::URL::fromString(address).value());
}

std::string bodyText(const Outcome& outcome) {
    return outcome.data ? std::string(outcome.data->asStringView()) : "<none>";
}

} // namespace

TEST(URLSession, GetReturnsBodyAndStatusOnTheSessionQueue) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Response{200, R"({"version":"1.0.0"})", {{"X-Test", "yes"}}};
    });
    // The base address already ends in a slash, so paths are appended without one.
    const auto outcome = fetch(requestFor(server.baseAddress() + "latest.json?a=b%20c"));
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 200);
    // The server sends "X-Test" but the lookup uses lower case: callers can find a header without
    // knowing how the server spelled it.
    EXPECT_EQ(outcome.response->allHeaderFields.at("x-test"), "yes");
    EXPECT_EQ(bodyText(outcome), R"({"version":"1.0.0"})");
    EXPECT_EQ(outcome.queueLabel, "URLSession.shared");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The query arrives exactly as written: %20 is neither decoded to a space nor escaped again to
    // %2520.
    EXPECT_EQ(requests[0].target, "/latest.json?a=b%20c");
}

// An HTTP error status is not a transfer error: error stays empty, and callers must look at
// statusCode to notice a 404 or 500.
TEST(URLSession, HttpErrorStatusesAreAnswersWithTheirBodies) {
    for (const int status : {404, 500}) {
        LoopbackHttpServer server([status](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{status, "body of " + std::to_string(status), {}};
        });
        const auto outcome = fetch(requestFor(server.baseAddress() + "missing"));
        EXPECT_FALSE(outcome.error) << status;
        ASSERT_TRUE(outcome.response) << status;
        EXPECT_EQ(outcome.response->statusCode, status);
        EXPECT_EQ(bodyText(outcome), "body of " + std::to_string(status));
    }
}

// An answer with no bytes still yields a Data object, so callers can tell "empty" from "failed" by
// whether data is present.
TEST(URLSession, EmptyBodyIsPresentAndEmpty) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Response{200, "", {}};
    });
    const auto outcome = fetch(requestFor(server.baseAddress()));
    ASSERT_TRUE(outcome.data);
    EXPECT_TRUE(outcome.data->isEmpty());
}

TEST(URLSession, RedirectsAreFollowedAndTheResponseNamesTheLastAddress) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        // The Location is relative, so the session must resolve it against the server's address
        // before following it.
        if (request.target == "/old")
            return LoopbackHttpServer::Response{302, "moved", {{"Location", "/new"}}};
        return LoopbackHttpServer::Response{200, "arrived at " + request.target, {}};
    });
    const auto outcome = fetch(requestFor(server.baseAddress() + "old"));
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->url.absoluteString(), server.baseAddress() + "new");
    EXPECT_EQ(bodyText(outcome), "arrived at /new");
    // One request for /old and one for /new.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST(URLSession, RedirectToAnotherSchemeIsRefused) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        // The scheme rules must hold for redirect targets too, otherwise a server could make the
        // session read a local file.
        return LoopbackHttpServer::Response{302, "", {{"Location", "file:///etc/passwd"}}};
    });
    const auto outcome = fetch(requestFor(server.baseAddress()));
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.data);
    // Only the domain is pinned here, not the code.
    EXPECT_EQ(outcome.error->domain(), plat::NSURLErrorDomain);
}

TEST(URLSession, OnlyWebAddressesAreFetched) {
    for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://a/b",
                                "mailto:someone@example.org", "data:text/plain,hi"}) {
        const auto outcome = fetch(requestFor(address));
        ASSERT_TRUE(outcome.error) << address;
        EXPECT_EQ(outcome.error->code(), plat::NSURLErrorUnsupportedURL) << address;
        EXPECT_FALSE(outcome.data) << address;
        EXPECT_FALSE(outcome.response) << address;
    }
    // A default-constructed request, given no address at all, is reported the same way as an
    // unsupported scheme.
    const auto outcome = fetch(plat::URLRequest());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), plat::NSURLErrorUnsupportedURL);
}

TEST(URLSession, TimeoutEndsASlowTransferWithAnError) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        // The answer is held back for 3 seconds, ten times the request's timeout of 0.3.
        return LoopbackHttpServer::Response{200, "late", {}, std::chrono::milliseconds(3000)};
    });
    auto request = requestFor(server.baseAddress());
    request.timeoutInterval = 0.3;
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = fetch(request);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), plat::NSURLErrorTimedOut);
    // The 2 second bound lies between the timeout and the server's delay, so it fails if the
    // session waits for the late answer before reporting the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(URLSession, RefusedConnectionIsAnError) {
    // The port outlives the inner block, but the server does not: once it is destroyed nothing
    // listens there, which gives a port number that refuses connections.
    int port = 0;
    {
        LoopbackHttpServer server(
            [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
        port = server.port();
    }
    const auto outcome =
        fetch(requestFor("http://127.0.0.1:" + std::to_string(port) + "/latestVersion.json"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), plat::NSURLErrorCannotConnectToHost);
    // The message has to name the host that could not be reached.
    EXPECT_NE(outcome.error->localizedDescription().find("127.0.0.1"), std::string::npos)
        << outcome.error->localizedDescription();
}

TEST(URLSession, HttpsToAServerWithoutTlsFailsInsteadOfFallingBack) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    auto request = requestFor("https://127.0.0.1:" + std::to_string(server.port()) + "/");
    // A plain server may leave the TLS handshake unanswered, so a short timeout bounds the wait.
    // The error code is not checked, as either a failed handshake or a timeout will do.
    request.timeoutInterval = 1;
    const auto outcome = fetch(request);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.data);
}

TEST(URLSession, CachePolicyIgnoringCachesAsksForAFreshAnswer) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    auto request = requestFor(server.baseAddress());
    // The first fetch uses the default policy and serves as the baseline: no cache-control header
    // may be sent unless the policy asks for it.
    fetch(request);
    request.cachePolicy = plat::URLRequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    fetch(request);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].headers.contains("cache-control"));
    EXPECT_EQ(requests[1].headers.at("cache-control"), "no-cache");
    EXPECT_EQ(requests[1].headers.at("pragma"), "no-cache");
}

TEST(URLSession, MethodHeadersAndBodyAreSent) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    auto request = requestFor(server.baseAddress() + "post");
    request.httpMethod = "POST";
    request.allHTTPHeaderFields["Content-Type"] = "application/json";
    request.httpBody = plat::Data::fromString("{}");
    fetch(request);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // Set as "Content-Type" and looked up in lower case, the form in which the server's record is
    // keyed.
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[0].body, "{}");
}

TEST(URLSession, ASessionOfItsOwnCompletesOnItsQueue) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    // The completion must run on the queue handed to make, not on the shared session's queue.
    const auto session = plat::URLSession::make(plat::DispatchQueue::make("test.session.queue"));
    const auto outcome = fetch(requestFor(server.baseAddress()), session);
    EXPECT_EQ(outcome.queueLabel, "test.session.queue");
}

TEST(URLSession, ResumingTwiceTransfersOnce) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    std::promise<void> done;
    // Incremented on the session's queue and read here only after the promise has been fulfilled,
    // which orders the first increment before the read.
    int calls = 0;
    auto task = plat::URLSession::shared()->dataTask(requestFor(server.baseAddress()),
                                                     [&](std::optional<plat::Data>,
                                                         std::optional<plat::HTTPURLResponse>,
                                                         std::optional<plat::NSError>) {
                                                         ++calls;
                                                         // A promise can be fulfilled only once, so a second
                                                         // completion would throw here as well as raise the
                                                         // count.
                                                         done.set_value();
                                                     });
    task->resume();
    task->resume();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // A second transfer would have reached the server by now or soon; give it a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(server.requestCount(), 1u);
}

namespace {

// A session that trusts the test's own HTTPS server.
std::shared_ptr<plat::URLSession> trusting(const LoopbackHttpServer& server) {
    plat::URLSessionConfiguration configuration;
    // Without this certificate the transfers would end in NSURLErrorServerCertificateUntrusted
    // before any redirect could be tested.
    configuration.additionalTrustedCertificatesPem = server.certificatePem();
    return plat::URLSession::make(plat::DispatchQueue::make("test.trusting"), configuration);
}

} // namespace

TEST(URLSession, HttpsRedirectsStayOnHttps) {
    // Answers with a plausible 200, so a wrongly followed downgrade would show up both as data and
    // in this server's request count.
    LoopbackHttpServer plain([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Response{200, R"({"version":"99.0.0"})", {}};
    });
    // The handler refers to plain, which is declared first and so is destroyed after this server.
    LoopbackHttpServer secure(
        [&plain](const LoopbackHttpServer::Request& request) {
            if (request.target == "/down")
                return LoopbackHttpServer::Response{302, "", {{"Location", plain.baseAddress()}}};
            if (request.target == "/along")
                return LoopbackHttpServer::Response{302, "", {{"Location", "/arrived"}}};
            return LoopbackHttpServer::Response{200, "secure " + request.target, {}};
        },
        LoopbackHttpServer::Scheme::https);
    const auto session = trusting(secure);

    const auto along = fetch(requestFor(secure.baseAddress() + "along"), session);
    ASSERT_FALSE(along.error) << along.error->description();
    EXPECT_EQ(bodyText(along), "secure /arrived");

    // Anyone on the path could answer the plain request for the site.
    const auto down = fetch(requestFor(secure.baseAddress() + "down"), session);
    ASSERT_TRUE(down.error);
    EXPECT_FALSE(down.data);
    EXPECT_EQ(down.error->code(), plat::NSURLErrorUnsupportedURL);
    // The redirect must be refused before anything is sent in the clear, not merely have its
    // answer thrown away.
    EXPECT_EQ(plain.requestCount(), 0u);
    // These are /along, /arrived and /down. The check comes before the upgrade below, which adds a
    // fourth request.
    EXPECT_EQ(secure.requestCount(), 3u);

    // Plain http may still move to https.
    LoopbackHttpServer up([&secure](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Response{302, "", {{"Location", secure.baseAddress() + "up"}}};
    });
    // Uses the trusting session because the transfer ends at the HTTPS server, although it starts
    // on plain HTTP.
    const auto upgraded = fetch(requestFor(up.baseAddress()), session);
    ASSERT_FALSE(upgraded.error) << upgraded.error->description();
    EXPECT_EQ(bodyText(upgraded), "secure /up");
}

TEST(URLSession, ABodyBeyondTheLimitFailsTheTransfer) {
    // With a Content-Length the excess can be known before the body arrives; without one it shows
    // only while bytes are being received. Both routes must give the same result.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "until the connection closes");
        LoopbackHttpServer server([announced](const LoopbackHttpServer::Request& request) {
            // The path carries the wanted body size: "/65536" loses its slash and yields 65536
            // bytes.
            const std::size_t size = std::stoul(request.target.substr(1));
            LoopbackHttpServer::Response response{200, std::string(size, 'v'), {}};
            response.announceLength = announced;
            return response;
        });
        const auto limit = plat::URLSessionConfiguration().maximumBodyBytes;
        // Pins the default at 65536 bytes, so changing it in the configuration also means changing
        // this test.
        EXPECT_EQ(limit, 64u * 1024u);
        // The limit is inclusive: a body of exactly 65536 bytes is delivered whole.
        const auto atLimit = fetch(requestFor(server.baseAddress() + std::to_string(limit)));
        ASSERT_FALSE(atLimit.error) << atLimit.error->description();
        EXPECT_EQ(atLimit.data->size(), limit);

        // Tries 65537 bytes, a single byte too many, and 1048576 bytes, sixteen times the limit.
        for (const std::size_t size : {limit + 1, std::size_t{1} << 20}) {
            const auto beyond = fetch(requestFor(server.baseAddress() + std::to_string(size)));
            ASSERT_TRUE(beyond.error) << size;
            EXPECT_EQ(beyond.error->code(), plat::NSURLErrorDataLengthExceedsMaximum) << size;
            EXPECT_FALSE(beyond.data) << size;
            // Nothing partial is handed over: the status 200 is withheld along with the truncated
            // body.
            EXPECT_FALSE(beyond.response) << size;
        }
    }
    // A session of its own sets its own limit.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        // The text is 11 bytes long, one more than the limit of 10 set below but far under the
        // default, so only the session's own setting can make it fail.
        return LoopbackHttpServer::Response{200, "eleven byte", {}};
    });
    plat::URLSessionConfiguration small;
    small.maximumBodyBytes = 10;
    const auto outcome = fetch(requestFor(server.baseAddress()),
                               plat::URLSession::make(plat::DispatchQueue::make("small"), small));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), plat::NSURLErrorDataLengthExceedsMaximum);
}
