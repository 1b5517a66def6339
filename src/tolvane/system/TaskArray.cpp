/*
 * Starts, lists, cancels and awaits background tasks, and chains blocks so that they run one at a
 * time. In TaskArray the loop form of append() wraps the operation in a coroutine and hands it to
 * the priority form, which creates the task and lists it under the lock. Waiting and cancelling
 * work on a copy of the list, so the lock is not held meanwhile. TaskQueue keeps no list: it
 * remembers the last task, and each new task awaits the one before it.
 */
#include "tolvane/system/TaskArray.hpp"

#include "platform/foundation/DurationFormat.hpp"
#include "tolvane/console/LoggerTolvane.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include <utility>

namespace tz {

namespace {

const plat::Logger& lok() {
    static const plat::Logger logger = tolvaneLogger("TaskArray");
    return logger;
}

// A forever loop's pause; a cancellation only ends it early.
plat::Async<void> pause(plat::Duration duration) {
    // Written as a negation so that NaN counts as no pause, like zero and negative values.
    if (!(duration.seconds > 0))
        co_return;
    auto op = plat::task::sleepUntil(plat::ContinuousClock::now() + duration);
    try {
        co_await op;
    } catch (const plat::CancellationError&) {
    }
}

} // namespace

// Members are initialised in the order of their declaration, so startInstant must stay declared
// before lapInstant, which copies it.
OngoingTaskInfo::OngoingTaskInfo(std::optional<std::string> code)
    : code(std::move(code))
    , startInstant(plat::ContinuousClock::now())
    , lapInstant(startInstant) {}

// The loop calls this before each run, so a lap covers the previous run and the pause after it:
// runs beginning at 0 s and 7 s give the second a lapDuration of 7 s.
plat::Duration OngoingTaskInfo::advance() {
    const auto now = plat::ContinuousClock::now();
    lapDuration = now - lapInstant;
    lapInstant = now;
    ++runde;
    return lapDuration;
}

std::string OngoingTaskInfo::desc() const {
    // Taken at the call and not at the last advance(), so the time shown goes on growing within a
    // run.
    const auto elapsed = plat::ContinuousClock::now() - startInstant;
    return (code ? "ogi." + *code + "(" : std::string("ogi(")) +
           plat::formatDurationHourMinuteSecond(elapsed.seconds) + ", round " +
           std::to_string(runde) + ")";
}

TaskArray::TaskArray(std::string code)
    : code_(std::move(code)) {}

void TaskArray::append(plat::Task<void> task) {
    std::lock_guard lock(mutex_);
    _tasks.push_back(std::move(task));
}

void TaskArray::append(std::optional<plat::TaskPriority> priority,
                       std::function<plat::Async<void>()> operation) {
    // The closure takes over the operation, because the task can run on after this call has
    // returned.
    plat::Task<void> task(priority, [operation = std::move(operation)]() -> plat::Async<void> {
        auto op = operation();
        co_await op;
    });
    append(std::move(task));
}

void TaskArray::append(std::optional<plat::Duration> delayed, plat::Duration every,
                       std::optional<plat::TaskPriority> priority, std::optional<std::string> code,
                       std::function<plat::Async<void>(OngoingTaskInfo)> operation) {
    const std::string label = code ? "'" + *code + "'" : std::string("<unnamed>");
    lok().debug("Appending forever loop operation %s.", label);
    append(priority,
           [delayed, every, code, label, operation = std::move(operation)]() -> plat::Async<void> {
               if (delayed) {
                   auto wait = pause(*delayed);
                   co_await wait;
               }
               // Made after the initial delay, so the elapsed time and the first lap leave the
               // delay out.
               OngoingTaskInfo info(code);
               // Cancellation is checked only between runs: pause() swallows it and returns early,
               // then this test ends the loop. An exception from the operation leaves the loop at
               // once and skips the closing log line.
               while (!plat::task::isCancelled()) {
                   info.advance();
                   auto run = operation(info);
                   co_await run;
                   auto wait = pause(every);
                   co_await wait;
               }
               // A loop cancelled during its initial delay logs round 0, as advance() was not
               // reached.
               lok().debug("Cancelled forever loop operation %s at round %ld.", label, info.runde);
           });
}

void TaskArray::cancelAll() {
    for (const auto& task : tasks())
        task.cancel();
}

std::vector<plat::Task<void>> TaskArray::tasks() const {
    std::lock_guard lock(mutex_);
    // A copy, so callers can go through it without the lock; tasks appended later are not in it.
    return _tasks;
}

plat::Async<void> TaskArray::waitForListed() {
    auto listed = tasks();
    auto wait = plat::withTaskCancellationHandler(
        [listed]() -> plat::Async<void> {
            // Awaiting one after the other is enough, since the wait as a whole lasts until the
            // slowest task has ended.
            for (const auto& task : listed) {
                auto end = task.value();
                try {
                    co_await end;
                } catch (...) {
                    // Only the end counts.
                }
            }
        },
        [this] {
            // The handler uses this, so the array must outlive the wait. cancelAll() reads the
            // list afresh and so also reaches tasks appended after the wait began, though those
            // are not awaited.
            trace_print(lok(), "Cancelled task array '" + code_ + "'.");
            cancelAll();
        });
    co_await wait;
}

plat::Async<void> TaskArray::waitForAll() {
    auto op = waitForListed();
    co_await op;
}

// A task that ignores its cancellation keeps this waiting until it ends by itself.
plat::Async<void> TaskArray::cancelAndWaitForAll() {
    cancelAll();
    auto op = waitForListed();
    co_await op;
}

TaskQueue::TaskQueue(std::optional<plat::Task<void>> previousTask)
    : Actor("tolvane.TaskQueue")
    , previousTask_(std::move(previousTask)) {}

plat::Async<void> TaskQueue::append(std::function<plat::Async<void>()> block) {
    // Taking the old task and storing the new one happen in one step on the actor, so two appends
    // cannot end up with the same predecessor.
    auto op = run([this, block = std::move(block)] {
        auto previous = std::exchange(previousTask_, std::nullopt);
        previousTask_.emplace([previous, block]() -> plat::Async<void> {
            if (previous) {
                auto end = previous->value();
                try {
                    co_await end;
                } catch (...) {
                    // The next block runs however the one before ended.
                }
            }
            auto run = block();
            std::exception_ptr failure;
            try {
                co_await run;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                lok().error("TaskQueue block failed: %{public}s", properDescription(failure));
                // Rethrown so that this task itself ends as failed; the block after it swallows
                // the exception at its await.
                std::rethrow_exception(failure);
            }
        });
    });
    co_await op;
}

} // namespace tz
