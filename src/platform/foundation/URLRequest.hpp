#pragma once
// A request for a web address: the address, the method, header fields, a body, a time-out and
// a cache policy. A plain value; nothing here touches the network.

#include "platform/foundation/URL.hpp"
#include "platform/runtime/Data.hpp"

#include <map>
#include <optional>
#include <string>

namespace plat {

enum class URLRequestCachePolicy {
    useProtocolCachePolicy,
    reloadIgnoringLocalCacheData,
    reloadIgnoringLocalAndRemoteCacheData
};

struct URLRequest {
    URLRequest() = default;
    explicit URLRequest(URL url, double timeoutInterval = 60.0)
        : url(std::move(url))
        , timeoutInterval(timeoutInterval) {}

    std::optional<URL> url;
    std::string httpMethod = "GET";
    std::map<std::string, std::string> allHTTPHeaderFields;
    std::optional<Data> httpBody;
    double timeoutInterval = 60.0;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;

    friend bool operator==(const URLRequest&, const URLRequest&) = default;
};

} // namespace plat
