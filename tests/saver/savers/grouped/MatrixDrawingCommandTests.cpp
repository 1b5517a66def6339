// The step-wise drawing commands on small grids of integers: what each item writes, where the
// grid's edges cut, and the stops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../grid/GridAnimatorTestSupport.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/grouped/MatrixDrawingCommand.hpp"

namespace floxwyn {
namespace {

using Grid = tz::Matrix<int>;
using Direction = tz::MatrixCoordinate::Direction;

// Rows from the top, "." for an empty cell, else the digit.
std::string picture(const Grid& grid) {
    // Each row ends in a slash, so a grid of 5 by 3 gives 15 cell characters and three slashes,
    // and one string comparison checks written and untouched cells together.
    std::string text;
    for (std::int64_t y = 0; y < grid.size().height; ++y) {
        for (std::int64_t x = 0; x < grid.size().width; ++x) {
            const auto& cell = grid.get({x, y});
            // Adding the value to '0' gives one readable character only for 0 to 9, so the tests
            // that compare pictures keep their values in that range.
            text += cell ? static_cast<char>('0' + *cell) : '.';
        }
        text += "/";
    }
    return text;
}

// Draws every item in ranges of `step`, as the driver does.
void drawAll(MatrixDrawingCommand<int>& command, Grid& grid, std::int64_t step) {
    // Must come before the first draw: the clear command dies without it.
    command.setup(grid);
    // The last range is cut at totalCount. Four items in steps of 3 give 0..<3 and 3..<4; uncut,
    // the second would be 3..<6 and a line of four elements would die on it.
    for (std::int64_t i = 0; i < command.totalCount; i += step)
        command.draw(grid, {i, std::min(i + step, command.totalCount)});
}

TEST(MatrixDrawingCommand, LinesSkipTheCellsOutsideAndStillCountThem) {
    const struct {
        const char* name;
        tz::MatrixCoordinate origin;
        Direction direction;
        const char* expected;
    } cases[] = {
        {"right at the edge", {3, 1}, Direction::right, "...../...12/...../"},
        {"left past column 0", {1, 0}, Direction::left, "21.../...../...../"},
        // Up adds to the row, down subtracts from it.
        {"up", {4, 1}, Direction::up, "...../....1/....2/"},
        {"down", {0, 2}, Direction::down, "3..../2..../1..../"},
    };
    // A fresh grid for each case keeps one line's cells out of the next picture.
    for (const auto& c : cases) {
        Grid grid({5, 3}, std::nullopt);
        MatrixDrawingCommand_Line<int> line(c.origin, c.direction, {1, 2, 3, 4});
        EXPECT_EQ(line.totalCount, 4) << c.name;
        // The second range holds only item 3, which lies outside the grid in all four cases. A
        // draw that counted from the origin again for each range would overwrite the 1 there.
        drawAll(line, grid, 3);
        EXPECT_EQ(picture(grid), c.expected) << c.name;
    }
}

TEST(MatrixDrawingCommand, ASingleElementLineWithoutAnElementEmptiesItsCells) {
    Grid grid({4, 2}, 7);
    MatrixDrawingCommand_Line_SingleElement<int> erase({3, 0}, Direction::left, std::nullopt, 3);
    drawAll(erase, grid, 1);
    // Three cells leftwards from column 3 are columns 3, 2 and 1, so column 0 keeps its 7 and 8 -
    // 3 = 5 cells stay filled.
    EXPECT_EQ(picture(grid), "7.../7777/");
    EXPECT_EQ(grid.fillCount(), 5);
    MatrixDrawingCommand_Line_SingleElement<int> write({0, 1}, Direction::right, 2, 9);
    EXPECT_EQ(write.totalCount, 9);
    // Nine items on a row of four cells: the range 0..<4 writes the whole row, while 4..<8 and
    // 8..<9 fall past the edge and must not wrap into another row.
    drawAll(write, grid, 4);
    EXPECT_EQ(picture(grid), "7.../2222/");
}

TEST(MatrixDrawingCommand, RectanglesClipToTheGrid) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<MatrixDrawingCommand<int>>()> make;
        std::int64_t totalCount;
        const char* expected;
    } cases[] = {
        {"fill sticking out",
         [] {
             // Columns 3 to 5 and rows 1 to 3 are asked for, but only columns 3 and 4 of rows 1
             // and 2 exist. All 9 cells count, 4 are written.
             return std::make_shared<MatrixDrawingCommand_FillRect<int>>(
                 tz::MatrixRect({3, 1}, {3, 3}), 5);
         },
         9, "...../...55/...55/"},
        {"array of fewer elements than cells",
         [] {
             // Elements go row by row: 1, 2, 3 fill row 0 of the rectangle and 4 starts its next
             // row. The count is the 4 elements, not the 6 cells.
             return std::make_shared<MatrixDrawingCommand_FillRectArray<int>>(
                 tz::MatrixRect({1, 0}, {3, 2}), std::vector<int>{1, 2, 3, 4});
         },
         4, ".123./.4.../...../"},
        {"array sticking out",
         [] {
             // Here the cells are the smaller number, so the fifth element is not counted.
             // Elements 2 and 4 would land in column 5 and are skipped, without moving 3 from its
             // place.
             return std::make_shared<MatrixDrawingCommand_FillRectArray<int>>(
                 tz::MatrixRect({4, 1}, {2, 2}), std::vector<int>{1, 2, 3, 4, 5});
         },
         4, "...../....1/....3/"},
        {"stroke",
         [] {
             // The border of a 3 by 3 rectangle has 8 cells; the centre is neither counted nor
             // written.
             return std::make_shared<MatrixDrawingCommand_StrokeRect<int>>(
                 tz::MatrixRect({1, 0}, {3, 3}), 8);
         },
         8, ".888./.8.8./.888./"},
        {"pixels",
         [] {
             return std::make_shared<MatrixDrawingCommand_Pixels<int>>(
                 std::vector<tz::MatrixPixel<int>>{{{0, 0}, 1}, {{4, 2}, 2}});
         },
         2, "1..../...../....2/"},
        {"coordinates",
         [] {
             return std::make_shared<MatrixDrawingCommand_CoordinatesAndContent<int>>(
                 std::vector<tz::MatrixCoordinate>{{2, 1}, {3, 1}}, 6);
         },
         2, "...../..66./...../"},
    };
    for (const auto& c : cases) {
        Grid grid({5, 3}, std::nullopt);
        const auto command = c.make();
        EXPECT_EQ(command->totalCount, c.totalCount) << c.name;
        // Ranges of two cut across the rows of three, so a command has to work out row and column
        // from the item's index and not from where a range begins.
        drawAll(*command, grid, 2);
        EXPECT_EQ(picture(grid), c.expected) << c.name;
    }
}

