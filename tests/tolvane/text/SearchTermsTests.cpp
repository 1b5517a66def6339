/*
 * Checks the parsing of search input into free and tagged terms, tests on the form and alphabet of
 * a text, and extraction of a single regex group. Expected failures come back as an empty
 * optional, whereas a malformed pattern ends the process. Reported match ranges count UTF-16
 * units, not bytes, which the emoji cases pin down.
 */
#include "tolvane/text/SearchTerms.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using plat::CharacterSet;
using Strings = std::vector<std::string>;

TEST(SearchTerms, FreeAndTaggedTerms) {
    const std::vector<std::string> tags{"group", "size"};
    struct Case {
        const char* text;
        tz::SearchTerms expected;
    };
    // The text is cut at spaces, and tabs are only trimmed from the ends of a piece: "\tb\t"
    // becomes "b" but "a\tb" stays whole. A piece is tagged when a listed tag, in the same letter
    // case, stands before its first colon and something follows it. So "size:a:b" has the value
    // "a:b", while "group:" remains a free term.
    const Case cases[] = {
        {"group:animals size:large cat", {{"cat"}, {{"group", "animals"}, {"size", "large"}}}},
        {"group: cat", {{"group:", "cat"}, {}}},
        {"Group:animals", {{"Group:animals"}, {}}},
        {"  a   \tb\t  ", {{"a", "b"}, {}}},
        {"a\tb", {{"a\tb"}, {}}},
        {"    ", {{}, {}}},
        {"", {{}, {}}},
        {"size:a:b", {{}, {{"size", "a:b"}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::extractSearchTerms(c.text, tags), c.expected) << c.text;
    // Without a list of tags a colon has no meaning, and "group:x" is an ordinary term.
    EXPECT_EQ(tz::extractSearchTerms("group:x y", {}), (tz::SearchTerms{{"group:x", "y"}, {}}));
}

TEST(SearchTerms, UuidForm) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Only the grouping 8-4-4-4-12 of hex digits counts, in upper, lower or mixed case. The fourth
    // case keeps the total length and moves just one hyphen. The one ending in an accented letter
    // has the right number of characters, but not all of them are hex digits.
    const Case cases[] = {
        {"123e4567-e89b-12d3-a456-426614174000", true},
        {"123E4567-E89B-12D3-A456-426614174000", true},
        {"123e4567-E89b-12d3-A456-426614174000", true},
        {"123e456-7e89b-12d3-a456-426614174000", false},
        {"123e4567-e89b-12d3-a456-42661417400", false},
        {"123e4567-e89b-12d3-a456-4266141740000", false},
        {"123e4567-e89b-12d3-a456-42661417400g", false},
        {"123e4567-e89b-12d3-a456-42661417400\xC3\xA9", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::isUuidString(c.text), c.expected) << c.text;
}

TEST(SearchTerms, AlphabetTests) {
    EXPECT_TRUE(tz::isBase32("MZXW6YTB"));
    EXPECT_TRUE(tz::isBase32("mzxw"));
    // Padding is not part of the alphabet, and neither is the digit 1 below.
    EXPECT_FALSE(tz::isBase32("MZXW6YTB="));
    EXPECT_FALSE(tz::isBase32("MZ1"));
    EXPECT_TRUE(tz::isBase32(""));
    EXPECT_FALSE(tz::containsOnlyAscii("caf\xC3\xA9"));
    // 0x7F is the highest ASCII value, so it still passes.
    EXPECT_TRUE(tz::containsOnlyAscii("a\r\nb\x7F"));
    EXPECT_TRUE(tz::containsOnlyAscii(""));
    EXPECT_TRUE(tz::containsOnlyCharacters("123", CharacterSet::decimalDigits()));
    EXPECT_FALSE(tz::containsOnlyCharacters("12a", CharacterSet::decimalDigits()));
    const CharacterSet x = CharacterSet::fromCharactersIn("x");
    EXPECT_TRUE(tz::containsNoCharacters("abc", x));
    EXPECT_FALSE(tz::containsNoCharacters("abxc", x));
    EXPECT_TRUE(tz::containsNoCharacters("xabc", x));
    EXPECT_FALSE(tz::containsNoCharacters("", x));
}

TEST(SearchTerms, TristateAndPrefixComparison) {
    EXPECT_EQ(tz::isCharacterTristate("Y", "y", "n", true), true);
    EXPECT_EQ(tz::isCharacterTristate("N", "y", "n", true), false);
    // Neither the yes nor the no character, so the answer is empty rather than false.
    EXPECT_EQ(tz::isCharacterTristate("x", "y", "n", true), std::nullopt);
    EXPECT_EQ(tz::isCharacterTristate("Y", "y", "n", false), std::nullopt);
    // Both texts begin with the prefix, so four characters are dropped from each and "b" is
    // compared with "a".
    EXPECT_FALSE(tz::lessThen("tmp_b", "tmp_a", "tmp_", 4));
    EXPECT_TRUE(tz::lessThen("tmp_a", "tmp_b", "tmp_", 4));
    // Only a text that begins with the prefix is shortened: "a" against "b", "z" against "b".
    EXPECT_TRUE(tz::lessThen("tmp_a", "b", "tmp_", 4));
    EXPECT_FALSE(tz::lessThen("tmp_z", "b", "tmp_", 4));
    // Equal texts are not less than each other, as a sort comparison requires.
    EXPECT_FALSE(tz::lessThen("a", "a", "", 0));
    // A negative length keeps the last characters: "9" against "1".
    EXPECT_FALSE(tz::lessThen("a_9", "b_1", "", -1));
    EXPECT_TRUE(tz::lessThen("b_1", "a_9", "", -1));
}

TEST(SearchTerms, MatchSingle) {
    const auto found = tz::matchSingle("id=42", "id=(\\d+)");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, "42");
    // The range covers the group, not the whole match: "42" starts at unit 3 and is 2 units long.
    EXPECT_EQ(found->second, (plat::NSRange{3, 2}));
    // The pattern must have exactly one group, so two groups give nothing, and neither does none.
    // In the third case the one group exists but takes no part in the match.
    EXPECT_EQ(tz::matchSingle("id=42", "(i)d=(\\d+)"), std::nullopt);
    EXPECT_EQ(tz::matchSingle("id=42", "id=\\d+"), std::nullopt);
    EXPECT_EQ(tz::matchSingle("ab", "(x)?b"), std::nullopt);
    // After an emoji (two UTF-16 units) the range still covers the whole text.
    const auto afterEmoji = tz::matchSingle("\xF0\x9F\x98\x80 n=7", "n=(\\d)");
    ASSERT_TRUE(afterEmoji);
    EXPECT_EQ(afterEmoji->first, "7");
    // The emoji takes units 0 and 1, then come the space, n and the equals sign, which puts the
    // digit at unit 5.
    EXPECT_EQ(afterEmoji->second, (plat::NSRange{5, 1}));
    // The search starts at offset 1, so "a1" can no longer match. A start at or past the end, as
    // below, gives an empty result instead of stopping.
    const auto fromStart = tz::matchSingle("a1 b2", "([a-z])\\d", 1);
    ASSERT_TRUE(fromStart);
    EXPECT_EQ(fromStart->first, "b");
    EXPECT_EQ(tz::matchSingle("a1", "(a)", 2), std::nullopt);
    EXPECT_EQ(tz::matchSingle("a1", "(a)", 5), std::nullopt);
}

TEST(SearchTerms, MatchSingleAllInLine) {
    EXPECT_EQ(tz::matchSingleAllInLine("a1 b22 c333", "(\\d+)"), (Strings{"1", "22", "333"}));
    EXPECT_EQ(tz::matchSingleAllInLine("abc", "(\\d+)"), std::nullopt);
    EXPECT_EQ(tz::matchSingleAllInLine("\xF0\x9F\x98\x80x\xF0\x9F\x98\x80y", "([a-z])"),
              (Strings{"x", "y"}));
    // An empty group ends the walk all the same.
    const auto empties = tz::matchSingleAllInLine("ab", "(x*)");
    ASSERT_TRUE(empties);
    // One entry fewer than Regex4::groups gives for the same text and pattern.
    EXPECT_EQ(empties->size(), 2u);
}

TEST(SearchTermsDeathTest, BadPatternStops) {
    EXPECT_DEATH(tz::matchSingle("x", "(x"), "invalid regular expression");
}

TEST(SearchTerms, DebugPrintWritesTheText) {
    testing::internal::CaptureStdout();
    tz::debug_print("a\xC3\xA9");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("a\xC3\xA9"), std::string::npos);
    // The scalar value is written in lowercase hex without leading zeros.
    EXPECT_NE(out.find("U+e9"), std::string::npos);
}

} // namespace
