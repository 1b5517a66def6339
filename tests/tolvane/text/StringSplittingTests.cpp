/*
 * Checks how text is cut into pieces and put together again: by fixed separators, character sets,
 * dividers, byte index, chunk width and lines. The components calls return owned strings, and the
 * fixed-separator ones keep empty pieces. The split calls return views into the text, which must
 * stay alive while they are used, and usually drop empty pieces. Pieces and widths follow whole
 * characters in the split and chunk calls, so flags and combining marks are not torn apart.
 */
#include "tolvane/text/StringSplitting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A string_view does not turn into a string implicitly, so the two kinds of list cannot be
// compared directly. The iterator constructor makes the conversion and copies each piece.
Strings strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

TEST(StringSplitting, ComponentsKeepEmptiesSplitsDropThem) {
    struct Case {
        std::string text;
        Strings components, splits;
    };
    // Components number one more than the separators, so the empty text still gives one empty
    // piece. The splits of the same text give none at all.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}, {"a", "b"}},
        {"", {""}, {}},
        {",a,", {"", "a", ""}, {"a"}},
        {",", {"", ""}, {}},
        {"abc", {"abc"}, {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tz::componentsByC(c.text), c.components) << c.text;
        EXPECT_EQ(strings(tz::splitByC(c.text)), c.splits) << c.text;
    }
}

TEST(StringSplitting, EveryLetteredSeparator) {
    struct Case {
        // Plain function pointers let one loop run each pair of calls, which share the same
        // separator.
        Strings (*components)(std::string_view);
        std::vector<std::string_view> (*split)(std::string_view);
        std::string separator;
    };
    const Case cases[] = {
        {tz::componentsByD, tz::splitByD, "\xE2\x96\x8A"},
        {tz::componentsByC, tz::splitByC, ","},
        {tz::componentsByS, tz::splitByS, " "},
        {tz::componentsByH, tz::splitByH, "-"},
        {tz::componentsByU, tz::splitByU, "_"},
        {tz::componentsByNL, tz::splitByNL, "\n"},
    };
    for (const Case& c : cases) {
        // The doubled separator makes an empty piece in the middle and the last one makes another
        // at the end, so both places are tested at once.
        const std::string text = "x" + c.separator + c.separator + "y" + c.separator;
        EXPECT_EQ(c.components(text), (Strings{"x", "", "y", ""})) << c.separator;
        EXPECT_EQ(strings(c.split(text)), (Strings{"x", "y"})) << c.separator;
    }
    // A comma without a space does not divide, so "b,c" remains one piece.
    EXPECT_EQ(tz::componentsByCS("a, b,c, "), (Strings{"a", "b,c", ""}));
    // The lozenge is not the D separator of texts.
    EXPECT_EQ(tz::componentsByD("a\xE2\x97\x8A"
                                "b"),
              (Strings{"a\xE2\x97\x8A"
                       "b"}));
}

TEST(StringSplitting, SplitsCompareWholeCharacters) {
    // A carriage return and line feed is one character, not a line feed.
    EXPECT_EQ(strings(tz::splitByNL("a\r\nb\nc")), (Strings{"a\r\nb", "c"}));
    // The components form does cut between the two, and the carriage return stays with the first
    // piece.
    EXPECT_EQ(tz::componentsByNL("a\r\nb"), (Strings{"a\r", "b"}));
    // A hyphen carrying a combining mark is another character.
    EXPECT_EQ(strings(tz::splitByH("a-\xCC\x81"
                                   "b-c")),
              (Strings{"a-\xCC\x81"
                       "b",
                       "c"}));
}

TEST(StringSplitting, SplitByCommaSpaceKeepsTheLastPiece) {
    // Empty pieces are dropped except for the last, which is kept even when empty. That is why the
    // empty text gives one empty piece and not an empty list.
    EXPECT_EQ(strings(tz::splitByCS("a, b, ")), (Strings{"a", "b", ""}));
    EXPECT_EQ(strings(tz::splitByCS("a, , b")), (Strings{"a", "b"}));
    EXPECT_EQ(strings(tz::splitByCS("abc")), (Strings{"abc"}));
    EXPECT_EQ(strings(tz::splitByCS("")), (Strings{""}));
    // With dropping switched off, the gap between the doubled separators stays as a piece of its
    // own.
    EXPECT_EQ(strings(tz::splitSeparatorString("a::::b::", "::", false)),
              (Strings{"a", "", "b", ""}));
    EXPECT_EQ(strings(tz::splitSeparatorString("::a::::b", "::", true)), (Strings{"a", "b"}));
}

