#pragma once
// A block that can be submitted, cancelled before it starts, waited for and followed by
// notifications. A cancelled item that a queue reaches is skipped and counts as finished, so
// its waiters and notifications still go on; cancelling does not stop a block that runs.
// perform() runs the block on the calling thread (unless cancelled).

#include "platform/dispatch/DispatchBlock.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

class DispatchQueue;

class DispatchWorkItem final {
public:
    explicit DispatchWorkItem(DispatchBlock block);
    DispatchWorkItem(const DispatchWorkItem&) = delete;
    DispatchWorkItem& operator=(const DispatchWorkItem&) = delete;

    void perform();
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

    // Waits until the item has finished (run or skipped); false when the time-out (real
    // seconds) passed first.
    void wait();
    bool wait(double timeoutSeconds);
    // Submits the block to the queue once the item has finished; at once when it has.
    void notify(std::shared_ptr<DispatchQueue> queue, DispatchBlock block);

private:
    friend class DispatchQueue;
    void performForQueue();
    void finish();

    DispatchBlock block_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchBlock>> notifications_;
};

} // namespace plat
