/*
 * Checks random draws in two ways: against fixed 64-bit words, where the exact result and the
 * number of words used can be worked out by hand, and against a seeded generator, for ranges and
 * distributions. In both cases a ScopedRandomOverride sends the draws made in its scope to the
 * chosen generator, which therefore has to outlive it. ScriptedRandom throws once its words run
 * out, so a draw that takes too many words fails the test, and used() catches one that takes too
 * few. The death tests cover the limits at which the program stops instead of returning a value.
 */
#include "tolvane/values/RandomDraws.hpp"

#include "tolvane/values/ScriptedRandom.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using tztest::bit17;
using tztest::ScriptedRandom;

// Member order matters: use refers to seeded, so seeded is declared first to be built first and
// destroyed last. The fixed seed keeps the statistical checks repeatable.
class RandomDraws : public ::testing::Test {
protected:
    plat::SeededRandomNumberGenerator seeded{20240501};
    plat::ScopedRandomOverride use{seeded};
};

// A clear bit 17 gives true in Bool::coinToss and keeps the sign in randomSign; a set bit gives
// false and negates. The words ~bit17 and bit17 | 1 show that the other bits have no influence.
TEST(RandomDrawsExact, FairBitIsBit17OfOneWord) {
    ScriptedRandom words({0, bit17, ~bit17, bit17 | 1});
    plat::ScopedRandomOverride use(words);
    EXPECT_TRUE(tz::Bool::coinToss());
    EXPECT_FALSE(tz::Bool::coinToss());
    EXPECT_EQ(tz::randomSign(2.5), 2.5);
    EXPECT_EQ(tz::randomSign(std::int64_t{7}), -7);
    EXPECT_EQ(words.used(), 4u);
}

// The polarity is the reverse of randomSign: here a set bit keeps the value and a clear bit
// negates it.
TEST(RandomDrawsExact, IntCoinTossKeepsTheValueWhenTheBitIsSet) {
    ScriptedRandom words({bit17, 0});
    plat::ScopedRandomOverride use(words);
    EXPECT_EQ(tz::Int::coinToss(5), 5);
    EXPECT_EQ(tz::Int::coinToss(5), -5);
}

// The shift drops the lowest bit and clears the sign bit, so the result is never negative: all
// ones become 2^63 - 1, and the words 1 and 2 become 0 and 1.
TEST(RandomDrawsExact, IntRandomShiftsOneWordRight) {
    ScriptedRandom words({~std::uint64_t{0}, 1, 2});
    plat::ScopedRandomOverride use(words);
    EXPECT_EQ(tz::Int::random(), INT64_MAX);
    EXPECT_EQ(tz::Int::random(), 0);
    EXPECT_EQ(tz::Int::random(), 1);
}

TEST(RandomDrawsExact, BoundedDrawsTakeTheHighWordOfTheProduct) {
    // For n = 4 the word 2^63 lands on 2, so r = 3 in 1 ... 4.
    ScriptedRandom words({std::uint64_t{1} << 63, std::uint64_t{1} << 63, std::uint64_t{1} << 60,
                          (std::uint64_t{1} << 63) + (1ULL << 60)});
    plat::ScopedRandomOverride use(words);
    // coinToss(m, n) holds when r <= m, so the same r = 3 passes for m = 3 and fails for m = 2.
    EXPECT_TRUE(tz::coinToss(3, 4));
    EXPECT_FALSE(tz::coinToss(2, 4));
    // 6 * 2^60 stays below 2^64, so its high word is 0. The next word adds 2^60 to 2^63 because 6
    // * 2^63 alone is exactly 3 * 2^64: its low part 0 is below 2^64 mod 6 = 4 and would be
    // rejected, using up another word.
    EXPECT_TRUE(tz::Bool::diceToss(6));  // draw 0 of 0 ..< 6
    EXPECT_FALSE(tz::Bool::diceToss(6)); // draw 3
    EXPECT_EQ(words.used(), 4u);
}

