/*
 * Checks the regular-expression helpers built on plat::RegularExpression: free functions over
 * compiled expressions, two wrapper types and shortcuts that take the pattern as text. Much of the
 * input holds emoji or combining accents, because two units of position meet here: StringRange
 * counts UTF-8 bytes from start to end, while NSRange holds a location and length in UTF-16 units.
 * Failure is expected in three forms, an empty optional, a thrown error or a stopped process, and
 * the tests pin down which call uses which. They share just one pattern and a compile helper, so
 * they do not depend on their order.
 */
#include "tolvane/console/MatchResult.hpp"
#include "tolvane/console/Regex.hpp"
#include "tolvane/console/Regex5.hpp"
#include "tolvane/console/RegularExpressionTolvane.hpp"
#include "tolvane/console/StringRegex.hpp"

#include "tolvane/system/ErrorTypes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using plat::RegularExpression;
using plat::StringRange;

namespace {

// Both groups may be empty. The first is greedy and runs to the last underscore that still leaves
// digits and ".0.png" behind it, so an underscore inside the name stays in group one.
constexpr const char* spriteMapPattern = R"(Mo(.*)_([0-9]*)\.0\.png)";

tz::RegexRef compile(const char* pattern, std::uint32_t options = 0) {
    return RegularExpression::make(pattern, options);
}

} // namespace

TEST(StringRegexTest, SpriteMapNamesGiveTheirGroups) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> groups;
    };
    // The fourth name matches although text precedes "Mo", so the search is not tied to the start.
    // The last two give nothing because one lacks ".0" and the other lacks "Mo".
    const std::vector<Case> cases = {
        {"Mojoy_160.0.png", std::vector<std::string>{"joy", "160"}},
        {"Mo_64.0.png", std::vector<std::string>{"", "64"}},
        {"Mo🐱‍👤_brand_.0.png", std::vector<std::string>{"🐱‍👤_brand", ""}},
        {"😀 Moé\u0301t_32.0.png", std::vector<std::string>{"é\u0301t", "32"}},
        {"Mojoy_160.png", std::nullopt},
        {"joy_160.0.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::tzMatch(c.name, spriteMapPattern, 2), c.groups) << c.name;
    // The count must equal the number of groups in the pattern. The text matches, yet asking for 3
    // or for 1 gives nothing because the pattern has 2.
    EXPECT_EQ(tz::tzMatch("Mojoy_160.0.png", spriteMapPattern, 3), std::nullopt);
    EXPECT_EQ(tz::tzMatch("Mojoy_160.0.png", spriteMapPattern, 1), std::nullopt);
    // A group in the branch not taken still holds its place, as empty text.
    EXPECT_EQ(tz::tzMatch("ab", "(a)|(b)", 2), (std::vector<std::string>{"a", ""}));
    // A match without groups gives an empty list, which differs from the empty optional of no
    // match.
    EXPECT_EQ(tz::tzMatch("ab", "a", 0), std::vector<std::string>{});
}

TEST(StringRegexTest, SingleGroup) {
    EXPECT_EQ(tz::tzMatchSingle("🎉 v=12;", "v=([0-9]+)"), "12");
    EXPECT_EQ(tz::tzMatchSingle("none", "v=([0-9]+)"), std::nullopt);
    EXPECT_EQ(tz::tzMatchSingle("v=1", "v=[0-9]"), std::nullopt); // no group
    // The text matches through the second branch, so the group exists but took no part; that reads
    // as empty text, not as nothing.
    EXPECT_EQ(tz::tzMatchSingle("b", "(a)|b"), "");
}

TEST(StringRegexDeathTest, RejectedTextPatternsStop) {
    // Patterns passed as text are compiled inside the call, and a malformed one ends the process
    // instead of throwing.
    EXPECT_DEATH(tz::tzMatch("x", "(x", 1), "is invalid");
    EXPECT_DEATH(tz::tzMatchSingle("x", "[x"), "is invalid");
}

TEST(RegexTest, ThrowingAndStoppingConstruction) {
    // Giving options explicitly selects the throwing constructor; converting from a literal, as on
    // the next line, stops the process for the same kind of mistake.
    EXPECT_THROW(tz::Regex("(a", 0), plat::RegularExpressionError);
    EXPECT_DEATH({ tz::Regex r = "(a"; }, "Fatal error: The value");
    const tz::Regex plain = "a+";
    EXPECT_EQ(plain, tz::Regex("a+", 0));
    // Equality covers the options as well as the pattern text.
    EXPECT_FALSE(plain == tz::Regex("a+", RegularExpression::caseInsensitive));
    // A character is used as a pattern without escaping, so the dot still stands for any character
    // and matches x.
    EXPECT_TRUE(tz::Regex('.').match("x"));
    EXPECT_TRUE(tz::Regex(U'😀').match("a😀"));
}

TEST(RegexTest, MatchesAndGroups) {
    const tz::Regex words("([a-z]+)([0-9])?", 0);
    EXPECT_TRUE(words.match("👍🏽ab1"));
    EXPECT_FALSE(words.match("123"));
    EXPECT_EQ(words.matchingsOf("👍🏽ab1 cd"), (std::vector<std::string>{"ab1", "cd"}));
    using Groups = std::vector<std::optional<std::string>>;
    // Each match gives the whole text first and then its groups. The digit group is optional, and
    // for "cd" it stays in the list as an empty optional, so the positions do not shift.
    EXPECT_EQ(words.matchingGroupsOf("ab1 cd"),
              (std::vector<Groups>{{"ab1", "ab", "1"}, {"cd", "cd", std::nullopt}}));
    const tz::Regex either = "(a)|(b)";
    EXPECT_EQ(either.groupsOfFirstMatch("b"), (Groups{"b", std::nullopt, "b"}));
    EXPECT_EQ(either.groupsOfFirstMatch("c"), Groups{});
    EXPECT_TRUE(tz::Regex("A", RegularExpression::caseInsensitive).match("a"));
}

TEST(Regex5Test, MatchesSkipGroupsThatDidNotTakePart) {
    const tz::Regex5 either("(a)|(b)");
    // The platform result holds positions, so the searched text is handed to make again for
    // cutting out the values.
    const auto result = either.nsRegex()->firstMatch("b");
    ASSERT_TRUE(result);
    const auto match = tz::Regex5::Match::make(*result, "b");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->value, "b");
    // Group one took no part and is dropped, which moves group two to index 0. Positions in this
    // list are therefore not group numbers.
    ASSERT_EQ(match->groups.size(), 1u);
    EXPECT_EQ(match->groups[0].value, "b");
    EXPECT_EQ(match->groups[0].range, (StringRange{0, 1}));
}