TEST(MatrixDrawingCommand, RandomWritesOneCellPerCallWhateverTheRange) {
    plat::SeededRandomNumberGenerator seeded(4);
    plat::ScopedRandomOverride random(seeded);
    Grid grid({10, 10}, std::nullopt);
    MatrixDrawingCommand_Random<int> command(50, 3);
    // Five items in the range, yet one cell is written: the length only decides whether anything
    // is drawn.
    command.draw(grid, {0, 5});
    EXPECT_EQ(grid.fillCount(), 1);
    // An empty range writes nothing.
    command.draw(grid, {5, 5});
    EXPECT_EQ(grid.fillCount(), 1);
    // The random cell may be the one already filled, so the count is 1 or 2.
    command.draw(grid, {5, 6});
    EXPECT_LE(grid.fillCount(), 2);
    EXPECT_GE(grid.fillCount(), 1);
}

TEST(MatrixDrawingCommand, RandomArrayFillsEmptyCellsAndStopsOnceWhenTheGridIsFull) {
    plat::SeededRandomNumberGenerator seeded(11);
    plat::ScopedRandomOverride random(seeded);
    Grid grid({3, 3}, std::nullopt);
    // Seven of the nine cells are filled in row order, which leaves (1, 2) and (2, 2) free.
    for (std::int64_t i = 0; i < 7; ++i)
        grid.set(grid.size().coordinateForIndex(i), 9);
    MatrixDrawingCommand_Random_Array<int> sprinkle({1, 2}, 3, false);
    // Two elements times 3 make 6 items.
    EXPECT_EQ(sprinkle.totalCount, 6);
    plat::LogCapture capture;
    sprinkle.draw(grid, {0, 5});
    EXPECT_TRUE(grid.isFull());
    // Items 0 and 1 filled the last two cells, element i mod 2 each.
    EXPECT_EQ(grid.get({1, 2}).value() + grid.get({2, 2}).value(), 3);
    // Items 2, 3 and 4 find no free cell, but the draw stops at the first of them, so there is one
    // message and not three.
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"matrix is full: range=0..<5, i=2"});

    capture.clear();
    sprinkle.draw(grid, {5, 6});
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"matrix is full: range=5..<6, i=5"});
}

