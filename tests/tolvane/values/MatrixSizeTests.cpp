/*
 * Tests the arithmetic of a grid size: turning indexes into coordinates and back, deriving sizes
 * from element counts, walking the border and placing objects at random. Cells are numbered row by
 * row from (0, 0), and the expected values rest on that order. The random tests install a seeded
 * generator for the length of a scope, so that calls taking no generator draw a repeatable
 * sequence. Arguments that would divide by zero or leave nothing to choose from must end the
 * process with a message.
 */
#include "platform/runtime/Random.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

using tz::MatrixCoordinate;
using tz::MatrixRect;
using tz::MatrixSize;

TEST(MatrixSize, IndexArithmetic) {
    const MatrixSize size(4, 3);
    EXPECT_EQ(size.count(), 12);
    // Index 5 in a width of 4 is column 5 % 4 = 1 and row 5 / 4 = 1. The flipped form turns row y
    // into 3 - 1 - y, so row 1 stays and index 0 lands in row 2.
    EXPECT_EQ(size.coordinateForIndex(5), MatrixCoordinate(1, 1));
    EXPECT_EQ(size.coordinateForIndex_verticallyFlipped(5), MatrixCoordinate(1, 1));
    EXPECT_EQ(size.coordinateForIndex_verticallyFlipped(0), MatrixCoordinate(0, 2));
    EXPECT_EQ(size.indexForCoordinate({1, 2}), 9);
    // No bounds check: x beyond the width reaches into the next row.
    EXPECT_EQ(size.indexForCoordinate({5, 0}), 5);
    // With a count, the result is optional: an index of 10 or more, or a negative coordinate,
    // gives no index.
    EXPECT_EQ(size.indexForCoordinate({1, 2}, 10), 9);
    EXPECT_EQ(size.indexForCoordinate({2, 2}, 10), std::nullopt);
    EXPECT_EQ(size.indexForCoordinate({-1, 0}, 10), std::nullopt);
    EXPECT_EQ(size.horizontalCount(), 4);
    EXPECT_EQ(size.verticalCount(), 3);
    EXPECT_EQ(size.description(), "MatrixSize(4, 3)");
}

TEST(MatrixSize, SimpleDerivedSizes) {
    // One zero side is not enough for isEmpty, although such a size has no cells; a test for cells
    // has to look at the count.
    EXPECT_FALSE(MatrixSize(0, 5).isEmpty());
    EXPECT_TRUE(MatrixSize(0, 0).isEmpty());
    EXPECT_EQ(MatrixSize(10, 10).sizeInsetBy(1, 2), MatrixSize(9, 8));
    EXPECT_EQ(MatrixSize(2, 7).sizeFlipped(), MatrixSize(7, 2));
    EXPECT_EQ(MatrixSize(2, 7) * 3, MatrixSize(6, 21));
    // The height is rounded up: nine elements in rows of four need three rows.
    EXPECT_EQ(MatrixSize::fromWidthElementCount(4, 9), MatrixSize(4, 3));
    EXPECT_EQ(MatrixSize(std::pair<std::int64_t, std::int64_t>{5, 6}), MatrixSize(5, 6));
    EXPECT_EQ(MatrixSize::oneByOne, MatrixSize(1, 1));
    EXPECT_EQ(MatrixSize::max.width, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(MatrixSize(4, 3).contains({3, 2}));
    EXPECT_FALSE(MatrixSize(4, 3).contains({4, 0}));
    EXPECT_FALSE(MatrixSize(4, 3).contains({0, -1}));
    // The reduced side is the smallest that still holds the elements: 7 in a width of 3 need 3
    // rows. Of the next two, 11 in a height of 5 need all 3 columns, and 11 in a height of 2 need
    // 6 of the 9.
    EXPECT_EQ(MatrixSize(3, 5).matrixSizeByReducingHeightToFit(7), MatrixSize(3, 3));
    EXPECT_EQ(MatrixSize(3, 5).matrixSizeByReducingWidthToFit(11), MatrixSize(3, 5));
    EXPECT_EQ(MatrixSize(9, 2).matrixSizeByReducingWidthToFit(11), MatrixSize(6, 2));
}

TEST(MatrixSize, BorderWalkOfFourByThree) {
    const MatrixSize size(4, 3);
    // The border has 2 * 4 + 2 * 3 - 4 = 10 cells, as each corner belongs to two sides but counts
    // once.
    ASSERT_EQ(size.countStrokedRect(), 10);
    std::vector<MatrixCoordinate> walk;
    for (std::int64_t i = 0; i < size.countStrokedRect(); ++i)
        walk.push_back(size.coordinateForStrokedRectIndex(i));
    EXPECT_EQ(walk,
              (std::vector<MatrixCoordinate>{
                  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}));
    // A single row has no way back, so the count is just the width.
    EXPECT_EQ(MatrixSize(7, 1).countStrokedRect(), 7);
    EXPECT_EQ(MatrixSize(7, 1).coordinateForStrokedRectIndex(6), MatrixCoordinate(6, 0));
}

TEST(MatrixSize, OneWideBorderWalkVisitsInnerCellsTwice) {
    const MatrixSize size(1, 4);
    // The same formula gives 2 * 1 + 2 * 4 - 4 = 6 for four cells; the last two indexes return
    // through the inner cells.
    ASSERT_EQ(size.countStrokedRect(), 6);
    std::vector<MatrixCoordinate> walk;
    for (std::int64_t i = 0; i < 6; ++i)
        walk.push_back(size.coordinateForStrokedRectIndex(i));
    EXPECT_EQ(walk,
              (std::vector<MatrixCoordinate>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 2}, {0, 1}}));
}