// Words for the closed draw over 2^53 + 1 steps (double): k = 0, k = 1, k = 2^53 (the upper
// end), k = 3 * 2^51 and k = 2^52; the low parts of their products pass the rejection.
constexpr std::uint64_t kZero = 2047, kOne = 2049, kTop = ~std::uint64_t{0};
// With n = 2^53 + 1, 2^63 * n = 2^52 * 2^64 + 2^63, so the high word is 2^52 and the draw is 0.5.
// The rejection limit is 2^64 mod n = 2^53 - 2047. That is why kOne is 2049: the word 2048 also
// has the high word 1, but its low part is just 2048 and would be rejected.
constexpr std::uint64_t kThreeQuarters = std::uint64_t{3} << 62, kHalf = std::uint64_t{1} << 63;

// The result is k / 2^53 with k from 0 to 2^53 inclusive, so 1.0 is a possible value and 2^-53 is
// the smallest step above 0.
TEST(RandomDrawsExact, TheClosedUnitDrawReachesBothEnds) {
    ScriptedRandom words({kZero, kTop, kHalf, kOne, 0, kZero});
    plat::ScopedRandomOverride use(words);
    EXPECT_EQ(tz::random0to1<double>(), 0.0);
    EXPECT_EQ(tz::random0to1<double>(), 1.0);
    EXPECT_EQ(tz::random0to1<double>(), 0.5);
    EXPECT_EQ(tz::random0to1<double>(), 0x1p-53);
    EXPECT_EQ(words.used(), 4u);
    // The word 0 has a low part below 2^64 mod (2^53 + 1): it is drawn again.
    EXPECT_EQ(tz::random0to1<double>(), 0.0);
    EXPECT_EQ(words.used(), 6u);
}

// probability(p) holds when the closed draw is <= p. The comparison includes equality, so p = 1
// accepts even the top draw 1.0, and p = 0 still succeeds on a draw of exactly 0. The percent form
// compares the same draw on a scale of 100: 0.5 passes for 50 and fails for 49.999.
TEST(RandomDrawsExact, ProbabilityOfZeroNeedsAnExactZero) {
    ScriptedRandom words({kZero, kOne, kTop, kTop, kOne, kHalf, kHalf});
    plat::ScopedRandomOverride use(words);
    EXPECT_TRUE(tz::Bool::probability(0));
    EXPECT_FALSE(tz::Bool::probability(0)); // 2^-53 is above 0
    EXPECT_TRUE(tz::Bool::probability(1));
    EXPECT_FALSE(tz::Bool::probability(0.999999));
    EXPECT_TRUE(tz::Bool::probability(0x1p-53));
    EXPECT_TRUE(tz::Bool::probability_percent(50));
    EXPECT_FALSE(tz::Bool::probability_percent(49.999));
    EXPECT_EQ(words.used(), 7u);
}

// A float or a 32-bit integer still uses up one full 64-bit word. kHalf has only its top bit set,
// so a draw built from the low 32 bits would see 0 instead of the midpoint.
TEST(RandomDrawsExact, NarrowerTypesTakeTheHighWordOfOneWholeWord) {
    ScriptedRandom words({kHalf, 1, kHalf, kHalf, kTop});
    plat::ScopedRandomOverride use(words);
    EXPECT_EQ(tz::randomed(2.0f), 1.0f);
    EXPECT_EQ(words.used(), 1u) << "the word 1 is left";
    (void)words.next();
    // The integer percentage has 101 outcomes, 0 to 100: 101 * 2^63 is 50.5 * 2^64, and its high
    // word is 50.
    EXPECT_EQ(tz::randomPercentage<std::int32_t>(), 50);
    EXPECT_EQ(tz::randomed_minus2Plus(4.0f), 0.0f);
    EXPECT_EQ(tz::randomPercentage<float>(), 100.0f); // k = 2^24, the upper end
    EXPECT_EQ(words.used(), 5u);
}

