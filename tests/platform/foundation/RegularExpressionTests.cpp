/*
 * Checks regular expression search, replacement and escaping where positions count UTF-16 units
 * while the text itself is held as UTF-8 bytes. A typical test compiles a pattern with make, runs
 * it over a short literal and compares the resulting ranges, counts or strings with values worked
 * out by hand. Ranges come back in UTF-16 units, so they must pass through stringRange before they
 * can index a std::string. Tests that read a single match assert that it exists first, because
 * ASSERT_TRUE leaves the test before an empty result is dereferenced.
 */
#include "platform/foundation/RegularExpression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using plat::NSRange;
using plat::RegularExpression;
using plat::StringRange;

namespace {

// Returns a visible marker when the range does not convert, so a failed lookup cannot be mistaken
// for a group that matched empty text.
std::string cutText(std::string_view text, NSRange range) {
    const auto bytes = plat::stringRange(range, text);
    return bytes ? std::string(text.substr(bytes->lowerBound, bytes->size())) : "<none>";
}

} // namespace

TEST(RegularExpressionTest, RangesCountUtf16UnitsAndConvertToBytes) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    // A code point above U+FFFF takes two units, so the thumb, its skin tone and x give 2 + 2 + 1
    // = 5. A combining accent counts separately from its letter. The invalid byte 0xff counts as
    // one unit. Its literal is split because a hex escape would otherwise take the following a as
    // another digit.
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {"é", 1},
        {"e\u0301", 2},
        {"😀", 2},
        {"👍🏽x", 5},
        {"\xff"
         "a",
         2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::utf16Length(c.text), c.units) << c.text;

    // The emoji is two units but four bytes, so units 2 to 4 are bytes 4 to 6.
    const std::string text = "😀ab";
    EXPECT_EQ(plat::stringRange(NSRange{2, 2}, text), (StringRange{4, 6}));
    EXPECT_EQ(plat::stringRange(NSRange{1, 1}, text), std::nullopt); // inside the pair
    EXPECT_EQ(plat::stringRange(NSRange{3, 2}, text), std::nullopt); // past the end
    EXPECT_EQ(plat::stringRange(NSRange{}, text), std::nullopt);     // not found
    EXPECT_EQ(plat::nsRange(StringRange{4, 6}, text), (NSRange{2, 2}));
    EXPECT_EQ(plat::nsRange(StringRange{0, 6}, text), plat::wholeNSRange(text));
}

TEST(RegularExpressionTest, MatchesAfterEmojiHaveUtf16RangesAndGroups) {
    // The greedy first group backs off only to the last underscore that still lets the rest match,
    // so it keeps the inner one and captures "j_ü".
    auto regex = RegularExpression::make(R"(Mo(.*)_([0-9]*)\.0\.png)");
    EXPECT_EQ(regex->numberOfCaptureGroups(), 2u);
    const std::string name = "🧑‍🚀Moj_ü_160.0.png";
    const auto match = regex->firstMatch(name);
    ASSERT_TRUE(match);
    ASSERT_EQ(match->numberOfRanges(), 3u);
    EXPECT_EQ(match->range().location, 5u); // five units of the astronaut
    EXPECT_EQ(cutText(name, match->range()), "Moj_ü_160.0.png");
    EXPECT_EQ(cutText(name, match->rangeAt(1)), "j_ü");
    EXPECT_EQ(cutText(name, match->rangeAt(2)), "160");
}

TEST(RegularExpressionTest, GroupThatDidNotTakePartIsNotFound) {
    auto regex = RegularExpression::make("(a)|(b)");
    const auto match = regex->firstMatch("b");
    ASSERT_TRUE(match);
    EXPECT_TRUE(match->rangeAt(1).isNotFound());
    EXPECT_EQ(match->rangeAt(2), (NSRange{0, 1}));
}

TEST(RegularExpressionTest, NamedGroups) {
    auto regex = RegularExpression::make("(?<word>[a-z]+)(?<digits>[0-9]*)");
    const auto match = regex->firstMatch("abc!");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->rangeWithName("word"), (NSRange{0, 3}));
    // This group took part but matched nothing, so it has a real position with length 0, unlike
    // the unknown name below, which is not found.
    EXPECT_EQ(match->rangeWithName("digits"), (NSRange{3, 0}));
    EXPECT_TRUE(match->rangeWithName("missing").isNotFound());
}

