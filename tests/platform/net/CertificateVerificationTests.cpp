// A TLS server on 127.0.0.1 with a certificate made on the spot: nobody trusts it, so every
// transfer to it must fail on verification rather than talk to it.

#include "platform/net/URLSession.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

using testsupport::LoopbackHttpServer;

TEST(URLSessionCertificates, UntrustedCertificateFailsTheTransfer) {
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, "{}", {}};
        },
        LoopbackHttpServer::Scheme::https);
    auto request = plat::URLRequest(plat::URL::fromString(server.baseAddress()).value());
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
    EXPECT_EQ(server.requestCount(), 0u);
}
