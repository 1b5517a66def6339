/*
 * Checks helpers that order, look up, pick, sort, build and append to arrays, mostly by comparing
 * whole results with written-out ones. Random picks are made repeatable by installing a scripted
 * generator for one scope, with words computed by wordFor so that a draw yields a chosen index.
 * Absent results come back as std::nullopt, whereas broken preconditions, such as a negative
 * repeat count or a chunk length of 0, stop the process and are checked in the death tests.
 * Several tests pin tie handling, which stable sorts and rank lookups depend on.
 */
#include "tolvane/values/ArrayExtensions.hpp"

#include "ScriptedRandom.hpp"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Ints = std::vector<int>;
using Strings = std::vector<std::string>;
using plat::NSComparisonResult;

// A word that makes the bounded draw below n give k.
std::uint64_t wordFor(std::uint64_t k, std::uint64_t n) {
    // Aims at the middle of the words whose product with n has k in its upper 64 bits, away from
    // the edges where rounding could give a neighbour. For k = 2 and n = 4 the word is 2^63 +
    // 2^61; times 4 that is 2^65 + 2^63, whose upper half is 2. The sum needs 128 bits, and k must
    // be below n for the result to fit in 64.
    return static_cast<std::uint64_t>(((plat::UInt128(k) << 64) + (plat::UInt128(1) << 63)) / n);
}

TEST(ArrayOrderTest, LexicographicLessTable) {
    struct Case {
        Ints lhs, rhs;
        bool less;
    };
    // The first differing element decides, whatever the lengths: {1, 3} is not less than {1, 2,
    // 9}. If one array is the beginning of the other, the shorter is less.
    const Case cases[] = {
        {{1, 2}, {1, 2, 0}, true},
        {{1, 2, 0}, {1, 2}, false},
        {{2}, {1, 9}, false},
        {{}, {}, false},
        {{}, {0}, true},
        {{1, 2}, {1, 2}, false},
        {{1, 3}, {1, 2, 9}, false},
        {{0, 9, 9}, {1}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tz::arrayLess(c.lhs, c.rhs), c.less)
            << plat::describe(c.lhs) << " < " << plat::describe(c.rhs);
        // The other three operators must follow from "less": greater-or-equal is its negation,
        // greater is "less" with the sides swapped, and less-or-equal is the negation of that.
        EXPECT_EQ(tz::arrayGreaterOrEqual(c.lhs, c.rhs), !c.less);
        EXPECT_EQ(tz::arrayGreater(c.rhs, c.lhs), c.less);
        EXPECT_EQ(tz::arrayLessOrEqual(c.rhs, c.lhs), !c.less);
    }
}

TEST(ArrayOrderTest, CompareToIsLexicographicNotAlwaysSame) {
    EXPECT_EQ(tz::compareTo(Ints{1, 2}, Ints{1, 3}), NSComparisonResult::orderedAscending);
    EXPECT_EQ(tz::compareTo(Ints{1, 3}, Ints{1, 2}), NSComparisonResult::orderedDescending);
    EXPECT_EQ(tz::compareTo(Ints{1, 2}, Ints{1, 2}), NSComparisonResult::orderedSame);
    EXPECT_EQ(tz::compareTo(Ints{1}, Ints{1, 0}), NSComparisonResult::orderedAscending);
}

TEST(ArrayOrderTest, SortsScalarIdentifiersAsTheEmojiDatabaseDoes) {
    // Order is by numeric scalar value. 0x263A comes first, the lone 0x1F468 precedes the
    // sequences it begins, and 0x200D puts the joined pair ahead of the one with 0x1F3FB.
    std::vector<std::vector<char32_t>> ids = {
        {0x1F468, 0x200D, 0x1F469}, {0x1F468}, {0x263A, 0xFE0F}, {0x1F468, 0x1F3FB}};
    tz::stableSortBy(ids, tz::ArrayOrder{});
    const std::vector<std::vector<char32_t>> expected = {
        {0x263A, 0xFE0F}, {0x1F468}, {0x1F468, 0x200D, 0x1F469}, {0x1F468, 0x1F3FB}};
    EXPECT_EQ(ids, expected);
}

