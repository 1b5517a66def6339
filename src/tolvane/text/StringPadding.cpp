/*
 * Pads, overlays and repeats texts by counting characters on both sides and joining whole pieces
 * of them. The forms that take a padding text cut the needed part out of it, and compare lengths
 * first because they subtract unsigned counts. The forms that take a target length work with a
 * signed shortfall and repeat the pad that many times. Nothing is remembered between calls, so
 * lengths are counted anew from the text.
 */
#include "tolvane/text/StringPadding.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

std::string paddedLeft(std::string_view text, std::string_view padding) {
    const std::size_t textLength = plat::unicode::characterCount(text);
    const std::size_t paddingLength = plat::unicode::characterCount(padding);
    // Must come before the subtraction below: with unsigned counts, 3 - 5 would wrap to a huge
    // number.
    if (paddingLength <= textLength)
        return std::string(text);
    // For text "7" and padding "000" two characters are missing, so the result is "007".
    return plat::unicode::prefixCharacters(padding, paddingLength - textLength) + std::string(text);
}

namespace {

std::size_t count(std::string_view text) {
    return plat::unicode::characterCount(text);
}

// A zero or negative n skips the loop and gives "", which the length-based padding relies on when
// the text is already long enough.
std::string repeated(std::string_view text, std::int64_t n) {
    std::string out;
    for (std::int64_t i = 0; i < n; ++i)
        out += text;
    return out;
}

// Asking for more characters than there are drops none and gives the whole text; the test also
// keeps total - n from wrapping.
std::string lastCharacters(std::string_view text, std::size_t n) {
    const std::size_t total = count(text);
    return plat::unicode::dropFirstCharacters(text, n >= total ? 0 : total - n);
}

// Signed on purpose: a text of 5 characters and a length of 3 give -2.
std::int64_t missing(std::string_view text, std::int64_t length) {
    return length - static_cast<std::int64_t>(count(text));
}

} // namespace

std::string paddedRight(std::string_view text, std::string_view padding) {
    const std::size_t textLength = count(text);
    const std::size_t paddingLength = count(padding);
    if (paddingLength <= textLength)
        return std::string(text);
    return std::string(text) + lastCharacters(padding, paddingLength - textLength);
}

std::string paddedBoth(std::string_view text, std::string_view padding) {
    const std::size_t textLength = count(text);
    const std::size_t paddingLength = count(padding);
    if (paddingLength <= textLength)
        return std::string(text);
    // An odd k puts the extra character on the right: "ab" with padding "12345" has k = 3 and
    // becomes "1ab45".
    const std::size_t k = paddingLength - textLength;
    return plat::unicode::prefixCharacters(padding, k / 2) + std::string(text) +
           lastCharacters(padding, k - k / 2);
}

std::string paddedLeft(std::string_view text, std::int64_t length, std::string_view pad) {
    // The pad is repeated whole: a shortfall of 3 with a two-character pad adds 6 characters, so
    // the result can exceed length.
    return repeated(pad, missing(text, length)) + std::string(text);
}

std::string paddedRight(std::string_view text, std::int64_t length, std::string_view pad) {
    return std::string(text) + repeated(pad, missing(text, length));
}

std::string paddedBoth(std::string_view text, std::int64_t length, std::string_view pad) {
    const std::int64_t n = missing(text, length);
    if (n < 1)
        return std::string(text);
    return repeated(pad, n / 2) + std::string(text) + repeated(pad, n - n / 2);
}

std::string overwritten(std::string_view text, std::string_view other, bool leftAligned) {
    const std::size_t textLength = count(text);
    const std::size_t otherLength = count(other);
    if (otherLength >= textLength)
        return std::string(other);
    // With text "0000" and other "42", left alignment gives "4200" and right alignment "0042".
    if (leftAligned)
        return std::string(other) + plat::unicode::dropFirstCharacters(text, otherLength);
    return plat::unicode::prefixCharacters(text, textLength - otherLength) + std::string(other);
}

std::string overwritten(std::string_view text, std::int64_t value, bool leftAligned) {
    // A minus sign takes up a character too: -5 right-aligned over "0000" gives "00-5".
    return overwritten(text, std::to_string(value), leftAligned);
}

std::string fill(std::string_view text, std::string_view character) {
    return repeated(character, static_cast<std::int64_t>(count(text)));
}

std::string multiplyBy(std::string_view text, std::int64_t n) {
    return repeated(text, n);
}

} // namespace tz
