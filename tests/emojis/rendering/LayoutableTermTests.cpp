/*
 * Checks how a term's marked-up text becomes plain text, highlight positions and piece lengths,
 * and how the layouter turns those lengths into letter sizes and line breaks. The steps are tested
 * apart: the sizing test overwrites a term's lengths, and the width and line tests build the
 * canvas description by hand, so a failure points to one step. The last test covers widths at
 * which the program stops.
 */
#include "emojis/rendering/LayoutableTerm.hpp"
#include "emojis/rendering/LayoutableTermLayouter.hpp"

#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using emojis::LayoutableTerm;
using emojis::LayoutableTermLayouter;
using Lines = std::vector<std::string>;

namespace {

TEST(LayoutableTerm, HighlightMarksAreRemovedAndPositioned) {
    const LayoutableTerm marked("_Hallo W_elt");
    EXPECT_EQ(marked.term, "Hallo Welt");
    // Positions count in the text without its marks: H is 0, the space 5, W 6 and e 7.
    EXPECT_EQ(marked.highlightIndexes, (std::vector<std::int64_t>{0, 7}));
    EXPECT_EQ(marked.scalars, plat::unicode::scalars("Hallo Welt"));

    const LayoutableTerm plain("Welt");
    // Without a mark the first character is highlighted, so the list is not empty.
    EXPECT_EQ(plain.highlightIndexes, (std::vector<std::int64_t>{0}));
    // Equality looks past the highlights, 1 here against 0, so the hash has to agree as well or
    // lookups in hashed containers would miss.
    EXPECT_EQ(LayoutableTerm("a_b"), LayoutableTerm("ab"));
    EXPECT_EQ(std::hash<LayoutableTerm>{}(LayoutableTerm("a_b")),
              std::hash<LayoutableTerm>{}(LayoutableTerm("ab")));
    // Characters, not scalars: the accent and the family count once.
    EXPECT_EQ(LayoutableTerm("e\u0301_x").highlightIndexes, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(
        LayoutableTerm("\U0001F468\u200D\U0001F469\u200D\U0001F467ab").longestBreakableWordLength,
        3);
}

TEST(LayoutableTerm, LongestPieces) {
    struct Case {
        const char* term;
        std::int64_t unbreakable, breakable;
    };
    // A hyphen ends a piece and counts in it. "~" splits the unbreakable pieces alone and has no
    // length: "Bild~schirm~schoner" gives 7 for "schoner" and 4 + 6 + 7 = 17. Highlight marks do
    // count, so "_Ha_llo" is 7.
    for (const Case& c : std::vector<Case>{{"", 0, 0},
                                           {"Emoji", 5, 5},
                                           {"Bild-schirm", 6, 6},
                                           {"Bild~schirm~schoner", 7, 17},
                                           {"ab~cd-efghij", 6, 6},
                                           {"a  bcd", 3, 3},
                                           {"_Ha_llo", 7, 7},
                                           {"x-", 2, 2}})
        EXPECT_EQ((std::pair{LayoutableTerm(c.term).longestUnbreakableWordLength,
                             LayoutableTerm(c.term).longestBreakableWordLength}),
                  (std::pair{c.unbreakable, c.breakable}))
            << c.term;
}

TEST(LayoutableTerm, DisplayScalarsShowHyphensAndApostrophes) {
    EXPECT_EQ(LayoutableTerm("a=b~c\u2019d-e").scalarValuesForDisplay(),
              plat::unicode::scalars("a-b-c'd-e"));
}

TEST(LayoutableTermLayouter, TheWorkedExample) {
    const LayoutableTermLayouter layouter(10);
    // Pieces of at most three letters, words of twelve.
    LayoutableTerm three("ab~cdefghijkl");
    ASSERT_EQ(three.longestBreakableWordLength, 12);
    // Set by hand, as the text itself has a piece of ten letters. A line of n letters takes n + (n
    // + 1) * 0.15 letter widths, here 3 + 4 * 0.15 = 3.6.
    three.longestUnbreakableWordLength = 3;
    const auto cd = layouter.canvasDescriptionFor(50, three);
    EXPECT_DOUBLE_EQ(cd.width_letter, 10); // 50 / 3.6 capped
    EXPECT_DOUBLE_EQ(cd.width_space, 5);
    EXPECT_DOUBLE_EQ(cd.width_letterSpacing, 1.5);
    EXPECT_DOUBLE_EQ(cd.width, 50);

    // Uncapped, three letters per line are 50 / 3.6 wide.
    EXPECT_DOUBLE_EQ(LayoutableTermLayouter(100).canvasDescriptionFor(50, three).width_letter,
                     50 / 3.6);
    // n = 6 neat letters fit in 50: a longest word of five letters sets the size.
    three.longestBreakableWordLength = 5;
    EXPECT_DOUBLE_EQ(layouter.canvasDescriptionFor(50, three).width_letter, 50 / (5 + 6 * 0.15));
    // Seven is more than the six neat letters, so the unbreakable length of three decides again:
    // 50 / 3.6 is about 13.9, capped at 10.
    three.longestBreakableWordLength = 7;
    EXPECT_DOUBLE_EQ(layouter.canvasDescriptionFor(50, three).width_letter, 10);
}

TEST(LayoutableTermLayouter, WidthsOfLettersSpacesAndSoftBreaks) {
    const LayoutableTermLayouter::CanvasDescription cd{100, 10, 5, 1.5};
    // A letter adds 10 + 1.5, a space just 5, and the last gap is taken off, even from an empty
    // text. A "~" adds nothing inside the text but counts as a letter at its end.
    EXPECT_DOUBLE_EQ(cd.widthFor(plat::unicode::scalars("abcd")), 4 * 11.5 - 1.5);
    EXPECT_DOUBLE_EQ(cd.widthFor(plat::unicode::scalars("ab cd")), 4 * 11.5 + 5 - 1.5);
    EXPECT_DOUBLE_EQ(cd.widthFor(plat::unicode::scalars("ab~cd")), 4 * 11.5 - 1.5);
    EXPECT_DOUBLE_EQ(cd.widthFor(plat::unicode::scalars("ab~")), 3 * 11.5 - 1.5);
    EXPECT_DOUBLE_EQ(cd.widthFor({}), -1.5);
}

Lines linesOf(const std::string& sentence, double canvasWidth) {
    const LayoutableTermLayouter layouter(10);
    const LayoutableTermLayouter::CanvasDescription cd{canvasWidth, 10, 5, 0};
    const auto scalars = plat::unicode::scalars(sentence);
    Lines lines;
    // Ranges exclude their upper bound, and the space at which a line breaks belongs to neither
    // neighbour.
    for (const auto& range : layouter.lineRanges(scalars, cd))
        lines.push_back(plat::unicode::fromScalars(std::vector<char32_t>(
            scalars.begin() + static_cast<std::ptrdiff_t>(range.lowerBound),
            scalars.begin() + static_cast<std::ptrdiff_t>(range.upperBound))));
    return lines;
}

TEST(LayoutableTermLayouter, LineBreaking) {
    struct Case {
        const char* sentence;
        double width; // letters are 10 wide, spaces 5, no gaps
        Lines lines;
    };
    // A line may be exactly as wide as the canvas: "ab-" is 30 in 30. A word without a break point
    // runs over, as "abcdef" with 60 in 50. "a bc" stays together even in 20, though it is 35
    // wide.
    for (const Case& c : std::vector<Case>{
             {"", 100, {}},
             {"a", 100, {"a"}},
             {"abcdefghijklmnop", 30, {"abcdefghijklmnop"}},
             {"ab cd", 100, {"ab cd"}},
             {"ab cd", 30, {"ab", "cd"}},
             {"ab-cd", 30, {"ab-", "cd"}},
             {"ab~cd", 30, {"ab~", "cd"}},
             {"ab~cd", 40, {"ab~cd"}}, // the inner "~" has no width
             {"a bc de", 40, {"a bc", "de"}},
             {"a bc de", 20, {"a bc", "de"}},
             {"abcdef gh ij", 50, {"abcdef", "gh ij"}},
             {"one two three", 80, {"one two", "three"}},
             {" ab cd", 30, {" ab", "cd"}},
             {"~ab cd", 30, {"~ab", "cd"}},
             {" ", 30, {" "}},
         })
        EXPECT_EQ(linesOf(c.sentence, c.width), c.lines) << c.sentence << " in " << c.width;
}

TEST(LayoutableTermLayouterDeathTest, BadWidthsStop) {
    EXPECT_DEATH(LayoutableTermLayouter(0), "positive and finite, not 0");
    EXPECT_DEATH(LayoutableTermLayouter(std::numeric_limits<double>::infinity()), "not inf");
    const LayoutableTermLayouter layouter(10);
    // NaN fails every ordinary comparison, so it is tried apart from the negative width.
    EXPECT_DEATH(layouter.canvasDescriptionFor(-1, LayoutableTerm("a")), "not negative, not -1");
    EXPECT_DEATH(layouter.canvasDescriptionFor(std::nan(""), LayoutableTerm("a")), "not nan");
}

} // namespace
