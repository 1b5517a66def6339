/*
 * Checks how grids of optional cells are stored as JSON rows and read back, and how letters,
 * texts, rectangle outlines and enlarged blocks are drawn into such grids. Expected grids are
 * written as rows of characters, in which a cell without a value differs from one that holds false
 * or 0. The drawing tests mostly feed numbered elements, so the picture shows both which cells
 * were written and in which order. The reading tests also compare the log, since some odd input is
 * accepted with a message.
 */
#include "emojis/rendering/MatrixExtensions.hpp"

#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/log/Logger.hpp"
#include "tolvane/values/EndlessSequences.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

using emojis::BitmapFont;
using emojis::matrixFromJsonData;
using rendering_test::gridFromRows;
using rendering_test::rowsOf;
using Rows = std::vector<std::string>;
using testing::HasSubstr;

plat::Data bytes(const std::string& text) {
    return plat::Data::fromString(text);
}

// The values run from 1 to n, so a digit in a drawn grid tells which element the cell received and
// which were skipped.
std::vector<int> counting(int n) {
    std::vector<int> values(static_cast<std::size_t>(n));
    std::iota(values.begin(), values.end(), 1);
    return values;
}

// Three texts are valid: "X", "_" and a space for a cell without a value. For other text the known
// variant answers with a false result, which lets a reader reject stored data, while
// elementFromPersistElement ends the program.
TEST(PersistableBool, CharactersAndTheirStop) {
    using Element = emojis::PersistableMatrixElement<bool>;
    EXPECT_EQ(Element::persitRepresentation(true), "X");
    EXPECT_EQ(Element::persitRepresentation(false), "_");
    EXPECT_EQ(Element::elementFromPersistElement("X"), std::optional<bool>(true));
    EXPECT_EQ(Element::elementFromPersistElement("_"), std::optional<bool>(false));
    EXPECT_EQ(Element::elementFromPersistElement(" "), std::nullopt);
    EXPECT_FALSE(Element::knownElementFromPersistElement("x"));
    EXPECT_DEATH((void)Element::elementFromPersistElement("O"), "Invalide persist element O");
}

// Reading stored grids: the rows as gridFromRows writes them, or nothing; the log line expected.
struct StoredCase {
    const char* what;
    std::string json;
    // No value means that the reader must return no grid at all, not an empty one.
    std::optional<Rows> rows;
    // Null means that the reader must log nothing.
    const char* logLine = nullptr;
};

// Row numbers come from the keys, so "line004" alone makes five rows, with absent ones left empty.
// Of "line5", "line005" and "line0005", all row 5, the one padded to three digits counts. Damage
// inside a row rejects the whole grid, whereas a foreign member is merely named in the log. For
// the depth cases the outer object is a level too: 511 nested arrays make 512 levels, one more is
// too deep.
std::vector<StoredCase> storedCases() {
    return {
        {"space, X and _", R"({"line000": " X_", "line001": "XXX"})", Rows{" X_", "XXX"}},
        {"the row count comes from the largest key", R"({"line004": "X", "line000": "_"})",
         Rows{"_", " ", " ", " ", "X"}},
        {"a shorter row leaves its last cells empty", R"({"line000": "X", "line001": "XX_"})",
         Rows{"X  ", "XX_"}},
        {"a one-row grid, written without line001", R"({"line000": "X_X"})", Rows{"X_X"}},
        {"the three-digit key wins over another key of the same row",
         R"({"line5": "_", "line005": "X", "line0005": "_"})", Rows{" ", " ", " ", " ", " ", "X"}},
        {"members that are no rows are ignored with one line",
         R"({"comment": "hi", "line000": "X", "lineA": 5, "line": "X"})", Rows{"X"},
         R"(☢️ Stored grid members "comment", "lineA", "line" are no rows; ignored)"},
        {"an unknown character", R"({"line000": "X", "line001": "XO"})", std::nullopt,
         R"(☢️ Stored grid row line001 holds "O", which stands for no cell; no grid)"},
        {"a character of several scalars is one cell",
         "{\"line000\": \"X\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"}", std::nullopt,
         "☢️ Stored grid row line000 holds \"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\", which stands "
         "for "
         "no cell; no grid"},
        {"a row that is not a string", R"({"line000": "X", "line001": ["X"]})", std::nullopt,
         "☢️ Stored grid row line001 is not a string; no grid"},
        {"a row number past 9999", R"({"line000": "X", "line10000": "X"})", std::nullopt,
         "☢️ Stored grid row line10000 lies past row 9999; no grid"},
        {"a width past 9999", R"({"line000": ")" + std::string(10000, '_') + "\"}", std::nullopt,
         "☢️ Stored grid row line000 is wider than 9999 characters; no grid"},
        {"not JSON", "line000: X", std::nullopt},
        {"not an object", R"(["line000"])", std::nullopt},
        // The limits of every JSON reader: 512 levels in all, and no NUL.
        {"a member 511 levels deep",
         R"({"line000": "X", "deep": )" + std::string(511, '[') + std::string(511, ']') + "}",
         Rows{"X"}, R"(☢️ Stored grid members "deep" are no rows; ignored)"},
        {"a member 512 levels deep",
         R"({"line000": "X", "deep": )" + std::string(512, '[') + std::string(512, ']') + "}",
         std::nullopt},
        {"a NUL after the grid", std::string(R"({"line000": "X"})") + std::string(1, '\0'),
         std::nullopt},
    };
}