TEST(RegularExpressionTest, RejectedPatternsThrowWithTheEngineReason) {
    for (const char* pattern : {"(a", "[b", "*", "a{2,1}"}) {
        try {
            RegularExpression::make(pattern);
            // Reached only when make accepts the pattern, so a missing exception fails the test
            // instead of passing silently.
            ADD_FAILURE() << pattern;
        } catch (const plat::RegularExpressionError& error) {
            EXPECT_EQ(error.pattern(), pattern);
            EXPECT_FALSE(error.reason().empty());
            EXPECT_EQ(error.localizedDescription(),
                      std::string("The value \u201c") + pattern + "\u201d is invalid.");
        }
    }
}

TEST(RegularExpressionTest, OptionsChangeMatching) {
    struct Case {
        const char* pattern;
        std::uint32_t options;
        const char* text;
        std::size_t matches;
    };
    // In the last case the spaces and the comment drop out of the pattern, leaving "ab", which
    // occurs once in "ab a b".
    const std::vector<Case> cases = {
        {"abc", 0, "ABC abc", 1},
        {"abc", RegularExpression::caseInsensitive, "ABC abc", 2},
        {"a.c", 0, "a\nc", 0},
        {"a.c", RegularExpression::dotMatchesLineSeparators, "a\nc", 1},
        {"^x", 0, "x\nx", 1},
        {"^x", RegularExpression::anchorsMatchLines, "x\nx", 2},
        {"a.c", RegularExpression::ignoreMetacharacters, "abc a.c", 1},
        {"a b # comment", RegularExpression::allowCommentsAndWhitespace, "ab a b", 1},
    };
    for (const auto& c : cases) {
        auto regex = RegularExpression::make(c.pattern, c.options);
        EXPECT_EQ(regex->numberOfMatches(c.text), c.matches) << c.pattern << " in " << c.text;
    }
}

TEST(RegularExpressionTest, SearchRangeAndAnchoredMatching) {
    auto regex = RegularExpression::make("a");
    EXPECT_EQ(regex->numberOfMatches("aaxa", 0, NSRange{1, 3}), 2u);
    // Anchored matches must follow one another without a gap: the two leading letters count, then
    // x ends the run and the final a is not reached.
    EXPECT_EQ(regex->numberOfMatches("aaxa", RegularExpression::anchored), 2u);
    EXPECT_EQ(regex->numberOfMatches("xa", RegularExpression::anchored), 0u);
    EXPECT_EQ(regex->numberOfMatches("aa", 0, NSRange{1, 5}), 0u); // past the end
    const auto first = regex->firstMatch("xxa", 0, NSRange{1, 2});
    ASSERT_TRUE(first);
    // The location counts from the start of the whole text, not from the start of the search
    // range.
    EXPECT_EQ(first->range(), (NSRange{2, 1}));
}

TEST(RegularExpressionTest, EmptyMatchesAdvance) {
    auto regex = RegularExpression::make("x*");
    // The pattern matches empty text at 0, 1 and at the end, 2. The search has to step forward
    // after each empty match or it would never finish.
    EXPECT_EQ(regex->numberOfMatches("ab"), 3u);
    EXPECT_EQ(regex->stringByReplacingMatches("ab", "-"), "-a-b-");
}

TEST(RegularExpressionTest, TemplatesExpandGroupsAndEscapes) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* templ;
        const char* expected;
    };
    // With one group, "$10" reads as group 1 followed by a literal 0, while "$2" is consumed and
    // expands to nothing. In "{${x}}" only the inner braces belong to the reference.
    const std::vector<Case> cases = {
        {"(\\w+)@(\\w+)", "me@host you@there", "$2:$1", "host:me there:you"},
        {"(a)", "a", "[$0|$1|$2]", "[a|a|]"},     // $2 is no group
        {"(a)", "a", "$10", "a0"},                // only as many digits as name a group
        {"(a)", "a", "\\$1 \\\\", "$1 \\"},       // escapes
        {"(a)|(b)", "b", "<$1>", "<>"},           // group that did not take part
        {"(?<x>é+)", "aéé😀", "{${x}}", "a{éé}😀"}, // named group, non-ASCII around it
        {"o", "föo😀o", "0", "fö0😀0"},
    };
    for (const auto& c : cases) {
        auto regex = RegularExpression::make(c.pattern);
        EXPECT_EQ(regex->stringByReplacingMatches(c.text, c.templ), c.expected) << c.pattern;
    }
}

