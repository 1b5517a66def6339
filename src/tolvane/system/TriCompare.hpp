#pragma once
// Three-way comparison of ordered values, texts and optionals, and sorting by comparators.
//
// Texts compare with the localized case-insensitive comparison. Empty optionals come first and
// two empty optionals are the same. The _nil forms answer nothing instead of orderedSame, so
// that callers can take the first result of several comparisons.

#include "tolvane/system/ComparisonResultTolvane.hpp"

#include "platform/runtime/TextServices.hpp"

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tz {

template <class T>
concept TriComparable =
    std::totally_ordered<T> && !std::is_convertible_v<const T&, std::string_view>;

// Equality is asked first.
template <TriComparable T>
ComparisonResult triCompare(const T& a, const T& b) {
    if (a == b)
        return ComparisonResult::orderedSame;
    return a < b ? ComparisonResult::orderedAscending : ComparisonResult::orderedDescending;
}
inline ComparisonResult triCompare(std::string_view a, std::string_view b) {
    return plat::text::localizedCaseInsensitiveCompare(a, b);
}

template <class T>
requires requires(const T& a) {
    triCompare(a, a);
}
std::optional<ComparisonResult> triCompare_nil(const T& a, const T& b) {
    return nilWhenSame(triCompare(a, b));
}
inline std::optional<ComparisonResult> triCompare_nil(std::string_view a, std::string_view b) {
    return nilWhenSame(triCompare(a, b));
}

template <class T>
requires requires(const T& a) {
    triCompare(a, a);
}
ComparisonResult triCompare(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a)
        return b ? ComparisonResult::orderedAscending : ComparisonResult::orderedSame;
    if (!b)
        return ComparisonResult::orderedDescending;
    return triCompare(*a, *b);
}
template <class T>
requires requires(const T& a) {
    triCompare(a, a);
}
std::optional<ComparisonResult> triCompare_nil(const std::optional<T>& a,
                                               const std::optional<T>& b) {
    return nilWhenSame(triCompare(a, b));
}

// A less-than test in the same order: empty before any value.
template <std::totally_ordered T>
bool compare_tz(const std::optional<T>& self, const std::optional<T>& rhs) {
    if (self && rhs)
        return *self < *rhs;
    return !self && rhs;
}

template <class T>
using TriComparator = std::function<ComparisonResult(const T&, const T&)>;

// a goes before b exactly when the comparator answers orderedAscending; equal elements keep
// their order.
template <class T, class C>
requires std::invocable<C&, const T&, const T&> std::vector<T> sortedUsin(std::vector<T> values,
                                                                          C comparator) {
    std::stable_sort(values.begin(), values.end(), [&](const T& a, const T& b) {
        return comparator(a, b) == ComparisonResult::orderedAscending;
    });
    return values;
}
// The first comparator that does not answer orderedSame decides.
template <class T>
std::vector<T> sortedUsin(std::vector<T> values, const std::vector<TriComparator<T>>& comparators) {
    std::stable_sort(values.begin(), values.end(), [&](const T& a, const T& b) {
        for (const auto& comparator : comparators) {
            const auto r = comparator(a, b);
            if (r != ComparisonResult::orderedSame)
                return r == ComparisonResult::orderedAscending;
        }
        return false;
    });
    return values;
}

} // namespace tz
