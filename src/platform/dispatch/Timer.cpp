/*
 * Keeps a timer's deadline and block, runs the block on request or when a run loop finds it due,
 * and then re-arms or invalidates the timer. fire() and fireIfDue() both go through runBlock(),
 * which lets one call of the block run at a time. The block and the loop are called without mutex_
 * held: RunLoop locks itself first and the timer second, so the opposite order could deadlock.
 */
#include "platform/dispatch/Timer.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/InvokeOrStop.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/runtime/Fatal.hpp"

#include <cmath>

namespace plat {

namespace {

double sanitizedInterval(double interval) {
    // The comparison is false for NaN too. A positive interval keeps the division in runBlock()
    // away from zero.
    return interval > 0 ? interval : 0.0001;
}

} // namespace

Timer::Timer(PassKey, double interval, bool repeats, Block block)
    : interval_(sanitizedInterval(interval))
    , repeats_(repeats)
    , fireDate_(currentClock()->now() + interval_)
    , block_(std::make_shared<const Block>(std::move(block))) {
    precondition(*block_ != nullptr, "a timer needs a block");
}

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Block block) {
    return std::make_shared<Timer>(PassKey{}, interval, repeats, std::move(block));
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = make(interval, repeats, std::move(block));
    RunLoop::current()->add(timer);
    return timer;
}

void Timer::fire() {
    runBlock(false);
}

bool Timer::fireIfDue(double now) {
    {
        std::lock_guard lock(mutex_);
        if (!valid_ || firing_ || fireDate_ > now)
            return false;
    }
    runBlock(true);
    return true;
}

void Timer::runBlock(bool fromLoop) {
    double scheduledFor;
    std::shared_ptr<const Block> block;
    {
        std::lock_guard lock(mutex_);
        if (!valid_ || firing_)
            return;
        firing_ = true;
        // Compared with fireDate_ afterwards: if the block set another date, that one stands.
        scheduledFor = fireDate_;
        block = block_;
    }
    detail::invokeOrStop("a timer block", [&] { (*block)(*this); });
    bool expired = false;
    {
        std::lock_guard lock(mutex_);
        firing_ = false;
        if (!valid_)
            return;
        if (!repeats_) {
            expired = true;
        } else if (fromLoop && fireDate_ == scheduledFor) {
            // Next deadline from the previous one, so the period does not drift.
            double now = currentClock()->now();
            double next = scheduledFor + interval_;
            if (next <= now) {
                // Due at 10 with interval 2 and now 15: floor(5 / 2) is 2, so next is 10 + 3 * 2 =
                // 16. The test below makes up for rounding.
                double missed = std::floor((now - scheduledFor) / interval_);
                next = scheduledFor + (missed + 1) * interval_;
                if (next <= now)
                    next += interval_;
            }
            fireDate_ = next;
        }
    }
    if (expired)
        invalidate();
}

void Timer::invalidate() {
    std::shared_ptr<RunLoop> loop;
    // Let go after the lock, because destroying the block can run code that calls this timer
    // again.
    std::shared_ptr<const Block> released;
    {
        std::lock_guard lock(mutex_);
        if (!valid_)
            return;
        valid_ = false;
        // A running block keeps its own reference until it returns.
        released = std::move(block_);
        loop = loop_.lock();
    }
    if (loop)
        loop->removeTimer(this);
}

bool Timer::isValid() const {
    return valid_;
}

double Timer::fireDate() const {
    std::lock_guard lock(mutex_);
    return fireDate_;
}

void Timer::setFireDate(double date) {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        fireDate_ = date;
        loop = loop_.lock();
    }
    // The loop may be sleeping towards the old date, so it must wake to see an earlier one.
    if (loop)
        loop->wake();
}

double Timer::timeInterval() const {
    return repeats_ ? interval_ : 0;
}

double Timer::tolerance() const {
    std::lock_guard lock(mutex_);
    return tolerance_;
}

void Timer::setTolerance(double tolerance) {
    std::lock_guard lock(mutex_);
    tolerance_ = tolerance >= 0 ? tolerance : 0;
}

} // namespace plat