TEST(ArrayOrderTest, TextElementsCompareCanonically) {
    // "é" composed and decomposed are the same text.
    const Strings composed = {"\xC3\xA9"};
    const Strings decomposed = {"e\xCC\x81"};
    // Neither is less than the other although their bytes differ, so the comparison works on
    // canonical equivalence and not on storage.
    EXPECT_FALSE(tz::arrayLess(composed, decomposed));
    EXPECT_FALSE(tz::arrayLess(decomposed, composed));
    EXPECT_EQ(tz::compareTo(decomposed, composed), NSComparisonResult::orderedSame);
    EXPECT_TRUE(tz::arrayLess(Strings{"b"}, Strings{"\xC3\xA9"}));
}

TEST(ArrayOrderTest, HasAscendingOrder) {
    EXPECT_TRUE(tz::hasAscendingOrder(Ints{1, 1, 2}));
    EXPECT_FALSE(tz::hasAscendingOrder(Ints{2, 1}));
    EXPECT_TRUE(tz::hasAscendingOrder(Ints{}));
    EXPECT_TRUE(tz::hasAscendingOrder(Ints{7}));
    // One descending pair in the middle is enough to fail, even though the first and last elements
    // are in order.
    EXPECT_FALSE(tz::hasAscendingOrder(Ints{1, 3, 2, 4}));
}

