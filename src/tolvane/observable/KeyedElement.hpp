#pragma once
// Elements that carry their own identity: a key with a strict order, equality and a hash.
//
// Keys that are texts compare, order and hash by canonical equivalence, so that "é" composed
// and decomposed are one key. Every keyed collection goes through KeyEqual, KeyHash and KeyLess
// for that reason, never through the key's own operators.

#include "platform/runtime/Unicode.hpp"
#include "tolvane/values/StableSort.hpp"

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tz {

template <class T>
using KeyTypeOf = std::remove_cvref_t<decltype(std::declval<const T&>().key())>;

namespace detail {
template <class K>
concept TextKey = std::is_convertible_v<const K&, std::string_view>;
} // namespace detail

template <class T>
concept KeyedElement = std::copy_constructible<T> && requires(const T& e) {
    e.key();
} && requires(const KeyTypeOf<T>& a, const KeyTypeOf<T>& b) {
    { a < b } -> std::convertible_to<bool>;
    { a == b } -> std::convertible_to<bool>;
    { std::hash<KeyTypeOf<T>>{}(a) } -> std::convertible_to<std::size_t>;
};

// The element type's own equality, which may tell two versions of one key apart.
template <class T>
concept EquatableKeyedElement = KeyedElement<T> && std::equality_comparable<T>;

// Hashed by key unless the element type brings its own std::hash (see ElementHash).
template <class T>
concept HashableKeyedElement = KeyedElement<T>;

template <class K>
struct KeyEqual {
    bool operator()(const K& a, const K& b) const {
        if constexpr (detail::TextKey<K>)
            return plat::unicode::canonicalEquals(std::string_view(a), std::string_view(b));
        else
            return a == b;
    }
};

template <class K>
struct KeyHash {
    std::size_t operator()(const K& k) const {
        if constexpr (detail::TextKey<K>)
            return plat::unicode::canonicalHash(std::string_view(k));
        else
            return std::hash<K>{}(k);
    }
};

// The key order; texts by their composed scalars.
template <class K>
using KeyLess = AscendingOrder;

// The defaults of a hashable keyed element: hashing and equality by key alone.
template <KeyedElement T>
struct KeyedElementHash {
    std::size_t operator()(const T& e) const { return KeyHash<KeyTypeOf<T>>{}(e.key()); }
};

template <KeyedElement T>
struct KeyedElementEqual {
    bool operator()(const T& a, const T& b) const {
        return KeyEqual<KeyTypeOf<T>>{}(a.key(), b.key());
    }
};

namespace detail {
template <class T>
concept BringsOwnHash = std::equality_comparable<T> && requires(const T& e) {
    { std::hash<T>{}(e) } -> std::convertible_to<std::size_t>;
};
} // namespace detail

// What a hashed set of keyed elements uses: the element type's std::hash and == when it
// specializes std::hash, else the key defaults above.
template <KeyedElement T>
using ElementHash = std::conditional_t<detail::BringsOwnHash<T>, std::hash<T>, KeyedElementHash<T>>;
template <KeyedElement T>
using ElementEqual =
    std::conditional_t<detail::BringsOwnHash<T>, std::equal_to<T>, KeyedElementEqual<T>>;

} // namespace tz
