#pragma once
// Delegates of one interface held weakly in a hash table and called together with a block,
// on the caller's thread or, with an invocation queue, later on that queue.
//
// Each delegate is held once. A pass calls the live delegates in the order they were added.
// With a queue, invokeDelegates returns at once: one work item per call, which keeps this
// object and the block alive and reads the delegates when it runs. The table is guarded by a
// lock taken only to change it or to take a pass's snapshot, so delegates may be added and
// removed from any thread, and from inside a pass (later passes see the change).

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NSHashTable.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tz {

template <class T>
class MulticastDelegate final : public std::enable_shared_from_this<MulticastDelegate<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Block = std::function<void(T&)>;

    static std::shared_ptr<MulticastDelegate> make() {
        return std::make_shared<MulticastDelegate>(PrivateTag{}, nullptr);
    }
    static std::shared_ptr<MulticastDelegate> make(std::shared_ptr<plat::DispatchQueue> queue) {
        return std::make_shared<MulticastDelegate>(PrivateTag{}, std::move(queue));
    }
    MulticastDelegate(PrivateTag, std::shared_ptr<plat::DispatchQueue> queue)
        : invocationQueue_(std::move(queue)) {}

    const std::shared_ptr<plat::DispatchQueue>& invocationQueue() const { return invocationQueue_; }

    void addDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_->add(delegate);
    }
    void removeDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_->remove(delegate);
    }
    bool containsDelegate(const std::shared_ptr<T>& delegate) const {
        const std::lock_guard lock(mutex_);
        return delegates_->contains(delegate);
    }

    void invokeDelegates(Block block) {
        if (invocationQueue_) {
            invocationQueue_->async(
                [self = this->shared_from_this(), block = std::move(block)] { self->pass(block); });
            return;
        }
        pass(block);
    }

private:
    void pass(const Block& block) {
        std::vector<std::shared_ptr<T>> snapshot;
        {
            const std::lock_guard lock(mutex_);
            snapshot = delegates_->allObjects();
        }
        for (const auto& delegate : snapshot)
            block(*delegate);
    }

    const std::shared_ptr<plat::NSHashTable<T>> delegates_ =
        plat::NSHashTable<T>::weakObjectsHashTable();
    const std::shared_ptr<plat::DispatchQueue> invocationQueue_;
    mutable std::mutex mutex_;
};

} // namespace tz
