#pragma once
// Texts written as lists of their code points or code units in number form, and read back;
// four-character codes; names of the non-printing ASCII characters.
//
// Numbers are written most significant digit first without leading zeros, with the digits 0-9
// then a-z (A-Z when upper case). Where a padding text is given, the digits are preceded by the
// first (padding length - digit count) characters of the padding, so "0000" pads U+A9 to
// "00a9" and leaves "1f600" as it is.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tz {

struct AsciiCode {
    std::int64_t int_ = 0; // the character code ("int" in the table)
    std::string name;
    std::string description;

    friend bool operator==(const AsciiCode&, const AsciiCode&) = default;

    // The 34 non-printing characters: 0 to 32 and 127, in that order.
    static const std::vector<AsciiCode>& nonVisibles();
};

namespace detail {
std::string renderMagnitude(std::uint64_t magnitude, int radix, bool uppercase);
} // namespace detail

// Each scalar of text as hexadecimal, joined by separator.
std::string scalarsHexRepresentation(std::string_view text, bool uppercase,
                                     std::string_view separator);
std::string scalarsHexRepresentation(std::string_view text, bool uppercase, std::string_view prefix,
                                     std::string_view separator);
std::string scalarsHexRepresentation(std::string_view text, bool uppercase, std::string_view prefix,
                                     std::string_view separator, std::string_view padding);
// Each scalar as "&#<decimal>;", joined by separator.
std::string scalarsHtmlEntitiesRepresentation(std::string_view text, std::string_view separator);
// Each UTF-8 byte as prefix and two hex digits.
std::string utf8HexStringRepresentation(std::string_view text, bool uppercase,
                                        std::string_view prefix, std::string_view separator);
// Each UTF-16 unit as prefix and four hex digits; scalars past U+FFFF give two surrogates.
std::string utf16HexStringRepresentation(std::string_view text, bool uppercase,
                                         std::string_view prefix, std::string_view separator);
// Each UTF-8 byte as "0x" and unpadded lower-case hex, joined by one space ("0xc3 0xa9").
std::string makeUtf8HexString(std::string_view text);

std::string fromUint32s(std::span<const std::uint32_t> values, bool uppercase,
                        std::string_view prefix, std::string_view separator);
std::string fromUint32s(std::span<const std::uint32_t> values, bool uppercase,
                        std::string_view prefix, std::string_view separator,
                        std::string_view padding);

// Parses hexText split at separator, every part starting with prefix (when not empty) and then
// a non-empty base-16 number of 32 bits. Any other part makes the result nothing; the empty
// text is one empty part and so gives nothing.
std::optional<std::vector<std::uint32_t>>
uint32sFromHexString(std::string_view hexText, std::string_view prefix, std::string_view separator);
// The same, then the text of the values that are Unicode scalars; surrogates and values past
// U+10FFFF are dropped.
std::optional<std::string> stringFromScalarsHexString(std::string_view hexText,
                                                      std::string_view prefix,
                                                      std::string_view separator);

// value in radix (2...36), a "-" before negative values, then left-padded with "0" to
// minimumLength characters.
template <std::integral T>
requires(!std::same_as<T, bool>) std::string
    radixString(T value, int radix, bool uppercase = false, std::int64_t minimumLength = 0) {
    bool negative = false;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if constexpr (std::is_signed_v<T>) {
        if (value < 0) {
            negative = true;
            magnitude =
                std::uint64_t(0) - static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        }
    }
    std::string digits = detail::renderMagnitude(magnitude, radix, uppercase);
    if (negative)
        digits.insert(digits.begin(), '-');
    if (minimumLength > static_cast<std::int64_t>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(minimumLength) - digits.size(), '0');
    return digits;
}

// The four bytes of code, most significant first, each as the scalar U+0000...U+00FF.
std::string fourCharCodeString(std::uint32_t code);
// text padded with four spaces when shorter than four characters; of its first four
// characters every scalar shifts in its low byte (code * 256 + scalar % 256, 32 bits).
std::uint32_t fourCharCode(std::string_view text);

} // namespace tz
