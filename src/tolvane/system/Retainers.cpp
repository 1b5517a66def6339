/*
 * Keeps objects alive by storing shared pointers to them, either in a registry until their token
 * is released or in a process-wide list. register2 wraps the token of register_ in a callback that
 * releases it.
 */
#include "tolvane/system/Retainers.hpp"

#include <mutex>
#include <vector>

namespace tz {

const std::shared_ptr<RetainContainer>& RetainContainer::si() {
    static const std::shared_ptr<RetainContainer> shared = make();
    return shared;
}

plat::UUID RetainContainer::register_(std::shared_ptr<void> object) {
    plat::UUID token;
    registry_.emplace(token, std::move(object));
    return token;
}

std::shared_ptr<RetainContainer::Disposable>
RetainContainer::register2(std::shared_ptr<void> object) {
    const plat::UUID token = register_(std::move(object));
    return std::make_shared<Disposable>(
        [self = shared_from_this(), token] { self->release(token); });
}

namespace detail {

void feskRetainObject(std::shared_ptr<void> object) {
    // Never emptied: these objects live until the process ends.
    static std::mutex lock;
    // Allocated and never deleted, because a plain static vector would be destroyed at exit and
    // drop its objects then.
    static auto* retained = new std::vector<std::shared_ptr<void>>();
    std::lock_guard guard(lock);
    retained->push_back(std::move(object));
}

} // namespace detail

} // namespace tz
