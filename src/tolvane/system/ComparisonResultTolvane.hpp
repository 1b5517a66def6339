/*
 * Names, tests and reverses a three-way comparison result with small free functions that keep no
 * state.
 */
#pragma once
// Read-outs of the platform's three-way comparison result.

#include "platform/runtime/ComparisonResult.hpp"

#include <optional>
#include <string>

namespace tz {

using plat::ComparisonResult;

inline std::string tzCode(ComparisonResult r) {
    switch (r) {
    case ComparisonResult::orderedAscending:
        return ".orderedAscending";
    case ComparisonResult::orderedSame:
        return ".orderedSame";
    case ComparisonResult::orderedDescending:
        return ".orderedDescending";
    }
    // Reached only by a value outside the three cases, which then reads as same.
    return ".orderedSame";
}
constexpr bool isAscending(ComparisonResult r) {
    return r == ComparisonResult::orderedAscending;
}
constexpr bool isSame(ComparisonResult r) {
    return r == ComparisonResult::orderedSame;
}
constexpr bool isNotSame(ComparisonResult r) {
    return r != ComparisonResult::orderedSame;
}
constexpr bool isDescending(ComparisonResult r) {
    return r == ComparisonResult::orderedDescending;
}
// The empty result lets a caller fall through to the next sort key, for example with value_or.
constexpr std::optional<ComparisonResult> nilWhenSame(ComparisonResult r) {
    if (r == ComparisonResult::orderedSame)
        return std::nullopt;
    return r;
}
// Negation swaps the two orders only while their raw values are opposite and same is 0.
constexpr ComparisonResult flip(ComparisonResult r) {
    return static_cast<ComparisonResult>(-static_cast<int>(r));
}

} // namespace tz