TEST(Regex5Test, RangesAfterEmojiAndWidenedToWholeCharacters) {
    const std::string text = "👩‍👩‍👧x=e\u0301!";
    const tz::Regex5 regex("x=(e)");
    const auto result = regex.nsRegex()->firstMatch(text);
    ASSERT_TRUE(result);
    const auto match = tz::Regex5::Match::make(*result, text);
    ASSERT_TRUE(match);
    // The family emoji is several code points joined together, so its length is taken in bytes
    // instead of being written as a number.
    const std::size_t start = std::string("👩‍👩‍👧").size();
    EXPECT_EQ(match->value, "x=e\u0301");
    // The expression matches just "x=e", which would end between the e and its accent. The end
    // moves past the accent: three one-byte characters plus two bytes for U+0301 make 5.
    EXPECT_EQ(match->range, (StringRange{start, start + 5}));
    ASSERT_EQ(match->groups.size(), 1u);
    EXPECT_EQ(match->groups[0].value, "e\u0301");
    EXPECT_EQ(match->originalString, text);
}

TEST(Regex5Test, NamedGroupsConstantsAndOperator) {
    const tz::Regex5 regex("(?<name>[a-z]*)=(?<value>[0-9]+)");
    const auto result = regex.nsRegex()->firstMatch("=42");
    ASSERT_TRUE(result);
    const auto match = tz::Regex5::Match::make(*result, "=42");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->group("name"), std::nullopt); // matched the empty text
    // The range is in bytes and excludes its end: "42" fills bytes 1 and 2 of "=42".
    EXPECT_EQ(match->group("value"), (tz::Regex5::Match::Group{"42", {1, 3}}));
    EXPECT_EQ(match->group("other"), std::nullopt);

    EXPECT_TRUE(tz::patternMatches(regex, "a=1"));
    EXPECT_TRUE(tz::patternMatches("a=1", regex));
    EXPECT_FALSE(tz::patternMatches(regex, "nothing"));
    EXPECT_FALSE(tz::patternMatches("nothing", regex));
    EXPECT_EQ(regex, tz::Regex5::constant("(?<name>[a-z]*)=(?<value>[0-9]+)"));
    // Equal expressions must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<tz::Regex5>{}(regex),
              std::hash<tz::Regex5>{}(tz::Regex5(regex.pattern(), regex.options())));
    EXPECT_THROW(tz::Regex5("(x"), plat::RegularExpressionError);
    // The constant form stops where the constructor throws. The parenthesis is escaped because the
    // expected message is itself read as a regular expression.
    EXPECT_DEATH(tz::Regex5::constant("(x"),
                 "Fatal error: Invalid regular expression: The value \u201c\\(x\u201d is invalid.");
    EXPECT_EQ(tz::Regex5::escapingPattern("a.b"), "a\\.b");
}