TEST(StoredGrid, ReadsLenientlyWhereNothingIsLostAndRejectsDamage) {
    for (const StoredCase& c : storedCases()) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps messages of one from counting in the next.
        plat::LogCapture capture;
        const auto grid = matrixFromJsonData<bool>(bytes(c.json));
        // This has to stop the case on a mismatch, because the rows are dereferenced below
        // whenever a grid came back.
        ASSERT_EQ(grid.has_value(), c.rows.has_value());
        if (grid) {
            EXPECT_EQ(rowsOf(*grid), *c.rows);
        }
        if (c.logLine)
            EXPECT_THAT(capture.messages(), testing::ElementsAre(c.logLine));
        else
            EXPECT_THAT(capture.messages(), testing::IsEmpty());
    }
}

TEST(StoredGrid, WriterKeysAndRows) {
    // Empty cells are written as spaces, even at the ends of a row, so the row keeps its full
    // width.
    const auto json = emojis::jsonRepresentation(gridFromRows({" XX ", "X__X"}));
    EXPECT_EQ(json.dump(), R"({"line000":" XX ","line001":"X__X"})");

    // Keys are padded to three digits but not cut to them: 1001 rows run from line000 to line1000.
    const tz::Matrix<bool> tall(1, 1001, false);
    const auto keys = emojis::jsonRepresentation(tall);
    EXPECT_EQ(keys.size(), 1001u);
    EXPECT_EQ(keys.begin().key(), "line000");
    EXPECT_TRUE(keys.contains("line999"));
    EXPECT_TRUE(keys.contains("line1000"));

    const auto read = matrixFromJsonData<bool>(bytes(R"({"line1000": "X"})"));
    ASSERT_TRUE(read);
    // Sizes and coordinates give the column first. A single key for row 1000 makes 1001 rows, of
    // which the first 1000 have no values.
    EXPECT_EQ(read->size(), tz::MatrixSize(1, 1001));
    EXPECT_EQ(read->get({0, 1000}), std::optional<bool>(true));
    EXPECT_EQ(read->fillCount(), 1);
}

TEST(StoredGrid, WrittenGridReadsBack) {
    // The last picture has a row without any values and rows that begin and end with empty cells,
    // which would be lost if spaces were trimmed.
    const Rows pictures[] = {{" X_", "XXX"}, {"X"}, {"_ X _", "     ", "XXXXX", " _ _ "}};
    for (const Rows& rows : pictures) {
        const auto written = emojis::jsonRepresentation(gridFromRows(rows)).dump(2);
        const auto back = matrixFromJsonData<bool>(bytes(written));
        ASSERT_TRUE(back) << written;
        EXPECT_EQ(*back, gridFromRows(rows));
    }
}

