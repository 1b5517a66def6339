#pragma once
// Integer helpers the savers share: stepping around a ring, counters, fitting objects into a
// width, bucket counts and keycap-emoji texts. Overflow and broken limits stop the program.

#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tz {

// (value + step) reduced into 0 ..< modulo, also for negative sums. step must not be 0 and
// modulo must be at least 1.
std::int64_t moduloedIncreased(std::int64_t value, std::int64_t step, std::int64_t modulo);
// Stores the reduced sum; true when it had to wrap.
bool moduloedIncrease(std::int64_t& value, std::int64_t step, std::int64_t modulo);

std::int64_t increaseAndReturnBeforeValue(std::int64_t& value, std::int64_t step);
std::int64_t increaseAndReturnAfterValue(std::int64_t& value, std::int64_t step);

// Characters of the decimal text, a minus sign included.
std::int64_t numberOfDigits(std::int64_t value);

template <std::signed_integral T>
std::string makeString(T value) {
    return plat::describe(static_cast<std::int64_t>(value));
}

// The smallest s with s * s >= value; value must be at least 1.
std::int64_t squareMatrixSideLength(std::int64_t value);
// 0 for 0, else (value - 1) / bucketSize + 1.
std::int64_t bucketCount(std::int64_t value, std::int64_t bucketSize);
// How many objects of objectWidth fit into value with paddingWidth between neighbours.
std::int64_t divide2(std::int64_t value, std::int64_t objectWidth, std::int64_t paddingWidth);
// The width of value objects with paddingWidth between neighbours.
std::int64_t width2(std::int64_t value, std::int64_t objectWidth, std::int64_t paddingWidth);

// [transform(0), ..., transform(count - 1)], in that order; count must not be negative.
template <class F>
auto map(std::int64_t count, F&& transform)
    -> std::vector<std::remove_cvref_t<std::invoke_result_t<F&, std::int64_t>>> {
    precondition(count >= 0, "Range requires lowerBound <= upperBound");
    std::vector<std::remove_cvref_t<std::invoke_result_t<F&, std::int64_t>>> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        out.push_back(transform(i));
    return out;
}

// value when lower <= value <= upper, else fallback.
std::int64_t intKept(std::int64_t value, std::int64_t lower, std::int64_t upper, std::int64_t elze);

namespace detail {
std::string keycapEmojiString(const std::string& decimal, const char* separator);
}

// Each decimal digit as its keycap emoji (digit, U+FE0F, U+20E3); the value must not be
// negative.
template <std::integral T>
requires(!std::same_as<T, bool>) std::string makeEmojiString(T value) {
    return detail::keycapEmojiString(plat::describe(value), "");
}

// The same keycaps joined by single spaces.
template <std::integral T>
requires(!std::same_as<T, bool>) std::string makeEmojiString2(T value) {
    return detail::keycapEmojiString(plat::describe(value), " ");
}

} // namespace tz
