#pragma once
// Lookups by key on any sequence, random-access collection or hashed set of keyed elements.
// Positions in a random-access collection are offsets from its start; in a hashed set they
// are the set's iterators, valid while the set is unchanged.

#include "platform/runtime/ComparisonResult.hpp"
#include "tolvane/observable/KeyedElement.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/SortedSearches.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tz {

template <class T>
using KeyedLookupDictionary =
    std::unordered_map<KeyTypeOf<T>, T, KeyHash<KeyTypeOf<T>>, KeyEqual<KeyTypeOf<T>>>;

// Key to element; a key that occurs twice stops the program.
template <std::ranges::input_range S>
requires KeyedElement<std::ranges::range_value_t<S>>
auto makeLookupDictionary(const S& sequence) {
    using T = std::ranges::range_value_t<S>;
    KeyedLookupDictionary<T> dictionary;
    for (const auto& element : sequence) {
        if (!dictionary.emplace(element.key(), element).second)
            fatal("makeLookupDictionary: a key occurs twice");
    }
    return dictionary;
}

// In a collection sorted by the comparator, the position of the element that the comparator
// places level with the sample and that carries the sample's key.
template <std::ranges::random_access_range C, class Comparator>
requires KeyedElement<std::ranges::range_value_t<C>> std::optional<std::int64_t>
indexOfKeyedElementIsSortedBy(const C& collection, Comparator&& isSortedBy,
                              const std::ranges::range_value_t<C>& sampleElement) {
    using T = std::ranges::range_value_t<C>;
    const KeyEqual<KeyTypeOf<T>> sameKey;
    auto first = std::ranges::begin(collection);
    const auto end = static_cast<std::int64_t>(std::ranges::distance(collection));
    for (std::int64_t i = insertionIndexFor(collection,
                                            [&](const T& element) {
                                                return isSortedBy(element, sampleElement) ==
                                                       plat::NSComparisonResult::orderedAscending;
                                            });
         i < end; ++i) {
        const T& element = first[i];
        if (isSortedBy(element, sampleElement) != plat::NSComparisonResult::orderedSame)
            return std::nullopt;
        if (sameKey(element.key(), sampleElement.key()))
            return i;
    }
    return std::nullopt;
}

// The first position whose element does not stand before the sample, when it is inside the
// collection and its element carries the sample's key; else nothing.
template <std::ranges::random_access_range C, class Before>
requires KeyedElement<std::ranges::range_value_t<C>> std::optional<std::int64_t>
indexOfKeyedElementIsStrictlySortedBy(const C& collection, Before&& isStrictlySortedBy,
                                      const std::ranges::range_value_t<C>& sampleElement) {
    using T = std::ranges::range_value_t<C>;
    const std::int64_t i = insertionIndexFor(
        collection, [&](const T& element) { return isStrictlySortedBy(element, sampleElement); });
    if (i >= static_cast<std::int64_t>(std::ranges::distance(collection)))
        return std::nullopt;
    if (!KeyEqual<KeyTypeOf<T>>{}(std::ranges::begin(collection)[i].key(), sampleElement.key()))
        return std::nullopt;
    return i;
}

namespace detail {
template <class C>
concept HashedSet = requires {
    typename C::key_type;
    typename C::hasher;
}
&&std::same_as<typename C::key_type, typename C::value_type>;
} // namespace detail

template <std::ranges::random_access_range C>
requires KeyedElement<std::ranges::range_value_t<C>> std::optional<std::int64_t>
firstIndexForKey(const C& collection, const KeyTypeOf<std::ranges::range_value_t<C>>& key) {
    const KeyEqual<KeyTypeOf<std::ranges::range_value_t<C>>> sameKey;
    std::int64_t i = 0;
    for (const auto& element : collection) {
        if (sameKey(element.key(), key))
            return i;
        ++i;
    }
    return std::nullopt;
}

template <std::ranges::random_access_range C>
requires KeyedElement<std::ranges::range_value_t<C>> std::vector<std::int64_t>
indicesForKey(const C& collection, const KeyTypeOf<std::ranges::range_value_t<C>>& key) {
    const KeyEqual<KeyTypeOf<std::ranges::range_value_t<C>>> sameKey;
    std::vector<std::int64_t> out;
    std::int64_t i = 0;
    for (const auto& element : collection) {
        if (sameKey(element.key(), key))
            out.push_back(i);
        ++i;
    }
    return out;
}

template <detail::HashedSet S>
requires KeyedElement<typename S::value_type> std::optional<typename S::const_iterator>
firstIndexForKey(const S& set, const KeyTypeOf<typename S::value_type>& key) {
    const KeyEqual<KeyTypeOf<typename S::value_type>> sameKey;
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (sameKey(it->key(), key))
            return it;
    }
    return std::nullopt;
}

template <detail::HashedSet S>
requires KeyedElement<typename S::value_type> std::vector<typename S::const_iterator>
indicesForKey(const S& set, const KeyTypeOf<typename S::value_type>& key) {
    const KeyEqual<KeyTypeOf<typename S::value_type>> sameKey;
    std::vector<typename S::const_iterator> out;
    for (auto it = set.begin(); it != set.end(); ++it) {
        if (sameKey(it->key(), key))
            out.push_back(it);
    }
    return out;
}

} // namespace tz
