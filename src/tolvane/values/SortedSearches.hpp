#pragma once
// Binary searches in sorted or partitioned random-access collections. Indexes are offsets from
// the collection's start (array indexes); slices are subranges of the collection itself.
//
// The searches differ in which index they give among equal elements; each says which.

#include "platform/runtime/ComparisonResult.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <vector>

namespace tz {

// The index of an element equal to value when the halving meets one (any of a run of equal
// elements), else the insertion index. The array is sorted by sortedBy.
template <class T, class Before>
std::int64_t insertionIndexFor(const std::vector<T>& array, const T& value, Before&& sortedBy) {
    std::int64_t lo = 0;
    std::int64_t hi = static_cast<std::int64_t>(array.size()) - 1;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const T& element = array[static_cast<std::size_t>(mid)];
        if (sortedBy(element, value))
            lo = mid + 1;
        else if (sortedBy(value, element))
            hi = mid - 1;
        else
            return mid;
    }
    return lo;
}

// The partition point: the first index whose element fails the predicate, the end index when
// all pass. The collection is partitioned by the predicate (passing elements first).
template <std::ranges::random_access_range C, class Predicate>
std::int64_t insertionIndexFor(const C& collection, Predicate&& predicate) {
    auto first = std::ranges::begin(collection);
    std::int64_t start = 0;
    std::int64_t count = static_cast<std::int64_t>(std::ranges::distance(collection));
    while (count > 0) {
        const std::int64_t half = count / 2;
        const std::int64_t middle = start + half;
        if (predicate(first[middle])) {
            start = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return start;
}

// Before all elements equal to value: the first index whose element is not ordered before it.
template <std::ranges::random_access_range C, class Before, class T>
std::int64_t insertionIndexSortBlock(const C& collection, Before&& sortBlock, const T& forValue) {
    return insertionIndexFor(collection,
                             [&](const auto& element) { return sortBlock(element, forValue); });
}

// After all elements equal to value: the first index whose element is greater. Sorted ascending.
template <std::ranges::random_access_range C, class T>
std::int64_t insertionIndexOf(const C& collection, const T& value) {
    return insertionIndexFor(collection, [&](const auto& element) { return !(value < element); });
}

// Linear scan: the first index whose element has a property equal to value.
template <std::ranges::random_access_range C, class Property, class P>
std::optional<std::int64_t> firstIndexForProperty(const C& collection, Property&& forProperty,
                                                  const P& value) {
    std::int64_t index = 0;
    for (const auto& element : collection) {
        const auto property = forProperty(element);
        if (property && *property == value)
            return index;
        ++index;
    }
    return std::nullopt;
}

// The run of elements the comparator finds the same as sampleElement, possibly empty (then at
// the insertion position).
template <std::ranges::random_access_range C, class Comparator, class T>
auto subsequenceBySortComparator(C& collection, Comparator&& bySortComparator,
                                 const T& sampleElement) {
    auto first = std::ranges::begin(collection);
    const auto count = static_cast<std::int64_t>(std::ranges::distance(collection));
    const std::int64_t start = insertionIndexFor(collection, [&](const auto& element) {
        return bySortComparator(element, sampleElement) ==
               plat::NSComparisonResult::orderedAscending;
    });
    std::int64_t end = start;
    while (end < count &&
           bySortComparator(first[end], sampleElement) == plat::NSComparisonResult::orderedSame)
        ++end;
    return std::ranges::subrange(first + start, first + end);
}

// From the partition point of the sort predicate, the run of elements for which the equals
// predicate holds; empty when the element at the partition point is not equal either.
template <std::ranges::random_access_range C, class SortPredicate, class EqualsPredicate>
auto subsequenceBySortPredicate(C& collection, SortPredicate&& bySortPredicate,
                                EqualsPredicate&& andEqualsPredicate) {
    auto first = std::ranges::begin(collection);
    const auto count = static_cast<std::int64_t>(std::ranges::distance(collection));
    const std::int64_t start = insertionIndexFor(collection, bySortPredicate);
    std::int64_t end = start;
    while (end < count && andEqualsPredicate(first[end]))
        ++end;
    return std::ranges::subrange(first + start, first + end);
}

// The offsets of a slice within its collection.
template <std::ranges::random_access_range C, class Slice>
std::int64_t startIndexOf(const C& collection, const Slice& slice) {
    return static_cast<std::int64_t>(std::ranges::begin(slice) - std::ranges::begin(collection));
}
template <std::ranges::random_access_range C, class Slice>
std::int64_t endIndexOf(const C& collection, const Slice& slice) {
    return static_cast<std::int64_t>(std::ranges::end(slice) - std::ranges::begin(collection));
}

} // namespace tz
