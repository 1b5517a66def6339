#pragma once
// Simulated time for tests of code that sleeps: whenever no job of the task runtime runs, the
// virtual clock jumps to the earliest deadline a task sleeps for. Work that waits for other
// sources (dispatch timers, other threads) is not seen; move the clock by hand for it.

#include "platform/dispatch/Clock.hpp"

#include <cstddef>
#include <functional>

namespace plat::tasks_testing {

// Whether done() became true before the real time-out.
bool runVirtualTimeUntil(VirtualClock& clock, const std::function<bool()>& done,
                         double realTimeoutSeconds = 60);
// Jobs of the runtime submitted and not yet finished.
std::size_t runningJobs();

} // namespace plat::tasks_testing
