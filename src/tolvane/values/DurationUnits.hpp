/*
 * Turns a count of minutes, hours, days or years into seconds, multiplying step by step in T and
 * converting to double last.
 */
#pragma once
// Whole-unit durations; the multiplication happens in the argument's integer type and stops
// on overflow.

#include "platform/runtime/Date.hpp"
#include "platform/runtime/Fatal.hpp"

#include <concepts>

namespace tz {

template <std::integral T>
plat::Duration durationMinutes(T n) {
    // The range of T is the limit: an 8-bit signed n of 2 gives 120, but 3 would need 180 and
    // stops.
    return plat::Duration{static_cast<double>(plat::checkedMultiply<T>(n, T(60)))};
}

template <std::integral T>
plat::Duration durationHours(T n) {
    return plat::Duration{
        static_cast<double>(plat::checkedMultiply<T>(plat::checkedMultiply<T>(n, T(60)), T(60)))};
}

template <std::integral T>
plat::Duration durationDays(T n) {
    const T hours = plat::checkedMultiply<T>(plat::checkedMultiply<T>(n, T(60)), T(60));
    return plat::Duration{static_cast<double>(plat::checkedMultiply<T>(hours, T(24)))};
}

template <std::integral T>
plat::Duration durationYears(T n) {
    const T hours = plat::checkedMultiply<T>(plat::checkedMultiply<T>(n, T(60)), T(60));
    const T days = plat::checkedMultiply<T>(hours, T(24));
    // A year is a flat 365 days, 31,536,000 seconds, so a 32-bit signed n can reach 68 but not 69.
    return plat::Duration{static_cast<double>(plat::checkedMultiply<T>(days, T(365)))};
}

} // namespace tz
