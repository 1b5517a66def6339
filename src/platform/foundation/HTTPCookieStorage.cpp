/*
 * Keeps cookies in one mutex-guarded vector, where a linear search by sameCookie before each
 * insert ensures that no two held cookies share an identity.
 */
#include "platform/foundation/HTTPCookieStorage.hpp"

#include <algorithm>

namespace plat {

std::shared_ptr<HTTPCookieStorage> HTTPCookieStorage::shared() {
    // Allocated once and never deleted, so the store outlives static destructors that may still
    // use it at exit.
    static auto* store =
        new std::shared_ptr<HTTPCookieStorage>(std::make_shared<HTTPCookieStorage>());
    return *store;
}

std::optional<std::vector<HTTPCookie>> HTTPCookieStorage::cookies() const {
    std::lock_guard lock(mutex_);
    // Copied under the lock; an empty store gives an empty vector, not nullopt.
    return cookies_;
}

void HTTPCookieStorage::setCookie(HTTPCookie cookie) {
    std::lock_guard lock(mutex_);
    auto held = std::find_if(cookies_.begin(), cookies_.end(),
                             [&](const HTTPCookie& c) { return c.sameCookie(cookie); });
    if (held != cookies_.end())
        *held = std::move(cookie);
    else
        cookies_.push_back(std::move(cookie));
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    std::lock_guard lock(mutex_);
    auto held = std::find_if(cookies_.begin(), cookies_.end(),
                             [&](const HTTPCookie& c) { return c.sameCookie(cookie); });
    if (held != cookies_.end())
        cookies_.erase(held);
}

} // namespace plat
