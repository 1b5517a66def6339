/*
 * Covers the integer helpers: stepping round a ring, counters, digit and bucket sizes, clamping,
 * gcd and lcm, keycap strings, and sorting by a list of comparators. Most tests run a table of
 * cases and print the input when one fails. Broken preconditions and arithmetic overflow are
 * expected to stop the program with a message, so those cases are death tests. Searches that find
 * nothing return nullopt instead.
 */
#include "tolvane/values/ArrayRotation.hpp"
#include "tolvane/values/Bounds.hpp"
#include "tolvane/values/IntHelpers.hpp"
#include "tolvane/values/SortTwentyNine.hpp"
#include "tolvane/values/TolvaneMath.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The result lies between 0 and modulo - 1 even for negative sums, unlike the % operator. For
// example, -12 + 1 = -11 gives 4, because -11 + 15 = 4, and 2 - 17 = -15 gives 0. In the last row
// the sum is exactly INT64_MAX, the largest that still fits.
TEST(RingStepping, ModuloedIncreased) {
    struct Case {
        std::int64_t value, step, modulo, expected;
    };
    const Case cases[] = {
        {4, 1, 5, 0},
        {3, 1, 5, 4},
        {0, -1, 5, 4},
        {0, 12, 5, 2},
        {0, -5, 5, 0},
        {0, -6, 5, 4},
        {-12, 1, 5, 4},
        {7, 3, 5, 0},
        {0, 1, 1, 0},
        {2, -17, 5, 0},
        {0, 1, 5, 1},
        {9, -1, 5, 3},
        {INT64_MAX - 1, 1, INT64_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::moduloedIncreased(c.value, c.step, c.modulo), c.expected)
            << c.value << " + " << c.step << " mod " << c.modulo;
}

// Changes the value in place and returns true if the plain sum fell outside 0 to modulo - 1. So 2
// - 2 = 0 does not count as wrapping, while 4 + 1 = 5 does.
TEST(RingStepping, ModuloedIncreaseTellsWhetherItWrapped) {
    struct Case {
        std::int64_t value, step, modulo, stored;
        bool wrapped;
    };
    const Case cases[] = {{4, 1, 5, 0, true},   {3, 1, 5, 4, false}, {0, -1, 5, 4, true},
                          {2, -2, 5, 0, false}, {0, 12, 5, 2, true}, {1, 2, 5, 3, false}};
    for (const Case& c : cases) {
        // The call writes to its first argument, so it works on a copy and the table entry stays
        // as it is for the messages.
        std::int64_t value = c.value;
        EXPECT_EQ(tz::moduloedIncrease(value, c.step, c.modulo), c.wrapped) << c.value;
        EXPECT_EQ(value, c.stored) << c.value;
    }
}

TEST(RingStepping, LimitsStop) {
    EXPECT_DEATH(tz::moduloedIncreased(3, 0, 5), "step must not be 0");
    // The step is checked before the modulus.
    EXPECT_DEATH(tz::moduloedIncreased(3, 0, 0), "step must not be 0");
    EXPECT_DEATH(tz::moduloedIncreased(3, 1, 0), "modulo must be at least 1");
    // The sum is formed before it is reduced, so an overflow stops the program even though the
    // reduced result would be small.
    EXPECT_DEATH(tz::moduloedIncreased(INT64_MAX, 1, 5), "overflow");
}

TEST(RingStepping, ElementFollowingAndPreceding) {
    const std::vector<int> ring{10, 20, 30};
    EXPECT_EQ(tz::elementRotFollowing(ring, 30, 1), 10);
    // Four steps from index 0 in a ring of three end at 4 mod 3 = 1, which holds 20. A negative
    // step walks backwards, so -1 from index 0 reaches 30.
    EXPECT_EQ(tz::elementRotFollowing(ring, 10, 4), 20);
    EXPECT_EQ(tz::elementRotFollowing(ring, 10, -1), 30);
    // A value that is not in the ring has no neighbour, so the result is nullopt and not a stop.
    EXPECT_EQ(tz::elementRotFollowing(ring, 99, 1), std::nullopt);
    EXPECT_EQ(tz::elementRotPreceding(ring, 10, 1), 30);
    EXPECT_EQ(tz::elementRotPreceding(ring, 30, 1), 20);
    // Four steps back from index 1 is -3, which comes round to index 0 and so to 10.
    EXPECT_EQ(tz::elementRotPreceding(ring, 20, 4), 10);
    EXPECT_EQ(tz::elementRotPreceding(ring, 99, 1), std::nullopt);
    // The first occurrence counts.
    const std::vector<std::string> twice{"a", "b", "a", "c"};
    // Counting from the "a" at index 0 gives "b" after it and "c" before it. From the one at index
    // 2 the two answers would be the other way round.
    EXPECT_EQ(tz::elementRotFollowing(twice, std::string("a"), 1), "b");
    EXPECT_EQ(tz::elementRotPreceding(twice, std::string("a"), 1), "c");
    EXPECT_DEATH(tz::elementRotFollowing(ring, 10, 0), "step must not be 0");
    EXPECT_DEATH(tz::elementRotPreceding(ring, 10, 0), "step must not be 0");
}

TEST(IntCounters, IncreaseAndReturn) {
    std::int64_t value = 5;
    // Both functions store the same sum and differ in what they return: this one gives the old 5
    // while value becomes 8, and the next gives the new -2.
    EXPECT_EQ(tz::increaseAndReturnBeforeValue(value, 3), 5);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(tz::increaseAndReturnAfterValue(value, -10), -2);
    EXPECT_EQ(value, -2);
    std::int64_t big = INT64_MAX;
    EXPECT_DEATH(tz::increaseAndReturnAfterValue(big, 1), "overflow");
}

TEST(IntSizes, Table) {
    EXPECT_EQ(tz::numberOfDigits(0), 1);
    // The minus sign counts as a place, so -120 gives 4. INT64_MIN has 19 digits and a sign, hence
    // 20; it has no positive counterpart in 64 bits, so simple negation would not work here.
    EXPECT_EQ(tz::numberOfDigits(-120), 4);
    EXPECT_EQ(tz::numberOfDigits(INT64_MIN), 20);
    EXPECT_EQ(tz::makeString(std::int64_t{-42}), "-42");
    // The side is the smallest one whose square holds all elements: 10 needs 4, since 3 * 3 = 9 is
    // too few, while 16 fits exactly into 4.
    for (auto [value, side] : {std::pair{1, 1}, {10, 4}, {16, 4}, {17, 5}, {2, 2}})
        EXPECT_EQ(tz::squareMatrixSideLength(value), side) << value;
    // The division rounds up, so 11 items need a second bucket of 10, while 0 items need none.
    for (auto [value, buckets] : {std::pair{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}})
        EXPECT_EQ(tz::bucketCount(value, 10), buckets) << value;
    // Counts how many pieces of 10 fit with gaps of 5 between them. The last piece needs no gap
    // after it, so 5 is added to the total first: (100 + 5) / 15 = 7, but (99 + 5) / 15 = 6.
    EXPECT_EQ(tz::divide2(100, 10, 5), 7);
    EXPECT_EQ(tz::divide2(99, 10, 5), 6);
    EXPECT_EQ(tz::divide2(9, 10, 5), 0);
    EXPECT_EQ(tz::divide2(10, 10, 5), 1);
    // The reverse of divide2: 7 pieces take 7 * 15 - 5 = 100. For 0 pieces the formula gives -5
    // and is not raised to 0.
    EXPECT_EQ(tz::width2(7, 10, 5), 100);
    EXPECT_EQ(tz::width2(0, 10, 5), -5);
    // A value within the inclusive limits 1 to 5 is kept; one outside is replaced by the last
    // argument, not moved to the nearest limit.
    EXPECT_EQ(tz::intKept(5, 1, 5, -1), 5);
    EXPECT_EQ(tz::intKept(6, 1, 5, -1), -1);
    EXPECT_EQ(tz::intKept(0, 1, 5, -1), -1);
}

TEST(IntSizes, LimitsStop) {
    EXPECT_DEATH(tz::squareMatrixSideLength(0), "at least 1");
    EXPECT_DEATH(tz::bucketCount(5, 0), "division by zero");
    // Neither argument is 0, but size and gap add up to 3 - 3 = 0, and that sum is the divisor.
    EXPECT_DEATH(tz::divide2(5, 3, -3), "division by zero");
    EXPECT_DEATH(tz::width2(INT64_MAX, 2, 0), "overflow");
    // The count is the end of a range starting at 0, so a negative one is an invalid range and
    // stops, whereas 0 gives an empty result.
    EXPECT_DEATH(tz::map(-1, [](std::int64_t i) { return i; }), "lowerBound");
}

TEST(IntSizes, MapBuildsInOrder) {
    std::vector<std::int64_t> calls;
    const auto squares = tz::map(4, [&calls](std::int64_t i) {
        calls.push_back(i);
        return i * i;
    });
    EXPECT_EQ(squares, (std::vector<std::int64_t>{0, 1, 4, 9}));
    // The callback runs once for each index in ascending order, so callbacks with side effects can
    // rely on it.
    EXPECT_EQ(calls, (std::vector<std::int64_t>{0, 1, 2, 3}));
    bool called = false;
    EXPECT_TRUE(tz::map(0, [&called](std::int64_t) {
                    called = true;
                    return 1;
                }).empty());
    EXPECT_FALSE(called);
}

TEST(Bounds, ClampAndLimits) {
    EXPECT_EQ(tz::clamped(5, 0, 3), 3);
    EXPECT_EQ(tz::clamped(-5, 0, 3), 0);
    EXPECT_EQ(tz::clamped(2, 0, 3), 2);
    EXPECT_DOUBLE_EQ(tz::clamped(0.5, 1.0, 2.0), 1.0);
    double value = 7.5;
    tz::clamp(value, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(value, 1.0);
    // Reversed limits stop the program in clamped. tzLimitValue accepts them, and in the next
    // check the upper limit wins: 5 is raised to 10 and then cut to 8.
    EXPECT_DEATH(tz::clamped(1, 3, 2), "lowerBound <= upperBound");
    EXPECT_EQ(tz::tzLimitValue(5, 10, 8), 8);
    EXPECT_EQ(tz::tzLimitValue(5, 1, 8), 5);
    EXPECT_EQ(tz::tzLimitValue(-5, 1, 8), 1);
    EXPECT_TRUE(tz::tzIfValueWithin(1, 1, 1));
    EXPECT_FALSE(tz::tzIfValueWithin(1, 0, 2) && tz::tzIfValueWithin(1, 3, 2));
    // The upper limit belongs to the range, so 2 lies within 1 to 2 and 3 does not.
    EXPECT_TRUE(tz::isInRange(2, 1, 2));
    EXPECT_FALSE(tz::isInRange(3, 1, 2));
}

TEST(TolvaneMath, GcdAndLcmWithNegatives) {
    struct Case {
        std::int64_t a, b, gcd, lcm;
    };
    // Signs are not normalised. The results match Euclid's algorithm with the C++ remainder, which
    // takes the sign of the dividend: for 4 and -6 the remainders are 4, -2, 0, so the gcd is -2.
    // The lcm is the product divided by that gcd, -24 / -2 = 12, and for -4 and 6 it is -24 / 2 =
    // -12.
    const Case cases[] = {{0, 5, 5, 0},    {12, 18, 6, 36},   {4, 6, 2, 12}, {4, -6, -2, 12},
                          {-4, 6, 2, -12}, {-4, -6, -2, -12}, {7, 1, 1, 7},  {5, 5, 5, 5},
                          {18, 12, 6, 36}, {-12, 18, 6, -36}};
    for (const Case& c : cases) {
        EXPECT_EQ(tz::TolvaneMath::gcd(c.a, c.b), c.gcd) << c.a << ", " << c.b;
        EXPECT_EQ(tz::TolvaneMath::lcm(c.a, c.b), c.lcm) << c.a << ", " << c.b;
    }
    // A zero as the second argument stops with a division by zero, while a zero as the first is
    // accepted and gives the other number.
    EXPECT_DEATH(tz::TolvaneMath::gcd(5, 0), "division by zero");
    EXPECT_DEATH(tz::TolvaneMath::lcm(INT64_MAX, 3), "overflow");
}

TEST(KeycapEmoji, DigitsAsKeycaps) {
    // Each keycap is the plain digit followed by the same six bytes.
    const std::string two = "2\xEF\xB8\x8F\xE2\x83\xA3";
    const std::string zero = "0\xEF\xB8\x8F\xE2\x83\xA3";
    const std::string five = "5\xEF\xB8\x8F\xE2\x83\xA3";
    EXPECT_EQ(tz::makeEmojiString(205), two + zero + five);
    // The second form puts a space between keycaps but none at either end, so a single digit comes
    // out the same in both forms.
    EXPECT_EQ(tz::makeEmojiString2(205), two + " " + zero + " " + five);
    EXPECT_EQ(tz::makeEmojiString2(0u), zero);
    // There is no keycap for a minus sign, so negative numbers stop the program.
    EXPECT_DEATH(tz::makeEmojiString(-1), "Fatal error");
    EXPECT_DEATH(tz::makeEmojiString2(-12), "Fatal error");
}

TEST(SortTwentyNine, FirstDecidingComparatorWins) {
    struct Item {
        std::string group;
        int rank;
    };
    using C = tz::TwentyNineComparator<Item>;
    // A comparator answers true or false to decide a pair, or nullopt to pass it on to the next
    // one. The first orders groups upwards and passes on equal groups; the second puts higher
    // ranks first and always decides, giving false for equal ranks. That final answer is needed,
    // as the two equal "a2" items show.
    const std::vector<C> comparators{
        [](const Item& a, const Item& b) -> std::optional<bool> {
            if (a.group == b.group)
                return std::nullopt;
            return a.group < b.group;
        },
        [](const Item& a, const Item& b) -> std::optional<bool> { return a.rank > b.rank; },
    };
    const std::vector<Item> items{{"b", 1}, {"a", 1}, {"b", 3}, {"a", 2}, {"a", 2}};
    const auto sorted = tz::sort_TwentyNine(items, comparators);
    std::vector<std::string> order;
    for (const Item& item : sorted)
        order.push_back(item.group + std::to_string(item.rank));
    // All of group "a" comes before "b", and within each group the rank falls, so rank matters
    // only where the groups are equal.
    EXPECT_EQ(order, (std::vector<std::string>{"a2", "a2", "a1", "b3", "b1"}));
    EXPECT_EQ(items[0].group, "b"); // unchanged
}

TEST(SortTwentyNine, UndecidedPairStops) {
    const std::vector<tz::TwentyNineComparator<int>> undecided{
        [](const int&, const int&) -> std::optional<bool> { return std::nullopt; }};
    // If every comparator passes on a pair, the sort has no order for it and stops. With a single
    // element no pair is compared, so the same list of comparators does no harm.
    EXPECT_DEATH(tz::sort_TwentyNine(std::vector<int>{2, 1}, undecided), "Fatal error");
    EXPECT_EQ(tz::sort_TwentyNine(std::vector<int>{1}, undecided), std::vector<int>{1});
}

} // namespace
