#pragma once
// Keeping values inside bounds.

#include "tolvane/system/Fatal.hpp"

namespace tz {

// lower <= value <= upper (both ends included).
template <class T>
bool isInRange(const T& value, const T& lower, const T& upper) {
    return lower <= value && value <= upper;
}

// The value kept inside the closed range lower ... upper; lower must not exceed upper.
template <class T>
T clamped(const T& value, const T& lower, const T& upper) {
    precondition(!(upper < lower), "Range requires lowerBound <= upperBound");
    const T& raised = value < lower ? lower : value;
    return upper < raised ? upper : raised;
}

template <class T>
void clamp(T& value, const T& lower, const T& upper) {
    value = clamped(value, lower, upper);
}

// Note the order: the value is the middle argument.
template <class T>
bool tzIfValueWithin(const T& lower, const T& value, const T& upper) {
    return lower <= value && value <= upper;
}

// Raised to lower, then lowered to upper: upper wins when lower > upper.
template <class T>
T tzLimitValue(const T& value, const T& lower, const T& upper) {
    const T& raised = value < lower ? lower : value;
    return upper < raised ? upper : raised;
}

} // namespace tz
