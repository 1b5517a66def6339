/*
 * Exercises stepping from one grid coordinate to another, with and without a grid size to stay
 * within. The stepping calls that may leave the grid answer with an optional, which is empty when
 * the target is not a valid cell. The plain moves return a coordinate or change it in place
 * without such a test, and a sum beyond the 64-bit range ends the process.
 */
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

using tz::MatrixCoordinate;
using tz::MatrixSize;
using Direction = MatrixCoordinate::Direction;

TEST(MatrixCoordinate, NeighboursInsideAndOutside) {
    struct Case {
        Direction direction;
        std::int64_t delta;
        std::optional<MatrixSize> size;
        std::optional<MatrixCoordinate> expected;
    };
    const MatrixCoordinate from(2, 3);
    const MatrixSize grid(4, 4);
    // Up raises y and down lowers it: from (2, 3) in a 4 x 4 grid, up 1 gives y = 4, which is
    // outside, and down 3 gives y = 0. Without a size there is no upper limit, so up 10 reaches y
    // = 13, but left 3 still fails at x = -1.
    const std::vector<Case> cases = {
        {Direction::up, 1, grid, std::nullopt},
        {Direction::down, 3, grid, MatrixCoordinate(2, 0)},
        {Direction::down, 4, grid, std::nullopt},
        {Direction::left, 3, grid, std::nullopt},
        {Direction::left, 2, grid, MatrixCoordinate(0, 3)},
        {Direction::right, 1, grid, MatrixCoordinate(3, 3)},
        {Direction::right, 2, grid, std::nullopt},
        {Direction::up, 10, std::nullopt, MatrixCoordinate(2, 13)},
        {Direction::left, 3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(from.coordinateTo(c.direction, c.delta, c.size), c.expected)
            << static_cast<int>(c.direction) << " by " << c.delta;
    EXPECT_EQ(from.up(10), MatrixCoordinate(2, 13));
    EXPECT_EQ(from.down(3, grid), MatrixCoordinate(2, 0));
    EXPECT_EQ(from.left(1), MatrixCoordinate(1, 3));
    EXPECT_EQ(from.right(2, grid), std::nullopt);
}

TEST(MatrixCoordinate, UnmovedAxisIsTestedToo) {
    // The coordinate already lies outside in y; moving in x does not make it valid.
    EXPECT_EQ(MatrixCoordinate(1, 9).right(1, MatrixSize(4, 4)), std::nullopt);
}

TEST(MatrixCoordinate, MovedByWithSizeAndTotalCount) {
    const MatrixSize size(4, 3);
    // The total count cuts off the last row: in a width of 4, (1, 2) has index 2 * 4 + 1 = 9,
    // below 10, while (2, 2) has index 10 and is refused.
    EXPECT_EQ(MatrixCoordinate(1, 2).coordinateMovedBy(0, 0, size, 10), MatrixCoordinate(1, 2));
    EXPECT_EQ(MatrixCoordinate(2, 2).coordinateMovedBy(0, 0, size, 10), std::nullopt);
    // A total count without a size is ignored.
    EXPECT_EQ(MatrixCoordinate(2, 2).coordinateMovedBy(5, 5, std::nullopt, 1),
              MatrixCoordinate(7, 7));
    EXPECT_EQ(MatrixCoordinate(0, 0).coordinateMovedBy(-1, 0), std::nullopt);
    EXPECT_EQ(MatrixCoordinate(0, 0).coordinateMovedBy(0, -1), std::nullopt);
    EXPECT_EQ(MatrixCoordinate(3, 0).coordinateMovedBy(1, 0, size, std::nullopt), std::nullopt);
}

TEST(MatrixCoordinate, MovesTextsAndPosition) {
    MatrixCoordinate c(3, 4);
    EXPECT_EQ(c.description(), "MatrixCoordinate(3, 4)");
    EXPECT_EQ(c.desc(), "3_4");
    EXPECT_EQ(MatrixCoordinate(-1, 20).desc(), "-1_20");
    // Row times width plus column: 4 * 10 + 3 = 43.
    EXPECT_EQ(c.position(MatrixSize(10, 10)), 43);
    EXPECT_EQ(c.coordinateMovedByTo(1, -1), MatrixCoordinate(4, 3));
    // The axis in the name is set outright and the other one is moved: x becomes 9 and y goes from
    // 4 to 5.
    EXPECT_EQ(c.coordinateMovedByToX(9, 1), MatrixCoordinate(9, 5));
    EXPECT_EQ(c.coordinateMovedByToY(1, 0), MatrixCoordinate(4, 0));
    c.moveByTo(1, 1);
    EXPECT_EQ(c, MatrixCoordinate(4, 5));
    // The in-place moves build on each other: (4, 5) becomes (0, 6) here, then (0 + 2, 1) in the
    // next move.
    c.moveByToX(0, 1);
    EXPECT_EQ(c, MatrixCoordinate(0, 6));
    c.moveByToY(2, 1);
    EXPECT_EQ(c, MatrixCoordinate(2, 1));
    EXPECT_EQ(c + MatrixCoordinate(1, 2), MatrixCoordinate(3, 3));
    EXPECT_EQ(MatrixCoordinate::zero, MatrixCoordinate(0, 0));
    EXPECT_EQ(MatrixCoordinate::allDirections,
              (std::array{Direction::up, Direction::left, Direction::down, Direction::right}));
}

TEST(MatrixCoordinateDeathTest, OverflowStops) {
    const MatrixCoordinate edge(std::numeric_limits<std::int64_t>::max(), 0);
    EXPECT_DEATH(edge.right(1), "overflow");
    EXPECT_DEATH(edge + MatrixCoordinate(1, 0), "overflow");
}

} // namespace
