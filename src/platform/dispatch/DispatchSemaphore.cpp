/*
 * Keeps a count of units under a mutex and parks threads on a condition variable while there are
 * none. Each way of taking a unit tests and lowers count_ under one hold of the lock, so it never
 * falls below zero.
 */
#include "platform/dispatch/DispatchSemaphore.hpp"

#include "platform/runtime/Fatal.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace plat {

DispatchSemaphore::DispatchSemaphore(long count)
    : count_(count) {
    precondition(count >= 0, "a semaphore starts with a count of at least 0");
}

void DispatchSemaphore::wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // The test is repeated after each wake-up, since a wake-up can be spurious or tryWait() may
    // have taken the unit first.
    available_.wait(lock, [this] { return count_ > 0; });
    --waiting_;
    --count_;
}

bool DispatchSemaphore::wait(double timeoutSeconds) {
    // Written negated so that NaN, which compares false with everything, also lands here.
    if (!(timeoutSeconds > 0))
        return tryWait();
    if (std::isinf(timeoutSeconds)) {
        wait();
        return true;
    }
    std::unique_lock lock(mutex_);
    ++waiting_;
    // Clamped to a year so that the deadline cannot overflow the clock's representation.
    auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(timeoutSeconds, 31536000.0)));
    bool got = available_.wait_for(lock, timeout, [this] { return count_ > 0; });
    --waiting_;
    if (got)
        --count_;
    return got;
}

bool DispatchSemaphore::tryWait() {
    std::lock_guard lock(mutex_);
    if (count_ <= 0)
        return false;
    --count_;
    return true;
}

bool DispatchSemaphore::signal() {
    std::lock_guard lock(mutex_);
    count_ = checkedAdd(count_, 1L);
    bool wakes = waiting_ > 0;
    if (wakes)
        available_.notify_one();
    return wakes;
}

} // namespace plat