TEST(MatchResultTest, CaptureStringsCutFromTheSearchedText) {
    const auto regex = compile("(\\d+)(x)?");
    const auto result = tz::firstMatch2(regex, "🎲 id 42!");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->matchedString, "🎲 id 42!");
    // The count includes the whole match at index 0 and the optional group, although that group
    // matched nothing here.
    EXPECT_EQ(result->numberOfCatureStrings(), 3u);
    EXPECT_EQ(result->captureString(0), "42");
    EXPECT_EQ(result->captureString(1), "42");
    EXPECT_EQ(result->captureString(2), std::nullopt);
    // The search begins at byte 1, which skips the leading 1 and finds the 2 at the end.
    const auto later = tz::firstMatch2(regex, "1 and 2", 0, StringRange{1, 7});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->captureString(0), "2");
    EXPECT_FALSE(tz::firstMatch2(regex, "none"));
    // Index 2 is a group without a match and gives nothing; index 3 does not exist and stops the
    // process.
    EXPECT_DEATH(result->captureString(3), "capture index out of range");
}

TEST(RegularExpressionTolvaneTest, WholeTextAndFirstMatch) {
    // The given text is taken literally, so its dot does not match the x in "v1x2".
    const auto dotted = tz::factoryFullString("v1.2");
    EXPECT_TRUE(tz::matches_fully(*dotted, "v1.2"));
    EXPECT_FALSE(tz::matches(*dotted, "v1x2"));
    EXPECT_FALSE(tz::matches(*dotted, "v1.2a"));
    const auto prefix = compile("ab");
    EXPECT_TRUE(tz::matches(*prefix, "abc"));
    // The plain match accepts "abc" for the pattern ab, while the full one also requires the text
    // to end there.
    EXPECT_FALSE(tz::matches_fully(*prefix, "abc"));
    // The emoji takes four bytes, so ab lies at 4 to 6.
    EXPECT_EQ(tz::matchResult(*prefix, "😀ab"), (StringRange{4, 6}));
    EXPECT_EQ(tz::matchResult_substring(*prefix, "😀ab"), "ab");
    EXPECT_EQ(tz::matchResult_string(*prefix, "x"), std::nullopt);
}

