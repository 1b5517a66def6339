#pragma once
// Operations on any sequence (an input range): conversions to arrays and sets, duplicate
// removal, dictionaries keyed by a closure or by position, grouping, splitting, membership
// tests, operations on sequences of texts, and the hexadecimal text of bytes.
//
// Hashed sets and maps compare texts by their bytes; the case-insensitive forms compare the
// composed lower-cased forms.

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/SimpleError.hpp"
#include "tolvane/text/HexString.hpp"
#include "tolvane/values/TextForm.hpp"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tz {

template <class S>
concept Sequence = std::ranges::input_range<S>;

template <class S>
using ElementOf = std::ranges::range_value_t<S>;

template <class S>
concept StringSequence = Sequence<S> && std::is_convertible_v<ElementOf<S>, std::string_view>;

// Conversions and duplicate removal -------------------------------------------------------------

template <Sequence S>
std::vector<ElementOf<S>> makeArray(const S& sequence) {
    return std::vector<ElementOf<S>>(std::ranges::begin(sequence), std::ranges::end(sequence));
}

template <Sequence S>
std::unordered_set<ElementOf<S>> makeSet(const S& sequence) {
    return std::unordered_set<ElementOf<S>>(std::ranges::begin(sequence),
                                            std::ranges::end(sequence));
}

// The closure's present results, as a set.
template <Sequence S, class F>
auto createSet(const S& sequence, F&& transform)
    -> std::unordered_set<typename std::invoke_result_t<F&, const ElementOf<S>&>::value_type> {
    std::unordered_set<typename std::invoke_result_t<F&, const ElementOf<S>&>::value_type> out;
    for (const auto& e : sequence) {
        if (auto value = transform(e))
            out.insert(std::move(*value));
    }
    return out;
}

namespace detail {
// The elements whose key is met for the first time, in order.
template <Sequence S, class Key>
std::vector<ElementOf<S>> firstOccurrences(const S& sequence, Key&& keyOf) {
    std::unordered_set<std::remove_cvref_t<std::invoke_result_t<Key&, const ElementOf<S>&>>> seen;
    std::vector<ElementOf<S>> out;
    for (const auto& e : sequence) {
        if (seen.insert(keyOf(e)).second)
            out.push_back(e);
    }
    return out;
}

inline std::string caseInsensitiveKey(std::string_view text) {
    return plat::unicode::nfc(plat::unicode::lowercased(text));
}
} // namespace detail

// Each value at its first occurrence only.
template <Sequence S>
std::vector<ElementOf<S>> makeUniqArray(const S& sequence) {
    return detail::firstOccurrences(
        sequence, [](const auto& e) -> const auto& { return e; });
}

template <class T>
void formUniqArray(std::vector<T>& array) {
    array = makeUniqArray(array);
}

template <StringSequence S>
std::vector<std::string> uniqArray(const S& sequence) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& e : sequence) {
        std::string text(e);
        if (seen.insert(text).second)
            out.push_back(std::move(text));
    }
    return out;
}

// First occurrence kept; texts are the same when their lower-cased forms are.
template <StringSequence S>
std::vector<std::string> uniqArrayIncasesensitiveComparison(const S& sequence) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    for (const auto& e : sequence) {
        std::string text(e);
        if (seen.insert(detail::caseInsensitiveKey(text)).second)
            out.push_back(std::move(text));
    }
    return out;
}

template <StringSequence S>
std::unordered_set<std::string> uniqSetIncasesensitiveComparison(const S& sequence) {
    const auto kept = uniqArrayIncasesensitiveComparison(sequence);
    return std::unordered_set<std::string>(kept.begin(), kept.end());
}

template <StringSequence S>
std::vector<std::string> withoutEmptyStrings(const S& sequence) {
    std::vector<std::string> out;
    for (const auto& e : sequence) {
        if (!std::string_view(e).empty())
            out.emplace_back(e);
    }
    return out;
}

// Every element equal to an earlier one, in the order of those repeats.
template <Sequence S>
std::vector<ElementOf<S>> duplicates(const S& sequence) {
    std::unordered_set<ElementOf<S>> seen;
    std::vector<ElementOf<S>> out;
    for (const auto& e : sequence) {
        if (!seen.insert(e).second)
            out.push_back(e);
    }
    return out;
}

template <Sequence S>
std::optional<std::vector<ElementOf<S>>> duplicates_nil(const S& sequence) {
    auto found = duplicates(sequence);
    if (found.empty())
        return std::nullopt;
    return found;
}

template <class T, class H, class E, class A>
std::optional<std::unordered_set<T, H, E, A>>
atLeastOne(const std::unordered_set<T, H, E, A>& set) {
    if (set.empty())
        return std::nullopt;
    return set;
}

