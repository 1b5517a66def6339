#pragma once
// Degrees and radians, in the value's own floating-point type and with that type's pi.

#include "platform/runtime/TextForms.hpp"

#include <concepts>
#include <cstdint>

namespace tz {

namespace detail {
template <std::floating_point T>
constexpr T pi() {
    if constexpr (std::same_as<T, float>)
        return plat::floatPi;
    else
        return static_cast<T>(plat::doublePi);
}
} // namespace detail

template <std::floating_point T>
T asRadians(T value) {
    return (value * detail::pi<T>()) / T(180);
}

template <std::floating_point T>
T asDegrees(T value) {
    return (value * T(180)) / detail::pi<T>();
}

inline double asRadians(std::int64_t value) {
    return (static_cast<double>(value) * plat::doublePi) / 180.0;
}
inline double asDegrees(std::int64_t value) {
    return (static_cast<double>(value) * 180.0) / plat::doublePi;
}
// In single precision.
inline float asRadiansf(std::int64_t value) {
    return (static_cast<float>(value) * plat::floatPi) / 180.0f;
}
inline float asRadiansf(double value) {
    return (static_cast<float>(value) * plat::floatPi) / 180.0f;
}

} // namespace tz