TEST(RegularExpressionTest, ReplacementStringOfOneResult) {
    auto regex = RegularExpression::make("(b+)");
    // In units the match is {3, 2}: two for the emoji, one for a, then both b's.
    const std::string text = "😀abbc";
    const auto match = regex->firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(regex->replacementString(*match, text, 0, "[$1]"), "[bb]");
    // The same result moved by one unit to the right now covers "bc".
    EXPECT_EQ(regex->replacementString(*match, text, 1, "[$1]"), "[bc]");
}

TEST(RegularExpressionTest, EscapedPatternMatchesTheTextLiterally) {
    // Whitespace mode is on, so spaces and # need escaping too: a raw "a b#c" would shrink to "ab"
    // and its comment would swallow the closing anchor.
    const std::vector<std::string> texts = {"a.b", "1+1=2?", "(x)[y]{z}", "^$|\\/", "a b#c", "ü😀-"};
    for (const auto& text : texts) {
        auto regex = RegularExpression::make("^" + RegularExpression::escapedPattern(text) + "$",
                                             RegularExpression::allowCommentsAndWhitespace);
        EXPECT_EQ(regex->numberOfMatches(text), 1u) << text;
        EXPECT_EQ(regex->numberOfMatches(text + "x"), 0u) << text;
    }
    // Shows that the unescaped dot does match x, which gives the zero count below its meaning.
    EXPECT_EQ(RegularExpression::make("a.b")->numberOfMatches("axb"), 1u);
    EXPECT_EQ(
        RegularExpression::make(RegularExpression::escapedPattern("a.b"))->numberOfMatches("axb"),
        0u);
    auto regex = RegularExpression::make("x");
    EXPECT_EQ(regex->stringByReplacingMatches("x", RegularExpression::escapedTemplate("$1\\")),
              "$1\\");
}

TEST(RegularExpressionTest, EnumerationStopsWhenAsked) {
    auto regex = RegularExpression::make("[0-9]");
    std::vector<std::size_t> seen;
    regex->enumerateMatches("1a2b3", 0, std::nullopt,
                            [&](const plat::TextCheckingResult& result, bool& stop) {
                                seen.push_back(result.range().location);
                                // The digits lie at 0, 2 and 4. Setting stop during the second
                                // call keeps the third from being reported.
                                stop = seen.size() == 2;
                            });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2}));
}

TEST(RegularExpressionTest, EqualityIsPatternAndOptions) {
    auto a = RegularExpression::make("a+");
    auto b = RegularExpression::make("a+");
    auto c = RegularExpression::make("a+", RegularExpression::caseInsensitive);
    EXPECT_TRUE(*a == *b);
    // Equal expressions must hash alike. Unequal ones may still collide, so no hash is compared
    // for c.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(*a == *c);
}

TEST(RegularExpressionTest, OneExpressionServesSeveralThreads) {
    auto regex = RegularExpression::make("(\\d+)-(\\d+)");
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes only its own element and nothing
    // reallocates. The counts are read after the joins.
    std::vector<int> good(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string text = "😀" + std::to_string(t) + "-" + std::to_string(i);
                const auto match = regex->firstMatch(text);
                if (match && cutText(text, match->rangeAt(2)) == std::to_string(i))
                    ++good[static_cast<std::size_t>(t)];
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int g : good)
        EXPECT_EQ(g, 200);
}

// Only index 0 is valid without capture groups. EXPECT_DEATH runs the call in a child process and
// looks for the message on its stderr. GoogleTest runs suites whose names end in DeathTest first,
// ahead of the test that starts threads.
TEST(RegularExpressionDeathTest, RangeIndexPastTheEndStops) {
    auto regex = RegularExpression::make("a");
    const auto match = regex->firstMatch("a");
    ASSERT_TRUE(match);
    EXPECT_DEATH(match->rangeAt(1), "range index out of bounds");
}