// Dictionaries built from a sequence -------------------------------------------------------------

template <Sequence S, class F>
using KeyOf = std::remove_cvref_t<std::invoke_result_t<F&, const ElementOf<S>&>>;

// One entry per element under its key; two elements with equal keys stop the program.
template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, ElementOf<S>> dictionaryWithIndex(const S& sequence, F&& key) {
    std::unordered_map<KeyOf<S, F>, ElementOf<S>> out;
    for (const auto& e : sequence) {
        auto k = key(e);
        if (out.contains(k))
            fatal("Duplicate values for key: '" + textForm(k) + "'");
        out.emplace(std::move(k), e);
    }
    return out;
}

// As dictionaryWithIndex, but the first repeated key throws SimpleError naming the key, the
// element stored before and the new one.
template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, ElementOf<S>>
dictionaryWithIndex_throwOnDuplicate(const S& sequence, F&& key) {
    std::unordered_map<KeyOf<S, F>, ElementOf<S>> out;
    for (const auto& e : sequence) {
        auto k = key(e);
        const auto found = out.find(k);
        if (found != out.end())
            throw SimpleError::error("Key " + textForm(k) + " already present. Existing value: " +
                                     textForm(found->second) + ", newValue: " + textForm(e));
        out.emplace(std::move(k), e);
    }
    return out;
}

// Each element mapped to its position; a repeated element stops the program.
template <Sequence S>
std::unordered_map<ElementOf<S>, std::int64_t> dictionaryWithPositionIndex(const S& sequence) {
    std::unordered_map<ElementOf<S>, std::int64_t> out;
    std::int64_t position = 0;
    for (const auto& e : sequence) {
        if (!out.emplace(e, position).second)
            fatal("Duplicate values for key: '" + textForm(e) + "'");
        ++position;
    }
    return out;
}

// Grouping ----------------------------------------------------------------------------------------

template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, std::vector<ElementOf<S>>> group(const S& sequence, F&& by) {
    std::unordered_map<KeyOf<S, F>, std::vector<ElementOf<S>>> out;
    for (const auto& e : sequence)
        out[by(e)].push_back(e);
    return out;
}

// The groups of at least minimumCount elements.
template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, std::vector<ElementOf<S>>>
group(const S& sequence, std::int64_t minimumCount, F&& by) {
    auto groups = group(sequence, by);
    std::erase_if(groups, [minimumCount](const auto& entry) {
        return static_cast<std::int64_t>(entry.second.size()) < minimumCount;
    });
    return groups;
}

template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, std::vector<ElementOf<S>>> group_doubletsAndMore(const S& sequence,
                                                                                 F&& by) {
    return group(sequence, 2, by);
}

// All groups, in the order in which their keys first occur.
template <Sequence S, class F>
std::vector<std::pair<KeyOf<S, F>, std::vector<ElementOf<S>>>> groupAsTuple(const S& sequence,
                                                                            F&& by) {
    std::vector<std::pair<KeyOf<S, F>, std::vector<ElementOf<S>>>> out;
    std::unordered_map<KeyOf<S, F>, std::size_t> slotOfKey;
    for (const auto& e : sequence) {
        auto k = by(e);
        const auto found = slotOfKey.find(k);
        if (found == slotOfKey.end()) {
            slotOfKey.emplace(k, out.size());
            out.emplace_back(std::move(k), std::vector<ElementOf<S>>{e});
        } else {
            out[found->second].second.push_back(e);
        }
    }
    return out;
}

// For each key, the first element that has it.
template <Sequence S, class F>
std::unordered_map<KeyOf<S, F>, ElementOf<S>> oneEach(const S& sequence, F&& by) {
    std::unordered_map<KeyOf<S, F>, ElementOf<S>> out;
    for (const auto& e : sequence)
        out.try_emplace(by(e), e);
    return out;
}

// Splitting, searching and testing ---------------------------------------------------------------

// The elements for which the predicate holds, and the others.
template <Sequence S, class Predicate>
std::pair<std::vector<ElementOf<S>>, std::vector<ElementOf<S>>>
filterAndNotFilter(const S& sequence, Predicate&& p) {
    std::pair<std::vector<ElementOf<S>>, std::vector<ElementOf<S>>> out;
    if constexpr (std::ranges::sized_range<S>) {
        out.first.reserve(std::ranges::size(sequence));
        out.second.reserve(std::ranges::size(sequence));
    }
    for (const auto& e : sequence)
        (p(e) ? out.first : out.second).push_back(e);
    return out;
}

template <Sequence S, class Predicate>
std::pair<std::vector<ElementOf<S>>, std::vector<ElementOf<S>>> divide(const S& sequence,
                                                                       Predicate&& p) {
    return filterAndNotFilter(sequence, std::forward<Predicate>(p));
}

