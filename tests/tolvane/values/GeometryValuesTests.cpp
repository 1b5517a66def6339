/*
 * Checks the small geometry types, float sizes and insets on one side and integer sizes,
 * coordinates and rectangles on the other, and the conversion from integers to float. IntSize and
 * IntCoordinate share one layout: cells are counted row by row, with the column as x and the row
 * as y. IntRect bounds are inclusive at both ends, and iteration follows the same row order.
 */
#include "tolvane/values/FloatGeometry.hpp"
#include "tolvane/values/IntGeometry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using tz::FloatSize;
using tz::IntCoordinate;
using tz::IntRect;
using tz::IntSize;

TEST(FloatSize, SidesRadiusAndInset) {
    const FloatSize tall(3, 5);
    EXPECT_EQ(tall.heidthMin(), 3);
    EXPECT_EQ(tall.heidthMax(), 5);
    const FloatSize wide(5, 3);
    EXPECT_EQ(wide.heidthMin(), 3);
    EXPECT_EQ(wide.heidthMax(), 5);
    const FloatSize square(4, 4);
    EXPECT_EQ(square.heidthMin(), 4);
    EXPECT_EQ(square.heidthMax(), 4);

    // This is the radius of the circle through the corners, half the diagonal: sqrt(36 + 64) / 2 =
    // 5.
    EXPECT_FLOAT_EQ(FloatSize(6, 8).umkreisRadius(), 5);

    // The inset is taken off each side length once, not once per edge: 10 - 2 = 8 and 8 - 3 = 5.
    const FloatSize inset = FloatSize(10, 8).inseted(FloatSize(2, 3));
    EXPECT_EQ(inset.width, 8);
    EXPECT_EQ(inset.height, 5);
}

TEST(FloatSize, Operators) {
    FloatSize size(6, 4);
    const FloatSize half = size / 2;
    EXPECT_EQ(half.width, 3);
    EXPECT_EQ(half.height, 2);
    const FloatSize twice = size * 2;
    EXPECT_EQ(twice.width, 12);
    EXPECT_EQ(twice.height, 8);
    const FloatSize negated = -size;
    EXPECT_EQ(negated.width, -6);
    EXPECT_EQ(negated.height, -4);
    // The compound operators change the size in place, one after the other: 6 x 4 becomes 3 x 2
    // and then 9 x 6.
    size /= 2;
    size *= 3;
    EXPECT_EQ(size.width, 9);
    EXPECT_EQ(size.height, 6);
}

TEST(FloatInsets, ArgumentOrderAndZero) {
    // The arguments run top, left, bottom, right. All four are plain numbers, so a swapped pair
    // would compile unnoticed; four different values make it show.
    const tz::FloatInsets insets(1, 2, 3, 4);
    EXPECT_EQ(insets.top, 1);
    EXPECT_EQ(insets.left, 2);
    EXPECT_EQ(insets.bottom, 3);
    EXPECT_EQ(insets.right, 4);
    EXPECT_EQ(tz::FloatInsets::zero.top + tz::FloatInsets::zero.right, 0);
}

TEST(IntegerToFloat, RoundsToNearestThroughSignedOrUnsigned) {
    EXPECT_EQ(tz::f(std::int8_t{-7}), -7.0f);
    EXPECT_EQ(tz::f(std::uint64_t{16777217}), 16777216.0f); // 2^24 + 1 rounds to even
    // The largest 64-bit value, 2^64 - 1, has more digits than a float can hold and rounds up to
    // 2^64. The smallest signed value, -2^63, is a power of two and converts exactly.
    EXPECT_EQ(tz::f(std::numeric_limits<std::uint64_t>::max()), 18446744073709551616.0f);
    EXPECT_EQ(tz::f(std::numeric_limits<std::int64_t>::min()), -9223372036854775808.0f);
    EXPECT_EQ(tz::f(tz::UInt128{1} << 100), 0x1p100f);
}

