// The host clock: monotonic nanoseconds with a 1 / 1 timebase, and the wall clock since 2001.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/runtime/Date.hpp"
#include "platform/runtime/HostClock.hpp"

using namespace plat;

namespace {

TEST(HostClock, TicksAreMonotonicNanoseconds) {
    mach_timebase_info_data_t info{0, 0};
    EXPECT_EQ(mach_timebase_info(&info), 0);
    EXPECT_EQ(info.numer, 1u);
    EXPECT_EQ(info.denom, 1u);
    const std::uint64_t t0 = mach_absolute_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t t1 = mach_absolute_time();
    ASSERT_GT(t1, t0);
    // 20 ms of sleep: at least 20e6 ticks, and not seconds of them.
    EXPECT_GE(t1 - t0, 20'000'000u);
    EXPECT_LT(t1 - t0, 2'000'000'000u);
}

TEST(HostClock, AbsoluteTimeCountsFromTheReferenceDate) {
    const double now = CFAbsoluteTimeGetCurrent();
    EXPECT_NEAR(now, Date::now().timeIntervalSinceReferenceDate, 1.0);
    // Later than 2024-01-01 (725,846,400 s after the reference date).
    EXPECT_GT(now, 725'846'400.0);
}

} // namespace
