#pragma once
// Mutating array operations: moves in two index conventions, removals by position or equality,
// in-place filtering, replace-or-append, and the insertions between two versions of an array.
//
// A "to index" is a position in the array after the moved elements were taken out: the moved
// element ends up there. A "to index as of now" is a position in the current array: the moved
// elements end up just before the element standing there now (at the end for count).

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/ArrayExtensions.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

struct TzArrayMoveHelper {
    static std::int64_t toIndex_From_AsOfNowToIndex(std::int64_t asOfNow, std::int64_t fromIndex) {
        return fromIndex < asOfNow ? asOfNow - 1 : asOfNow;
    }
    static std::int64_t toIndex_From_AsOfNowToIndex(std::int64_t asOfNow,
                                                    const std::vector<std::int64_t>& fromIndexes) {
        const auto below = std::count_if(fromIndexes.begin(), fromIndexes.end(),
                                         [asOfNow](std::int64_t i) { return i < asOfNow; });
        return asOfNow - static_cast<std::int64_t>(below);
    }
    static std::int64_t asOfNowToIndex_From_ToIndex(std::int64_t toIndex, std::int64_t fromIndex) {
        return toIndex < fromIndex ? toIndex : toIndex + 1;
    }
    static std::int64_t asOfNowToIndex_From_ToIndex(std::int64_t toIndex,
                                                    std::vector<std::int64_t> fromIndexes) {
        std::sort(fromIndexes.begin(), fromIndexes.end());
        std::int64_t a = toIndex;
        for (const std::int64_t s : fromIndexes) {
            if (s < a)
                ++a;
            else
                break;
        }
        return a;
    }
};

namespace detail {
// The indexes ascending; each must be a valid index of an array of count elements, and none
// may be given twice.
inline std::vector<std::int64_t> sortedDistinctIndexes(std::vector<std::int64_t> indexes,
                                                       std::size_t count) {
    std::sort(indexes.begin(), indexes.end());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        precondition(indexes[k] >= 0 && indexes[k] < static_cast<std::int64_t>(count),
                     "index out of range");
        precondition(k == 0 || indexes[k] != indexes[k - 1], "index given twice");
    }
    return indexes;
}

inline void checkIndex(std::int64_t index, std::size_t count, const char* message) {
    precondition(index >= 0 && index < static_cast<std::int64_t>(count), message);
}

inline void checkInsertionIndex(std::int64_t index, std::size_t count, const char* message) {
    precondition(index >= 0 && index <= static_cast<std::int64_t>(count), message);
}
} // namespace detail

// Moves -----------------------------------------------------------------------------------------

// Removes the element at fromIndex and inserts it at toIndex; returns it.
template <class T>
T moveToIndex(std::vector<T>& array, std::int64_t fromIndex, std::int64_t toIndex) {
    detail::checkIndex(fromIndex, array.size(), "fromIndex out of range");
    if (fromIndex == toIndex)
        return array[static_cast<std::size_t>(fromIndex)];
    detail::checkIndex(toIndex, array.size(), "toIndex out of range");
    T element = std::move(array[static_cast<std::size_t>(fromIndex)]);
    array.erase(array.begin() + fromIndex);
    array.insert(array.begin() + toIndex, element);
    return element;
}

// Moves the element at fromIndex to just before the element now at toIndexAsOfNow.
template <class T>
T moveToIndexAsOfNow(std::vector<T>& array, std::int64_t fromIndex, std::int64_t toIndexAsOfNow) {
    detail::checkIndex(fromIndex, array.size(), "fromIndex out of range");
    if (toIndexAsOfNow == fromIndex || toIndexAsOfNow == fromIndex + 1)
        return array[static_cast<std::size_t>(fromIndex)];
    detail::checkInsertionIndex(toIndexAsOfNow, array.size(), "toIndexAsOfNow out of range");
    return moveToIndex(array, fromIndex,
                       TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(toIndexAsOfNow, fromIndex));
}

// Takes the elements out (highest index first) and puts them, in their former order, together
// from toIndex on. Returns them highest former index first.
template <class T>
std::vector<T> moveToIndex(std::vector<T>& array, const std::vector<std::int64_t>& fromIndexes,
                           std::int64_t toIndex) {
    const auto sorted = detail::sortedDistinctIndexes(fromIndexes, array.size());
    if (sorted.empty())
        return {};
    detail::checkInsertionIndex(toIndex, array.size() - sorted.size(), "toIndex out of range");
    std::vector<T> moved;
    moved.reserve(sorted.size());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        moved.push_back(std::move(array[static_cast<std::size_t>(*it)]));
        array.erase(array.begin() + *it);
    }
    std::int64_t at = toIndex;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        array.insert(array.begin() + at++, *it);
    return moved;
}

template <class T>
std::vector<T> moveToIndexAsOfNow(std::vector<T>& array,
                                  const std::vector<std::int64_t>& fromIndexes,
                                  std::int64_t toIndexAsOfNow) {
    return moveToIndex(array, fromIndexes,
                       TzArrayMoveHelper::toIndex_From_AsOfNowToIndex(toIndexAsOfNow, fromIndexes));
}