TEST(StringSplitting, SplitAtCharacterSetWithMaxSplits) {
    const auto& spaces = plat::CharacterSet::whitespaces();
    struct Case {
        std::string text;
        std::int64_t maxSplits;
        bool omitting;
        Strings expected;
    };
    // The limit counts cuts, and what follows the last cut stays whole: two cuts in "a b c d"
    // leave "c d". With empties kept, the five spaces of "  a  b " give six pieces. A limit of 0
    // returns the text uncut.
    const Case cases[] = {
        {"a b\tc", 100, true, {"a", "b", "c"}},
        {"  a  b ", 100, true, {"a", "b"}},
        {"  a  b ", 100, false, {"", "", "a", "", "b", ""}},
        {"a b c d", 2, true, {"a", "b", "c d"}},
        {"  a b c", 1, true, {"a", "b c"}}, // dropped empties do not count
        {"a b", 0, true, {"a b"}},
        {"", 5, true, {}},
        {"", 5, false, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strings(tz::splitSeparatorSet(c.text, spaces, c.maxSplits, c.omitting)),
                  c.expected)
            << c.text << " " << c.maxSplits;
}

TEST(StringSplitting, ComponentsByCommaTrimmed) {
    // Pieces are trimmed first and then dropped if nothing is left, so the blank between the
    // commas disappears.
    EXPECT_EQ(tz::componentsByC_trimmed("a , ,b"), (Strings{"a", "b"}));
    // Newlines and tabs are trimmed too, but the space inside "x y" stays.
    EXPECT_EQ(tz::componentsByC_trimmed(" \n x y \t,"), (Strings{"x y"}));
    EXPECT_EQ(tz::componentsByC_trimmed(""), Strings{});
}

TEST(StringSplitting, Joining) {
    const Strings xy{"x", "y"};
    const std::vector<std::string_view> views{"x", "y"};
    EXPECT_EQ(tz::joinedC(xy), "x,y");
    EXPECT_EQ(tz::joinedD(views), "x\xE2\x96\x8Ay");
    EXPECT_EQ(tz::joinedS(xy), "x y");
    EXPECT_EQ(tz::joinedH(xy), "x-y");
    EXPECT_EQ(tz::joinedU(xy), "x_y");
    EXPECT_EQ(tz::joinedCS(xy), "x, y");
    EXPECT_EQ(tz::joinedNL(xy), "x\ny");
    // The tab stands before each item and the newline only between them. The next call puts a
    // newline in front as well.
    EXPECT_EQ(tz::joinedNLT(xy), "\tx\n\ty");
    EXPECT_EQ(tz::nltAndJoinedNLT(xy), "\n\tx\n\ty");
    EXPECT_EQ(tz::nlAndJoinedNL(xy), "\nx\ny");
    // The second argument is an indent written before each item.
    EXPECT_EQ(tz::nlAndJoinedNL(views, "  "), "\n  x\n  y");
    EXPECT_EQ(tz::joinedC(Strings{}), "");
}

TEST(StringSplitting, DividingAtADivider) {
    using Pair = std::pair<std::string, std::string>;
    // Only the first divider cuts, so any later one stays in the second part.
    EXPECT_EQ(tz::componentsDividedAt("key=value=x", "="), (Pair{"key", "value=x"}));
    // No divider gives an empty optional, which differs from an empty first part as in the next
    // case.
    EXPECT_EQ(tz::componentsDividedAt("key", "="), std::nullopt);
    EXPECT_EQ(tz::componentsDividedAt("=x", "="), (Pair{"", "x"}));
    EXPECT_EQ(tz::componentsDividedAt("a->b", "->"), (Pair{"a", "b"}));
    const auto views = tz::splitDividedAt("key=value", "=");
    ASSERT_TRUE(views);
    EXPECT_EQ(views->first, "key");
    EXPECT_EQ(views->second, "value");
}

TEST(StringSplitting, DividingAtAnIndex) {
    using Pair = std::pair<std::string, std::string>;
    const std::string text = "ab\xC3\xA9"
                             "cd"; // é at byte 2, two bytes
    EXPECT_EQ(tz::componentsDividedAtIndex(text, 2), (Pair{"ab", "\xC3\xA9"
                                                                 "cd"}));
    // The third argument is a number of characters to leave out after the index. One character
    // here removes both bytes of the accented letter.
    EXPECT_EQ(tz::componentsDividedAtIndex(text, 2, 1), (Pair{"ab", "cd"}));
    // Leaving out more than there is simply empties the second part.
    EXPECT_EQ(tz::componentsDividedAtIndex(text, 2, 10), (Pair{"ab", ""}));
    // The end of the text is a valid index and leaves nothing for the second part.
    EXPECT_EQ(tz::componentsDividedAtIndex(text, text.size()), (Pair{text, ""}));
}

TEST(StringSplittingDeathTest, IndexInsideACharacterStops) {
    // Byte 1 lies between the two bytes of one letter, and cutting there would break the encoding.
    EXPECT_DEATH(tz::componentsDividedAtIndex("\xC3\xA9", 1), "not an index of the text");
    EXPECT_DEATH(tz::componentsDividedAtIndex("ab", 3), "not an index of the text");
}

TEST(StringSplitting, ChunksByCharacters) {
    // Two flags, made of four regional indicators that pair up two by two.
    const std::string flags = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    EXPECT_EQ(strings(tz::chunk("1234567", 3)), (Strings{"123", "456", "7"}));
    EXPECT_EQ(strings(tz::chunk(flags, 1)),
              (Strings{"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}));
    // A negative width gives no chunks, while a width of 0 stops the process.
    EXPECT_EQ(strings(tz::chunk("abc", -1)), Strings{});
    EXPECT_EQ(strings(tz::chunk("", 2)), Strings{});
    struct Case {
        const char* text;
        std::int64_t n;
        const char* front;
        const char* back;
    };
    // Seven characters in threes leave one over. Counting from the front puts it last, counting
    // from the end puts it first, as in grouped digits. When the length divides evenly both forms
    // agree.
    const Case cases[] = {
        {"1234567", 3, "123,456,7", "1,234,567"},
        {"123456", 3, "123,456", "123,456"},
        {"12", 3, "12", "12"},
        {"", 3, "", ""},
        {"1234", 1, "1,2,3,4", "1,2,3,4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tz::splitJoinedEvery(c.text, c.n, ","), c.front) << c.text;
        EXPECT_EQ(tz::splitJoinedEveryEndAnchor(c.text, c.n, ","), c.back) << c.text;
    }
}

TEST(StringSplittingDeathTest, ChunkWidthZeroStops) {
    EXPECT_DEATH(tz::chunk("abc", 0), "chunk width must not be 0");
    EXPECT_DEATH(tz::splitJoinedEvery("abc", 0, ","), "chunk width must not be 0");
    EXPECT_DEATH(tz::splitJoinedEveryEndAnchor("abc", 0, ","), "chunk width must not be 0");
}

TEST(StringSplitting, ComponentsWithTrimmingCountsAndKeeping) {
    // Each piece is trimmed, but empty ones are kept.
    EXPECT_EQ(
        tz::componentsSeparatedByStringTrimmed(" a ;; b ", ";", plat::CharacterSet::whitespaces()),
        (Strings{"a", "", "b"}));
    // The last argument is the exact number of pieces required, and two instead of three give
    // nothing.
    EXPECT_EQ(tz::componentsSeparatedBy("a,b", ",", 3), std::nullopt);
    EXPECT_EQ(tz::componentsSeparatedBy("a,b,c", ",", 3), (Strings{"a", "b", "c"}));
    // Each separator stays at the end of the piece before it, so joining the pieces gives back the
    // original text.
    EXPECT_EQ(tz::componentsSeparatedByKeeping("a;b;c", ";"), (Strings{"a;", "b;", "c"}));
    EXPECT_EQ(tz::componentsSeparatedByKeeping("a;", ";"), (Strings{"a;", ""}));
}

TEST(StringSplitting, Lines) {
    struct Case {
        std::string text;
        bool multiple;
        std::int64_t lines, nonEmpty;
    };
    // Each line end adds one to a count that starts at 1, and a carriage return with a line feed
    // counts once. "a\n" thus has two lines, yet it does not count as having multiple lines,
    // because only one of them holds text. The literals are in parts since a hex escape would take
    // in a following b or c as another digit.
    const Case cases[] = {
        {"", false, 1, 0},
        {"\n", false, 2, 0},
        {"a\n", false, 2, 1},
        {"a\nb", true, 2, 2},
        {"a\r\nb", true, 2, 2},
        {"a\n\nb\n", true, 4, 2},
        {"a\xE2\x80\xA8"
         "b",
         true, 2, 2}, // line separator
        {"a\rb\x0B"
         "c",
         true, 3, 3},
        {"abc", false, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tz::hasMultipleLines(c.text), c.multiple) << c.text;
        EXPECT_EQ(tz::numberOfLines(c.text), c.lines) << c.text;
        EXPECT_EQ(tz::numberOfNonEmptyLines(c.text), c.nonEmpty) << c.text;
    }
}

TEST(StringSplitting, InterweaveAndAtLeastOneCharacter) {
    // The separator goes only between characters, so one character or none comes back unchanged.
    EXPECT_EQ(tz::interweave("abc", "-"), "a-b-c");
    EXPECT_EQ(tz::interweave("a", "-"), "a");
    EXPECT_EQ(tz::interweave("", "-"), "");
    EXPECT_EQ(tz::interweave("e\xCC\x81"
                             "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                             "|"),
              "e\xCC\x81|\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // An empty text becomes an empty optional, which lets a caller tell it apart without a check
    // of its own.
    EXPECT_EQ(tz::atLeastOneCharacter(""), std::nullopt);
    EXPECT_EQ(tz::atLeastOneCharacter("x"), "x");
}

} // namespace
