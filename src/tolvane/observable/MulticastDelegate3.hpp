#pragma once
// Delegates of one interface in a WeakArray, called together with a block in the order they
// were added, on the caller's thread or, with an invocation queue, later on that queue.
//
// A delegate added twice is called twice; a destroyed one is skipped and its box stays until
// removeDelegate, removeAll or a replacement of the array. With a queue, invokeDelegates
// returns before any delegate is called: one work item per call, which keeps this object and
// the block alive and reads the delegates when it runs, so a delegate added before the item
// runs is called by it.
//
// The array is guarded by a lock taken only to change it or to take a pass's snapshot: passes
// and changes may come from different threads, and a delegate may change the delegates during
// a pass (later passes see the change; the running pass walks its snapshot).

#include "tolvane/observable/WeakArray.hpp"

#include "platform/dispatch/DispatchQueue.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tz {

template <class T>
class MulticastDelegate3 final : public std::enable_shared_from_this<MulticastDelegate3<T>> {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Block = std::function<void(T&)>;

    static std::shared_ptr<MulticastDelegate3>
    make(std::shared_ptr<plat::DispatchQueue> queue = nullptr) {
        return std::make_shared<MulticastDelegate3>(PrivateTag{}, std::move(queue));
    }
    MulticastDelegate3(PrivateTag, std::shared_ptr<plat::DispatchQueue> queue)
        : invocationQueue_(std::move(queue)) {}

    const std::shared_ptr<plat::DispatchQueue>& invocationQueue() const { return invocationQueue_; }

    // A copy sharing the boxes.
    WeakArray<T> delegates() const {
        const std::lock_guard lock(mutex_);
        return delegates_;
    }
    void setDelegates(WeakArray<T> delegates) {
        const std::lock_guard lock(mutex_);
        delegates_ = std::move(delegates);
    }

    void addDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_.append(delegate);
    }

    // Removes every box of that very object, and the boxes of destroyed delegates.
    void removeDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_.removeAllWhere([&](const T& held) { return &held == delegate.get(); });
    }

    // Whether a live box holds that very object.
    bool containsDelegate(const std::shared_ptr<T>& delegate) const {
        const std::lock_guard lock(mutex_);
        for (const auto& held : delegates_) {
            if (held && held == delegate)
                return true;
        }
        return false;
    }

    void removeAll() {
        const std::lock_guard lock(mutex_);
        delegates_.removeAll();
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
        typename WeakArray<T>::Items snapshot;
        {
            const std::lock_guard lock(mutex_);
            snapshot = delegates_.items();
        }
        for (const auto& box : snapshot) {
            if (const auto delegate = box->content())
                block(*delegate);
        }
    }

    WeakArray<T> delegates_;
    const std::shared_ptr<plat::DispatchQueue> invocationQueue_;
    mutable std::mutex mutex_;
};

} // namespace tz
