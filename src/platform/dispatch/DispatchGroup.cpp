/*
 * Counts unfinished work under one mutex and releases waiters and notifications when the count
 * returns to zero. Callers must enter() before the work can finish, otherwise the count may reach
 * zero early. A group can be used again after that; notifications are handed over once and then
 * forgotten.
 */
#include "platform/dispatch/DispatchGroup.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plat {

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    count_ = checkedAdd(count_, 1L);
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchBlock>> due;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0)
            fatalError("DispatchGroup::leave() without a matching enter()");
        if (--count_ > 0)
            return;
        due = std::move(notifications_);
        notifications_.clear();
        empty_.notify_all();
    }
    // Submitted after unlocking, from a local list, so queue code never runs under the group's
    // mutex.
    for (auto& [queue, block] : due)
        queue->async(std::move(block));
}

void DispatchGroup::notify(std::shared_ptr<DispatchQueue> queue, DispatchBlock block) {
    precondition(queue != nullptr && block != nullptr, "DispatchGroup::notify needs a queue");
    {
        // Testing the count and storing the block under one lock means a concurrent last leave()
        // either finds the notification or has already made the count zero, so none is lost.
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifications_.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

void DispatchGroup::wait() {
    std::unique_lock lock(mutex_);
    empty_.wait(lock, [this] { return count_ == 0; });
}

bool DispatchGroup::wait(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    // Zero, negative and NaN time-outs only poll the count.
    if (!(timeoutSeconds > 0))
        return count_ == 0;
    if (std::isinf(timeoutSeconds)) {
        empty_.wait(lock, [this] { return count_ == 0; });
        return true;
    }
    // The cap keeps the conversion to integer clock ticks from overflowing.
    auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(timeoutSeconds, 31536000.0)));
    return empty_.wait_for(lock, timeout, [this] { return count_ == 0; });
}

} // namespace plat