TEST(RandomDrawsExact, GaussianDrawsUseTheClosedDrawFromMinusOneToOne) {
    // u1 = 0.5 and u2 = 0: s = 0.25, z1 = 0.5 sqrt(8 ln 4) = 1.665, z2 = 0.
    ScriptedRandom words({kThreeQuarters, kHalf, kThreeQuarters, kHalf, kThreeQuarters, kHalf, kTop,
                          kTop, kThreeQuarters, kHalf});
    plat::ScopedRandomOverride use(words);
    // The two words 0.75 and 0.5 map to u1 = 0.5 and u2 = 0 by 2k - 1. The result is (z1 /
    // threshold + 1) / 2 * maxValue = (0.8326 + 1) * 5 = 9.16.
    EXPECT_EQ(tz::Int::random_gauss(2, 10), 9);                       // round(9.16)
    // Both normal values come from one pair, so falling back to z2 = 0 costs no further words and
    // lands on the middle, 5.
    EXPECT_EQ(tz::Int::random_gauss(1, 10), 5);                       // z1 beyond 1: z2
    EXPECT_EQ(tz::Int::random_gaussCollectOverflowValues(1, 10), 10); // z1 clamped to 1
    EXPECT_EQ(words.used(), 6u);
    // u1 = u2 = 1 gives s = 2, outside the unit circle: the pair is drawn again.
    EXPECT_EQ(tz::Int::random_gauss(2, 10), 9);
    EXPECT_EQ(words.used(), 10u);
}

// The script is empty, so a single draw would throw. Results that are already settled must
// therefore be returned before the generator is asked.
TEST(RandomDrawsExact, DiceTossBelowOneDrawsNothing) {
    ScriptedRandom none;
    plat::ScopedRandomOverride use(none);
    EXPECT_FALSE(tz::Bool::diceToss(0));
    EXPECT_FALSE(tz::Bool::diceToss(-3));
    EXPECT_FALSE(tz::Bool::probabilityOneTo(0));
    EXPECT_EQ(tz::Int::random_gauss(2, 0), 0);
    EXPECT_EQ(tz::Int::random_gaussCollectOverflowValues(2, 0), 0);
    EXPECT_EQ(tz::randomOfLength<std::int64_t>(0), 0);
    EXPECT_EQ(none.used(), 0u);
}

// The bounds have to hold for whatever word is drawn: a probability below 0 fails even on a draw
// of 0, and coinToss accepts a first argument above the second and treats it as certain.
TEST_F(RandomDraws, CertainAndImpossibleOutcomes) {
    for (int i = 0; i < 2000; ++i) {
        EXPECT_TRUE(tz::Bool::diceToss(1));
        EXPECT_TRUE(tz::Bool::probability(1));
        EXPECT_FALSE(tz::Bool::probability(-0.1));
        EXPECT_TRUE(tz::Bool::probability_percent(100));
        EXPECT_FALSE(tz::coinToss(0, 5));
        EXPECT_TRUE(tz::coinToss(5, 5));
        EXPECT_TRUE(tz::coinToss(9, 5));
        EXPECT_EQ(tz::randomed(std::int64_t{0}), 0);
    }
}

// Equal seeds give both forms the same words, so the lists match only if 50 percent and 0.5 decide
// alike on each draw and use equally many words. The blocks end one override before the next
// begins.
TEST(RandomDrawsSeeded, PercentProbabilityUsesTheSameThreshold) {
    plat::SeededRandomNumberGenerator a(5), b(5);
    std::vector<bool> viaFraction, viaPercent;
    {
        plat::ScopedRandomOverride use(a);
        for (int i = 0; i < 500; ++i)
            viaFraction.push_back(tz::Bool::probability(0.5));
    }
    {
        plat::ScopedRandomOverride use(b);
        for (int i = 0; i < 500; ++i)
            viaPercent.push_back(tz::Bool::probability_percent(50));
    }
    EXPECT_EQ(viaFraction, viaPercent);
}

// std::map keeps its keys sorted, so begin() and rbegin() are the smallest and largest values
// drawn. The ends are inclusive: randomed(1) gives 0 and 1, and the spread of 2 gives the five
// values -2 to 2. With 3000 draws, missing one of the 101 percentages has a chance of about
// 10^-13.
TEST_F(RandomDraws, RangesOfTheIntegerDraws) {
    std::map<std::int64_t, int> ones, percentages, spread;
    for (int i = 0; i < 3000; ++i) {
        ++ones[tz::randomed(std::int64_t{1})];
        ++percentages[tz::randomPercentage<std::int32_t>()];
        ++spread[tz::randomed_minus2Plus(std::int64_t{2})];
        const auto bit = tz::random0to1<std::uint8_t>();
        EXPECT_LE(bit, 1);
    }
    EXPECT_EQ(ones.size(), 2u);
    EXPECT_EQ(percentages.begin()->first, 0);
    EXPECT_EQ(percentages.rbegin()->first, 100);
    EXPECT_EQ(spread.begin()->first, -2);
    EXPECT_EQ(spread.rbegin()->first, 2);
    EXPECT_EQ(spread.size(), 5u);
}

