#pragma once
// Keepers of objects: one object until released, a registry of objects under tokens, and a
// list that keeps objects for the rest of the process. None of them locks.

#include "platform/runtime/UUID.hpp"

#include <functional>
#include <memory>
#include <unordered_map>

namespace tz {

class RetainCycleHelper final {
public:
    explicit RetainCycleHelper(std::shared_ptr<void> object = nullptr)
        : retainedObject_(std::move(object)) {}
    // Holds this object instead of the previous one.
    void retain(std::shared_ptr<void> object) { retainedObject_ = std::move(object); }
    void release() { retainedObject_.reset(); }
    const std::shared_ptr<void>& retainedObject() const { return retainedObject_; }

private:
    std::shared_ptr<void> retainedObject_;
};

class RetainContainer final : public std::enable_shared_from_this<RetainContainer> {
public:
    class Disposable final {
    public:
        explicit Disposable(std::function<void()> block)
            : block_(std::move(block)) {}
        // Dropping a Disposable without dispose() leaves the registration in place.
        void dispose() {
            if (block_)
                block_();
        }

    private:
        std::function<void()> block_;
    };

    static const std::shared_ptr<RetainContainer>& si();
    static std::shared_ptr<RetainContainer> make() { return std::make_shared<RetainContainer>(); }

    plat::UUID register_(std::shared_ptr<void> object);
    // The Disposable holds this container until it is disposed or dropped.
    std::shared_ptr<Disposable> register2(std::shared_ptr<void> object);
    // An unknown token does nothing.
    void release(const plat::UUID& token) { registry_.erase(token); }
    std::size_t count() const { return registry_.size(); }

private:
    std::unordered_map<plat::UUID, std::shared_ptr<void>> registry_;
};

// Keeps the object alive until the process ends and hands it back.
template <class T>
std::shared_ptr<T> feskRetain(std::shared_ptr<T> object);

namespace detail {
void feskRetainObject(std::shared_ptr<void> object);
}

template <class T>
std::shared_ptr<T> feskRetain(std::shared_ptr<T> object) {
    detail::feskRetainObject(object);
    return object;
}

} // namespace tz
