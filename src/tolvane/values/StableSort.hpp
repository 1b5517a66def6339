#pragma once
// Sorting with caller-supplied "comes before" predicates, and the ascending order of values.
//
// The sort is a merge sort of our own: it keeps equal elements in their order and never reads
// outside the array, whatever the predicate answers (a non-strict or inconsistent predicate
// gives some permutation of the elements, never a crash).

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tz {

// The ascending order of values: texts by the Unicode scalars of their composed forms, every
// other value by its own <.
struct AscendingOrder {
    template <class A, class B>
    requires(std::is_convertible_v<const A&, std::string_view>&&
                 std::is_convertible_v<const B&, std::string_view>) ||
        requires(const A& a, const B& b) {
        { a < b } -> std::convertible_to<bool>;
    }
    bool operator()(const A& a, const B& b) const {
        if constexpr (std::is_convertible_v<const A&, std::string_view> &&
                      std::is_convertible_v<const B&, std::string_view>)
            return plat::unicode::canonicalCompare(std::string_view(a), std::string_view(b)) < 0;
        else
            return a < b;
    }
};

// Stable sort of items by before(a, b): a comes before b.
template <class T, class Before>
void stableSortBy(std::vector<T>& items, Before&& before) {
    const std::size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer(items.begin(), items.end());
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right run only when it strictly comes first: keeps the sort stable.
                if (before((*from)[j], (*from)[i]))
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid)
                (*to)[k++] = std::move((*from)[i++]);
            while (j < hi)
                (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

template <class T, class Before>
std::vector<T> stableSortedBy(std::vector<T> items, Before&& before) {
    stableSortBy(items, std::forward<Before>(before));
    return items;
}

} // namespace tz
