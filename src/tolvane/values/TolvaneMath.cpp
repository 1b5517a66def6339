/*
 * Euclid's algorithm on checked integers, with lcm built on gcd.
 */
#include "tolvane/values/TolvaneMath.hpp"

#include "platform/runtime/Fatal.hpp"

namespace tz {

std::int64_t TolvaneMath::gcd(std::int64_t a, std::int64_t b) {
    // For gcd(4, -6) the remainders are 4, -2 and 0, and the last divisor, -2, is the result.
    do {
        const std::int64_t r = plat::checkedRemainder(a, b);
        a = b;
        b = r;
    } while (b != 0);
    return a;
}

std::int64_t TolvaneMath::lcm(std::int64_t a, std::int64_t b) {
    const std::int64_t product = plat::checkedMultiply(a, b);
    return plat::checkedDivide(product, gcd(a, b));
}

} // namespace tz
