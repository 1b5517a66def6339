/*
 * Turns an integer counter into a periodic float. Each helper goes through phase, which wraps in
 * checked 64-bit integers and hands on only the remainder, so a large k costs no float precision;
 * the helpers then shape that remainder into a ramp, a triangle or a wave.
 */
#include "saver/metal/PhaseHelpers.hpp"

#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace floxwyn {

namespace {

constexpr float pi = plat::floatPi;
constexpr float twoPi = 2 * plat::floatPi;

// r = (c + k × b) mod a.
std::int64_t phase(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    plat::precondition(a != 0, "a phase of period 0");
    // k = 7, a = 10, b = 2, c = 1 give 15 % 10 = 5, half a period. A negative sum gives a
    // remainder of 0 or below.
    return plat::checkedAdd(c, plat::checkedMultiply(k, b)) % a;
}

float fraction(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return static_cast<float>(phase(k, a, b, c)) / static_cast<float>(a);
}

} // namespace

float perc(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return fraction(k, a, b, c);
}

float perc_n(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return 2 * (fraction(k, a, b, c) - 0.5f);
}

float perc_bounce(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    // For a = 4 the phases 0, 1, 2, 3 give 1, 0.5, 0, 0.5.
    return std::fabs(2 * (fraction(k, a, b, c) - 0.5f));
}

float perc_sin(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return std::sin(static_cast<float>(phase(k, a, b, c)) * twoPi / static_cast<float>(a));
}

float perc_cos(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return std::cos(static_cast<float>(phase(k, a, b, c)) * twoPi / static_cast<float>(a));
}

float perc_sin01(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return 0.5f * perc_sin(k, a, b, c) + 0.5f;
}

float perc_cos01(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    return 0.5f * perc_cos(k, a, b, c) + 0.5f;
}

float perc_sin01_half(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    // Half the angle of perc_sin, so a phase from 0 up to a stays on the positive arch of the
    // sine.
    return std::sin(static_cast<float>(phase(k, a, b, c)) * pi / static_cast<float>(a));
}

float perc_cos01_half(std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t c) {
    // Jumps back to 1 at the wrap: for a = 4, phase 3 gives about 0.15 and the next phase is 0
    // again.
    return 0.5f * std::cos(static_cast<float>(phase(k, a, b, c)) * pi / static_cast<float>(a)) +
           0.5f;
}

} // namespace floxwyn
