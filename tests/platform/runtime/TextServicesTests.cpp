/*
 * Checks character names, collation-style comparison, substring search with case or accents
 * ignored, and title case. The comparison and search tests run tables in which the same texts
 * appear under different settings, so the rows show what an option changes. The name lookup is
 * also run from eight threads at once. Composed and decomposed spellings of the same letter are
 * expected to match.
 */
#include "platform/runtime/TextServices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using plat::ComparisonResult;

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
    // Sized before the threads start, so the elements stay put and each thread writes only its own
    // slot without a lock.
    std::vector<std::string> names(8);
    for (std::size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&names, i] {
            for (int k = 0; k < 50; ++k)
                names[i] = plat::text::unicodeNameTransform(U'\U0001F44D');
        });
    // Joining comes before the names are read, which orders the writes ahead of the checks.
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
    // Case breaks a tie in the plain comparison, with the lower-case form first, and accents still
    // count when case is ignored. Digits are compared one by one, so a2 sorts after a10 because 2
    // is greater than 1.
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
    // Matches cover whole characters. Sharp s equals ss once case is ignored, and an empty sub is
    // found even in an empty text.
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
    // Title case differs from upper case here: the digraph has a form of its own with only the
    // first letter capital, and sharp s becomes Ss, not SS.
    EXPECT_EQ(plat::text::titlecased("\xC7\x86"), "\xC7\x85");   // dz digraph
    EXPECT_EQ(plat::text::titlecased("\xC3\x9F"), "Ss");         // sharp s
    EXPECT_EQ(plat::text::titlecased("e\xCC\x81"), "E\xCC\x81"); // mark kept
    EXPECT_EQ(plat::text::titlecased("1"), "1");
    EXPECT_EQ(plat::text::titlecased(""), "");
}

} // namespace
