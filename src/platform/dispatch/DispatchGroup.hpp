#pragma once
// A count of unfinished work. enter() adds one, leave() takes one away; a leave() without its
// enter() stops the program. When the count drops to zero the notifications are submitted to
// their queues and waiting threads go on. notify() on an empty group submits at once. Waits
// with a time-out use real time.

#include "platform/dispatch/DispatchBlock.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

class DispatchQueue;

class DispatchGroup final {
public:
    DispatchGroup() = default;
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;

    void enter();
    void leave();
    void notify(std::shared_ptr<DispatchQueue> queue, DispatchBlock block);
    void wait();
    // Answers false when the time-out passed first.
    bool wait(double timeoutSeconds);

private:
    std::mutex mutex_;
    std::condition_variable empty_;
    long count_ = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, DispatchBlock>> notifications_;
};

} // namespace plat
