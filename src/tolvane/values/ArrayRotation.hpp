#pragma once
// The element some steps after (or before) another one in a cyclic list.

#include "tolvane/values/IntHelpers.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tz {

// The element steps places after the first occurrence of element, counting cyclically;
// nothing when element does not occur. steps must not be 0.
template <class T>
std::optional<T> elementRotFollowing(const std::vector<T>& array, const T& element,
                                     std::int64_t steps) {
    const auto found = std::find(array.begin(), array.end(), element);
    if (found == array.end())
        return std::nullopt;
    const auto index =
        moduloedIncreased(found - array.begin(), steps, static_cast<std::int64_t>(array.size()));
    return array[static_cast<std::size_t>(index)];
}

// The element steps places before the first occurrence of element, counting cyclically.
template <class T>
std::optional<T> elementRotPreceding(const std::vector<T>& array, const T& element,
                                     std::int64_t steps) {
    precondition(steps != 0, "step must not be 0");
    return elementRotFollowing(array, element, plat::checkedNegate(steps));
}

} // namespace tz
