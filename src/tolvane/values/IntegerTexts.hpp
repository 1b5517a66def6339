#pragma once
// Hexadecimal and binary texts of integers and floating-point numbers, and bit reversal.

#include "tolvane/text/HexString.hpp"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

namespace tz {

namespace detail {
// Base-16 digits of a magnitude, no prefix, no leading zeros.
std::string hexDigits(std::uint64_t magnitude, bool uppercased);

template <std::integral T>
std::uint64_t magnitude(T value) {
    if constexpr (std::is_signed_v<T>) {
        if (value < 0)
            return std::uint64_t(0) - static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    }
    return static_cast<std::uint64_t>(value);
}

template <class T>
std::string hexOfBytes(const T& value, std::optional<std::int64_t> blockSize,
                       std::optional<std::int64_t> limit, bool uppercased) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return makeHexString(std::span<const std::uint8_t>(bytes, sizeof(T)), blockSize, limit,
                         uppercased);
}
} // namespace detail

template <class T>
concept FixedWidthInteger = std::integral<T> && !std::same_as<T, bool>;

// Base 16, upper-case digits, no prefix; "-" before a negative value's digits.
template <FixedWidthInteger T>
std::string makeHexString(T value) {
    std::string digits = detail::hexDigits(detail::magnitude(value), true);
    if constexpr (std::is_signed_v<T>) {
        if (value < 0)
            return "-" + digits;
    }
    return digits;
}

// The value's bytes as they lie in memory (least significant first), as a byte sequence text.
template <FixedWidthInteger T>
std::string makeHexString(T value, std::optional<std::int64_t> blockSize,
                          std::optional<std::int64_t> limit = std::nullopt,
                          bool uppercased = false) {
    return detail::hexOfBytes(value, blockSize, limit, uppercased);
}

template <std::floating_point T>
std::string makeHexString(T value, std::optional<std::int64_t> blockSize = std::nullopt,
                          std::optional<std::int64_t> limit = std::nullopt,
                          bool uppercased = false) {
    return detail::hexOfBytes(value, blockSize, limit, uppercased);
}

// "0x" and lower-case digits; a negative value gives "0x-" and the magnitude's digits.
template <FixedWidthInteger T>
std::string hex(T value) {
    std::string digits = detail::hexDigits(detail::magnitude(value), false);
    if constexpr (std::is_signed_v<T>) {
        if (value < 0)
            return "0x-" + digits;
    }
    return "0x" + digits;
}

// The bytes from most to least significant, each as 8 binary digits, joined by byteSeparator.
template <FixedWidthInteger T>
std::string makeBinaryString(T value, std::string_view byteSeparator) {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    std::string out;
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) {
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
        for (int bit = 7; bit >= 0; --bit)
            out += ((byte >> bit) & 1) ? '1' : '0';
        if (i > 0)
            out += byteSeparator;
    }
    return out;
}

// The binary text without separators, every "0" replaced by the first text and then every
// "1" by the second.
std::string replaceZeroesAndOnes(const std::string& binary,
                                 const std::pair<std::string, std::string>& zeroesAndOnes);

template <FixedWidthInteger T>
std::string
makeBinaryStringZeroesAndOnes(T value, const std::pair<std::string, std::string>& zeroesAndOnes) {
    return replaceZeroesAndOnes(makeBinaryString(value, ""), zeroesAndOnes);
}

// Bit i moves to bit (width - 1 - i).
template <FixedWidthInteger T>
T reversedBits(T value) {
    using U = std::make_unsigned_t<T>;
    constexpr int width = std::numeric_limits<U>::digits;
    U working = static_cast<U>(value);
    U result = 0;
    for (int i = 0; i < width; ++i) {
        result = static_cast<U>(result | static_cast<U>((working & U(1)) << (width - 1 - i)));
        working = static_cast<U>(working >> 1);
    }
    return static_cast<T>(result);
}

} // namespace tz