TEST(MatrixSizeDeathTest, BorderWalkStops) {
    EXPECT_DEATH(MatrixSize(4, 3).coordinateForStrokedRectIndex(10),
                 "Index 10 in coordinateForStrokedRectIndex out of bounds\\.");
    EXPECT_DEATH(MatrixSize(4, 0).countStrokedRect(), "height of at least 1");
}

TEST(MatrixSize, FromElementCountAndRatio) {
    struct Case {
        std::int64_t count;
        float ratio;
        MatrixSize expected;
    };
    // For a count above 0, each expected size holds the count but would not with one column or row
    // fewer: 13 x 8 = 104 holds 100, while 12 x 8 = 96 and 13 x 7 = 91 do not. The ratio is only a
    // wish, as 5 elements give 3 x 2 at a ratio of 1 and of 100.
    const std::vector<Case> cases = {
        {0, 1, {0, 0}},
        {1, 5, {1, 1}},
        {2, 1, {2, 1}},
        {3, 1, {2, 2}},
        {4, 0.1f, {2, 2}},
        {5, 1, {3, 2}},
        {5, 100, {3, 2}},
        {6, 1, {3, 2}},
        {12, 4.0f / 3, {4, 3}},
        {7, 1, {3, 3}},
        {100, 16.0f / 9, {13, 8}},
        // A huge ratio starts from a height of 0, which only grows the height.
        {10, 1000, {10, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatrixSize::fromElementCount(c.count, c.ratio), c.expected)
            << c.count << " at " << c.ratio;
}

TEST(MatrixSizeDeathTest, FromElementCountRejectsBadArguments) {
    EXPECT_DEATH(MatrixSize::fromElementCount(-1, 1), "count of at least 0");
    EXPECT_DEATH(MatrixSize::fromElementCount(10, 0), "ratio");
    EXPECT_DEATH(MatrixSize::fromElementCount(10, -2), "ratio");
    EXPECT_DEATH(MatrixSize::fromElementCount(10, std::numeric_limits<float>::infinity()), "ratio");
    // NaN compares false with everything, so a check written only as "ratio <= 0" would let it
    // through.
    EXPECT_DEATH(MatrixSize::fromElementCount(10, std::numeric_limits<float>::quiet_NaN()),
                 "ratio");
}

TEST(MatrixSize, SquareAndFitting) {
    // The width is the square root rounded up, 4 for 10 elements, and the height is what that
    // width needs: 10 / 4 rounded up is 3.
    EXPECT_EQ(MatrixSize::matrixSizeForSquareMatrix(10), MatrixSize(4, 3));
    EXPECT_EQ(MatrixSize::matrixSizeForSquareMatrix(16), MatrixSize(4, 4));
    EXPECT_EQ(MatrixSize::matrixSizeForSquareMatrix(1), MatrixSize(1, 1));
    // The cell count is kept where possible: 2 x 10 = 20 cells at the greatest height of 4 need a
    // width of 5. The 2 x 40 case would need 20 columns and is cut to 8, so it loses cells.
    EXPECT_EQ(MatrixSize(2, 10).matrixSizeToFitInto({8, 4}), MatrixSize(5, 4));
    EXPECT_EQ(MatrixSize(10, 2).matrixSizeToFitInto({4, 8}), MatrixSize(4, 5));
    EXPECT_EQ(MatrixSize(10, 10).matrixSizeToFitInto({4, 4}), MatrixSize(4, 4));
    EXPECT_EQ(MatrixSize(3, 3).matrixSizeToFitInto({4, 4}), MatrixSize(3, 3));
    EXPECT_EQ(MatrixSize(2, 40).matrixSizeToFitInto({8, 4}), MatrixSize(8, 4)); // cut to fit
}

TEST(MatrixSizeDeathTest, FittingStopsOnZeroDivisors) {
    EXPECT_DEATH(MatrixSize::matrixSizeForSquareMatrix(0), "count of at least 1");
    EXPECT_DEATH(MatrixSize(2, 10).matrixSizeToFitInto({8, 0}), "division by zero");
    EXPECT_DEATH(MatrixSize(0, 3).coordinateForIndex(1), "width must not be 0");
    EXPECT_DEATH(MatrixSize(3, 0).matrixSizeByReducingWidthToFit(1), "height must not be 0");
}

TEST(MatrixSize, RandomPlacementsStayInside) {
    plat::SeededRandomNumberGenerator generator(7);
    plat::ScopedRandomOverride seeded(generator);
    const MatrixSize grid(6, 4);
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (int i = 0; i < 400; ++i) {
        const MatrixCoordinate c = grid.randomCoordinate();
        ASSERT_TRUE(grid.contains(c));
        seen.insert({c.x, c.y});

        // The first argument is the smallest size and the second the largest, both inclusive. The
        // largest height equals the grid's, which leaves row 0 as the only start for such a
        // rectangle.
        const MatrixRect rect = grid.randomRect(MatrixSize(2, 1), MatrixSize(3, 4));
        ASSERT_GE(rect.width(), 2);
        ASSERT_LE(rect.width(), 3);
        ASSERT_GE(rect.height(), 1);
        ASSERT_LE(rect.height(), 4);
        ASSERT_GE(rect.startColumn, 0);
        ASSERT_GE(rect.startRow, 0);
        ASSERT_LT(rect.endColumn, 6);
        ASSERT_LT(rect.endRow, 4);

        const auto placed = grid.coordinateOfRandomlyPlaced(MatrixSize(4, 3));
        ASSERT_TRUE(placed.has_value());
        // The last start that fits is 6 - 4 = 2 across and 4 - 3 = 1 down.
        ASSERT_LE(placed->x, 2);
        ASSERT_LE(placed->y, 1);
    }
    // 400 draws over 6 * 4 = 24 cells give about 17 hits per cell, so a missing one points to a
    // range that is too narrow.
    EXPECT_EQ(seen.size(), 24u); // every cell is drawn
}

TEST(MatrixSize, RandomPlacementsWithoutRoom) {
    plat::SeededRandomNumberGenerator generator(3);
    plat::ScopedRandomOverride seeded(generator);
    const MatrixSize grid(5, 5);
    // Exactly as wide as the grid: no placement, while the Or00 twin puts it at x = 0.
    EXPECT_EQ(grid.coordinateOfRandomlyPlaced(MatrixSize(5, 2)), std::nullopt);
    EXPECT_EQ(grid.coordinateOfRandomlyPlaced(MatrixSize(2, 5)), std::nullopt);
    for (int i = 0; i < 20; ++i) {
        // The axis without room is fixed at 0 while the other still varies, up to row 5 - 2 = 3.
        const MatrixCoordinate c = grid.coordinateOfRandomlyPlacedOr00(MatrixSize(5, 2));
        EXPECT_EQ(c.x, 0);
        EXPECT_LE(c.y, 3);
    }
    EXPECT_EQ(grid.coordinateOfRandomlyPlacedOr00(MatrixSize(9, 9)), MatrixCoordinate(0, 0));
    // A larger object sits at 0 and reaches beyond the grid.
    const MatrixRect big = grid.rectRandomlyPosition(MatrixSize(7, 2));
    EXPECT_EQ(big.startColumn, 0);
    EXPECT_EQ(big.endColumn, 6);
    EXPECT_LE(big.startRow, 3);
}

TEST(MatrixSize, RandomCoordinateDrawsXThenY) {
    // Equal seeds give equal sequences, so b can replay what a supplied. Drawing y before x would
    // pair the numbers with the wrong ranges and break the comparison, as it would for saved
    // seeds.
    plat::SeededRandomNumberGenerator a(11), b(11);
    MatrixCoordinate drawn;
    {
        // The inner block ends the override after the one call; the draws below name their
        // generator instead.
        plat::ScopedRandomOverride seeded(a);
        drawn = MatrixSize(10, 20).randomCoordinate();
    }
    const std::int64_t x = plat::randomInClosedRange<std::int64_t>(0, 9, b);
    const std::int64_t y = plat::randomInClosedRange<std::int64_t>(0, 19, b);
    EXPECT_EQ(drawn, MatrixCoordinate(x, y));
}

TEST(MatrixSizeDeathTest, RandomPlacementPreconditions) {
    EXPECT_DEATH(MatrixSize(0, 3).randomCoordinate(), "at least one cell");
    // The smallest size exceeds the largest here; in the next case there is no smallest size, but
    // the largest is wider than the grid.
    EXPECT_DEATH(MatrixSize(4, 4).randomRect(MatrixSize(3, 3), MatrixSize(2, 2)), "minimum");
    EXPECT_DEATH(MatrixSize(4, 4).randomRect(std::nullopt, MatrixSize(5, 2)), "exceeds the grid");
}

} // namespace
