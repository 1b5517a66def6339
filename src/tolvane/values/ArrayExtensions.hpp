#pragma once
// Operations on arrays (std::vector) and a few on any collection or sequence: bounds-tested and
// wrapping access, nil for empty arrays, random picks, the lexicographic order of arrays, rank
// sorts, and builders that repeat, chunk, widen or interleave.

#include "platform/runtime/ComparisonResult.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/Range.hpp"
#include "tolvane/values/StableSort.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tz {

// Access by position ---------------------------------------------------------------------------

// The element at index, nothing when the index is outside the collection. Texts have their own
// character-based form.
template <std::ranges::forward_range C>
requires(!std::is_convertible_v<const C&, std::string_view>) auto safe(const C& collection,
                                                                       std::int64_t index)
    -> std::optional<std::ranges::range_value_t<C>> {
    if (index < 0)
        return std::nullopt;
    if constexpr (std::ranges::sized_range<C>) {
        if (index >= static_cast<std::int64_t>(std::ranges::size(collection)))
            return std::nullopt;
    }
    auto it = std::ranges::begin(collection);
    if constexpr (std::ranges::random_access_range<C>) {
        return *(it + index);
    } else {
        const auto end = std::ranges::end(collection);
        for (; it != end && index > 0; ++it, --index) {
        }
        if (it == end)
            return std::nullopt;
        return *it;
    }
}

// The element at index rem count; the array must not be empty and the index not negative.
template <class T>
T& moduloed(std::vector<T>& array, std::int64_t index) {
    precondition(!array.empty(), "moduloed access needs a non-empty array");
    precondition(index >= 0, "moduloed access needs a non-negative index");
    return array[static_cast<std::size_t>(index % static_cast<std::int64_t>(array.size()))];
}

template <class T>
const T& moduloed(const std::vector<T>& array, std::int64_t index) {
    precondition(!array.empty(), "moduloed access needs a non-empty array");
    precondition(index >= 0, "moduloed access needs a non-negative index");
    return array[static_cast<std::size_t>(index % static_cast<std::int64_t>(array.size()))];
}

// The element after the first one equal to current; the last is followed by the first.
template <class T>
std::optional<T> elementAfterWithRotation(const std::vector<T>& array, const T& current) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i] == current)
            return array[(i + 1) % array.size()];
    }
    return std::nullopt;
}

template <std::ranges::range C>
bool isNotEmpty(const C& collection) {
    return !std::ranges::empty(collection);
}

// Conversions to nil ---------------------------------------------------------------------------

template <class T>
std::optional<std::vector<T>> atLeastOne(const std::vector<T>& array) {
    if (array.empty())
        return std::nullopt;
    return array;
}

template <class T>
std::optional<std::vector<T>> nilArrayIfEmpty(const std::vector<T>& array) {
    return atLeastOne(array);
}

template <class T>
std::optional<std::vector<T>> tzAtLeastCount(const std::vector<T>& array, std::int64_t n) {
    if (static_cast<std::int64_t>(array.size()) >= n)
        return array;
    return std::nullopt;
}

template <class T>
std::optional<std::vector<T>> tzCountEquals(const std::vector<T>& array, std::int64_t n) {
    if (static_cast<std::int64_t>(array.size()) == n)
        return array;
    return std::nullopt;
}

// Random picks (system random generator) -------------------------------------------------------

// An element at a uniform index (one draw); nothing for an empty array.
template <class T>
std::optional<T> randomElement(const std::vector<T>& array) {
    return plat::randomElement(array);
}

// A uniform pick among the elements other than the one at excludingIndex (the only element of a
// one-element array whatever the index).
template <class T>
std::optional<T> randomElement(const std::vector<T>& array, std::int64_t excludingIndex) {
    const auto count = static_cast<std::int64_t>(array.size());
    if (count == 0)
        return std::nullopt;
    if (count == 1)
        return array[0];
    std::int64_t r = plat::randomInRange<std::int64_t>(0, count - 1);
    if (r >= excludingIndex)
        ++r;
    return array[static_cast<std::size_t>(r)];
}