// Both ends are allowed, since the closed unit draw can reach 1; scaling it must not round past
// the limit.
TEST_F(RandomDraws, RangesOfTheFloatingPointDraws) {
    for (int i = 0; i < 2000; ++i) {
        const double unit = tz::random0to1<double>();
        EXPECT_TRUE(unit >= 0 && unit <= 1);
        const float percent = tz::randomPercentage<float>();
        EXPECT_TRUE(percent >= 0 && percent <= 100);
        const float upTo = tz::randomed(2.5f);
        EXPECT_TRUE(upTo >= 0 && upTo <= 2.5f);
        const float around = tz::randomed_minus2Plus(2.5f);
        EXPECT_TRUE(around >= -2.5f && around <= 2.5f);
    }
}

// The first digit is never 0, so length 1 means 1 to 9 and length 18 starts at 10^17. The range
// form leaves out its upper length: 2 to below 4 gives 10 to 999, while the closed form 3 to 3
// gives 100 to 999.
TEST_F(RandomDraws, NumbersOfAGivenLength) {
    std::map<std::int64_t, int> single;
    for (int i = 0; i < 900; ++i) {
        ++single[tz::randomOfLength<std::int64_t>(1)];
        const auto eighteen = tz::randomOfLength<std::int64_t>(18);
        EXPECT_GE(eighteen, 100000000000000000LL);
        const auto sized = tz::randomOfLengthInRange<std::int32_t>(2, 4);
        EXPECT_TRUE(sized >= 10 && sized <= 999) << sized;
        const auto closed = tz::randomOfLengthInClosedRange<std::int32_t>(3, 3);
        EXPECT_TRUE(closed >= 100 && closed <= 999) << closed;
    }
    EXPECT_EQ(single.size(), 9u);
    EXPECT_EQ(single.begin()->first, 1);
    EXPECT_EQ(single.rbegin()->first, 9);
}

// EXPECT_DEATH runs its statement in a child process and matches the text against what that writes
// to stderr. A maximum of -1 stops here, although 0 is accepted and returns 0.
TEST(RandomDrawsDeath, LimitsStopTheProgram) {
    EXPECT_DEATH(tz::randomOfLength<std::int8_t>(4), "does not fit");
    EXPECT_DEATH(tz::randomed(std::int64_t{-1}), "empty range");
    EXPECT_DEATH(tz::randomed(-1.0f), "empty range");
    EXPECT_DEATH(tz::randomOfLengthInRange<std::int64_t>(3, 3), "empty range");
    EXPECT_DEATH(tz::coinToss(1, 0), "at least 1");
    // The product is formed in the value's own type before the division: 100 * 50 = 5000 exceeds
    // 127, even though the result 50 would fit.
    EXPECT_DEATH(tz::percentage<std::int8_t>(100, 50), "overflow");
    EXPECT_DEATH(tz::Int::random_gauss(2, -1), "maxValue has to be at least 1");
    EXPECT_DEATH(tz::Int::random_gaussCollectOverflowValues(2, -1), "Precondition failed");
    EXPECT_DEATH(tz::Int::random_gauss(0, 10), "threshold");
    EXPECT_DEATH(tz::Int::random_gauss(NAN, 10), "threshold");
    EXPECT_DEATH(tz::Int::random_gaussCollectOverflowValues(-1, 10), "threshold");
}

