#include "platform/dispatch/DispatchTime.hpp"

#include "platform/dispatch/Clock.hpp"

#include <cmath>

namespace plat {

DispatchTime DispatchTime::now() {
    return DispatchTime{currentClock()->now()};
}

DispatchTime operator+(DispatchTime time, double delay) {
    // A NaN delay would make a deadline that compares false with everything; treat it, like an
    // infinite one, as never.
    if (time.isDistantFuture() || std::isnan(delay) || delay == __builtin_inf())
        return DispatchTime::distantFuture();
    double sum = time.seconds + delay;
    if (!std::isfinite(sum))
        return sum > 0 ? DispatchTime::distantFuture() : DispatchTime{0};
    return DispatchTime{sum};
}

} // namespace plat