TEST(ArrayOrderTest, CanElementStayTable) {
    const Ints sorted = {1, 3, 5};
    const auto less = [](int a, int b) { return a < b; };
    struct Case {
        int e;
        std::int64_t index;
        bool stays;
    };
    // The value e is thought of as replacing the element at index, so only the neighbours on
    // either side count and the old element does not. At the ends a single neighbour is checked: 9
    // may stay at index 2 because 3 is before it. Equal neighbours are allowed.
    const Case cases[] = {
        {4, 1, true},  // 1 < 4 < 5
        {6, 1, false}, // after its right neighbour
        {3, 0, true},  // tie with the right neighbour
        {0, 2, false}, // before its left neighbour
        {1, 1, true},  // tie with the left neighbour
        {2, 1, true},  {3, 1, true}, {5, 2, true}, {9, 2, true}, {0, 0, true}, {4, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::canElement(sorted, c.e, c.index, less), c.stays) << c.e << " at " << c.index;
}

TEST(ArrayAccessTest, SafeAndModuloed) {
    const Ints a = {10, 20, 30};
    EXPECT_EQ(tz::safe(a, -1), std::nullopt);
    EXPECT_EQ(tz::safe(a, 3), std::nullopt);
    EXPECT_EQ(tz::safe(a, 0), 10);
    EXPECT_EQ(tz::safe(a, 2), 30);
    // A list has no random access, so this shows that safe does not depend on operator[].
    const std::list<int> list = {1, 2};
    EXPECT_EQ(tz::safe(list, 1), 2);
    EXPECT_EQ(tz::safe(list, 2), std::nullopt);
    // The index wraps by the count: 5 modulo 3 is 2, which holds 30.
    EXPECT_EQ(tz::moduloed(a, 3 + 2), 30);
    Ints b = a;
    // On a mutable array the result is a reference, so the assignment reaches b itself at index 4
    // modulo 3 = 1.
    tz::moduloed(b, 4) = 99;
    EXPECT_EQ(b, (Ints{10, 99, 30}));
}

// An empty array would mean a remainder by zero, and in C++ the remainder of a negative index is
// not positive, so both stop the process.
TEST(ArrayAccessDeathTest, ModuloedStopsOnEmptyArrayOrNegativeIndex) {
    Ints empty;
    EXPECT_DEATH(tz::moduloed(empty, 0), "non-empty array");
    const Ints a = {1, 2};
    EXPECT_DEATH(tz::moduloed(a, -1), "non-negative index");
}

TEST(ArrayAccessTest, ElementAfterWithRotation) {
    const Strings a = {"a", "b", "a"};
    // The first match counts: "a" at index 0 is followed by "b". The "a" at index 2 would have
    // wrapped round to "a".
    EXPECT_EQ(tz::elementAfterWithRotation(a, std::string("a")), "b");
    EXPECT_EQ(tz::elementAfterWithRotation(a, std::string("b")), "a");
    EXPECT_EQ(tz::elementAfterWithRotation(a, std::string("z")), std::nullopt);
    // A single element is its own successor through the wrap.
    EXPECT_EQ(tz::elementAfterWithRotation(Strings{"x"}, std::string("x")), "x");
}

TEST(ArrayAccessTest, ConversionsToNil) {
    EXPECT_EQ(tz::atLeastOne(Ints{}), std::nullopt);
    EXPECT_EQ(tz::nilArrayIfEmpty(Ints{1}), (Ints{1}));
    EXPECT_EQ(tz::tzAtLeastCount(Ints{1, 2}, 2), (Ints{1, 2}));
    EXPECT_EQ(tz::tzAtLeastCount(Ints{1, 2}, 3), std::nullopt);
    EXPECT_EQ(tz::tzCountEquals(Ints{1, 2}, 2), (Ints{1, 2}));
    EXPECT_EQ(tz::tzCountEquals(Ints{1, 2}, 1), std::nullopt);
    EXPECT_TRUE(tz::isNotEmpty(Ints{0}));
    EXPECT_FALSE(tz::isNotEmpty(std::string()));
}

TEST(ArrayRandomTest, RandomElementMakesOneDraw) {
    // words is declared before scope and so is destroyed after it, which keeps the generator alive
    // for as long as the override exists.
    tztest::ScriptedRandom words({wordFor(2, 4)});
    plat::ScopedRandomOverride scope(words);
    EXPECT_EQ(tz::randomElement(Ints{5, 6, 7, 8}), 7);
    EXPECT_EQ(words.used(), 1u);
    // An empty array answers without drawing, so the count of used words stays at 1.
    EXPECT_EQ(tz::randomElement(Ints{}), std::nullopt);
    EXPECT_EQ(words.used(), 1u);
}

TEST(ArrayRandomTest, RandomElementExcludingIndex) {
    {
        // The script has no words, as these results do not depend on chance. A single element is
        // returned even when its own index is the excluded one.
        tztest::ScriptedRandom none;
        plat::ScopedRandomOverride scope(none);
        EXPECT_EQ(tz::randomElement(Strings{"only"}, 0), "only");
        EXPECT_EQ(tz::randomElement(Strings{"only"}, 5), "only");
        EXPECT_EQ(tz::randomElement(Strings{}, 0), std::nullopt);
    }
    // r is drawn below count - 1 and moved past the excluded index.
    struct Case {
        std::uint64_t r;
        std::int64_t excluded;
        int expected;
    };
    // An r below the excluded index is used as it is, any other moves up by one. With r = 1 and
    // excluded = 1 the index becomes 2, which holds 3; with r = 1 and excluded = 2 it stays 1,
    // which holds 2.
    const Case cases[] = {{0, 0, 2}, {1, 0, 3}, {0, 1, 1}, {1, 1, 3}, {1, 2, 2}, {0, 2, 1}};
    for (const auto& c : cases) {
        tztest::ScriptedRandom words({wordFor(c.r, 2)});
        plat::ScopedRandomOverride scope(words);
        EXPECT_EQ(tz::randomElement(Ints{1, 2, 3}, c.excluded), c.expected);
    }
    plat::SeededRandomNumberGenerator seeded(7);
    plat::ScopedRandomOverride scope(seeded);
    // With two elements and index 0 excluded just "b" remains, so every round must give it
    // whatever the generator draws.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(tz::randomElement(Strings{"a", "b"}, 0), "b");
}

TEST(ArrayRandomTest, SwapTwoRandomElements) {
    {
        // Two draws below 3 give the indices 0 and 2, so the outer elements change places.
        tztest::ScriptedRandom words({wordFor(0, 3), wordFor(2, 3)});
        plat::ScopedRandomOverride scope(words);
        Ints a = {1, 2, 3};
        tz::swapTwoRandomElements(a);
        EXPECT_EQ(a, (Ints{3, 2, 1}));
    }
    // Both draws may hit the same index. The element is then swapped with itself and the array
    // stays as it was, with no further draw to find a different partner.
    tztest::ScriptedRandom words({wordFor(1, 3), wordFor(1, 3)});
    plat::ScopedRandomOverride scope(words);
    Ints a = {1, 2, 3};
    tz::swapTwoRandomElements(a);
    EXPECT_EQ(a, (Ints{1, 2, 3}));
}

TEST(ArrayRandomDeathTest, SwapOnEmptyArrayStops) {
    Ints empty;
    EXPECT_DEATH(tz::swapTwoRandomElements(empty), "non-empty array");
}

// Negating "less" gives "greater or equal", which is true for equal elements and so is no strict
// ordering. std::sort has undefined behaviour with such a predicate, hence the cases with many
// equal values.
TEST(ArraySortTest, SortedNotReversesThePredicateAndStaysInBoundsForNonStrictOnes) {
    EXPECT_EQ(tz::sorted_not(Ints{3, 1, 2}, std::less<int>()), (Ints{3, 2, 1}));
    Ints a = {1, 5, 2, 5, 3};
    tz::sort_not(a, std::less<int>());
    EXPECT_EQ(a, (Ints{5, 5, 3, 2, 1}));
    // A non-strict predicate must not take the sort out of the array.
    Ints many(200, 4);
    // The one differing value shows that elements are neither lost nor doubled.
    many[17] = 1;
    const auto sorted = tz::sorted_not(many, std::less_equal<int>());
    EXPECT_EQ(sorted.size(), many.size());
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), 1), 1);
    Ints chaos(300);
    for (int i = 0; i < 300; ++i)
        chaos[i] = (i * 37) % 101;
    // A predicate that is true for every pair defines no order, so the test asks only that the
    // same elements come back. The values repeat after 101 steps, so the number of duplicates is
    // checked too.
    const auto permuted = tz::sorted_not(chaos, [](int, int) { return true; });
    EXPECT_TRUE(std::is_permutation(permuted.begin(), permuted.end(), chaos.begin()));
}