// Removals --------------------------------------------------------------------------------------

// Removes the elements at the indexes (all referring to the array as it was); returns them,
// highest index first. Indexes must be valid and distinct.
template <class T>
std::vector<T> removeAtIndexes(std::vector<T>& array, const std::vector<std::int64_t>& indexes) {
    const auto sorted = detail::sortedDistinctIndexes(indexes, array.size());
    std::vector<T> removed;
    removed.reserve(sorted.size());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        removed.push_back(std::move(array[static_cast<std::size_t>(*it)]));
        array.erase(array.begin() + *it);
    }
    return removed;
}

// Removes and returns the first element equal to e.
template <class T>
std::optional<T> remove(std::vector<T>& array, const T& e) {
    const auto found = std::find(array.begin(), array.end(), e);
    if (found == array.end())
        return std::nullopt;
    T element = std::move(*found);
    array.erase(found);
    return element;
}

// A copy without the first element equal to e.
template <class T>
std::vector<T> arrayRemoving(std::vector<T> array, const T& e) {
    remove(array, e);
    return array;
}

// Removes the first element equal to e; returns its index.
template <class T>
std::optional<std::int64_t> tzRemoveObject_firstMatch(std::vector<T>& array, const T& e) {
    const auto found = std::find(array.begin(), array.end(), e);
    if (found == array.end())
        return std::nullopt;
    const auto index = static_cast<std::int64_t>(found - array.begin());
    array.erase(found);
    return index;
}

namespace detail {
inline std::vector<std::int64_t> withoutRepeats(std::vector<std::int64_t> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}
} // namespace detail

// Removes the first match of each given element; returns how many were removed. An element
// given twice is removed once.
template <class T>
std::int64_t tzRemoveObjects_firstMatchesOnly(std::vector<T>& array, const std::vector<T>& es) {
    std::vector<std::int64_t> indexes;
    for (const T& e : es) {
        const auto found = std::find(array.begin(), array.end(), e);
        if (found != array.end())
            indexes.push_back(static_cast<std::int64_t>(found - array.begin()));
    }
    indexes = detail::withoutRepeats(std::move(indexes));
    removeAtIndexes(array, indexes);
    return static_cast<std::int64_t>(indexes.size());
}

// Removes every element equal to one of the given ones; returns how many were removed.
template <class T>
std::int64_t tzRemoveObjects(std::vector<T>& array, const std::vector<T>& es) {
    std::vector<std::int64_t> indexes;
    for (const T& e : es) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (array[i] == e)
                indexes.push_back(static_cast<std::int64_t>(i));
        }
    }
    indexes = detail::withoutRepeats(std::move(indexes));
    removeAtIndexes(array, indexes);
    return static_cast<std::int64_t>(indexes.size());
}

// Keeps the elements for which the predicate holds; when it throws, the array stays as it was.
template <class T, class Predicate>
void filtering(std::vector<T>& array, Predicate&& predicate) {
    std::vector<T> kept;
    kept.reserve(array.size());
    for (const T& e : array) {
        if (predicate(e))
            kept.push_back(e);
    }
    array = std::move(kept);
}

// Replacement and versions ----------------------------------------------------------------------

// Replaces the first element for which the predicate holds by e, or appends e.
template <class T, class Predicate>
void replaceOrAppend(std::vector<T>& array, const T& e, Predicate&& whereFirstIndex) {
    for (T& element : array) {
        if (whereFirstIndex(element)) {
            element = e;
            return;
        }
    }
    array.push_back(e);
}

// Replaces the first element whose property (a member pointer or a projection) equals that of
// e, or appends e.
template <class T, class KeyPath>
void replaceOrAppendFirstMatchingKeyPath(std::vector<T>& array, const T& e,
                                         KeyPath&& firstMatchingKeyPath) {
    const auto key = std::invoke(firstMatchingKeyPath, e);
    replaceOrAppend(array, e, [&](const T& element) {
        return std::invoke(firstMatchingKeyPath, element) == key;
    });
}

template <Identifiable T>
void replaceOrAppendFirstMatchingID(std::vector<T>& array, const T& e) {
    replaceOrAppendFirstMatchingKeyPath(array, e,
                                        [](const T& element) { return identityOf(element); });
}

// The indexes in newer of its inserted elements and those elements. Meant for a newer version
// that only adds elements.
template <class T>
std::pair<std::vector<std::int64_t>, std::vector<T>>
insertionsComparedTo(const std::vector<T>& older, const std::vector<T>& newer) {
    std::pair<std::vector<std::int64_t>, std::vector<T>> out;
    std::size_t i = 0;
    for (std::size_t j = 0; j < newer.size(); ++j) {
        if (i < older.size() && older[i] == newer[j]) {
            ++i;
            continue;
        }
        out.first.push_back(static_cast<std::int64_t>(j));
        out.second.push_back(newer[j]);
    }
    return out;
}

} // namespace tz
