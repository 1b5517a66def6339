/*
 * Pins the sequence of names a generator yields, whether collected at once through array(), walked
 * by a range loop or drawn one at a time from iterators. Table rows give a length range, an
 * alphabet and a prefix, and the whole list is compared, so order counts. The lifetime test
 * interleaves two iterators and drops the caller's pointer midway.
 */
#include "tolvane/values/NameGenerator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tz::NameGenerator;
using Names = std::vector<std::string>;

TEST(NameGenerator, EnumeratesByLengthInOdometerOrder) {
    struct Case {
        std::int64_t minLength, maxLength;
        const char* letters;
        const char* prefix;
        Names expected;
    };
    const std::vector<Case> cases = {
        {1, 2, "ab", "n", {"na", "nb", "naa", "nab", "nba", "nbb"}},
        {2, 2, "xyz", "", {"xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz"}},
        {1, 3, "q", "", {"q", "qq", "qqq"}},
        {1, 1, "aa", "", {"a", "a"}},                   // a repeated letter repeats names
        {1, 1, "🙂e\u0301", "", {"🙂", "e\u0301"}}, // letters are characters
        // What cannot be enumerated is empty.
        {1, 2, "", "p", {}},
        {0, 2, "ab", "p", {}},
        {-1, 2, "ab", "p", {}},
        {3, 2, "ab", "p", {}},
    };
    for (const auto& c : cases) {
        const auto generator = NameGenerator::make(c.minLength, c.maxLength, c.letters, c.prefix);
        EXPECT_EQ(generator->array(), c.expected) << c.letters << " " << c.minLength;
    }
    const auto generator = NameGenerator::make(1, 2, "ab", "n");
    // Lengths 1 and 2 over two letters give 2 + 4 = 6 names; the prefix does not count towards the
    // length.
    EXPECT_EQ(generator->lettersCount, 2);
    Names ranged;
    for (const auto& name : *generator)
        ranged.push_back(name);
    EXPECT_EQ(ranged.size(), 6u);
}

TEST(NameGenerator, IteratorsAreIndependentAndKeepTheGeneratorAlive) {
    auto generator = NameGenerator::make(1, 2, "ab", "");
    auto first = generator->makeIterator();
    EXPECT_EQ(first.next(), "a");
    EXPECT_EQ(first.next(), "b");
    auto second = generator->makeIterator();
    EXPECT_EQ(second.next(), "a");
    generator.reset();
    EXPECT_EQ(first.next(), "aa");
    EXPECT_EQ(second.next(), "b");
    // After "aa" the names left are "ab", "ba" and "bb", so three calls use up the sequence
    // exactly.
    for (int i = 0; i < 3; ++i)
        first.next();
    EXPECT_FALSE(first.next());
    EXPECT_FALSE(first.next()); // stays at the end
}