// INT64_MIN has no positive counterpart. The script has to force the negating branch, which needs
// bit 17 set for randomSign but clear for Int::coinToss; with the other bit the value would be
// returned unchanged.
TEST(RandomDrawsDeath, NegatingTheMinimumStops) {
    ScriptedRandom words({bit17, bit17});
    EXPECT_DEATH(
        {
            plat::ScopedRandomOverride use(words);
            tz::randomSign(INT64_MIN);
        },
        "overflow");
    EXPECT_DEATH(tz::randomed_minus2Plus(INT64_MIN), "overflow");
    EXPECT_DEATH(
        {
            ScriptedRandom zero({0});
            plat::ScopedRandomOverride use(zero);
            tz::Int::coinToss(INT64_MIN);
        },
        "overflow");
}

// The result is value * p / 100 in integer division: 350 / 100 gives 3, -350 / 100 gives -3 rather
// than -4, and 99 / 100 gives 0.
TEST(RandomDrawsPure, PercentageTruncatesTowardZero) {
    struct Case {
        std::int64_t value, p, expected;
    };
    for (const Case& c : {Case{7, 50, 3}, Case{-7, 50, -3}, Case{200, 150, 300}, Case{0, 50, 0},
                          Case{99, 1, 0}, Case{-1, 100, -1}})
        EXPECT_EQ(tz::percentage(c.value, c.p), c.expected) << c.value << " " << c.p;
}

// lerp does not clamp its fraction: 1.5 runs past the end to 25, and -1 runs before the start to
// 0. isInRange includes both ends, and NaN fails because comparisons with it are false.
TEST(RandomDrawsPure, LerpAndIsInRange) {
    EXPECT_DOUBLE_EQ(tz::lerp(0.25, 10.0, 20.0), 12.5);
    EXPECT_DOUBLE_EQ(tz::lerp(1.5, 10.0, 20.0), 25.0);
    EXPECT_DOUBLE_EQ(tz::lerp(-1.0, 10.0, 20.0), 0.0);
    EXPECT_TRUE(tz::isInRange(1.0, 1.0, 2.0));
    EXPECT_TRUE(tz::isInRange(2.0, 1.0, 2.0));
    EXPECT_FALSE(tz::isInRange(2.0000001, 1.0, 2.0));
    EXPECT_FALSE(tz::isInRange(std::nan(""), 1.0, 2.0));
}

// With threshold 2 and maximum 10, one standard deviation is 2.5, so 5 collects about 16.6 percent
// of the draws and each neighbour about 15.3. The many draws are needed to tell such close counts
// apart.
TEST_F(RandomDraws, GaussStaysInRangeAndPeaksInTheMiddle) {
    std::map<std::int64_t, int> counts;
    for (int i = 0; i < 20000; ++i)
        ++counts[tz::Int::random_gauss(2, 10)];
    EXPECT_GE(counts.begin()->first, 0);
    EXPECT_LE(counts.rbegin()->first, 10);
    const auto mode = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(mode->first, 5);
}

// Values beyond the threshold are clamped to 0 or 100 instead of being replaced, so a threshold of
// 0.5 puts more than half of the draws on the ends. The tolerance is about seven standard errors
// for 20000 draws.
TEST_F(RandomDraws, GaussCollectingOverflowsPilesTheTailsOnTheEnds) {
    int ends = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const auto value = tz::Int::random_gaussCollectOverflowValues(0.5, 100);
        ASSERT_TRUE(value >= 0 && value <= 100) << value;
        if (value == 0 || value == 100)
            ++ends;
    }
    // 2 (1 - Phi(0.5)) = 0.617
    EXPECT_NEAR(static_cast<double>(ends) / draws, 0.617, 0.025);
}

TEST_F(RandomDraws, GaussMeanAndSpread) {
    // Mean 50 and standard deviation 100 / (2 * 3), cut at three deviations.
    double sum = 0, squares = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const double v = static_cast<double>(tz::Int::random_gauss(3, 100));
        sum += v;
        squares += v * v;
    }
    const double mean = sum / draws;
    // The variance is the mean of the squares minus the square of the mean, so one pass with two
    // sums is enough.
    const double deviation = std::sqrt(squares / draws - mean * mean);
    EXPECT_NEAR(mean, 50, 0.5);
    EXPECT_NEAR(deviation, 100.0 / 6 * 0.986, 0.5); // the cut trims the deviation slightly
}

} // namespace
