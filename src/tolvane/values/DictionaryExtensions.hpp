#pragma once
// Operations on dictionaries (hash maps from keys to values): building from pairs, merging with
// last-one-wins or strictly, mapping, filtering, inverting, reverse lookup, values by key order.
//
// Walks follow the map's own iteration order; where two entries collide in a result, the one
// met later wins.

#include "tolvane/system/SimpleError.hpp"
#include "tolvane/values/DictionaryConcept.hpp"
#include "tolvane/values/StableSort.hpp"
#include "tolvane/values/TextForm.hpp"

#include <ranges>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tz {

template <class S>
using PairKeyOf = std::remove_cvref_t<typename std::ranges::range_value_t<S>::first_type>;
template <class S>
using PairValueOf = std::remove_cvref_t<typename std::ranges::range_value_t<S>::second_type>;

// Stores every pair, replacing what a key held; later pairs win.
template <Dictionary D, std::ranges::input_range S>
void merge(D& dictionary, const S& pairs) {
    for (const auto& [key, value] : pairs)
        dictionary.insert_or_assign(key, value);
}

// A dictionary of the pairs; for equal keys the later pair wins.
template <std::ranges::input_range S>
std::unordered_map<PairKeyOf<S>, PairValueOf<S>> makeDictionary(const S& pairs) {
    std::unordered_map<PairKeyOf<S>, PairValueOf<S>> out;
    merge(out, pairs);
    return out;
}

// Stores the pairs in order; at the first key that already holds a value (from before the call
// or from earlier in pairs) it throws SimpleError naming the key and both values. The value held
// stays; the pairs before stay stored, the rest are not looked at.
template <Dictionary D, std::ranges::input_range S>
void merge_throwOnDuplicate(D& dictionary, const S& pairs) {
    for (const auto& [key, value] : pairs) {
        const auto [position, inserted] = dictionary.try_emplace(key, value);
        if (!inserted)
            throw SimpleError::error("Key " + textForm(key) + " already present. Existing value: " +
                                     textForm(position->second) + ", newValue: " + textForm(value));
    }
}

template <Dictionary D, class F>
auto mapValues(const D& dictionary, F&& transform)
    -> std::unordered_map<typename D::key_type,
                          std::invoke_result_t<F&, const typename D::mapped_type&>> {
    std::unordered_map<typename D::key_type,
                       std::invoke_result_t<F&, const typename D::mapped_type&>>
        out;
    out.reserve(dictionary.size());
    for (const auto& [key, value] : dictionary)
        out.insert_or_assign(key, transform(value));
    return out;
}

// transform gives a (new key, new value) pair; the entry met last wins a shared new key. An
// error of transform is passed on and nothing is built.
template <Dictionary D, class F>
auto mapPairs(const D& dictionary, F&& transform) {
    using Pair = std::invoke_result_t<F&, const typename D::value_type&>;
    std::unordered_map<std::remove_cvref_t<typename Pair::first_type>,
                       std::remove_cvref_t<typename Pair::second_type>>
        out;
    for (const auto& entry : dictionary) {
        auto mapped = transform(entry);
        out.insert_or_assign(std::move(mapped.first), std::move(mapped.second));
    }
    return out;
}

template <Dictionary D, class Predicate>
D filterPairs(const D& dictionary, Predicate&& includeElement) {
    D out;
    for (const auto& entry : dictionary) {
        if (includeElement(entry))
            out.insert_or_assign(entry.first, entry.second);
    }
    return out;
}

// Keeps the pairs for which the predicate holds; when it throws, nothing changes.
template <Dictionary D, class Predicate>
void filtering(D& dictionary, Predicate&& predicate) {
    D kept = filterPairs(dictionary, std::forward<Predicate>(predicate));
    dictionary = std::move(kept);
}

// Values to keys; of several keys sharing a value, the one met last in the walk.
template <Dictionary D>
std::unordered_map<typename D::mapped_type, typename D::key_type>
tzSwapValuesAndKeys(const D& dictionary) {
    std::unordered_map<typename D::mapped_type, typename D::key_type> out;
    for (const auto& [key, value] : dictionary)
        out.insert_or_assign(value, key);
    return out;
}

template <Dictionary D>
std::vector<typename D::key_type> keysForValue(const D& dictionary,
                                               const typename D::mapped_type& value) {
    std::vector<typename D::key_type> out;
    for (const auto& [key, held] : dictionary) {
        if (held == value)
            out.push_back(key);
    }
    return out;
}

// The keys ascending (texts by their composed scalars).
template <Dictionary D>
std::vector<typename D::key_type> sortedKeys(const D& dictionary) {
    std::vector<typename D::key_type> keys;
    keys.reserve(dictionary.size());
    for (const auto& entry : dictionary)
        keys.push_back(entry.first);
    stableSortBy(keys, AscendingOrder{});
    return keys;
}

// All values, ordered by their keys ascending.
template <Dictionary D>
std::vector<typename D::mapped_type> values_sortedByKey(const D& dictionary) {
    std::vector<typename D::mapped_type> out;
    out.reserve(dictionary.size());
    for (const auto& key : sortedKeys(dictionary))
        out.push_back(dictionary.find(key)->second);
    return out;
}

} // namespace tz
