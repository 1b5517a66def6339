#pragma once
// Decimal numbers read from text, as numbers (double precision: digits beyond 17 significant
// ones are rounded).
//
// fromString reads the whole text in the C locale: an optional sign, digits with at most one
// ".", at least one digit, and an optional exponent ("e" or "E", an optional sign, digits). No
// spaces, no "inf" or "nan", no hexadecimal. Anything else, and values beyond the range of a
// double, give notANumber.

#include "platform/foundation/NSNumber.hpp"

#include <string_view>

namespace plat {

struct NSDecimalNumber {
    static NSNumber fromString(std::string_view text);
    static NSNumber notANumber();
    static NSNumber zero();
};

} // namespace plat
