/*
 * Tests three sequences that can go on without end, one that cycles, one that draws at random and
 * one that repeats a constant, along with SequenceComparator and the DescDescribing base. Endless
 * ranges are read through firstOf, which cuts them to a fixed length, or by single calls to next()
 * on an iterator. The random draws are made predictable by installing a scripted generator for the
 * scope of the test.
 */
#include "tolvane/values/EndlessSequences.hpp"
#include "tolvane/values/SequenceComparator.hpp"

#include "ScriptedRandom.hpp"

#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Collects at most n elements. The take view is what ends the loop, because an endless range never
// reaches an end of its own.
template <class R>
auto firstOf(const R& range, std::size_t n) {
    std::vector<std::ranges::range_value_t<R>> out;
    for (const auto& e : range | std::views::take(n))
        out.push_back(e);
    return out;
}

TEST(InfiniteSequenceTest, CyclesFromTheStartIndex) {
    const tz::InfiniteSequence<std::string> seq({"a", "b", "c"}, 1);
    // Starting at index 1 affects the first pass only. After "c" the cycle goes on from index 0,
    // so "a" appears from then on.
    EXPECT_EQ(firstOf(seq, 7), (Strings{"b", "c", "a", "b", "c", "a", "b"}));
    auto it = seq.makeIterator();
    EXPECT_EQ(it.next(), "b");
    EXPECT_EQ(it.next(), "c");
    // The index names the element to come: it went from 1 to 2 and then wrapped to 0 once "c" was
    // handed out.
    EXPECT_EQ(it.currentIndex, 0);
    const tz::InfiniteSequence<int> single({9}, 0);
    EXPECT_EQ(firstOf(single, 4), (std::vector<int>{9, 9, 9, 9}));
}

TEST(InfiniteSequenceDeathTest, IteratingWithABadStartIndexStops) {
    const tz::InfiniteSequence<int> empty({}, 0);
    // The sequence can be constructed with a bad start index; the check runs when an iterator is
    // made. For an empty list even 0 is out of range, and for two elements 2 is the first bad
    // index.
    EXPECT_DEATH(empty.makeIterator(), "start index");
    const tz::InfiniteSequence<int> past({1, 2}, 2);
    EXPECT_DEATH(past.makeIterator(), "start index");
}

TEST(RandomSequenceTest, EmptyYieldsNothingOneElementForever) {
    const tz::RandomSequence<int> empty({});
    // With nothing to draw from, the range is at its end at once and next() gives nullopt, so only
    // a sequence with elements is endless.
    EXPECT_EQ(empty.begin(), std::default_sentinel);
    EXPECT_EQ(empty.makeIterator().next(), std::nullopt);
    const tz::RandomSequence<int> one({5});
    EXPECT_EQ(firstOf(one, 6), (std::vector<int>(6, 5)));
}

TEST(RandomSequenceTest, DrawsAnewAtEveryStep) {
    // Words whose bounded draws below 3 give 2, 0, 1.
    const std::uint64_t third = std::numeric_limits<std::uint64_t>::max() / 3;
    // The words fall just inside the last, first and second third of the 64-bit range, which picks
    // the indices 2, 0, 1 and so "z", "x", "y".
    tztest::ScriptedRandom words({third * 2 + 10, 10, third + 10});
    plat::ScopedRandomOverride scope(words);
    const tz::RandomSequence<std::string> seq({"x", "y", "z"});
    auto it = seq.makeIterator();
    EXPECT_EQ(it.next(), "z");
    EXPECT_EQ(it.next(), "x");
    EXPECT_EQ(it.next(), "y");
    // Each step uses exactly one word, so nothing is drawn ahead when the iterator is made.
    EXPECT_EQ(words.used(), 3u);
}

TEST(ConstantSequenceTest, YieldsTheValueForever) {
    const tz::ConstantSequence<std::string> seq("x");
    EXPECT_EQ(firstOf(seq, 5), Strings(5, "x"));
    EXPECT_EQ(seq.makeIterator().next(), "x");
}

TEST(SequenceComparatorTest, SetOperationsComputedOnce) {
    // Both inputs are turned into sets, so the repeated 2 counts once. Only 3 is on both sides,
    // which leaves 1 and 2 on the left and 4 on the right.
    const auto comparator = tz::SequenceComparator<int>::make(std::vector<int>{1, 2, 2, 3}, "old",
                                                              std::vector<int>{3, 4}, std::nullopt);
    using Set = std::unordered_set<int>;
    EXPECT_EQ(comparator->onlyLeft(), (Set{1, 2}));
    EXPECT_EQ(comparator->onlyRight(), (Set{4}));
    EXPECT_EQ(comparator->intersection(), (Set{3}));
    EXPECT_EQ(comparator->unionSet(), (Set{1, 2, 3, 4}));
    // Equal addresses show that repeated calls return the same stored set and do not build a new
    // one each time.
    EXPECT_EQ(&comparator->onlyLeft(), &comparator->onlyLeft());
    EXPECT_EQ(&comparator->unionSet(), &comparator->unionSet());
    EXPECT_EQ(comparator->nameLeft(), "old");
    EXPECT_EQ(comparator->nameRight(), std::nullopt);
    EXPECT_EQ(comparator->left(), (Set{1, 2, 3}));

    const auto empty = tz::SequenceComparator<int>::make(std::vector<int>{}, std::nullopt,
                                                         std::vector<int>{}, std::nullopt);
    EXPECT_TRUE(empty->onlyLeft().empty());
    EXPECT_TRUE(empty->onlyRight().empty());
    EXPECT_TRUE(empty->intersection().empty());
    EXPECT_TRUE(empty->unionSet().empty());
}

// Has no description() of its own, so desc() must fall back to the type name.
struct Plain : tz::DescDescribing<Plain> {};
struct Described : tz::DescDescribing<Described> {
    std::string description() const { return "described"; }
};

TEST(DescDescribingTest, OwnDescriptionOrTypeName) {
    EXPECT_EQ(Described().desc(), "described");
    // The text of a type name differs between compilers, so the test looks for "Plain" inside it
    // and does not compare the whole string.
    EXPECT_NE(Plain().desc().find("Plain"), std::string::npos);
}

} // namespace
