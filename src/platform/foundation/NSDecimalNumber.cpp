/*
 * Turns text into an NSNumber in two passes: a hand-written scan checks the shape of the whole
 * text, then from_chars computes the double. A text that fails either pass gives the NaN number
 * instead of an exception, so callers have to test the result for NaN.
 */
#include "platform/foundation/NSDecimalNumber.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace plat {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the text is a plain decimal number as the header describes.
bool isDecimalText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-"
    // do not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

} // namespace

NSNumber NSDecimalNumber::fromString(std::string_view text) {
    if (!isDecimalText(text))
        return notANumber();
    // from_chars takes no leading "+".
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e999" has a valid shape but is out of range for a double, so it ends as NaN here.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return notANumber();
    return NSNumber(value);
}

NSNumber NSDecimalNumber::notANumber() {
    return NSNumber(std::numeric_limits<double>::quiet_NaN());
}

NSNumber NSDecimalNumber::zero() {
    return NSNumber(0.0);
}

} // namespace plat
