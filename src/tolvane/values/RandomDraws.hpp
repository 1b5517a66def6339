#pragma once
// Random draws on Booleans, integers and floating-point numbers, all from the system random
// source (plat::systemRandom(), which tests may replace).
//
// Static operations of a standard type live in a namespace named after it (tz::Bool::coinToss,
// tz::Int::random_gauss); the generic ones take the type as a template argument
// (tz::randomPercentage<double>(), tz::randomPercentage<int>()).

#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/Bounds.hpp"

#include <concepts>
#include <cstdint>
#include <string>

namespace tz {

namespace Bool {
// Bit 17 of one word is 0.
bool coinToss();
// False when n < 1 (without drawing); else true with probability 1/n.
bool diceToss(std::int64_t n);
bool probabilityOneTo(std::int64_t n);
// r <= p with r drawn from the closed unit interval.
bool probability(double p);
bool probability_percent(double p);
} // namespace Bool

// A uniform draw from 0 ... 1 (both ends included), for floating-point and integer types.
template <class T>
requires std::floating_point<T> ||(std::integral<T> && !std::same_as<T, bool>)T random0to1() {
    return plat::randomInClosedRange<T>(T(0), T(1));
}

// A uniform draw from 0 ... 100 (both ends included).
template <class T>
requires std::floating_point<T> ||(std::integral<T> && !std::same_as<T, bool>)T randomPercentage() {
    return plat::randomInClosedRange<T>(T(0), T(100));
}

// The value or its negation, each with probability 1/2 (kept when bit 17 of the word is 0).
template <class T>
requires std::floating_point<T> || std::signed_integral<T> T randomSign(T value) {
    if (plat::randomBool())
        return value;
    if constexpr (std::floating_point<T>)
        return -value;
    else
        return plat::checkedMultiply<T>(value, T(-1));
}

// a + (b - a) * fraction, without clamping.
template <std::floating_point T>
T lerp(T fraction, T a, T b) {
    return a + (b - a) * fraction;
}

// A uniform draw from 0 ... value; a negative (or NaN) value stops the program.
inline float randomed(float value) {
    return plat::randomInClosedRange<float>(0.0f, value);
}
// A uniform draw from -value ... value.
inline float randomed_minus2Plus(float value) {
    return plat::randomInClosedRange<float>(-value, value);
}

template <std::integral T>
requires(!std::same_as<T, bool>) T randomed(T value) {
    return plat::randomInClosedRange<T>(T(0), value);
}

template <std::signed_integral T>
T randomed_minus2Plus(T value) {
    return plat::randomInClosedRange<T>(plat::checkedMultiply<T>(value, T(-1)), value);
}

// A decimal number of exactly n digits (no leading zero); 0 when n < 1. A number too long for
// the type stops the program.
template <std::integral T>
requires(!std::same_as<T, bool>) T randomOfLength(std::int64_t n) {
    if (n < 1)
        return T(0);
    static constexpr char digits[] = "0123456789";
    std::string text;
    text.reserve(static_cast<std::size_t>(n));
    text += digits[1 + plat::randomInRange<std::int64_t>(0, 9)];
    for (std::int64_t i = 1; i < n; ++i)
        text += digits[plat::randomInRange<std::int64_t>(0, 10)];
    const auto number = plat::parseInteger<T>(text);
    if (!number)
        fatal("random number of " + std::to_string(n) + " digits does not fit its type");
    return *number;
}

// The length drawn from lower ..< upper, then as randomOfLength.
template <std::integral T>
requires(!std::same_as<T, bool>) T randomOfLengthInRange(std::int64_t lower, std::int64_t upper) {
    return randomOfLength<T>(plat::randomInRange<std::int64_t>(lower, upper));
}

// The length drawn from lower ... upper, then as randomOfLength.
template <std::integral T>
requires(!std::same_as<T, bool>) T
    randomOfLengthInClosedRange(std::int64_t lower, std::int64_t upper) {
    return randomOfLength<T>(plat::randomInClosedRange<std::int64_t>(lower, upper));
}

// True with probability k/n: r from 1 ... n, r <= k. n must be at least 1.
bool coinToss(std::int64_t k, std::int64_t n);

// value * p / 100 in the type's arithmetic (overflow stops), truncating toward zero.
template <std::integral T>
requires(!std::same_as<T, bool>) T percentage(T value, T p) {
    return static_cast<T>(plat::checkedMultiply<T>(value, p) / T(100));
}

namespace Int {
// A uniform non-negative Int: one word shifted right by one bit.
std::int64_t random();
// x when bit 17 of the word is 1, -x when it is 0.
std::int64_t coinToss(std::int64_t x);
// 0 ... maxValue, normal around maxValue / 2 with standard deviation maxValue / (2 threshold),
// cut at threshold standard deviations (draws beyond are redrawn).
std::int64_t random_gauss(double threshold, std::int64_t maxValue);
// The same distribution with the draws beyond the band piled onto 0 and maxValue.
std::int64_t random_gaussCollectOverflowValues(double threshold, std::int64_t maxValue);
} // namespace Int

} // namespace tz
