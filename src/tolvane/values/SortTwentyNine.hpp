#pragma once
// Sorting by a list of comparators, the first one with a decision winning.

#include "tolvane/system/Fatal.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace tz {

// Answers true for "in increasing order", false for "not", nothing for "no decision".
template <class T>
using TwentyNineComparator = std::function<std::optional<bool>(const T&, const T&)>;

// A sorted copy of the elements. Every pair the sort compares, equal elements included, must
// be decided by some comparator; an undecided pair stops the program.
template <class Collection, class T = typename Collection::value_type>
std::vector<T> sort_TwentyNine(const Collection& collection,
                               const std::vector<TwentyNineComparator<T>>& comparators) {
    std::vector<T> out(collection.begin(), collection.end());
    // A merge sort stays inside the array even when the comparators are not a strict order.
    std::stable_sort(out.begin(), out.end(), [&comparators](const T& a, const T& b) {
        for (const auto& comparator : comparators) {
            if (const std::optional<bool> decision = comparator(a, b))
                return *decision;
        }
        fatal("");
    });
    return out;
}

} // namespace tz