// Draws i, then j; swaps the two when they differ. The array must not be empty.
template <class T>
void swapTwoRandomElements(std::vector<T>& array) {
    precondition(!array.empty(), "swapTwoRandomElements needs a non-empty array");
    const auto count = static_cast<std::int64_t>(array.size());
    const auto i = plat::randomInRange<std::int64_t>(0, count);
    const auto j = plat::randomInRange<std::int64_t>(0, count);
    if (i != j) {
        using std::swap;
        swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
    }
}

// Order ----------------------------------------------------------------------------------------

// Lexicographic order: the first position where the elements differ decides; when one array
// runs out first, the shorter one is smaller. Texts compare by the scalars of their composed
// forms.
template <class T>
bool arrayLess(const std::vector<T>& lhs, const std::vector<T>& rhs) {
    const AscendingOrder less;
    const std::size_t n = std::min(lhs.size(), rhs.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (less(lhs[i], rhs[i]))
            return true;
        if (less(rhs[i], lhs[i]))
            return false;
    }
    return lhs.size() < rhs.size();
}

template <class T>
bool arrayLessOrEqual(const std::vector<T>& lhs, const std::vector<T>& rhs) {
    return !arrayLess(rhs, lhs);
}
template <class T>
bool arrayGreater(const std::vector<T>& lhs, const std::vector<T>& rhs) {
    return arrayLess(rhs, lhs);
}
template <class T>
bool arrayGreaterOrEqual(const std::vector<T>& lhs, const std::vector<T>& rhs) {
    return !arrayLess(lhs, rhs);
}

// The array order as a function object, for sorted containers and sorts.
struct ArrayOrder {
    template <class T>
    bool operator()(const std::vector<T>& lhs, const std::vector<T>& rhs) const {
        return arrayLess(lhs, rhs);
    }
};

template <class T>
plat::NSComparisonResult compareTo(const std::vector<T>& self, const std::vector<T>& other) {
    if (arrayLess(self, other))
        return plat::NSComparisonResult::orderedAscending;
    if (arrayLess(other, self))
        return plat::NSComparisonResult::orderedDescending;
    return plat::NSComparisonResult::orderedSame;
}

// No element is greater than the element after it.
template <class T>
bool hasAscendingOrder(const std::vector<T>& array) {
    const AscendingOrder less;
    for (std::size_t i = 1; i < array.size(); ++i) {
        if (less(array[i], array[i - 1]))
            return false;
    }
    return true;
}

// Whether e, put in place of the element at index i of an array sorted by before, keeps the
// order with both neighbours; ties with a neighbour are allowed. A neighbour position outside
// the array counts as no neighbour.
template <class T, class Before>
bool canElement(const std::vector<T>& array, const T& e, std::int64_t stayAtIndex,
                Before&& whenAlreadySortedBy) {
    const std::int64_t i = stayAtIndex;
    const auto count = static_cast<std::int64_t>(array.size());
    bool left = true;
    if (i >= 1 && i <= count) {
        const T& l = array[static_cast<std::size_t>(i - 1)];
        left = whenAlreadySortedBy(l, e) || !whenAlreadySortedBy(e, l);
    }
    if (count - 1 > i && i >= -1) { // a right neighbour exists
        const T& r = array[static_cast<std::size_t>(i + 1)];
        if (whenAlreadySortedBy(e, r))
            return left;
        return left && !whenAlreadySortedBy(r, e);
    }
    return left;
}

// The elements in the reverse of the predicate's order (for neighbours a, b: !before(a, b)).
template <class T, class Before>
std::vector<T> sorted_not(std::vector<T> array, Before&& by) {
    stableSortBy(array, [&by](const T& a, const T& b) { return by(b, a); });
    return array;
}

template <class T, class Before>
void sort_not(std::vector<T>& array, Before&& by) {
    stableSortBy(array, [&by](const T& a, const T& b) { return by(b, a); });
}

