#pragma once
// Sleeps of the current task, a forever-loop task and cancel-and-wait.
//
// - q::ration sleeps on the continuous clock and swallows a cancellation (it returns early).
// - Task_sleep(seconds) truncates seconds * 1e9 to whole nanoseconds; Task_sleep_milliTolerance
//   sleeps until now + seconds with a tolerance of 1 ms. Both fail with CancellationError when
//   the task is cancelled before or during the sleep.
// - Seconds that are negative, zero or NaN sleep not at all (the failing sleeps still report a
//   cancellation); infinite seconds, or more nanoseconds than 64 bits hold, sleep until the task
//   is cancelled.
// - Task_sleep_hard_yielding blocks its thread for zentel steps of a 100 ms thread sleep and a
//   yield (none for zentel <= 0), never looking at cancellation.
// - Task_sleep_dispatched waits for a one-shot dispatch timer on the default global queue, its
//   whole time, whatever the task's cancellation; the interval never stops the program. The
//   timer is kept in a process-wide store until shortly after it fired.
// - Task_delayed starts a forever loop: after the optional delay it calls operation(round) with
//   round 0, 1, 2 ..., pausing `every` after each call returns, until it finds itself cancelled
//   before a call; then it logs "Cancelled forever loop taske at round <calls made>." at debug
//   level (category "Task"). Cancellation during a pause or the delay only shortens it.

#include "platform/dispatch/DispatchTimeInterval.hpp"
#include "platform/runtime/Date.hpp"
#include "platform/tasks/Tasks.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tz {

namespace q {
plat::Async<void> ration(plat::Duration duration);
plat::Async<void> ration(double seconds);
} // namespace q

plat::Async<void> Task_sleep(double seconds);
plat::Async<void> Task_sleep_milliTolerance(double seconds);
plat::Async<void> Task_sleep_hard_yielding(std::int64_t zentel);
plat::Async<void> Task_sleep_dispatched(plat::DispatchTimeInterval interval);

plat::Task<void> Task_delayed(std::optional<plat::Duration> delayed, plat::Duration every,
                              std::optional<plat::TaskPriority> priority,
                              std::function<plat::Async<void>(std::int64_t)> operation);

// Cancels the task and waits for its end.
plat::Async<void> cancelAndGetValue(plat::Task<void> task);

namespace detail {
// The timers the dispatched sleeps keep alive, for tests.
plat::Async<std::size_t> retainedTimerCount();
} // namespace detail

} // namespace tz
