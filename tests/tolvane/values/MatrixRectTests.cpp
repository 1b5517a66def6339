/*
 * Covers rectangles with inclusive bounds, and a factory that lists the cells of filled and
 * outlined rectangles. A rectangle keeps its size beside its four bounds, so writing a bound
 * directly leaves the size behind until an operation recomputes it. The walks fix the cell order
 * as well as the cell set, because whole vectors are compared.
 */
#include "tolvane/values/IntGeometry.hpp"
#include "tolvane/values/MatrixRect.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tz::IntSize;
using tz::MatrixCoordinate;
using tz::MatrixRect;
using tz::MatrixSize;

// Collects the cells in iteration order, so expectations can catch a changed order or a repeated
// cell.
std::vector<MatrixCoordinate> walk(const MatrixRect& rect) {
    std::vector<MatrixCoordinate> cells;
    for (const MatrixCoordinate cell : rect)
        cells.push_back(cell);
    return cells;
}

TEST(MatrixRect, WalkAndDescription) {
    const MatrixRect rect = MatrixRect::fromXYWidthHeight(1, 1, 2, 2);
    EXPECT_EQ(walk(rect), (std::vector<MatrixCoordinate>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(rect.description(),
              "MatrixRect(2 x 2: startColumn: 1, endColumn: 2, startRow: 1, endRow: 2))");
    EXPECT_EQ(rect.topLeft(), MatrixCoordinate(1, 1));
    EXPECT_EQ(rect.bottomRight(), MatrixCoordinate(2, 2));
    EXPECT_EQ(rect.size(), MatrixSize(2, 2));
    const MatrixRect same(MatrixCoordinate(1, 1), MatrixSize(2, 2));
    EXPECT_EQ(same.description(), rect.description());
}

TEST(MatrixRect, ReversedBoundsWalk) {
    // With the columns reversed, the walk still gives the start column once per row, while
    // reversed rows give nothing. The width is end - start + 1, here 2 - 4 + 1 = -1.
    EXPECT_EQ(walk(MatrixRect(4, 2, 0, 2)),
              (std::vector<MatrixCoordinate>{{4, 0}, {4, 1}, {4, 2}}));
    EXPECT_TRUE(walk(MatrixRect(0, 3, 2, 1)).empty());
    EXPECT_EQ(MatrixRect(4, 2, 0, 2).width(), -1);
}

TEST(MatrixRect, StoredSizeFollowsOperationsNotFieldWrites) {
    MatrixRect rect(0, 2, 0, 1);
    rect.endColumn = 9; // a direct write leaves the stored size
    EXPECT_EQ(rect.width(), 3);
    rect.moveBy(1, 1); // moving keeps it too
    EXPECT_EQ(rect.startColumn, 1);
    EXPECT_EQ(rect.endColumn, 10);
    EXPECT_EQ(rect.startRow, 1);
    EXPECT_EQ(rect.width(), 3);
    // The union takes the outer bounds: columns 0 to 10 make a width of 11, and rows 1 to 5 a
    // height of 5. The directly written end column, moved to 10, counts from here on.
    rect.formUnion(MatrixRect(0, 0, 5, 5)); // recomputes
    EXPECT_EQ(rect.startColumn, 0);
    EXPECT_EQ(rect.startRow, 1);
    EXPECT_EQ(rect.endRow, 5);
    EXPECT_EQ(rect.width(), 11);
    EXPECT_EQ(rect.size(), MatrixSize(11, 5));
}

TEST(MatrixRect, Insets) {
    MatrixRect three(0, 2, 0, 2);
    // An inset takes the amount off both sides, so 3 - 2 * 1 leaves 1, and the two-wide rectangle
    // below ends at width 0.
    three.insetBy(1, 0);
    EXPECT_EQ(three.width(), 1);
    EXPECT_EQ(three.height(), 3);
    MatrixRect two(0, 1, 0, 0);
    two.insetBy(1, 0);
    EXPECT_EQ(two.width(), 0);
    const MatrixRect copy = MatrixRect(0, 5, 0, 5).rectInsetedBy(2, 1);
    EXPECT_EQ(copy.description(),
              "MatrixRect(2 x 4: startColumn: 2, endColumn: 3, startRow: 1, endRow: 4))");
    MatrixRect stale(0, 2, 0, 2);
    stale.endColumn = 7;
    stale.insetBy(0, 0); // a zero inset changes nothing, not even the stale width
    EXPECT_EQ(stale.width(), 3);
    EXPECT_EQ(MatrixRect(0, 1, 0, 1).rectMovedBy(3, 4).topLeft(), MatrixCoordinate(3, 4));
}

TEST(MatrixCoordinateFactory, FilledAndStroked) {
    const tz::MatrixCoordinateFactory factory;
    // The order is the first row, then the left and right cell of each inner row, then the last
    // row.
    EXPECT_EQ(factory.rectStroked({2, 5}, IntSize(3, 4)),
              (std::vector<MatrixCoordinate>{
                  {2, 5}, {3, 5}, {4, 5}, {2, 6}, {4, 6}, {2, 7}, {4, 7}, {2, 8}, {3, 8}, {4, 8}}));
    EXPECT_EQ(factory.rectStroked({0, 0}, IntSize(3, 1)),
              (std::vector<MatrixCoordinate>{{0, 0}, {1, 0}, {2, 0}}));
    // In a one-wide outline the left and right cells of the inner row are the same, so (0, 1) is
    // listed twice.
    EXPECT_EQ(factory.rectStroked({0, 0}, IntSize(1, 3)),
              (std::vector<MatrixCoordinate>{{0, 0}, {0, 1}, {0, 1}, {0, 2}}));
    EXPECT_EQ(factory.rectFilled({1, 1}, IntSize(2, 2)),
              (std::vector<MatrixCoordinate>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
}

TEST(MatrixCoordinateFactoryDeathTest, NeedsCells) {
    const tz::MatrixCoordinateFactory factory;
    EXPECT_DEATH(factory.rectFilled({0, 0}, IntSize(0, 2)), "at least 1");
    EXPECT_DEATH(factory.rectStroked({0, 0}, IntSize(2, 0)), "at least 1");
}

} // namespace