namespace detail {
inline constexpr std::int64_t unrankedRank = 9999;

template <class Ranks>
std::optional<std::int64_t> rankIn(const Ranks& ranks, const std::string& text) {
    const auto found = ranks.find(text);
    if (found == ranks.end())
        return std::nullopt;
    return static_cast<std::int64_t>(found->second);
}

inline std::unordered_map<std::string, std::int64_t>
ranksFromOrder(const std::vector<std::string>& order) {
    std::unordered_map<std::string, std::int64_t> ranks;
    for (std::size_t i = 0; i < order.size(); ++i)
        ranks[order[i]] = static_cast<std::int64_t>(i) + 1;
    return ranks;
}
} // namespace detail

// The strings by rank ascending (a string not in the table ranks 9999), stable.
template <std::ranges::input_range C, class Ranks>
requires(
    std::is_convertible_v<std::ranges::range_value_t<C>, std::string>&& requires(const Ranks& r) {
        r.find(std::string());
    }) std::vector<std::string> sortWithCustomOrder(const C& collection, const Ranks& ranks) {
    std::vector<std::pair<std::int64_t, std::string>> ranked;
    for (const auto& s : collection) {
        std::string text(s);
        const std::int64_t rank = detail::rankIn(ranks, text).value_or(detail::unrankedRank);
        ranked.emplace_back(rank, std::move(text));
    }
    stableSortBy(ranked, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(ranked.size());
    for (auto& [rank, text] : ranked)
        out.push_back(std::move(text));
    return out;
}

// As above with the ranks 1, 2, 3 ... of the strings in order (each listed at most once).
template <std::ranges::input_range C>
requires std::is_convertible_v<std::ranges::range_value_t<C>, std::string> std::vector<std::string>
sortWithCustomOrder(const C& collection, const std::vector<std::string>& order) {
    return sortWithCustomOrder(collection, detail::ranksFromOrder(order));
}

// Ranked strings first by rank (equal ranks keep their order), then the unranked ones in text
// order.
template <std::ranges::input_range C, class Ranks>
requires std::is_convertible_v<std::ranges::range_value_t<C>, std::string> std::vector<std::string>
sortWithCustomOrderAndAlphabetical(const C& collection, const Ranks& ranks) {
    std::vector<std::pair<std::optional<std::int64_t>, std::string>> ranked;
    for (const auto& s : collection) {
        std::string text(s);
        auto rank = detail::rankIn(ranks, text);
        ranked.emplace_back(rank, std::move(text));
    }
    const AscendingOrder textOrder;
    stableSortBy(ranked, [&textOrder](const auto& a, const auto& b) {
        if (a.first && b.first)
            return *a.first < *b.first;
        if (a.first)
            return true;
        if (b.first)
            return false;
        return textOrder(a.second, b.second);
    });
    std::vector<std::string> out;
    out.reserve(ranked.size());
    for (auto& [rank, text] : ranked)
        out.push_back(std::move(text));
    return out;
}

// Every element already met earlier, in the places of its later occurrences; nothing when there
// are none.
template <class T>
std::optional<std::vector<T>> duplicateElements(const std::vector<T>& array) {
    std::unordered_set<T> seen;
    std::vector<T> out;
    for (const T& e : array) {
        if (!seen.insert(e).second)
            out.push_back(e);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// Identity of identifiable elements: a member id, or id().
template <class T>
decltype(auto) identityOf(const T& element) {
    if constexpr (requires { element.id(); })
        return element.id();
    else
        return (element.id);
}

template <class T>
concept Identifiable = requires(const T& e) {
    identityOf(e);
};

template <Identifiable T>
bool hasEqualIdentities(const std::vector<T>& array, const std::vector<T>& other) {
    if (array.size() != other.size())
        return false;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!(identityOf(array[i]) == identityOf(other[i])))
            return false;
    }
    return true;
}

// Building -------------------------------------------------------------------------------------

template <class T>
std::vector<T> arrayWithCapacity(std::int64_t capacity) {
    precondition(capacity >= 0, "capacity must not be negative");
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(capacity));
    return out;
}

