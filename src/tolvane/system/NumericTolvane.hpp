#pragma once
// The raw bytes of numbers.

#include "platform/runtime/Data.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace tz {

// The two bytes, most significant first.
template <std::same_as<std::uint16_t> U>
std::array<std::uint8_t, 2> bytes(U value) {
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
}

// A copy of the value's bytes in the processor's own order, exactly sizeof(T) of them.
template <class T>
requires std::is_arithmetic_v<T> &&(!std::same_as<T, bool>)plat::Data makeData(T value) {
    T copy = value;
    return plat::Data(&copy, sizeof copy);
}

// The same bytes, read through a view of the value's memory.
template <class T>
requires std::is_arithmetic_v<T> &&(!std::same_as<T, bool>)plat::Data
    makeData_alternative(const T& value) {
    const auto view = std::as_bytes(std::span<const T, 1>(&value, 1));
    return plat::Data(view.data(), view.size());
}

} // namespace tz
