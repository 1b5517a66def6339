/*
 * Fires a handler by submitting a delayed block to the queue and arming again after each run. Each
 * arming carries the value generation_ had when it was made, and fire() ignores a block whose
 * number is no longer current, so queued blocks never have to be withdrawn. schedule(), activate()
 * and resume() arm through armLocked(); suspend() and cancel() only raise the number. mutex_
 * guards this state and is released while the handler runs.
 */
#include "platform/dispatch/DispatchSourceTimer.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/runtime/Fatal.hpp"

#include <cmath>

namespace plat {

DispatchSourceTimer::DispatchSourceTimer(PassKey, std::shared_ptr<DispatchQueue> queue)
    : queue_(queue ? std::move(queue) : DispatchQueue::global()) {}

std::shared_ptr<DispatchSourceTimer>
DispatchSourceTimer::make(std::shared_ptr<DispatchQueue> queue) {
    return std::make_shared<DispatchSourceTimer>(PassKey{}, std::move(queue));
}

void DispatchSourceTimer::schedule(DispatchTime deadline, double repeating, double) {
    std::lock_guard lock(mutex_);
    deadline_ = deadline;
    // NaN fails the comparison, so NaN, infinite, zero and negative periods all become 0, which
    // means once.
    interval_ = (repeating > 0 && std::isfinite(repeating)) ? repeating : 0;
    armLocked();
}

void DispatchSourceTimer::setEventHandler(DispatchBlock handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_)
        handler_ = std::move(handler);
}

void DispatchSourceTimer::setCancelHandler(DispatchBlock handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_)
        cancelHandler_ = std::move(handler);
}

void DispatchSourceTimer::activate() {
    std::lock_guard lock(mutex_);
    if (activated_)
        return;
    activated_ = true;
    --suspendCount_;
    armLocked();
}

void DispatchSourceTimer::resume() {
    std::lock_guard lock(mutex_);
    if (suspendCount_ == 0)
        fatalError("DispatchSourceTimer resumed more often than suspended");
    activated_ = true;
    --suspendCount_;
    armLocked();
}

void DispatchSourceTimer::suspend() {
    std::lock_guard lock(mutex_);
    suspendCount_ = checkedAdd(suspendCount_, 1L);
    // Makes an arming already queued stale; resume() arms anew from the stored deadline_.
    ++generation_;
}

void DispatchSourceTimer::cancel() {
    DispatchBlock cancelHandler;
    // Declared outside the lock's scope so that what the handler captured is destroyed with the
    // mutex free; a destructor that called back into this source would otherwise deadlock.
    DispatchBlock released;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        ++generation_;
        // Drops what the handler holds; a handler still running keeps its own copy.
        released = std::move(handler_);
        handler_ = nullptr;
        cancelHandler = std::move(cancelHandler_);
        cancelHandler_ = nullptr;
        if (handlerRunning_) {
            // Submitted when the running handler returns, never beside it.
            pendingCancelHandler_ = std::move(cancelHandler);
            return;
        }
    }
    if (cancelHandler)
        queue_->async(std::move(cancelHandler));
}

bool DispatchSourceTimer::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Call with mutex_ held. If one arming takes number 4 and a later one 5, the block that calls
// fire(4) finds generation_ at 5 and returns.
void DispatchSourceTimer::armLocked() {
    // Any earlier arming becomes stale.
    std::uint64_t generation = ++generation_;
    if (cancelled_ || suspendCount_ > 0 || deadline_.isDistantFuture())
        return;
    queue_->asyncAfter(deadline_, [weak = weak_from_this(), generation] {
        if (auto self = weak.lock())
            self->fire(generation);
    });
}

void DispatchSourceTimer::fire(std::uint64_t generation) {
    DispatchBlock handler;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || cancelled_ || suspendCount_ > 0)
            return;
        handler = handler_;
        handlerRunning_ = true;
    }
    if (handler)
        handler();
    std::unique_lock lock(mutex_);
    handlerRunning_ = false;
    if (pendingCancelHandler_) {
        DispatchBlock cancelHandler = std::move(pendingCancelHandler_);
        pendingCancelHandler_ = nullptr;
        lock.unlock();
        queue_->async(std::move(cancelHandler));
        return;
    }
    // Rescheduled, suspended or cancelled by the handler or meanwhile: that arming decides.
    if (generation != generation_)
        return;
    if (interval_ == 0) {
        // With no deadline left, a later suspend() and resume() arms nothing until schedule() sets
        // a new one.
        deadline_ = DispatchTime::distantFuture();
        return;
    }
    double now = DispatchTime::now().seconds;
    double next = deadline_.seconds + interval_;
    // Late: skip to the next point of the original grid. With deadline 10, period 3 and now 17,
    // missed is floor(7 / 3) = 2 and next is 10 + 3 * 3 = 19, not 20.
    if (next <= now) {
        double missed = std::floor((now - deadline_.seconds) / interval_);
        next = deadline_.seconds + (missed + 1) * interval_;
        // Rounding in the division can leave next at or just before now.
        if (next <= now)
            next += interval_;
    }
    deadline_ = DispatchTime{next};
    armLocked();
}

} // namespace plat