TEST(IntSize, ElementCountRowsAndIndices) {
    // The height is rounded up so that each element has a place: 9 elements in rows of 4 need 3
    // rows, 8 fill exactly 2, and 0 need none.
    EXPECT_EQ(IntSize::fromWidthElementCount(4, 9).height(), 3);
    EXPECT_EQ(IntSize::fromWidthElementCount(4, 8).height(), 2);
    EXPECT_EQ(IntSize::fromWidthElementCount(4, 0).height(), 0);
    const IntSize size(4, 3);
    EXPECT_EQ(size.count(), 12);
    // Index 5 at width 4 is row 5 / 4 = 1 and column 5 % 4 = 1. The next check goes back by 1 * 4
    // + 1 = 5.
    EXPECT_EQ(size.coordinateForIndex(5), IntCoordinate(1, 1));
    EXPECT_EQ(size.indexForCoordinate({1, 1}), 5);
    EXPECT_EQ(IntSize(std::pair<std::int64_t, std::int64_t>{2, 7}), IntSize(2, 7));
}

TEST(IntSizeDeathTest, ZeroWidthAndOverflowStop) {
    // Rows of width 0 would mean dividing by zero, so both calls stop with a message instead.
    EXPECT_DEATH(IntSize::fromWidthElementCount(0, 3), "width must not be 0");
    EXPECT_DEATH(IntSize(0, 3).coordinateForIndex(1), "width must not be 0");
    EXPECT_DEATH(IntSize(std::numeric_limits<std::int64_t>::max(), 2).count(), "overflow");
}

// Moves along a row of width 4 and passes into the neighbouring row when the column leaves 0 to 3.
// Stepping right from (3, 0) gives (0, 1), and stepping left from (0, 2) gives (3, 1). The
// correction is made once: from (1, 1) a dx of -9 lands in the last column of the row above, not
// several rows up.
TEST(IntCoordinate, WrappingOffsetMovesOneRow) {
    struct Case {
        IntCoordinate from;
        std::int64_t dx;
        IntCoordinate expected;
    };
    const std::vector<Case> cases = {
        {{3, 0}, 1, {0, 1}},
        {{0, 2}, -1, {3, 1}},
        {{1, 1}, 1, {2, 1}},
        {{1, 1}, -9, {3, 0}}, // wraps once, whatever dx
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.withOffset(c.dx, 0, 4), c.expected) << c.from.x() << "," << c.dx;
    // Without a width there is no row to wrap in, so the offsets are simply added and a coordinate
    // may become negative.
    EXPECT_EQ(IntCoordinate(1, 2).withOffset(3, -5), IntCoordinate(4, -3));
}

// Collects the coordinates in the order the rectangle's iterator yields them.
std::vector<IntCoordinate> walk(const IntRect& rect) {
    std::vector<IntCoordinate> cells;
    for (const IntCoordinate cell : rect)
        cells.push_back(cell);
    return cells;
}

TEST(IntRect, IteratesRowByRowAndDescribes) {
    // The arguments are first column, last column, first row, last row. As both ends are included,
    // columns 1 to 2 and rows 0 to 1 make 2 x 2 cells.
    const IntRect rect(1, 2, 0, 1);
    EXPECT_EQ(walk(rect), (std::vector<IntCoordinate>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(rect.width(), 2);
    EXPECT_EQ(rect.height(), 2);
    EXPECT_EQ(rect.description(),
              "IntRect(2 x 2: startColumn: 1, endColumn: 2, startRow: 0, endRow: 1))");
    EXPECT_EQ(walk(IntRect(5, 5, 7, 7)), (std::vector<IntCoordinate>{{5, 7}}));
}

TEST(IntRect, ReversedBoundsYieldOneCellPerRowOrNothing) {
    // Reversed columns still yield the start column once in each row, while reversed rows yield
    // nothing. Code that loops over a rectangle cannot take reversed columns to mean an empty one.
    EXPECT_EQ(walk(IntRect(3, 1, 0, 1)), (std::vector<IntCoordinate>{{3, 0}, {3, 1}}));
    EXPECT_TRUE(walk(IntRect(0, 2, 4, 3)).empty());
}

} // namespace