TEST(RegularExpressionTolvaneTest, FirstMatchRangesStopAtAMissingGroup) {
    const auto regex = compile("(a)(b)?(c)");
    // In "ac" the optional b is missing, so the list ends after the range of a. That one range
    // satisfies the call with 1, while the call with 2 and 3 gives nothing.
    EXPECT_EQ(tz::firstMatch_ranges(*regex, "ac", 1), (std::vector<StringRange>{{0, 1}}));
    EXPECT_EQ(tz::firstMatch_ranges(*regex, "ac", 2, 3), std::nullopt);
    EXPECT_EQ(tz::firstMatch_strings(*regex, "😀abc", 3), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tz::firstMatch_substrings(*regex, "abc", 0, 5),
              (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(tz::firstMatch_ranges(*regex, "zz", 0, 5), std::nullopt);
    // The whole match {1, 4} comes twice ahead of the three groups, so five ranges are returned.
    EXPECT_EQ(tz::firstMatch_ranges_includingFullRange(*regex, "xabc", 5, 5),
              (std::vector<StringRange>{{1, 4}, {1, 4}, {1, 2}, {2, 3}, {3, 4}}));
}

TEST(RegularExpressionTolvaneTest, GroupTextsWithTheRest) {
    const auto regex = compile("([a-z]+)=([0-9]+)");
    EXPECT_EQ(tz::matches(*regex, "😀a=1;b=2", 2), (std::vector<std::string>{"a", "1"}));
    const auto withRest = tz::matchesWithRest(*regex, "a=1;b=2", 2);
    ASSERT_TRUE(withRest);
    EXPECT_EQ(withRest->second, ";b=2");
    // The rest is what follows the match; the "x " before it is not included. Here the match
    // reaches the end, so the rest is empty but present.
    EXPECT_EQ(tz::matchesWithRest(*regex, "x b=2", 2)->second, "");
    EXPECT_EQ(tz::matchesWithRest(*regex, "b=2", 1), std::nullopt);
    EXPECT_EQ(tz::firstMatchingStringInNsString(*compile("v(\\d)"), "av7"), "7");
    // This pattern has two groups, and the call gives its text for a pattern with one.
    EXPECT_EQ(tz::firstMatchingStringInNsString(*regex, "a=1"), std::nullopt);
}

TEST(RegularExpressionTolvaneTest, SearchesInARangeAndEnumeration) {
    const auto digit = compile("[0-9]");
    const std::string text = "1é2😀3";
    EXPECT_EQ(tz::matchesIn(*digit, text).size(), 3u);
    const auto later = tz::firstMatchIn(*digit, text, 0, StringRange{1, text.size()});
    ASSERT_TRUE(later);
    // The range passed in counts bytes but the result counts UTF-16 units: é takes two bytes and
    // one unit, so the 2 is at byte 3 and unit 2.
    EXPECT_EQ(later->range(), (plat::NSRange{2, 1}));
    std::vector<std::size_t> places;
    tz::enumerateMatchesInStringTz(*digit, text, [&](const plat::TextCheckingResult& r) {
        places.push_back(r.range().location);
    });
    EXPECT_EQ(places, (std::vector<std::size_t>{0, 2, 5}));
    // Units 3 and 4 are the emoji, and the location found is counted from the start of the text,
    // not of the range.
    EXPECT_EQ(tz::firstMatchInNsString(*digit, text, plat::NSRange{3, 3})->range().location, 5u);
}

TEST(RegularExpressionTolvaneTest, AnyAndAll) {
    const std::vector<tz::RegexRef> both = {compile("a"), compile("b")};
    EXPECT_TRUE(tz::matchesAny(both, "xb"));
    EXPECT_FALSE(tz::matchesAll(both, "xb"));
    EXPECT_TRUE(tz::matchesAll(both, "ab"));
    // With no expressions, any is false and all is true.
    EXPECT_FALSE(tz::matchesAny({}, "ab"));
    EXPECT_TRUE(tz::matchesAll({}, "ab"));
}

TEST(RegularExpressionTolvaneTest, CaptureGroupsReportAMissingGroup) {
    const auto regex = compile("(a)(b)?(c)");
    const auto full = regex->firstMatch("abc");
    EXPECT_EQ(tz::captureGroupsIn(*full, "abc"), (std::vector<std::string>{"a", "b", "c"}));
    const auto partial = regex->firstMatch("ac");
    try {
        tz::captureGroupsIn(*partial, "ac");
        // Reached if nothing was thrown, which would otherwise let the test pass without checking
        // the message.
        ADD_FAILURE();
    } catch (const tz::EasyError& error) {
        EXPECT_EQ(error.text(), "Range at index 2 is nil for \"ac\".");
    }
    EXPECT_EQ(tz::captureGroup(*full, 1), std::nullopt);
}

TEST(StringRegexTest, Replacements) {
    const tz::Regex5 pairs("([a-z])([0-9])");
    EXPECT_EQ(tz::replacingFirstMatch("😀a1 b2", pairs, "$2$1"), "😀1a b2");
    EXPECT_EQ(tz::replacingFirstMatch("none", pairs, "$2$1"), "none");
    EXPECT_EQ(tz::replacingAllMatches("😀a1 b2", pairs, "<$1>"), "😀<a> <b>");
    EXPECT_EQ(tz::replacingFirstMatch("xe\u0301y", "e", "E"), "xEy"); // widened to the accent
    EXPECT_EQ(tz::replacingAllMatches("aXbx", "x", "-", RegularExpression::anchored), "aXbx");
    // Anchored matches must follow on from the start of the search without a gap: both leading x
    // are replaced here, while the a that opens the text above blocks every replacement.
    EXPECT_EQ(tz::replacingAllMatches("xxa", "x", "-", RegularExpression::anchored), "--a");
}

TEST(StringRegexTest, WholeRangesAndSubscript) {
    const std::string text = "a😀";
    EXPECT_EQ(tz::nsRange(text), (plat::NSRange{0, 3}));
    EXPECT_EQ(tz::range(text), (StringRange{0, 5}));
    EXPECT_EQ(tz::substring(text, plat::NSRange{1, 2}), "😀");
    // One unit would cut the emoji's surrogate pair in half, so there is no substring; the next
    // range runs past the end.
    EXPECT_EQ(tz::substring(text, plat::NSRange{1, 1}), std::nullopt);
    EXPECT_EQ(tz::substring(text, plat::NSRange{2, 5}), std::nullopt);
}