// Consecutive pieces of length elements, the last holding the rest. length must not be 0; a
// negative length gives no pieces.
template <class T>
std::vector<std::vector<T>> chunk(const std::vector<T>& array, std::int64_t length) {
    precondition(length != 0, "chunk length must not be 0");
    std::vector<std::vector<T>> out;
    if (length < 0)
        return out;
    const auto n = static_cast<std::size_t>(length);
    for (std::size_t start = 0; start < array.size(); start += n) {
        const std::size_t end = array.size() - start > n ? start + n : array.size();
        out.emplace_back(array.begin() + static_cast<std::ptrdiff_t>(start),
                         array.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return out;
}

// Maps every inner element, keeping the nesting; an error of the transform is passed on.
template <class T, class F>
auto map2(const std::vector<std::vector<T>>& arrays, F&& transform)
    -> std::vector<std::vector<std::invoke_result_t<F&, const T&>>> {
    using U = std::invoke_result_t<F&, const T&>;
    std::vector<std::vector<U>> out;
    out.reserve(arrays.size());
    for (const auto& inner : arrays) {
        std::vector<U> mapped;
        mapped.reserve(inner.size());
        for (const T& e : inner)
            mapped.push_back(transform(e));
        out.push_back(std::move(mapped));
    }
    return out;
}

namespace detail {
inline std::size_t repeatedCount(std::size_t count, std::int64_t n) {
    precondition(n >= 0, "the repeat count must not be negative");
    return static_cast<std::size_t>(
        plat::checkedMultiply<std::int64_t>(static_cast<std::int64_t>(count), n));
}
} // namespace detail

// The whole array n times in a row.
template <class T>
std::vector<T> multiply(const std::vector<T>& array, std::int64_t n) {
    std::vector<T> out;
    out.reserve(detail::repeatedCount(array.size(), n));
    for (std::int64_t k = 0; k < n; ++k)
        out.insert(out.end(), array.begin(), array.end());
    return out;
}

template <class T>
std::vector<T> multiplyBy(const std::vector<T>& array, std::int64_t n) {
    return multiply(array, n);
}

// Every element width times in place.
template <class T>
std::vector<T> arrayThicknessed(const std::vector<T>& array, std::int64_t width) {
    std::vector<T> out;
    out.reserve(detail::repeatedCount(array.size(), width));
    for (const T& e : array)
        out.insert(out.end(), static_cast<std::size_t>(width), e);
    return out;
}

// The elements with element between every two neighbours.
template <std::ranges::input_range S, class T = std::ranges::range_value_t<S>>
std::vector<T> arrayInterweaving(const S& sequence, const T& element) {
    std::vector<T> out;
    if constexpr (std::ranges::sized_range<S>) {
        const auto n = std::ranges::size(sequence);
        if (n > 0)
            out.reserve(2 * static_cast<std::size_t>(n) - 1);
    }
    bool first = true;
    for (const auto& e : sequence) {
        if (!first)
            out.push_back(element);
        first = false;
        out.push_back(e);
    }
    return out;
}

// Start offsets to ranges: offset k up to offset k + 1, the last up to totalCount.
template <std::integral T>
std::vector<Range<T>> makeRangesWithTotalCount(const std::vector<T>& offsets,
                                               std::type_identity_t<T> totalCount) {
    std::vector<Range<T>> out;
    out.reserve(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const T upper = k + 1 < offsets.size() ? offsets[k + 1] : totalCount;
        out.emplace_back(offsets[k], upper);
    }
    return out;
}

// Appending ------------------------------------------------------------------------------------

// Appends name=value.
inline void append(std::vector<std::string>& array, std::string_view name, std::string_view value) {
    std::string line(name);
    line += '=';
    line += value;
    array.push_back(std::move(line));
}

template <std::integral I>
requires(!std::same_as<I, bool> &&
         !std::same_as<I, char>) void append(std::vector<std::string>& array, std::string_view name,
                                             I value) {
    append(array, name, std::string_view(plat::describe(value)));
}

inline void appendOptionalStringWithMinimumLengthOfOne(std::vector<std::string>& array,
                                                       const std::optional<std::string>& s) {
    if (s && !s->empty())
        array.push_back(*s);
}

template <class T>
void appendOptional(std::vector<T>& array, const std::optional<T>& e) {
    if (e)
        array.push_back(*e);
}

template <class T>
std::vector<T> appendingOptional(std::vector<T> array, const std::optional<T>& e) {
    appendOptional(array, e);
    return array;
}

} // namespace tz
