#pragma once
// The host clock: the platform's absolute time in ticks, its timebase, and the wall clock in
// seconds since the reference date. Ticks are nanoseconds of the monotonic clock
// (std::chrono::steady_clock), so the timebase is 1 / 1: callers that convert with
// numer / denom × 1e-6 get milliseconds.

#include <cstdint>

namespace plat {

// Monotonic nanoseconds since an arbitrary start; never runs backwards.
std::uint64_t mach_absolute_time();

struct mach_timebase_info_data_t {
    std::uint32_t numer = 1;
    std::uint32_t denom = 1;
};
// Fills in the timebase (always 1 / 1) and returns 0 (success).
int mach_timebase_info(mach_timebase_info_data_t* info);

// Seconds since 2001-01-01 00:00:00 UTC, from the system's wall clock (it may jump).
using CFAbsoluteTime = double;
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

} // namespace plat
