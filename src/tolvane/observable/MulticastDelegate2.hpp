#pragma once
// Delegates of one interface in two weak tables: those called on the caller's thread and those
// called on the main queue.
//
// A pass first calls each caller's-thread delegate, then submits one main-queue work item per
// main-thread delegate; each item holds the block and its delegate, so a delegate released
// right after the call is still called. The items are submitted even from the main thread and
// run after its current work. A delegate in both tables is called both ways. The tables are
// guarded by a lock held only to change them or to take a pass's snapshot.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/NSHashTable.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tz {

template <class T>
class MulticastDelegate2 final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    using Block = std::function<void(T&)>;

    static std::shared_ptr<MulticastDelegate2> make() {
        return std::make_shared<MulticastDelegate2>(PrivateTag{});
    }
    explicit MulticastDelegate2(PrivateTag) {}

    void addDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_->add(delegate);
    }
    void addDelegate_mt(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_mainThread_->add(delegate);
    }
    void removeDelegate(const std::shared_ptr<T>& delegate) {
        const std::lock_guard lock(mutex_);
        delegates_->remove(delegate);
        delegates_mainThread_->remove(delegate);
    }
    bool containsDelegate(const std::shared_ptr<T>& delegate) const {
        const std::lock_guard lock(mutex_);
        return delegates_->contains(delegate) || delegates_mainThread_->contains(delegate);
    }

    void invokeDelegates(const Block& block) {
        for (const auto& delegate : snapshot(*delegates_))
            block(*delegate);
        auto onMain = snapshot(*delegates_mainThread_);
        const auto main = plat::DispatchQueue::main();
        for (auto& delegate : onMain)
            main->async([block, delegate = std::move(delegate)] { block(*delegate); });
    }

private:
    std::vector<std::shared_ptr<T>> snapshot(plat::NSHashTable<T>& table) {
        const std::lock_guard lock(mutex_);
        return table.allObjects();
    }

    const std::shared_ptr<plat::NSHashTable<T>> delegates_ =
        plat::NSHashTable<T>::weakObjectsHashTable();
    const std::shared_ptr<plat::NSHashTable<T>> delegates_mainThread_ =
        plat::NSHashTable<T>::weakObjectsHashTable();
    mutable std::mutex mutex_;
};

} // namespace tz
