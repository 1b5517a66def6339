/*
 * Offers several ways to hold up the current task for a time, and a repeating task built on one of
 * them. They differ chiefly in what a cancellation does: sleepFor() lets the CancellationError
 * through, sleepSwallowingCancellation() turns it into an early return, and the dispatched and the
 * hard yielding sleeps do not look at it. The dispatched sleep takes its timer from a process-wide
 * actor, which holds it until a separate task removes it after firing.
 */
#include "tolvane/system/TaskTolvane.hpp"

#include "platform/dispatch/DispatchSourceTimer.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/UUID.hpp"
#include "platform/tasks/Actor.hpp"
#include "platform/tasks/Continuation.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <utility>

namespace tz {

namespace {

const plat::Logger& lok() {
    static const plat::Logger logger = tolvaneLogger("Task");
    return logger;
}

// Sleeps until the deadline; an infinite one until cancelled.
plat::Async<void> sleepFor(plat::Duration duration) {
    auto deadline = plat::ContinuousClock::now() + duration;
    auto op = plat::task::sleepUntil(deadline);
    co_await op;
}

// For callers that want a cancellation to shorten the wait without an exception; they have to
// check isCancelled() themselves to learn of it, as the loop in Task_delayed() does.
plat::Async<void> sleepSwallowingCancellation(plat::Duration duration) {
    if (!(duration.seconds > 0))
        co_return;
    auto op = sleepFor(duration);
    try {
        co_await op;
    } catch (const plat::CancellationError&) {
    }
}

// Holds each timer under a token, so that an event handler can have its timer dropped without
// referring to it. The map is touched only inside run(), on the actor, and therefore needs no
// lock.
class RetainedTimersStore final : public plat::Actor {
public:
    RetainedTimersStore()
        : Actor("tolvane.RetainedTimersStore") {}

    plat::Async<std::pair<std::shared_ptr<plat::DispatchSourceTimer>, plat::UUID>> makeTimer() {
        return run([this] {
            auto token = plat::UUID();
            auto timer = plat::DispatchSourceTimer::make();
            retainedTimers_[token] = timer;
            return std::pair{timer, token};
        });
    }

    // An ordinary function, because the timer's event handler cannot await. The removal runs in
    // its own task, so the entry can outlast this call.
    void clearTimer_ni(plat::UUID token) {
        plat::Task<void> removal([this, token]() -> plat::Async<void> {
            auto op = run([this, token] { retainedTimers_.erase(token); });
            co_await op;
        });
    }

    plat::Async<std::size_t> count() {
        return run([this] { return retainedTimers_.size(); });
    }

private:
    std::map<plat::UUID, std::shared_ptr<plat::DispatchSourceTimer>> retainedTimers_;
};

RetainedTimersStore& timersStore() {
    // Never released, like the timers of sleeps that never fire.
    static auto* store = new RetainedTimersStore();
    return *store;
}

} // namespace

namespace q {

plat::Async<void> ration(plat::Duration duration) {
    auto op = sleepSwallowingCancellation(duration);
    co_await op;
}

plat::Async<void> ration(double seconds) {
    // The way through microseconds does not cut to whole ones: 0.25 s becomes 250000 and then 0.25
    // again.
    const double microseconds = seconds * 1'000'000;
    auto op = sleepSwallowingCancellation(plat::Duration{microseconds / 1'000'000});
    co_await op;
}

} // namespace q

plat::Async<void> Task_sleep(double seconds) {
    const double nanoseconds = seconds * 1'000'000'000;
    // Anything below one whole nanosecond would be cut to zero, and NaN fails the comparison too;
    // such calls only report a cancellation.
    if (!(nanoseconds >= 1)) {
        plat::task::checkCancellation();
        co_return;
    }
    // The constant is 2^64, the first value that uint64_t cannot hold and that must not reach the
    // cast below. 2e10 seconds make 2e19 nanoseconds, which is more, and so take this branch.
    if (!(nanoseconds < 18446744073709551616.0)) {
        auto op = sleepFor(plat::Duration{__builtin_inf()});
        co_await op;
        co_return;
    }
    auto op = plat::task::sleep(static_cast<std::uint64_t>(nanoseconds));
    co_await op;
}

plat::Async<void> Task_sleep_milliTolerance(double seconds) {
    if (!(seconds > 0)) {
        plat::task::checkCancellation();
        co_return;
    }
    auto deadline = plat::ContinuousClock::now() + plat::Duration{seconds};
    auto op = plat::task::sleepUntil(deadline, plat::Duration::milliseconds(1));
    co_await op;
}

plat::Async<void> Task_sleep_hard_yielding(std::int64_t zentel) {
    for (std::int64_t step = 0; step < zentel; ++step) {
        // Holds the thread itself, so other tasks can get it only at the yield; a zentel of 5
        // takes at least half a second.
        std::this_thread::sleep_for(std::chrono::microseconds(100'000));
        auto y = plat::task::yield();
        co_await y;
    }
}

plat::Async<void> Task_sleep_dispatched(plat::DispatchTimeInterval interval) {
    // A timer that never fires would leave the continuation below without a resume and the task
    // waiting for good.
    if (interval.isNever())
        plat::fatalError("Task.sleep_dispatched: the interval never gives a wait without end");
    auto& store = timersStore();
    auto made = store.makeTimer();
    auto [timer, token] = co_await made;
    // The infinite repeat interval makes the timer fire once, which matters because a checked
    // continuation must be resumed exactly once.
    timer->schedule(plat::DispatchTime::now() + interval, __builtin_inf(), 0);
    auto wait = plat::withCheckedThrowingContinuation<void>(
        "sleep_dispatched(_:)", [timer = timer, token = token](plat::CheckedContinuation<void> c) {
            // Captures the token and not the timer, since a timer owned by its own handler would
            // be a reference cycle. The handler must be in place before activate(), or a short
            // interval could run out without it.
            timer->setEventHandler([c, token] {
                c.resume();
                timersStore().clearTimer_ni(token);
            });
            timer->activate();
        });
    co_await wait;
    // Gives up this coroutine's reference; the store's entry goes separately through
    // clearTimer_ni().
    timer = nullptr;
}

plat::Task<void> Task_delayed(std::optional<plat::Duration> delayed, plat::Duration every,
                              std::optional<plat::TaskPriority> priority,
                              std::function<plat::Async<void>(std::int64_t)> operation) {
    return plat::Task<void>(
        priority, [delayed, every, operation = std::move(operation)]() -> plat::Async<void> {
            if (delayed) {
                auto pause = sleepSwallowingCancellation(*delayed);
                co_await pause;
            }
            std::int64_t round = 0;
            while (!plat::task::isCancelled()) {
                auto run = operation(round);
                co_await run;
                auto pause = sleepSwallowingCancellation(every);
                co_await pause;
                // Raised after the pause, so that at the end it equals the calls made: a
                // cancellation in the pause after round 2 logs 3.
                ++round;
            }
            lok().debug("Cancelled forever loop taske at round %ld.", round);
        });
}

plat::Async<void> cancelAndGetValue(plat::Task<void> task) {
    task.cancel();
    // Nothing is caught here, so an exception the task ended with reaches the caller.
    auto end = task.value();
    co_await end;
}

namespace detail {

// A snapshot: removals run as tasks of their own, so a timer that has just fired may still be
// counted.
plat::Async<std::size_t> retainedTimerCount() {
    auto op = timersStore().count();
    co_return co_await op;
}

} // namespace detail

} // namespace tz
