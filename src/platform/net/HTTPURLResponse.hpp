#pragma once
// The answer of an HTTP transfer: the address it finally came from (after redirects), the
// status code and the header fields of that last answer (names in lower case).

#include "platform/foundation/URL.hpp"

#include <map>
#include <string>

namespace plat {

struct HTTPURLResponse {
    URL url;
    int statusCode = 0;
    std::map<std::string, std::string> allHeaderFields;

    friend bool operator==(const HTTPURLResponse&, const HTTPURLResponse&) = default;
};

} // namespace plat
