#include "platform/runtime/TextServices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using plat::ComparisonResult;
using plat::NSRange;

TEST(TextServices, UnicodeNameTransform) {
    EXPECT_EQ(plat::text::unicodeNameTransform(U'\U0001F600'), "\\N{GRINNING FACE}");
    EXPECT_EQ(plat::text::unicodeNameTransform(U'A'), "\\N{LATIN CAPITAL LETTER A}");
    EXPECT_EQ(plat::text::unicodeNameTransform(U'\U0001F3FD'),
              "\\N{EMOJI MODIFIER FITZPATRICK TYPE-4}");
    EXPECT_EQ(plat::text::unicodeNameTransform(U'\u200D'), "\\N{ZERO WIDTH JOINER}");
    // Every scalar yields some text, controls included.
    EXPECT_FALSE(plat::text::unicodeNameTransform(U'\0').empty());
}

TEST(TextServices, NamesFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> names(8);
    for (std::size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&names, i] {
            for (int k = 0; k < 50; ++k)
                names[i] = plat::text::unicodeNameTransform(U'\U0001F44D');
        });
    for (auto& t : threads)
        t.join();
    for (const auto& name : names)
        EXPECT_EQ(name, "\\N{THUMBS UP SIGN}");
}

TEST(TextServices, LocalizedComparisons) {
    struct Case {
        const char* a;
        const char* b;
        ComparisonResult plain, caseInsensitive;
    };
    const Case cases[] = {
        {"apple", "banana", ComparisonResult::orderedAscending, ComparisonResult::orderedAscending},
        {"Apple", "apple", ComparisonResult::orderedDescending, ComparisonResult::orderedSame},
        {"b", "A", ComparisonResult::orderedDescending, ComparisonResult::orderedDescending},
        {"caf\xC3\xA9", "cafe\xCC\x81", ComparisonResult::orderedSame,
         ComparisonResult::orderedSame},
        {"cafe", "caf\xC3\xA9", ComparisonResult::orderedAscending,
         ComparisonResult::orderedAscending},
        {"a2", "a10", ComparisonResult::orderedDescending, ComparisonResult::orderedDescending},
        {"", "a", ComparisonResult::orderedAscending, ComparisonResult::orderedAscending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::text::localizedCompare(c.a, c.b), c.plain) << c.a << " " << c.b;
        EXPECT_EQ(plat::text::localizedCaseInsensitiveCompare(c.a, c.b), c.caseInsensitive)
            << c.a << " " << c.b;
    }
}

TEST(TextServices, ContainsWithOptions) {
    struct Case {
        const char* text;
        const char* sub;
        bool ignoreCase, ignoreDiacritics, expected;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "cafe", true, true, true},
        {"Caf\xC3\xA9", "cafe", true, false, false},
        {"Caf\xC3\xA9", "caf\xC3\xA9", true, false, true},
        {"Caf\xC3\xA9", "caf\xC3\xA9", false, false, false},
        {"Caf\xC3\xA9", "Caf\xC3\xA9", false, false, true},
        {"Cafe\xCC\x81", "Caf\xC3\xA9", false, false, true}, // canonically equivalent
        {"Caf\xC3\xA9", "Cafe", false, false, false},        // "e" is part of "é"
        {"Caf\xC3\xA9", "Cafe", false, true, true},
        {"STRASSE",
         "stra\xC3\x9F"
         "e",
         true, false, true},
        {"abc", "", false, false, true},
        {"", "", false, false, true},
        {"", "a", true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::text::contains(c.text, c.sub, c.ignoreCase, c.ignoreDiacritics), c.expected)
            << c.text << " / " << c.sub << " " << c.ignoreCase << c.ignoreDiacritics;
}

TEST(TextServices, TitleCasedCharacter) {
    EXPECT_EQ(plat::text::titlecased("a"), "A");
    EXPECT_EQ(plat::text::titlecased("\xC7\x86"), "\xC7\x85");   // dz digraph
    EXPECT_EQ(plat::text::titlecased("\xC3\x9F"), "Ss");         // sharp s
    EXPECT_EQ(plat::text::titlecased("e\xCC\x81"), "E\xCC\x81"); // mark kept
    EXPECT_EQ(plat::text::titlecased("1"), "1");
    EXPECT_EQ(plat::text::titlecased(""), "");
}

TEST(TextServices, Utf16Units) {
    const std::string text = "\xF0\x9F\x98\x80id=42"; // the emoji takes two units
    EXPECT_EQ(plat::text::utf16Length(text), 7u);
    EXPECT_EQ(plat::text::utf16Substring(text, NSRange{5, 2}), "42");
    EXPECT_EQ(plat::text::utf16Substring(text, NSRange{0, 2}), "\xF0\x9F\x98\x80");
}

TEST(TextServicesDeathTest, Utf16SubstringOutsideStops) {
    EXPECT_DEATH(plat::text::utf16Substring("ab", NSRange{1, 2}), "range outside the text");
}

TEST(RegularExpression, FirstMatchWithGroupsInUtf16Units) {
    const auto regex = plat::RegularExpression::make("id=(\\d+)(x)?");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->numberOfCaptureGroups(), 2u);
    const std::string text = "\xF0\x9F\x98\x80 id=42";
    const auto match = regex->firstMatch(text, NSRange{0, 8});
    ASSERT_TRUE(match);
    ASSERT_EQ(match->size(), 3u);
    EXPECT_EQ((*match)[0], (NSRange{3, 5}));
    EXPECT_EQ((*match)[1], (NSRange{6, 2}));
    EXPECT_EQ((*match)[2], std::nullopt);
    EXPECT_FALSE(regex->firstMatch(text, NSRange{4, 4})); // "d=42" only
    EXPECT_FALSE(regex->firstMatch(text, NSRange{0, 9})); // past the end
}

TEST(RegularExpression, RefusesBadPatterns) {
    EXPECT_FALSE(plat::RegularExpression::make("(a"));
    EXPECT_FALSE(plat::RegularExpression::make("[z-a]"));
}

} // namespace
