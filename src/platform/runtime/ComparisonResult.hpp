/*
 * Maps the standard ordering types onto three named values whose integers are -1, 0 and 1, through
 * one constexpr overload for strong orderings and one for weak ones.
 */
#pragma once
// The result of a three-way comparison with the platform's raw values.

#include <compare>

namespace plat {

enum class ComparisonResult { orderedAscending = -1, orderedSame = 0, orderedDescending = 1 };

using NSComparisonResult = ComparisonResult;

constexpr ComparisonResult comparisonResult(std::strong_ordering order) {
    return order < 0   ? ComparisonResult::orderedAscending
           : order > 0 ? ComparisonResult::orderedDescending
                       : ComparisonResult::orderedSame;
}

// std::partial_ordering converts to neither overload, so comparing two doubles with <=> gives
// nothing usable here: an unordered result has no counterpart.
constexpr ComparisonResult comparisonResult(std::weak_ordering order) {
    return order < 0   ? ComparisonResult::orderedAscending
           : order > 0 ? ComparisonResult::orderedDescending
                       : ComparisonResult::orderedSame;
}

} // namespace plat
