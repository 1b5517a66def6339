/*
 * Provides ring steps, counters, fitting sums and keycap texts on 64-bit integers.
 * moduloedIncrease builds on moduloedIncreased, and divide2 and width2 share the same pitch, one
 * object plus one padding.
 */
#include "tolvane/values/IntHelpers.hpp"

#include <cmath>

namespace tz {

std::int64_t moduloedIncreased(std::int64_t value, std::int64_t step, std::int64_t modulo) {
    precondition(step != 0, "step must not be 0");
    precondition(modulo >= 1, "modulo must be at least 1");
    const std::int64_t sum = plat::checkedAdd(value, step);
    if (sum >= 0 && sum < modulo)
        return sum;
    if (sum >= modulo)
        return sum % modulo;
    // The remainder of a negative sum lies in -(modulo - 1) ... 0.
    return (modulo + sum % modulo) % modulo;
}

bool moduloedIncrease(std::int64_t& value, std::int64_t step, std::int64_t modulo) {
    // This call must come first: it stops on overflow, so the plain addition below cannot
    // overflow.
    const std::int64_t reduced = moduloedIncreased(value, step, modulo);
    const std::int64_t sum = value + step;
    value = reduced;
    // Judged on the unreduced sum: 7 plus 3 with modulo 10 stores 0 and returns true.
    return !(sum >= 0 && sum < modulo);
}

std::int64_t increaseAndReturnBeforeValue(std::int64_t& value, std::int64_t step) {
    const std::int64_t before = value;
    value = plat::checkedAdd(value, step);
    return before;
}

std::int64_t increaseAndReturnAfterValue(std::int64_t& value, std::int64_t step) {
    value = plat::checkedAdd(value, step);
    return value;
}

std::int64_t numberOfDigits(std::int64_t value) {
    return static_cast<std::int64_t>(plat::describe(value).size());
}

std::int64_t squareMatrixSideLength(std::int64_t value) {
    precondition(value >= 1, "squareMatrixSideLength needs a value of at least 1");
    return static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(value))));
}

std::int64_t bucketCount(std::int64_t value, std::int64_t bucketSize) {
    // Zero needs its own case, since -1 / bucketSize truncates to 0 for sizes above 1 and the
    // result would be 1. Otherwise the quotient rounds up: 10 in buckets of 4 gives 9 / 4 + 1 = 3.
    if (value == 0)
        return 0;
    return plat::checkedDivide<std::int64_t>(plat::checkedSubtract<std::int64_t>(value, 1),
                                             bucketSize) +
           1;
}

std::int64_t divide2(std::int64_t value, std::int64_t objectWidth, std::int64_t paddingWidth) {
    const std::int64_t pitch = plat::checkedAdd(objectWidth, paddingWidth);
    const std::int64_t n = plat::checkedDivide(value, pitch);
    // The last object needs no padding after it, so one more may fit than there are whole pitches.
    // With objects of 5 and padding of 2, width 26 holds 3 pitches of 7 and a fourth object ending
    // exactly at 26; width 25 holds only 3.
    const std::int64_t used = plat::checkedAdd(plat::checkedMultiply(n, pitch), objectWidth);
    return used <= value ? n + 1 : n;
}

std::int64_t width2(std::int64_t value, std::int64_t objectWidth, std::int64_t paddingWidth) {
    const std::int64_t pitch = plat::checkedAdd(objectWidth, paddingWidth);
    return plat::checkedSubtract(plat::checkedMultiply(value, pitch), paddingWidth);
}

std::int64_t intKept(std::int64_t value, std::int64_t lower, std::int64_t upper,
                     std::int64_t elze) {
    // Both limits are included; if lower exceeds upper, the result is elze for every value.
    return lower <= value && value <= upper ? value : elze;
}

namespace detail {

std::string keycapEmojiString(const std::string& decimal, const char* separator) {
    std::string out;
    bool first = true;
    for (const char c : decimal) {
        // A minus sign ends up here, which is how negative values are refused.
        if (c < '0' || c > '9')
            fatal("");
        if (!first)
            out += separator;
        first = false;
        out += c;
        out += "\xEF\xB8\x8F\xE2\x83\xA3"; // U+FE0F U+20E3
    }
    return out;
}

} // namespace detail

} // namespace tz