TEST(ArraySortTest, RankSortsTable) {
    // Lower ranks come first and unranked elements follow. They keep their input order in the
    // plain version and are sorted by text in the alphabetical one, as "d", "c" shows.
    const std::unordered_map<std::string, std::int64_t> ranks = {{"b", 1}, {"a", 2}};
    EXPECT_EQ(tz::sortWithCustomOrder(Strings{"a", "c", "b", "d"}, ranks),
              (Strings{"b", "a", "c", "d"}));
    EXPECT_EQ(tz::sortWithCustomOrder(Strings{"d", "c"}, ranks), (Strings{"d", "c"}));
    EXPECT_EQ(tz::sortWithCustomOrderAndAlphabetical(Strings{"a", "c", "b", "d"}, ranks),
              (Strings{"b", "a", "c", "d"}));
    EXPECT_EQ(tz::sortWithCustomOrderAndAlphabetical(Strings{"d", "c"}, ranks),
              (Strings{"c", "d"}));
    // Given a list instead of a map, the position in the list serves as the rank: "x" is 0, "z" is
    // 1, and "y" is unranked.
    EXPECT_EQ(tz::sortWithCustomOrder(Strings{"z", "y", "x"}, Strings{"x", "z"}),
              (Strings{"x", "z", "y"}));
    EXPECT_EQ(tz::sortWithCustomOrder(Strings{"q", "p"}, std::unordered_map<std::string, int>{}),
              (Strings{"q", "p"}));
}

