/*
 * Tests searches in sorted collections and arithmetic on integer ranges. The searches differ in
 * how they treat equal elements, so the cases use runs of duplicates, absent values and empty
 * arrays to tell them apart. Results given as subsequences are turned back into indexes with
 * startIndexOf and endIndexOf. The range half sets closed against half-open ranges: the two kinds
 * follow different rules for chunks, and bad arguments either give an empty result or stop the
 * process.
 */
#include "tolvane/values/RangeExtensions.hpp"
#include "tolvane/values/SortedSearches.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <vector>

namespace {

using Ints = std::vector<int>;
using R = tz::Range<std::int64_t>;
using CR = tz::ClosedRange<std::int64_t>;
using plat::NSComparisonResult;

// Among equal elements the index is that of the one a midpoint search meets, not the first or
// last: {2, 2, 2, 2} gives 1, the middle of 0 and 3 rounded down. An absent value gives the place
// where it would be inserted, such as 2 for 4 in {1, 3, 5}.
TEST(SortedSearchTest, InsertionIndexForValueSortedByTable) {
    struct Case {
        Ints array;
        int value;
        std::int64_t index;
    };
    const Case cases[] = {
        {{1, 2, 2, 2, 3}, 2, 2}, {{2, 2, 2, 2}, 2, 1}, {{1, 3, 5}, 4, 2}, {{1, 3, 5}, 0, 0},
        {{1, 3, 5}, 9, 3},       {{}, 7, 0},           {{1, 3, 5}, 5, 2}, {{1}, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::insertionIndexFor(c.array, c.value, std::less<int>()), c.index)
            << plat::describe(c.array) << " value " << c.value;
}

TEST(SortedSearchTest, PartitionPointForms) {
    const Ints a = {1, 2, 2, 3};
    // For the duplicates at 1 and 2, the sort block form gives the position before them, 1, and
    // insertionIndexOf gives the position after them, 3.
    EXPECT_EQ(tz::insertionIndexSortBlock(a, std::less<int>(), 2), 1);
    EXPECT_EQ(tz::insertionIndexOf(a, 2), 3);
    EXPECT_EQ(tz::insertionIndexSortBlock(Ints{}, std::less<int>(), 2), 0);
    EXPECT_EQ(tz::insertionIndexOf(Ints{}, 2), 0);
    // The predicate form returns how many leading elements satisfy the predicate, so it must hold
    // for a prefix and fail for the rest.
    EXPECT_EQ(tz::insertionIndexFor(a, [](int) { return true; }), 4);
    EXPECT_EQ(tz::insertionIndexFor(a, [](int) { return false; }), 0);
    const std::deque<int> d = {1, 4, 4, 9};
    EXPECT_EQ(tz::insertionIndexOf(d, 4), 3);
}

TEST(SortedSearchTest, PartitionPointCallsThePredicateLogarithmically) {
    Ints big(1024);
    for (int i = 0; i < 1024; ++i)
        big[i] = i;
    int calls = 0;
    EXPECT_EQ(tz::insertionIndexFor(big,
                                    [&calls](int v) {
                                        ++calls;
                                        return v < 700;
                                    }),
              700);
    // Halving 1024 elements takes at most 10 + 1 calls; a scan from the front would need 701 to
    // find the first failure.
    EXPECT_LE(calls, 11);
    calls = 0;
    tz::insertionIndexFor(Ints{}, [&calls](int) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
}

TEST(SortedSearchTest, FirstIndexForProperty) {
    const std::vector<std::optional<int>> props = {std::nullopt, 3, 5, 3};
    auto identity = [](const std::optional<int>& v) { return v; };
    // The value 3 sits at 1 and 3, and the first position wins. The unset property at 0 matches
    // nothing.
    EXPECT_EQ(tz::firstIndexForProperty(props, identity, 3), 1);
    EXPECT_EQ(tz::firstIndexForProperty(props, identity, 4), std::nullopt);
}

TEST(SortedSearchTest, SubsequenceBySortComparator) {
    auto compare = [](int a, int b) {
        return a < b ? NSComparisonResult::orderedAscending
                     : (a > b ? NSComparisonResult::orderedDescending
                              : NSComparisonResult::orderedSame);
    };
    const Ints a = {1, 2, 2, 3};
    const auto run = tz::subsequenceBySortComparator(a, compare, 2);
    EXPECT_EQ(tz::startIndexOf(a, run), 1);
    EXPECT_EQ(tz::endIndexOf(a, run), 3);
    const Ints b = {1, 3, 5};
    const auto none = tz::subsequenceBySortComparator(b, compare, 4);
    EXPECT_TRUE(none.empty());
    // An empty run still has a position, namely the insertion point: 2 for the absent 4, and 3,
    // the end, for 9.
    EXPECT_EQ(tz::startIndexOf(b, none), 2);
    const auto past = tz::subsequenceBySortComparator(b, compare, 9);
    EXPECT_TRUE(past.empty());
    EXPECT_EQ(tz::startIndexOf(b, past), 3);
}

// The first predicate finds where the run starts and the second decides whether the elements there
// belong to it. For 4 the search stops at the element 5, which is not equal, so the run is empty;
// for 9 it stops at the end, where no element is left to test.
TEST(SortedSearchTest, SubsequenceBySortPredicateTestsEqualityAtThePartitionPoint) {
    const Ints a = {1, 3, 5};
    const auto four = tz::subsequenceBySortPredicate(
        a, [](int v) { return v < 4; }, [](int v) { return v == 4; });
    EXPECT_TRUE(four.empty());
    EXPECT_EQ(tz::startIndexOf(a, four), 2);
    const auto nine = tz::subsequenceBySortPredicate(
        a, [](int v) { return v < 9; }, [](int v) { return v == 9; });
    EXPECT_TRUE(nine.empty());
    EXPECT_EQ(tz::startIndexOf(a, nine), 3);
    const Ints b = {1, 3, 3, 3, 5};
    const auto threes = tz::subsequenceBySortPredicate(
        b, [](int v) { return v < 3; }, [](int v) { return v == 3; });
    EXPECT_EQ(Ints(threes.begin(), threes.end()), (Ints{3, 3, 3}));
    EXPECT_EQ(tz::startIndexOf(b, threes), 1);
}

TEST(RangeTest, OffsetAndMerge) {
    EXPECT_EQ(tz::offset(R(2, 5), -2), R(0, 3));
    // Only neighbours in the given order are merged, without sorting. {0, 2} and {2, 5} touch and
    // become {0, 5}, the empty {9, 9} is absorbed by {7, 9}, and {3, 4} stays although it lies
    // inside {0, 5}.
    EXPECT_EQ(tz::mergeAdjacentRanges(std::vector<R>{{0, 2}, {2, 5}, {7, 9}, {9, 9}, {3, 4}}),
              (std::vector<R>{{0, 5}, {7, 9}, {3, 4}}));
    EXPECT_TRUE(tz::mergeAdjacentRanges(std::vector<R>{}).empty());
    EXPECT_EQ(R(0, 3).description(), "0..<3");
    EXPECT_EQ(CR(0, 3).description(), "0...3");
}

TEST(RangeDeathTest, OffsetThatOverflowsStops) {
    // Moving the upper bound past the largest 64-bit value must stop the process instead of
    // wrapping to a negative bound.
    EXPECT_DEATH(tz::offset(R(0, std::numeric_limits<std::int64_t>::max()), 1), "overflow");
    EXPECT_DEATH(R(3, 2), "lowerBound <= upperBound");
}

// The chunks of a closed range end before its upper bound: 0...10 by 4 finishes with 8...9 and
// leaves out 10. A range of one value therefore gives no chunks, and neither does a negative
// length.
TEST(RangeTest, ClosedChunksLeaveOutTheUpperBound) {
    struct Case {
        CR range;
        std::int64_t n;
        std::vector<CR> chunks;
    };
    const Case cases[] = {
        {{0, 10}, 4, {{0, 3}, {4, 7}, {8, 9}}},
        {{0, 8}, 4, {{0, 3}, {4, 7}}},
        {{0, 0}, 4, {}},
        {{5, 5}, 4, {}},
        {{0, 10}, -1, {}},
        {{0, 3750}, 1875, {{0, 1874}, {1875, 3749}}},
        {{0, 3751}, 1875, {{0, 1874}, {1875, 3749}, {3750, 3750}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::chunkIntoSubrangesOfLength(c.range, c.n), c.chunks)
            << c.range.description() << " by " << c.n;
}

// Half-open chunks cover the whole range, and the last is cut short where the length does not
// divide evenly: 0..<10 by 4 ends with 8..<10.
TEST(RangeTest, HalfOpenChunksCoverExactly) {
    struct Case {
        R range;
        std::int64_t n;
        std::vector<R> chunks;
    };
    const Case cases[] = {
        {{0, 8}, 4, {{0, 4}, {4, 8}}},
        {{0, 10}, 4, {{0, 4}, {4, 8}, {8, 10}}},
        {{3, 3}, 4, {}},
        {{-5, -2}, 2, {{-5, -3}, {-3, -2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::chunkIntoSubrangesOfLength(c.range, c.n), c.chunks)
            << c.range.description() << " by " << c.n;
    // Adding 4 to top - 1 would pass the largest 64-bit value, so the end of the last chunk has to
    // be limited to top without that sum overflowing.
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(tz::chunkIntoSubrangesOfLength(R(top - 5, top), 4),
              (std::vector<R>{{top - 5, top - 1}, {top - 1, top}}));
}

TEST(RangeDeathTest, ChunkLengthZeroStops) {
    EXPECT_DEATH(tz::chunkIntoSubrangesOfLength(R(0, 3), 0), "must not be 0");
    EXPECT_DEATH(tz::chunkIntoSubrangesOfLength(CR(0, 3), 0), "must not be 0");
    EXPECT_DEATH(tz::chunkInto(R(0, 3), 0), "parts must be at least 1");
}

// Any remainder goes to the front parts, one value each: ten values in three parts give 4, 3 and
// 3. Half-open ranges pad with empty parts to reach the requested number, as {2, 2} shows; closed
// ranges cannot be empty, so they return fewer.
TEST(RangeTest, SplitIntoPartsTable) {
    EXPECT_EQ(tz::chunkInto(R(0, 10), 3), (std::vector<R>{{0, 4}, {4, 7}, {7, 10}}));
    EXPECT_EQ(tz::chunkInto(R(0, 2), 3), (std::vector<R>{{0, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(tz::chunkInto(R(4, 4), 2), (std::vector<R>{{4, 4}, {4, 4}}));
    EXPECT_EQ(tz::chunkInto(CR(0, 9), 3), (std::vector<CR>{{0, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(tz::chunkInto(CR(5, 5), 1), (std::vector<CR>{{5, 5}}));
    // Fewer values than parts: only the non-empty pieces.
    EXPECT_EQ(tz::chunkInto(CR(0, 1), 3), (std::vector<CR>{{0, 0}, {1, 1}}));
}

} // namespace
