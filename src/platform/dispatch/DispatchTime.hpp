#pragma once
// A point on the current clock's monotonic scale (see Clock.hpp), in seconds.
// Adding a delay that is not finite, or so large that it leaves the scale, gives
// distantFuture(): a deadline that never comes.

#include <compare>

namespace plat {

struct DispatchTime {
    double seconds = 0;

    static DispatchTime now();
    static constexpr DispatchTime distantFuture() { return DispatchTime{__builtin_inf()}; }
    constexpr bool isDistantFuture() const { return seconds == __builtin_inf(); }

    friend DispatchTime operator+(DispatchTime time, double delay);
    friend DispatchTime operator-(DispatchTime time, double delay) { return time + -delay; }
    // Seconds from other to this time.
    friend constexpr double operator-(DispatchTime time, DispatchTime other) {
        return time.seconds - other.seconds;
    }

    friend constexpr bool operator==(DispatchTime, DispatchTime) = default;
    friend constexpr auto operator<=>(DispatchTime, DispatchTime) = default;
};

} // namespace plat