TEST(ArraySortTest, RankTiesStayStableAndRank9999TiesWithUnranked) {
    // Unranked elements sort as if their rank were 9999. So "u" and "big" tie and keep their input
    // order, while "huge" with 20000 comes after them.
    const std::map<std::string, int> ranks = {{"m", 5}, {"n", 5}, {"big", 9999}, {"huge", 20000}};
    EXPECT_EQ(tz::sortWithCustomOrder(Strings{"n", "u", "huge", "big", "m"}, ranks),
              (Strings{"n", "m", "u", "big", "huge"}));
    // The alphabetical step applies to unranked elements only: "n" and "m" share rank 5 and stay
    // in input order, while "y" and "x" change places.
    EXPECT_EQ(tz::sortWithCustomOrderAndAlphabetical(Strings{"y", "n", "x", "m"}, ranks),
              (Strings{"n", "m", "x", "y"}));
}

TEST(ArrayBuildTest, DuplicateElements) {
    // Each occurrence after the first is reported, so three times 1 gives two entries. Without
    // duplicates the result is nullopt and not an empty array.
    EXPECT_EQ(tz::duplicateElements(Ints{1, 2, 1, 1, 3}), (Ints{1, 1}));
    EXPECT_EQ(tz::duplicateElements(Ints{1, 2}), std::nullopt);
}

// Has an identity in id but no operator==, so the test below compiles only if the comparison does
// not need whole elements to be comparable.
struct Tagged {
    int id;
    std::string payload;
};

TEST(ArrayBuildTest, HasEqualIdentities) {
    const std::vector<Tagged> a = {{1, "x"}, {2, "y"}};
    // Payloads may differ, but the ids must agree position by position, and the counts must match
    // as well.
    EXPECT_TRUE(tz::hasEqualIdentities(a, {{1, "other"}, {2, "z"}}));
    EXPECT_FALSE(tz::hasEqualIdentities(a, {{2, "x"}, {1, "y"}}));
    EXPECT_FALSE(tz::hasEqualIdentities(a, {{1, "x"}}));
    EXPECT_TRUE(tz::hasEqualIdentities(std::vector<Tagged>{}, {}));
}