// Letter drawing.
TEST(LetterDrawing, ClipsAndOnlyCellsInsideTakeElements) {
    tz::Matrix<int> grid(4, 4, std::nullopt);
    // The letter covers columns -1 to 1 and rows 2 to 4, of which columns 0 and 1 in rows 2 and 3
    // lie inside. These four take 1 to 4; the five cells cut off use up no element.
    emojis::draw(grid, gridFromRows({"XXX", "XXX", "XXX"}), {-1, 2}, counting(9));
    EXPECT_EQ(rowsOf(grid), (Rows{"....", "....", "12..", "34.."}));
}

TEST(LetterDrawing, FillsLitCellsInRowOrderAndLeavesTheRest) {
    tz::Matrix<int> grid(4, 3, 0);
    // Both "_" and empty cells of the letter leave the grid's 0 alone and take no element, so the
    // five lit cells get 1 to 5 without gaps.
    emojis::draw(grid, gridFromRows({"_X_X", "XX  ", "___X"}), {0, 0}, counting(5));
    EXPECT_EQ(rowsOf(grid), (Rows{"0102", "3400", "0005"}));

    // A provider that runs out empties the cells after it.
    emojis::draw(grid, gridFromRows({"XXXX"}), {0, 2}, std::vector<int>{7, 8});
    // Four lit cells meet two elements: the last two lose what they held, including the 5 drawn
    // before.
    EXPECT_EQ(rowsOf(grid), (Rows{"0102", "3400", "78.."}));

    emojis::draw(grid, gridFromRows({"X_", "_X"}), {2, 0}, 9);
    EXPECT_EQ(rowsOf(grid), (Rows{"0192", "3409", "78.."}));
}

// A font whose "A" is five columns wide, "B" two; letter spacing 1.
BitmapFont twoLetters() {
    // The font knows no other letters, so looking up "?" fails in the test of missing letters.
    return BitmapFont("Two", 2, 1, 1, false,
                      {{'A', gridFromRows({"XXXXX", "X___X"})}, {'B', gridFromRows({"XX", "_X"})}});
}

TEST(TextRendering, LettersAdvanceByWidthAndSpacing) {
    tz::Matrix<bool> grid(11, 5, std::nullopt);
    // "A" fills columns 2 to 6 and column 7 is the spacing, so "B" starts at 2 + 5 + 1 = 8.
    emojis::render(grid, "AB", twoLetters(), {2, 3}, tz::ConstantSequence<bool>(true));
    EXPECT_EQ(rowsOf(grid),
              (Rows{"           ", "           ", "           ", "  XXXXX XX ", "  X   X  X "}));
}

TEST(TextRendering, EveryLetterStartsTheArrayAgain) {
    tz::Matrix<int> grid(8, 2, std::nullopt);
    // "B" has three lit cells, so each of the two letters shows 1, 2 and 3 instead of the second
    // one running out.
    emojis::render(grid, "BB", twoLetters(), {0, 0}, counting(3));
    EXPECT_EQ(rowsOf(grid), (Rows{"12.12...", ".3..3..."}));
    // An endless sequence goes on where the text's own iterator was made.
    tz::Matrix<int> endless(3, 2, std::nullopt);
    // Started at index 1 of {4, 5}, the sequence gives 5, 4, 5 to the three lit cells.
    emojis::render(endless, "B", twoLetters(), {0, 0}, tz::InfiniteSequence<int>({4, 5}, 1));
    EXPECT_EQ(rowsOf(endless), (Rows{"54.", ".5."}));
}

