/*
 * Checks the random helpers in two ways: scripted words fix how a draw turns raw 64-bit words into
 * a value, and seeded generators check repeatability and ranges over many draws. A helper takes
 * its generator as the last argument or, when none is given, uses the system source, which a
 * scoped override can replace. Counting the words used shows whether a draw rejected one and went
 * on to the next.
 */
#include "platform/runtime/Random.hpp"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Plays back a fixed list of words, so a draw's algorithm can be checked word by word.
class ScriptedGenerator final : public plat::RandomNumberGenerator {
public:
    explicit ScriptedGenerator(std::vector<std::uint64_t> words)
        : words_(std::move(words)) {}
    // at() throws once the list runs out, so a draw that takes more words than the script holds
    // fails the test instead of reading past the end.
    std::uint64_t next() override { return words_.at(position_++); }
    std::size_t used() const { return position_; }

private:
    std::vector<std::uint64_t> words_;
    std::size_t position_ = 0;
};

TEST(Random, SeededSequenceIsReproducible) {
    plat::SeededRandomNumberGenerator a(42), b(42), c(43);
    std::vector<std::uint64_t> wa, wb, wc;
    for (int i = 0; i < 16; ++i) {
        wa.push_back(a.next());
        wb.push_back(b.next());
        wc.push_back(c.next());
    }
    EXPECT_EQ(wa, wb);
    EXPECT_NE(wa, wc);
    // SplitMix64's published first output for seed 0.
    plat::SeededRandomNumberGenerator zero(0);
    EXPECT_EQ(zero.next(), 0xe220a8397b1dcdafULL);
}

TEST(Random, OverrideAppliesToTheDefaultSourceAndNests) {
    plat::SeededRandomNumberGenerator outer(1), inner(2);
    std::vector<std::int64_t> first, second;
    {
        // Draws without a generator argument come from the innermost live override. Leaving a
        // scope brings back the one before it, which the address checks confirm.
        plat::ScopedRandomOverride o(outer);
        for (int i = 0; i < 8; ++i)
            first.push_back(plat::randomInRange<std::int64_t>(0, 1000));
        {
            plat::ScopedRandomOverride i(inner);
            EXPECT_EQ(&plat::systemRandom(), &inner);
        }
        EXPECT_EQ(&plat::systemRandom(), &outer);
    }
    // A fresh generator with the same seed is needed because outer has already moved on by eight
    // draws.
    plat::SeededRandomNumberGenerator again(1);
    plat::ScopedRandomOverride o(again);
    for (int i = 0; i < 8; ++i)
        second.push_back(plat::randomInRange<std::int64_t>(0, 1000));
    EXPECT_EQ(first, second);
}

TEST(Random, BoundedDrawIsMultiplyHighWithRejection) {
    // bound 3: threshold = 2^64 mod 3 = 1; a word whose low product part is 0 is rejected.
    ScriptedGenerator g({0, 0x5555555555555556ULL, 0xFFFFFFFFFFFFFFFFULL});
    // The second word times 3 is 2^64 + 2: the high part is 1, and the low part 2 is not below the
    // threshold 1, so it is accepted. The last word times 3 is 3 * 2^64 - 3, whose high part is 2.
    EXPECT_EQ(plat::nextBelow<std::uint64_t>(3, g), 1u); // 0 rejected, then high part 1
    EXPECT_EQ(g.used(), 2u);
    EXPECT_EQ(plat::nextBelow<std::uint64_t>(3, g), 2u);
    // A closed range over every value takes the raw word.
    ScriptedGenerator full({0x8000000000000000ULL});
    // The count of values, 2^64, does not fit in 64 bits, so there is no bound to multiply by. The
    // word's bits are taken as the result: 2^63 reads as INT64_MIN.
    EXPECT_EQ(plat::randomInClosedRange<std::int64_t>(INT64_MIN, INT64_MAX, full), INT64_MIN);
}

