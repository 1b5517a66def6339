/*
 * Reads monotonic ticks from the steady clock and wall time from Date, so the two cannot be
 * subtracted from each other.
 */
#include "platform/runtime/HostClock.hpp"

#include <chrono>

#include "platform/runtime/Date.hpp"

namespace plat {

std::uint64_t mach_absolute_time() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

int mach_timebase_info(mach_timebase_info_data_t* info) {
    // With a null pointer nothing is written, yet 0 is returned.
    if (info != nullptr) {
        *info = mach_timebase_info_data_t{1, 1};
    }
    return 0;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    return Date::now().timeIntervalSinceReferenceDate;
}

} // namespace plat
