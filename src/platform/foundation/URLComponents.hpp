#pragma once
// The parts of a URL, each readable and settable decoded or percent-encoded. Query items are
// encoded so that a name or value holding "&", "=", "+", "#" or "?" comes back unchanged and
// cannot add or split parameters. Setting a percent-encoded part to text that is not validly
// encoded, a scheme with bad characters or a negative port stops the program, as a caller
// error.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.hpp"

namespace plat {

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

class URLComponents {
public:
    URLComponents() = default;
    // The components of a URL as written; resolvingAgainstBaseURL has no effect, for URLs here
    // carry no base.
    explicit URLComponents(const URL& url, bool resolvingAgainstBaseURL = false);
    static std::optional<URLComponents> fromString(std::string_view text);

    std::optional<std::string> scheme() const { return parts_.scheme; }
    void setScheme(std::optional<std::string> scheme);
    std::optional<std::string> user() const;
    void setUser(std::optional<std::string> user);
    std::optional<std::string> password() const;
    void setPassword(std::optional<std::string> password);
    std::optional<std::string> host() const;
    void setHost(std::optional<std::string> host);
    std::optional<int> port() const { return parts_.port; }
    void setPort(std::optional<int> port);
    std::string path() const;
    void setPath(std::string_view path);
    std::optional<std::string> query() const;
    void setQuery(std::optional<std::string> query);
    std::optional<std::string> fragment() const;
    void setFragment(std::optional<std::string> fragment);

    std::optional<std::string> percentEncodedUser() const { return parts_.user; }
    std::optional<std::string> percentEncodedPassword() const { return parts_.password; }
    std::optional<std::string> percentEncodedHost() const { return parts_.host; }
    const std::string& percentEncodedPath() const { return parts_.path; }
    void setPercentEncodedPath(std::string_view path);
    std::optional<std::string> percentEncodedQuery() const { return parts_.query; }
    void setPercentEncodedQuery(std::optional<std::string> query);
    std::optional<std::string> percentEncodedFragment() const { return parts_.fragment; }
    void setPercentEncodedFragment(std::optional<std::string> fragment);

    // No query gives nullopt, an empty query an empty list; names and values decoded.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    void setQueryItems(std::optional<std::vector<URLQueryItem>> items);

    // nullopt when the parts do not make a URL (a path not starting with "/" after a host, or a
    // path starting with "//" without one).
    std::optional<URL> url() const;
    std::optional<std::string> string() const;

    friend bool operator==(const URLComponents&, const URLComponents&) = default;

private:
    detail::URLParts parts_;
};

} // namespace plat