TEST(MatrixDrawingCommand, ClearEmptiesFilledCellsAlongTheSpiralOnlyCountingTheRangesLength) {
    Grid grid({4, 4}, std::nullopt);
    // The spiral starts along row 0, then down the last column.
    grid.set({0, 2}, 1);
    grid.set({3, 3}, 2);
    grid.set({1, 1}, 3);
    MatrixDrawingCommand_Clear<int> clear(16);
    clear.setup(grid);
    // One item, so one cell goes: (3, 3), the first filled one on the spiral. The lower bound of 7
    // does not choose the position.
    clear.draw(grid, {7, 8});
    EXPECT_EQ(picture(grid), "..../.3../1.../..../");
    // Ten items for the two cells left. The range may even end beyond the command's 16 items, as
    // only its length counts.
    clear.draw(grid, {8, 18});
    EXPECT_TRUE(grid.isEmpty());

    // Ten items on three filled cells: the three go, and the spiral stops at the last of them.
    Grid three({4, 4}, std::nullopt);
    for (const tz::MatrixCoordinate cell : {tz::MatrixCoordinate{1, 0}, {3, 2}, {2, 3}})
        three.set(cell, 4);
    MatrixDrawingCommand_Clear<int> ten(16);
    ten.setup(three);
    ten.draw(three, {0, 10});
    EXPECT_TRUE(three.isEmpty());
    // On the spiral (1, 0) is position 1, (3, 2) is 5 and (2, 3) is 7; index stays on the last
    // cell emptied.
    EXPECT_EQ(ten.index, 7);

    Grid empty({4, 4}, std::nullopt);
    MatrixDrawingCommand_Clear<int> nothing(16);
    nothing.setup(empty);
    nothing.draw(empty, {0, 16});
    EXPECT_EQ(nothing.index, -1);
}

TEST(MatrixDrawingCommand, WaitOnlyTakesTime) {
    Grid grid({2, 2}, 1);
    MatrixDrawingCommand_Wait<int> wait(30);
    // Thirty items in steps of 7 take five calls, the last being 28..<30, and none touches a cell.
    drawAll(wait, grid, 7);
    EXPECT_TRUE(grid.isFull());
}

using MatrixDrawingCommandDeathTest = ::testing::Test;

TEST_F(MatrixDrawingCommandDeathTest, StopsForARangePastTheArrayAClearBeforeSetupAndTheBase) {
    Grid grid({5, 3}, std::nullopt);
    MatrixDrawingCommand_Line<int> line({0, 0}, Direction::right, {1, 2, 3, 4});
    // The range starts inside the array and ends one past it. EXPECT_DEATH runs the statement in a
    // child process, so line and grid can be used again below.
    EXPECT_DEATH(line.draw(grid, {2, 5}), "range 2\\.\\.<5 reaches past its 4 elements");
    // The rectangle has room for four items, so it is the array of three that the range overruns.
    MatrixDrawingCommand_FillRectArray<int> block(tz::MatrixRect({0, 0}, {2, 2}), {1, 2, 3});
    EXPECT_DEATH(block.draw(grid, {0, 4}), "reaches past its 3 elements");
    MatrixDrawingCommand_Clear<int> clear(15);
    grid.set({1, 1}, 1);
    EXPECT_DEATH(clear.draw(grid, {0, 1}), "draw before setup");
    MatrixDrawingCommand_Random_Array<int> none({}, 3, false);
    EXPECT_DEATH(none.draw(grid, {0, 1}), "has no elements");
    MatrixDrawingCommand<int> base(3);
    EXPECT_DEATH(base.draw(grid, {0, 1}), "MatrixDrawingCommand: Abstract method");
    // Both bounds lie within the four elements; the reversed order alone is what stops it.
    EXPECT_DEATH(line.draw(grid, {3, 2}), "lowerBound <= upperBound");
}

} // namespace
} // namespace floxwyn
