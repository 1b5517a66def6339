/*
 * Runs a block unless it was cancelled, then marks the item finished either way. finish() sets
 * done_ under the mutex, wakes the waiting threads and hands the stored notifications to their
 * queues. The cancelled flag is an atomic outside that mutex, read once just before the block
 * would start.
 */
#include "platform/dispatch/DispatchWorkItem.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plat {

DispatchWorkItem::DispatchWorkItem(DispatchBlock block)
    : block_(std::move(block)) {
    precondition(block_ != nullptr, "a work item needs a block");
}

void DispatchWorkItem::perform() {
    if (!cancelled_)
        block_();
    finish();
}

void DispatchWorkItem::performForQueue() {
    perform();
}

void DispatchWorkItem::cancel() {
    cancelled_ = true;
}

void DispatchWorkItem::finish() {
    // Filled under the lock but submitted after it, so that no queue code is called with mutex_
    // held.
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchBlock>> due;
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        due = std::move(notifications_);
        notifications_.clear();
        finished_.notify_all();
    }
    for (auto& [queue, block] : due)
        queue->async(std::move(block));
}

void DispatchWorkItem::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
}

bool DispatchWorkItem::wait(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    // Zero, negative and NaN time-outs only look at done_.
    if (!(timeoutSeconds > 0))
        return done_;
    if (std::isinf(timeoutSeconds)) {
        finished_.wait(lock, [this] { return done_; });
        return true;
    }
    auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(timeoutSeconds, 31536000.0)));
    return finished_.wait_for(lock, timeout, [this] { return done_; });
}

void DispatchWorkItem::notify(std::shared_ptr<DispatchQueue> queue, DispatchBlock block) {
    precondition(queue != nullptr && block != nullptr, "DispatchWorkItem::notify needs a queue");
    {
        std::lock_guard lock(mutex_);
        // Tested under the same lock that finish() takes, so a block is either stored before the
        // list is collected or submitted below, never lost in between.
        if (!done_) {
            notifications_.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

} // namespace plat