TEST(Random, NarrowerTypesDrawFromTheWholeWord) {
    // The high word of 2^63 times an odd bound is half of it, rounded down, whatever the width.
    constexpr std::uint64_t half = std::uint64_t(1) << 63;
    // Bound 101 gives 50 and bound 201 gives 100. The range -10 to 10 has 21 values, so the draw
    // is 10 and the result -10 + 10 = 0. The sixth word must stay unused, which shows that each
    // draw took exactly one.
    ScriptedGenerator g({half, half, half, half, half, 1});
    EXPECT_EQ(plat::nextBelow<std::uint32_t>(101, g), 50u);
    EXPECT_EQ(plat::nextBelow<std::uint8_t>(201, g), 100u);
    EXPECT_EQ(plat::randomInClosedRange<std::int32_t>(0, 100, g), 50);
    EXPECT_EQ(plat::randomInClosedRange<std::int16_t>(-10, 10, g), 0);
    EXPECT_EQ(plat::randomInClosedRange(0.0f, 2.0f, g), 1.0f);
    EXPECT_EQ(g.used(), 5u);
    // A word whose low bits are all zero is a draw like any other.
    ScriptedGenerator high({std::uint64_t(0xFFFFFFFF) << 32});
    EXPECT_EQ(plat::nextBelow<std::uint32_t>(2, high), 1u);
    EXPECT_EQ(high.used(), 1u);
}

TEST(Random, BoundedDrawsStayInRange) {
    plat::SeededRandomNumberGenerator g(7);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const int v = plat::randomInClosedRange(-3, 3, g);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const auto u = plat::randomInRange<std::uint8_t>(250, 255, g);
        ASSERT_GE(u, 250);
        ASSERT_LT(u, 255);
        const double d = plat::randomInRange(-1.5, 2.5, g);
        ASSERT_GE(d, -1.5);
        ASSERT_LT(d, 2.5);
        const float f = plat::randomInClosedRange(0.0f, 1.0f, g);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // All seven values from -3 to 3 must turn up, both ends included. The seed is fixed, so the
    // outcome does not vary between runs.
    EXPECT_EQ(seen.size(), 7u);
}

TEST(Random, FloatingDrawScalesTheSignificand) {
    // 2^52 masked to 53 bits, times 2^-53, is one half.
    ScriptedGenerator g({std::uint64_t(1) << 52, (std::uint64_t(1) << 53) | 7});
    EXPECT_EQ(plat::randomInRange(0.0, 2.0, g), 1.0);
    // Bit 53 lies outside the mask and is dropped, leaving 7; had it been kept, the result would
    // be about 11.
    EXPECT_EQ(plat::randomInRange(10.0, 11.0, g), 10.0 + 7 * 0x1p-53);
}

TEST(Random, BoolShuffleAndElement) {
    // A word of 0 gives true, and a word with only bit 17 set gives false.
    ScriptedGenerator g({0, std::uint64_t(1) << 17});
    EXPECT_TRUE(plat::randomBool(g));
    EXPECT_FALSE(plat::randomBool(g));

    plat::SeededRandomNumberGenerator s(3);
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
    plat::shuffle(v, s);
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    // Sorting before comparing checks that the shuffle loses and repeats nothing, without fixing
    // the order it produces.
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_FALSE(plat::randomElement(std::vector<int>{}, s).has_value());
    EXPECT_EQ(plat::randomElement(std::vector<int>{9}, s), 9);
}

TEST(RandomDeathTest, EmptyRangesStop) {
    // A half-open range with equal ends is empty, while a closed one is empty only when its ends
    // are reversed.
    EXPECT_DEATH(plat::randomInRange(5, 5), "empty range");
    EXPECT_DEATH(plat::randomInClosedRange(2.0, 1.0), "empty range");
    EXPECT_DEATH(plat::nextBelow<std::uint32_t>(0), "upperBound cannot be zero");
}

} // namespace
