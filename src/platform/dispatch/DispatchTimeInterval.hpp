/*
 * Holds a delay as a unit and a whole count, and converts it to seconds as a double for adding to
 * a DispatchTime. The never unit converts to infinity, which that addition turns into
 * distantFuture().
 */
#pragma once
// A dispatch time interval: a whole number of seconds, milliseconds, microseconds or
// nanoseconds, or never.

#include "platform/dispatch/DispatchTime.hpp"

#include <cstdint>

namespace plat {

struct DispatchTimeInterval {
    enum class Unit { seconds, milliseconds, microseconds, nanoseconds, never };
    // A default-constructed interval is never, not zero.
    Unit unit = Unit::never;
    std::int64_t count = 0;

    static constexpr DispatchTimeInterval seconds(std::int64_t n) { return {Unit::seconds, n}; }
    static constexpr DispatchTimeInterval milliseconds(std::int64_t n) {
        return {Unit::milliseconds, n};
    }
    static constexpr DispatchTimeInterval microseconds(std::int64_t n) {
        return {Unit::microseconds, n};
    }
    static constexpr DispatchTimeInterval nanoseconds(std::int64_t n) {
        return {Unit::nanoseconds, n};
    }
    static constexpr DispatchTimeInterval never() { return {Unit::never, 0}; }

    constexpr bool isNever() const { return unit == Unit::never; }
    // Infinite for never.
    constexpr double inSeconds() const {
        // milliseconds(1500) gives 1500 / 1e3 = 1.5. Counts beyond 2^53 may be rounded, as a
        // double cannot hold them all exactly.
        switch (unit) {
        case Unit::seconds:
            return static_cast<double>(count);
        case Unit::milliseconds:
            return static_cast<double>(count) / 1e3;
        case Unit::microseconds:
            return static_cast<double>(count) / 1e6;
        case Unit::nanoseconds:
            return static_cast<double>(count) / 1e9;
        case Unit::never:
            break;
        }
        return __builtin_inf();
    }

    // Compares unit and count, not length: seconds(1) and milliseconds(1000) are unequal.
    friend constexpr bool operator==(DispatchTimeInterval, DispatchTimeInterval) = default;
};

inline DispatchTime operator+(DispatchTime time, DispatchTimeInterval interval) {
    return time + interval.inSeconds();
}

} // namespace plat