template <Sequence S, class Predicate>
std::vector<ElementOf<S>> notFilter(const S& sequence, Predicate&& p) {
    std::vector<ElementOf<S>> out;
    for (const auto& e : sequence) {
        if (!p(e))
            out.push_back(e);
    }
    return out;
}

// The first element (a shared object) whose dynamic type is T; null when there is none.
template <class T, Sequence S>
std::shared_ptr<T> tzFirstElementOfType(const S& sequence) {
    for (const auto& e : sequence) {
        if (auto converted = std::dynamic_pointer_cast<T>(e))
            return converted;
    }
    return nullptr;
}

template <class T, Sequence S, class Predicate>
std::shared_ptr<T> tzFirstElement2OfType(const S& sequence, Predicate&& andMatches) {
    for (const auto& e : sequence) {
        if (auto converted = std::dynamic_pointer_cast<T>(e); converted && andMatches(*converted))
            return converted;
    }
    return nullptr;
}

template <Sequence S>
bool allEqual(const S& sequence) {
    auto it = std::ranges::begin(sequence);
    const auto end = std::ranges::end(sequence);
    if (it == end)
        return true;
    const ElementOf<S> first = *it;
    for (++it; it != end; ++it) {
        if (!(*it == first))
            return false;
    }
    return true;
}

template <Sequence S, class Set>
bool containsAnyIn(const S& sequence, const Set& set) {
    for (const auto& e : sequence) {
        if (set.contains(e))
            return true;
    }
    return false;
}

// Every member of the set occurs in the sequence; the empty set is contained in every sequence.
template <Sequence S, class Set>
bool containsAllIn(const S& sequence, const Set& set) {
    if (set.empty())
        return true;
    Set missing = set;
    for (const auto& e : sequence) {
        missing.erase(e);
        if (missing.empty())
            return true;
    }
    return false;
}

template <StringSequence S>
bool caseInsensitiveContains(const S& sequence, std::string_view text) {
    for (const auto& e : sequence) {
        if (plat::unicode::caseInsensitiveEquals(std::string_view(e), text))
            return true;
    }
    return false;
}

template <StringSequence S>
bool caseInsensitiveContainsAnyOf(const S& sequence, const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        if (caseInsensitiveContains(sequence, text))
            return true;
    }
    return false;
}

// Texts and bytes ---------------------------------------------------------------------------------

// The greatest length in user-perceived characters; 0 for no texts.
template <StringSequence S>
std::int64_t maximumLength(const S& sequence) {
    std::int64_t longest = 0;
    for (const auto& e : sequence)
        longest = std::max(
            longest, static_cast<std::int64_t>(plat::unicode::characterCount(std::string_view(e))));
    return longest;
}

// The smallest length in user-perceived characters; 0 for no texts.
template <StringSequence S>
std::int64_t minimumLength(const S& sequence) {
    std::optional<std::int64_t> shortest;
    for (const auto& e : sequence) {
        const auto n =
            static_cast<std::int64_t>(plat::unicode::characterCount(std::string_view(e)));
        shortest = shortest ? std::min(*shortest, n) : n;
    }
    return shortest.value_or(0);
}

// An enumeration in words: "a, b and c" with ", " and " and ".
template <StringSequence S>
std::string joinWithCommaAndText(const S& sequence, std::string_view separator,
                                 std::string_view andText) {
    std::vector<std::string> texts;
    for (const auto& e : sequence)
        texts.emplace_back(e);
    std::string out;
    const std::size_t n = texts.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            out += (i + 1 == n) ? andText : separator;
        out += texts[i];
    }
    return out;
}

template <class S>
concept ByteSequence = Sequence<S> && std::same_as<std::remove_cv_t<ElementOf<S>>, std::uint8_t>;

// Two hexadecimal digits per byte, blocks and limit as makeHexString of raw bytes.
template <ByteSequence S>
std::string makeHexString(const S& bytes, std::optional<std::int64_t> blockSize,
                          std::optional<std::int64_t> limit, bool uppercased) {
    if constexpr (std::ranges::contiguous_range<S> && std::ranges::sized_range<S>) {
        return makeHexString(
            std::span<const std::uint8_t>(std::ranges::data(bytes), std::ranges::size(bytes)),
            blockSize, limit, uppercased);
    } else {
        const std::vector<std::uint8_t> copy(std::ranges::begin(bytes), std::ranges::end(bytes));
        return makeHexString(std::span<const std::uint8_t>(copy), blockSize, limit, uppercased);
    }
}

template <ByteSequence S>
std::string makeHexString(const S& bytes) {
    return makeHexString(bytes, std::nullopt, std::nullopt, false);
}

} // namespace tz