TEST(ArrayBuildTest, Chunk) {
    // The last chunk takes what is left, so it can be shorter than the rest. A negative length
    // gives no chunks, whereas 0 stops the process.
    EXPECT_EQ(tz::chunk(Ints{1, 2, 3, 4, 5}, 2), (std::vector<Ints>{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(tz::chunk(Ints{1, 2, 3, 4}, 2), (std::vector<Ints>{{1, 2}, {3, 4}}));
    EXPECT_EQ(tz::chunk(Ints{1, 2}, 5), (std::vector<Ints>{{1, 2}}));
    EXPECT_TRUE(tz::chunk(Ints{1, 2}, -1).empty());
    EXPECT_TRUE(tz::chunk(Ints{}, 3).empty());
}

TEST(ArrayBuildDeathTest, ChunkOfZeroStops) {
    EXPECT_DEATH(tz::chunk(Ints{1}, 0), "chunk length must not be 0");
}

TEST(ArrayBuildTest, Map2KeepsNestingAndPassesErrorsOn) {
    const std::vector<Ints> nested = {{1, 2}, {}, {3}};
    EXPECT_EQ(tz::map2(nested, [](int v) { return std::to_string(v * 10); }),
              (std::vector<Strings>{{"10", "20"}, {}, {"30"}}));
    // An exception from the function must leave map2 unchanged in type, with no result returned.
    EXPECT_THROW(tz::map2(nested,
                          [](int v) {
                              if (v == 2)
                                  throw std::runtime_error("two");
                              return v;
                          }),
                 std::runtime_error);
}

TEST(ArrayBuildTest, RepeatWidenInterweave) {
    // multiply repeats the array as a whole, while arrayThicknessed below repeats each element in
    // place. A count of 0 gives an empty array in both.
    EXPECT_EQ(tz::multiply(Strings{"a", "b"}, 3), (Strings{"a", "b", "a", "b", "a", "b"}));
    EXPECT_EQ(tz::multiplyBy(Strings{"a", "b"}, 3), tz::multiply(Strings{"a", "b"}, 3));
    EXPECT_TRUE(tz::multiply(Strings{"a"}, 0).empty());
    EXPECT_EQ(tz::arrayThicknessed(Strings{"a", "b"}, 3), (Strings{"a", "a", "a", "b", "b", "b"}));
    EXPECT_TRUE(tz::arrayThicknessed(Strings{"a"}, 0).empty());
    EXPECT_TRUE(tz::arrayThicknessed(Strings{}, 5).empty());
    // The separator goes between elements only, so 3 elements become 3 + 2 = 5, and a single
    // element gets none.
    EXPECT_EQ(tz::arrayInterweaving(Ints{1, 2, 3}, 0), (Ints{1, 0, 2, 0, 3}));
    EXPECT_EQ(tz::arrayInterweaving(Ints{7}, 0), (Ints{7}));
    EXPECT_TRUE(tz::arrayInterweaving(Ints{}, 0).empty());
    EXPECT_EQ(tz::arrayWithCapacity<int>(12).capacity(), 12u);
}

TEST(ArrayBuildDeathTest, RepeatCountsMustBeSaneAndFit) {
    EXPECT_DEATH(tz::multiply(Ints{1}, -1), "must not be negative");
    // Three elements times half the largest 64-bit value is about one and a half times that value,
    // so the total count itself does not fit.
    EXPECT_DEATH(tz::multiply(Ints{1, 2, 3}, std::numeric_limits<std::int64_t>::max() / 2),
                 "overflow");
}

TEST(ArrayBuildTest, MakeRangesWithTotalCount) {
    // Each offset starts a range that ends at the next offset, and the total closes the last one:
    // 5 to 8. No offsets means no ranges, whatever the total.
    const auto ranges = tz::makeRangesWithTotalCount(std::vector<std::int64_t>{0, 3, 5}, 8);
    EXPECT_EQ(ranges, (std::vector<tz::Range<std::int64_t>>{{0, 3}, {3, 5}, {5, 8}}));
    EXPECT_TRUE(tz::makeRangesWithTotalCount(std::vector<std::int64_t>{}, 8).empty());
}

TEST(ArrayBuildDeathTest, MakeRangesNeedsOrderedOffsets) {
    // Offsets 5 and 3 would form a range that runs backwards. In the second case the last offset,
    // 9, lies beyond the total of 8, which breaks the same rule.
    EXPECT_DEATH(tz::makeRangesWithTotalCount(std::vector<std::int64_t>{0, 5, 3}, 8),
                 "lowerBound <= upperBound");
    EXPECT_DEATH(tz::makeRangesWithTotalCount(std::vector<std::int64_t>{0, 9}, 8),
                 "lowerBound <= upperBound");
}

TEST(ArrayAppendTest, Appending) {
    Strings lines;
    tz::append(lines, "w", 42);
    tz::append(lines, "name", "value");
    // std::int8_t is a character type to C++ streams, so this pins that the value is written as
    // the number -5 and not as a character.
    tz::append(lines, "neg", std::int8_t(-5));
    // Empty text and nullopt add no line at all, so only "s" of these three calls shows up in the
    // result.
    tz::appendOptionalStringWithMinimumLengthOfOne(lines, std::string());
    tz::appendOptionalStringWithMinimumLengthOfOne(lines, std::nullopt);
    tz::appendOptionalStringWithMinimumLengthOfOne(lines, std::string("s"));
    EXPECT_EQ(lines, (Strings{"w=42", "name=value", "neg=-5", "s"}));
    Ints a = {1};
    tz::appendOptional(a, std::optional<int>());
    tz::appendOptional(a, std::optional<int>(2));
    EXPECT_EQ(a, (Ints{1, 2}));
    // appendingOptional returns a new array and leaves a as it was, which the next line relies on;
    // appendOptional above changes its argument.
    EXPECT_EQ(tz::appendingOptional(a, std::optional<int>(3)), (Ints{1, 2, 3}));
    EXPECT_EQ(tz::appendingOptional(a, std::optional<int>()), (Ints{1, 2}));
}

} // namespace
