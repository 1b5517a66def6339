#pragma once
// Cookies and the cookie store. The store lives in memory only (nothing here keeps cookies
// between runs), cookies in the order they were set; setting a cookie with the name, domain and
// path of one already held replaces that one in its place.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct HTTPCookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";

    // Name, domain and path: what tells two cookies apart.
    bool sameCookie(const HTTPCookie& other) const {
        return name == other.name && domain == other.domain && path == other.path;
    }
    friend bool operator==(const HTTPCookie&, const HTTPCookie&) = default;
};

class HTTPCookieStorage final {
public:
    static std::shared_ptr<HTTPCookieStorage> shared();

    std::optional<std::vector<HTTPCookie>> cookies() const;
    void setCookie(HTTPCookie cookie);
    // Removes the cookie with the same name, domain and path, if held.
    void deleteCookie(const HTTPCookie& cookie);

private:
    mutable std::mutex mutex_;
    std::vector<HTTPCookie> cookies_;
};

} // namespace plat
