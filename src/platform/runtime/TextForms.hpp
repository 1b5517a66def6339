#pragma once
// The platform's default text forms of values, locale-free formatting and integer parsing.
//
// - Integers: decimal, "-" for negatives.
// - Double and Float: the shortest text that reads back to the same value, with ".0" for whole
//   numbers ("50.0", "-0.0"); exponent form ("1e-05", "1e+17", "5e-324") when the magnitude is
//   below 1e-4 or above 2^54 (Double) or 2^25 (Float); "nan", "inf", "-inf".
// - Booleans: "true" / "false". Optionals: "Optional(x)" / "nil" (a text inside an optional is
//   quoted: Optional("a")). Arrays: [1, 2] and ["a", "b"]. Texts are inserted unchanged.

#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

std::string describe(double value);
std::string describe(float value);
std::string describe(bool value);
std::string describe(std::int64_t value);
std::string describe(std::uint64_t value);
inline std::string describe(std::string_view text) {
    return std::string(text);
}
inline std::string describe(const char* text) {
    return std::string(text);
}
inline std::string describe(const std::string& text) {
    return text;
}

template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string describe(T value) {
    if constexpr (std::is_signed_v<T>)
        return describe(static_cast<std::int64_t>(value));
    else
        return describe(static_cast<std::uint64_t>(value));
}

// The form of a value inside a collection or an optional: texts quoted and escaped
// ("a\"b"), everything else as describe gives it.
std::string debugDescribe(std::string_view text);
template <class T>
std::string debugDescribe(const T& value);

template <class T>
std::string describe(const std::optional<T>& value) {
    return value ? "Optional(" + debugDescribe(*value) + ")" : std::string("nil");
}

template <class T>
std::string describe(const std::vector<T>& values) {
    std::string out = "[";
    bool first = true;
    for (const auto& v : values) {
        if (!first)
            out += ", ";
        first = false;
        out += debugDescribe(v);
    }
    return out + "]";
}

template <class T>
std::string debugDescribe(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return debugDescribe(std::string_view(value));
    else
        return describe(value);
}

// printf-style formatting that ignores the locale (the decimal point is always ".").
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string formatV(const char* pattern, va_list args);

// The platform's integer parsing: an optional "+" or "-", then at least one digit of the
// radix (2...36, letters in either case); nothing else, no spaces; out of range gives nothing.
std::optional<std::int64_t> parseInt(std::string_view text, int radix = 10);
std::optional<std::uint64_t> parseUInt(std::string_view text, int radix = 10);
template <std::integral T>
std::optional<T> parseInteger(std::string_view text, int radix = 10) {
    if constexpr (std::is_signed_v<T>) {
        auto v = parseInt(text, radix);
        if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(*v);
    } else {
        auto v = parseUInt(text, radix);
        if (!v || *v > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(*v);
    }
}
// The platform's Double and Float parsing of decimal and hexadecimal text ("1e5", "0x1p3",
// "inf", "nan"); no surrounding spaces; nothing for anything else.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// ASCII letters lowered and letters and digits told apart as in the C locale, whatever the
// process's locale: names, keys and codes read alike for every user (in a Turkish single-byte
// locale std::tolower lowers "I" to a dotless ı, in a Latin-1 one std::isalnum takes "ä").
constexpr char asciiLowercased(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiLowercased(std::string_view text);
constexpr bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Single-precision pi as the platform has it: 3.1415925 (0x1.921fb4p+1).
inline constexpr float floatPi = 0x1.921fb4p+1f;
inline constexpr double doublePi = 3.141592653589793;

} // namespace plat
