// The operations every emoji renderer gets: the call sequences they make of the five
// requirements, as tables.

#include "RecordingRenderer.hpp"
#include "RenderingTestSupport.hpp"

#include "emojis/rendering/EmojiRenderer.hpp"

#include <gtest/gtest.h>

#include <set>

namespace emojis {
namespace {

using rendering_test::gridContext;
using rendering_test::RecordingRenderer;
using Calls = std::vector<std::string>;

const Emoji A = Emoji::fromString("🐶");
const Emoji B = Emoji::fromString("🐱");

// The names map makes the log readable: a draw of the dog is recorded as "draw A". Each case takes
// a new recorder, so its log starts empty.
RecordingRenderer recorder(std::int64_t columns = 10, std::int64_t rows = 10) {
    RecordingRenderer er(gridContext(columns, rows));
    er.names = {{A.string(), "A"}, {B.string(), "B"}};
    return er;
}

TEST(EmojiRenderer, DrawPixelCbClearsTheCellFirst) {
    auto er = recorder();
    er.drawPixelCb(A, {2, 3});
    er.drawPixelCb(B, {4, 5}, tz::ImageRotation::right);
    er.drawPixel(A, {1, 1});
    // The Cb form is a fill of the cell followed by the draw; the other order would paint over the
    // emoji. A rotation goes to the draw alone, and plain drawPixel leaves the background as it
    // was.
    EXPECT_EQ(er.calls, (Calls{"fillPixel board 2,3", "draw A 2,3", "fillPixel board 4,5",
                               "draw B 4,5 right", "draw A 1,1"}));
}

TEST(EmojiRenderer, ClearPixelUsesTheBoardColourOfTheContextAtTheCall) {
    auto er = recorder();
    const auto red = plat::NSColor::red();
    er.setEmojiRendererContext(gridContext(10, 10, red));
    er.clearPixel({0, 0});
    ASSERT_EQ(er.calls, (Calls{"fillPixel board 0,0"}));
    // The log writes "board" for this context as for the default one, so the colour itself is
    // checked separately.
    EXPECT_EQ(*er.emojiRendererContext().boardColor, *red);
}

// The fill is given in points with the origin at the bottom: column 1 starts at 10, rows 2 to 4 of
// 10 end 5 rows above the bottom, at 50, and 2 x 3 cells measure 20 by 30.
TEST(EmojiRenderer, FilledRectangleMakesOneBoardFillThenDrawsColumnByColumn) {
    struct Case {
        bool clear;
        Calls calls;
    };
    const Case cases[] = {
        // 2 x 3 cells at (1, 2): the covering rectangle of a 10-row grid of 10-point tiles.
        {true,
         {"fill board 10.0,50.0,20.0,30.0", "draw A 1,2", "draw A 1,3", "draw A 1,4", "draw A 2,2",
          "draw A 2,3", "draw A 2,4"}},
        {false,
         {"draw A 1,2", "draw A 1,3", "draw A 1,4", "draw A 2,2", "draw A 2,3", "draw A 2,4"}},
    };
    for (const auto& c : cases) {
        auto er = recorder();
        er.fill(tz::MatrixRect::fromXYWidthHeight(1, 2, 2, 3), A, c.clear);
        EXPECT_EQ(er.calls, c.calls) << c.clear;
    }
}

// Clearing goes cell by cell, each fill directly before its draw, unlike the single large fill of
// a filled rectangle. A rectangle one cell wide or high is a single run, so none of its cells is
// painted twice.
TEST(EmojiRenderer, OutlinesPaintTheirRunsWithTheCornersTwice) {
    struct Case {
        tz::MatrixRect rect;
        bool clear;
        Calls calls;
    };
    const Case cases[] = {
        // A single cell is cleared whatever clearBackground says.
        {tz::MatrixRect::fromXYWidthHeight(3, 3, 1, 1),
         false,
         {"fillPixel board 3,3", "draw A 3,3"}},
        {tz::MatrixRect::fromXYWidthHeight(0, 0, 3, 1),
         false,
         {"draw A 0,0", "draw A 1,0", "draw A 2,0"}},
        {tz::MatrixRect::fromXYWidthHeight(0, 0, 1, 2),
         true,
         {"fillPixel board 0,0", "draw A 0,0", "fillPixel board 0,1", "draw A 0,1"}},
        // Top row, left column, bottom row, right column.
        {tz::MatrixRect::fromXYWidthHeight(0, 0, 3, 3),
         false,
         {"draw A 0,0", "draw A 1,0", "draw A 2,0", "draw A 0,0", "draw A 0,1", "draw A 0,2",
          "draw A 0,2", "draw A 1,2", "draw A 2,2", "draw A 2,0", "draw A 2,1", "draw A 2,2"}},
        // No columns or no rows: nothing.
        {tz::MatrixRect(2, 1, 0, 3), true, {}},
        {tz::MatrixRect(0, 3, 2, 1), true, {}},
    };
    for (const auto& c : cases) {
        auto er = recorder();
        er.draw(c.rect, A, c.clear);
        EXPECT_EQ(er.calls, c.calls) << c.rect.description();
    }
}

TEST(EmojiRenderer, OutlineCellCounts) {
    struct Case {
        std::int64_t width, height;
        std::size_t draws, distinct;
    };
    // With both sides above one the four runs make 2 x width + 2 x height draws, and the four
    // corners count twice: 4 x 3 gives 14 draws on 10 cells. A line of five cells gives five of
    // each.
    for (const Case c :
         {Case{3, 3, 12, 8}, Case{1, 5, 5, 5}, Case{5, 1, 5, 5}, Case{4, 3, 14, 10}}) {
        auto er = recorder();
        er.draw(tz::MatrixRect::fromXYWidthHeight(0, 0, c.width, c.height), A, false);
        const auto draws = er.only("draw");
        EXPECT_EQ(draws.size(), c.draws);
        EXPECT_EQ(std::set<std::string>(draws.begin(), draws.end()).size(), c.distinct);
    }
}

TEST(EmojiRenderer, FilledRectangleWithoutCellsPaintsNothing) {
    auto er = recorder();
    // An empty rectangle must not cause the board fill either, even with clearing on. The second
    // call checks the overload that takes a colour.
    er.fill(tz::MatrixRect(2, 1, 0, 0), A, true);
    er.fill(tz::MatrixRect(0, 0, 2, 1), plat::NSColor::red());
    EXPECT_TRUE(er.calls.empty());
}

TEST(EmojiRenderer, LetterBitmapsPaintSetCellsAndUnsetOnesOnlyWithABackground) {
    // Set, unset, and a cell without a value, which counts as unset.
    const auto letter = rendering_test::gridFromRows({"X_", " X"});
    {
        auto er = recorder();
        // The point is the target of the letter's top left cell, so the set cell in column 1, row
        // 1 lands on 6,7. Set cells are cleared before they are drawn; without a background the
        // unset ones are not touched.
        er.draw(letter, {5, 6}, A, std::nullopt);
        EXPECT_EQ(er.calls, (Calls{"fillPixel board 5,6", "draw A 5,6", "fillPixel board 6,7",
                                   "draw A 6,7"}));
    }
    {
        auto er = recorder();
        er.draw(letter, {5, 6}, A, B);
        // Row by row, all four cells are drawn, the one without a value with the background emoji
        // too.
        EXPECT_EQ(er.only("draw"), (Calls{"draw A 5,6", "draw B 6,6", "draw B 5,7", "draw A 6,7"}));
    }
    {
        // Targets outside the grid are handed on as they are.
        auto er = recorder(2, 2);
        // With two rows the last valid row is 1, yet the draw at 0,2 is still made, as is the one
        // in column -1: the letter drawing does no clipping of its own.
        er.draw(letter, {-1, 1}, A, std::nullopt);
        EXPECT_EQ(er.only("draw"), (Calls{"draw A -1,1", "draw A 0,2"}));
    }
}

} // namespace
} // namespace emojis
