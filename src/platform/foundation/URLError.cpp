/*
 * Makes the message once, from an NSError of the same domain and code, so that what() only returns
 * stored text.
 */
#include "platform/foundation/URLError.hpp"

namespace plat {

URLError::URLError(Code code)
    : code_(code)
    , what_(NSError(NSURLErrorDomain, static_cast<std::int64_t>(code)).localizedDescription()) {}

std::optional<URLError> URLError::fromNSError(const NSError& error) {
    if (error.domain() != NSURLErrorDomain)
        return std::nullopt;
    return URLError(static_cast<Code>(error.code()));
}

} // namespace plat
