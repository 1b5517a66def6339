/*
 * Turns numbers and strings into text and text back into numbers, with the same result in every
 * locale. Floating-point output starts from the shortest digits that read back as the same value
 * and is then laid out by hand; printf-style output and floating-point parsing rely on the C
 * library under a C locale. The parsers take the whole text or nothing: blanks, trailing
 * characters and integer overflow give an empty optional, while a radix outside 2 to 36 breaks a
 * precondition.
 */
#include "platform/runtime/TextForms.hpp"

#include "platform/runtime/CLocale.hpp"
#include "platform/runtime/Fatal.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace plat {

namespace {

// Shortest round-trip digits in scientific form ("1.5e+01"), turned into the platform's text:
// plain decimals with ".0" for whole numbers in the ordinary range, the scientific text itself
// outside it.
template <class F>
std::string describeFloating(F value, F largeLimit) {
    // NaN and the infinities must leave here, because their text has no exponent for the code
    // below to find.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Negative zero needs signbit: it does not compare below 0, so the sign test further down
    // would lose its minus.
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        fatalError("cannot convert a floating-point value to text");
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

    const auto ePos = scientific.find('e');
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over: "e+01" is read from "01"
    // and "e-05" from "-05".
    std::from_chars(scientific.data() + ePos + 1 + (scientific[ePos + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    // 0.0001 has exponent -4 and stays decimal, while 0.00001 comes out as "1e-05". The upper
    // limit itself is still written as a decimal.
    if (exponent < -4 || std::fabs(value) > largeLimit)
        return std::string(scientific);

    std::string digits;
    for (char c : scientific.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;

    std::string out = value < 0 ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        // The exponent counts the first digit's own place, so one zero fewer is needed: 1.5e-03
        // gets two zeros and becomes "0.0015".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // An exponent of 1 means two digits before the point: "1.5e+01" gives "15.0", "1.25e+01" gives
    // "12.5", and "1e+02" is padded with two zeros to "100.0".
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, integerDigits);
        out += '.';
        out += digits.substr(integerDigits);
    }
    return out;
}

// Sign and digits only; the magnitude is accumulated negatively so that the most negative
// value parses without overflow.
struct ParsedSign {
    bool negative = false;
    std::string_view digits;
};

// Takes at most one sign. Empty text or a lone sign gives nothing; in "+-5" the second sign stays
// among the digits and fails there. The digits are a view into the caller's text.
std::optional<ParsedSign> splitSign(std::string_view text, int radix) {
    precondition(radix >= 2 && radix <= 36, "Radix must be between 2 and 36");
    ParsedSign result;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        result.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    result.digits = text;
    return result;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // 99 is above every permitted radix, so the callers' single test against the radix also
    // rejects characters that are no digits.
    return 99;
}

template <class F, class Convert>
std::optional<F> parseFloating(std::string_view text, Convert convert) {
    if (text.empty())
        return std::nullopt;
    const char first = text.front();
    // The strtod family skips leading blanks, so they have to be refused beforehand.
    if (first == ' ' || (first >= '\t' && first <= '\r'))
        return std::nullopt;
    // The conversion needs a terminating NUL, which a string_view does not promise.
    const std::string copy(text);
    if (copy.size() != std::char_traits<char>::length(copy.c_str()))
        return std::nullopt; // an embedded NUL would end the text early
    char* end = nullptr;
    errno = 0;
    const F value = convert(copy.c_str(), &end, cLocale());
    // Stopping short of the end means trailing characters or no number at all. A magnitude too
    // large is not refused: "1e999" gives infinity.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string describe(double value) {
    return describeFloating<double>(value, 0x1.0p54);
}

std::string describe(float value) {
    return describeFloating<float>(value, 0x1.0p25f);
}

std::string describe(bool value) {
    return value ? "true" : "false";
}

std::string describe(std::int64_t value) {
    // 32 bytes hold any 64-bit integer, which needs at most 20 characters with its sign.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string describe(std::uint64_t value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string debugDescribe(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7f) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string result = formatV(pattern, args);
    va_end(args);
    return result;
}

// Formats twice, first to measure and then to write. The caller's args are used up by the second
// pass and must not be read again without a new va_start.
std::string formatV(const char* pattern, va_list args) {
    ScopedCLocale c;
    // Measuring consumes a va_list, so it works on a copy and leaves args for the writing pass.
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, measure);
    va_end(measure);
    if (size < 0)
        fatalError("invalid format pattern");
    // vsnprintf also writes a closing NUL, which its returned size leaves out; the extra byte
    // makes room for it and the resize drops it.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), pattern, args);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLowercased(c);
    return out;
}

std::optional<std::int64_t> parseInt(std::string_view text, int radix) {
    const auto parts = splitSign(text, radix);
    if (!parts)
        return std::nullopt;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t negativeValue = 0;
    for (char c : parts->digits) {
        const int d = digitValue(c);
        if (d >= radix)
            return std::nullopt;
        // Tests for overflow before multiplying. Division rounds toward zero, which makes the
        // bound exact: in radix 10, after -922337203685477580 a digit 8 still fits and a 9 is
        // refused.
        if (negativeValue < (min + d) / radix)
            return std::nullopt;
        negativeValue = negativeValue * radix - d;
    }
    if (parts->negative)
        return negativeValue;
    // The lowest value has no positive counterpart, so "9223372036854775808" gives nothing
    // although the same digits after a minus parse.
    if (negativeValue == min)
        return std::nullopt;
    return -negativeValue;
}

std::optional<std::uint64_t> parseUInt(std::string_view text, int radix) {
    const auto parts = splitSign(text, radix);
    if (!parts)
        return std::nullopt;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    const auto r = static_cast<std::uint64_t>(radix);
    for (char c : parts->digits) {
        const int d = digitValue(c);
        if (d >= radix)
            return std::nullopt;
        const auto ud = static_cast<std::uint64_t>(d);
        // The same test from above: in radix 10, after 1844674407370955161 a digit 5 reaches the
        // maximum and a 6 is refused.
        if (value > (max - ud) / r)
            return std::nullopt;
        value = value * r + ud;
    }
    // A minus is accepted only before zero: "-0" gives 0 and "-1" gives nothing.
    if (parts->negative && value != 0)
        return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text) {
    return parseFloating<double>(text, strtod_l);
}

std::optional<float> parseFloat(std::string_view text) {
    return parseFloating<float>(text, strtof_l);
}

} // namespace plat