TEST(TextRendering, AMissingLetterEndsTheText) {
    tz::Matrix<bool> grid(14, 2, std::nullopt);
    testing::internal::CaptureStdout();
    // "A" stays drawn and "B" is never reached; the missing letter is reported on standard output,
    // hence the capture.
    emojis::render(grid, "A?B", twoLetters(), {0, 0}, tz::ConstantSequence<bool>(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 Can't find letter with code 0x3f\n");
    EXPECT_EQ(rowsOf(grid), (Rows{"XXXXX         ", "X   X         "}));

    testing::internal::CaptureStdout();
    emojis::render(grid, std::uint32_t{0x1F600}, twoLetters(), {7, 0},
                   tz::ConstantSequence<bool>(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 Can't find letter with code 0x1f600\n");
    // Lit cells take what the sequence gives, here false, so they show as "_" and not as "X".
    emojis::render(grid, std::uint32_t{'B'}, twoLetters(), {12, 0},
                   tz::ConstantSequence<bool>(false));
    EXPECT_EQ(rowsOf(grid), (Rows{"XXXXX       __", "X   X        _"}));
}

// Rectangle outlines: one loop from the top-right corner, counter-clockwise.
struct OutlineCase {
    const char* what;
    // First and last column, then first and last row, both ends included.
    tz::MatrixRect rect;
    int elements;
    bool prefilled;
    Rows after;
};

TEST(RectOutline, WalksOneLoopFromTheTopRightCorner) {
    // The loop has four steps: the top row leftwards, the left column down without its corners,
    // the bottom row rightwards with both corners, the right column up without its corners. For 3
    // x 3 these take 1 to 3, 4, 5 to 7 and 8. In a single column step 2 writes 2 in the middle and
    // step 4 replaces it with 4.
    const OutlineCase cases[] = {
        {"3 x 3", {0, 2, 0, 2}, 99, false, {"321", "4.8", "567"}},
        {"1 x 1: steps 1 and 3 write the cell", {1, 1, 1, 1}, 99, false, {"...", ".2.", "..."}},
        {"one row: step 3 writes it again", {0, 2, 1, 1}, 99, false, {"...", "456", "..."}},
        {"one column: step 4 writes it again", {1, 1, 0, 2}, 99, false, {".1.", ".4.", ".3."}},
        {"a provider that runs out empties", {0, 2, 0, 2}, 5, true, {"321", "40.", "5.."}},
        {"ends before starts: nothing", {2, 0, 0, 2}, 99, true, {"000", "000", "000"}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 0 tells an emptied cell, shown as ".", from one that was never touched.
        tz::Matrix<int> grid(3, 3, c.prefilled ? std::optional<int>(0) : std::nullopt);
        emojis::draw(grid, c.rect, counting(c.elements));
        EXPECT_EQ(rowsOf(grid), c.after);
    }
}

TEST(RectOutline, OneElementAndTheBoundsStop) {
    tz::Matrix<int> grid(4, 3, 0);
    emojis::draw(grid, tz::MatrixRect(0, 3, 0, 2), 7);
    EXPECT_EQ(rowsOf(grid), (Rows{"7777", "7007", "7777"}));
    // Column 4 lies outside a grid of four columns. An outline is not clipped as a letter is; it
    // ends the program.
    EXPECT_DEATH(emojis::draw(grid, tz::MatrixRect(2, 4, 0, 1), 1), "Coordinate out of bounds");
}

TEST(BlockScaling, EveryCellBecomesABlock) {
    // The factors are for width, then height: one row of two cells becomes three rows of four, and
    // the empty cell becomes an empty block.
    const auto scaled = emojis::scaledBy(gridFromRows({"X "}), 2, 3);
    EXPECT_EQ(rowsOf(scaled), (Rows{"XX  ", "XX  ", "XX  "}));
    EXPECT_EQ(rowsOf(emojis::scaledBy(gridFromRows({"X_", "_X"}), 1, 1)), (Rows{"X_", "_X"}));
    EXPECT_DEATH((void)emojis::scaledBy(gridFromRows({"X"}), 0, 1), "Invalid scale factors 0 or 1");
    EXPECT_DEATH((void)emojis::scaledBy(gridFromRows({"X"}), 2, -1),
                 "Invalid scale factors 2 or -1");
}

} // namespace
