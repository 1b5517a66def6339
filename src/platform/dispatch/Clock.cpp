/*
 * Holds the process-wide current clock and the two clocks that can stand in it. Readers take a
 * shared_ptr copy from a mutex-guarded slot, so a clock stays alive while in use even if an
 * override replaces it. Whatever moves a virtual clock or swaps the slot then calls
 * clockDidChange(), which wakes the delay thread and the main run loop to look at their deadlines
 * again.
 */
#include "platform/dispatch/Clock.hpp"

#include "platform/dispatch/DelayScheduler.hpp"
#include "platform/dispatch/RunLoop.hpp"
#include "platform/runtime/Fatal.hpp"

#include <chrono>
#include <cmath>

namespace plat {

namespace {

std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: threads may still read the clock while the process exits.
std::shared_ptr<Clock>& clockSlot() {
    static auto* slot = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *slot;
}

} // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::skipTo(double time) {
    {
        std::lock_guard lock(mutex_);
        // Written this way round so that NaN is turned away too; an equal time wakes nobody.
        if (!(time > now_))
            return;
        now_ = time;
    }
    // Called after the lock is released: the delay thread reads the clock while holding its own
    // mutex, and waking it takes that mutex, so notifying under the clock's lock could deadlock.
    detail::clockDidChange();
}

void VirtualClock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        fatalError("a virtual clock only moves forward by a finite step");
    {
        std::lock_guard lock(mutex_);
        now_ += seconds;
    }
    detail::clockDidChange();
}

std::shared_ptr<Clock> currentClock() {
    std::lock_guard lock(clockMutex());
    return clockSlot();
}

ScopedClockOverride::ScopedClockOverride(std::shared_ptr<Clock> clock) {
    precondition(clock != nullptr, "a clock override needs a clock");
    {
        std::lock_guard lock(clockMutex());
        previous_ = std::exchange(clockSlot(), std::move(clock));
    }
    detail::clockDidChange();
}

ScopedClockOverride::~ScopedClockOverride() {
    {
        std::lock_guard lock(clockMutex());
        // Puts back what this object replaced, so overrides must end in the reverse order of their
        // start.
        clockSlot() = std::move(previous_);
    }
    detail::clockDidChange();
}

namespace detail {

void clockDidChange() {
    DelayScheduler::wakeIfStarted();
    RunLoop::wakeMainIfCreated();
}

} // namespace detail

} // namespace plat
