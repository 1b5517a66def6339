#pragma once
// Greatest common divisor and least common multiple with truncated remainders, so signs
// follow the remainders: gcd(4, -6) is -2.

#include <cstdint>

namespace tz {

class TolvaneMath final {
public:
    TolvaneMath() = delete;

    // b must not be 0.
    static std::int64_t gcd(std::int64_t a, std::int64_t b);
    // (a * b) / gcd(a, b); b must not be 0 and a * b must fit.
    static std::int64_t lcm(std::int64_t a, std::int64_t b);
};

} // namespace tz
