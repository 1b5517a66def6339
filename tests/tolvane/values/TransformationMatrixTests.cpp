/*
 * Tests integer matrices that turn, flip and shift grid coordinates and sizes. A point is treated
 * as a row vector, so its new x is a*x + c*y + tx and its new y is b*x + d*y + ty, and in a
 * product the left matrix acts first. The direction matrices add the shift that brings a turned
 * grid back to coordinates starting at 0, which is why they need the grid size. An exhaustive loop
 * over small grids backs up the hand-written table and the inverse.
 */
#include "tolvane/values/TransformationMatrix.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using tz::MatrixCoordinate;
using tz::MatrixSize;
using tz::TransformationMatrix;
using Direction = TransformationMatrix::Direction;

TEST(TransformationMatrix, IdentityAndEmpty) {
    EXPECT_EQ(TransformationMatrix::identity, TransformationMatrix(1, 0, 0, 1, 0, 0));
    // A default-constructed matrix is not the identity, and it has no inverse, so it cannot stand
    // for "no change".
    EXPECT_NE(TransformationMatrix(), TransformationMatrix::identity);
    EXPECT_EQ(TransformationMatrix().inversedTransformationMatrix(), std::nullopt);
    EXPECT_EQ(TransformationMatrix::identity.description(),
              "TransformationMatrix(\n1,0,0\n0,1,0\n0,0,1)");
    // The six numbers are printed as three rows, with the fixed third column 0, 0, 1 added.
    EXPECT_EQ(TransformationMatrix(1, -2, 3, 4, -5, 6).description(),
              "TransformationMatrix(\n1,-2,0\n3,4,0\n-5,6,1)");
}

TEST(TransformationMatrix, RotationsScalesAndTranslations) {
    EXPECT_EQ(TransformationMatrix::makeRotation(-360), TransformationMatrix::identity);
    EXPECT_EQ(TransformationMatrix::makeRotation(450), TransformationMatrix::makeRotation(90));
    EXPECT_EQ(TransformationMatrix::makeRotation(90), TransformationMatrix(0, 1, -1, 0, 0, 0));
    // With (0, 1, -1, 0) the new x is -5 and the new y is 2. A bare rotation can thus leave the
    // grid on the negative side.
    EXPECT_EQ(MatrixCoordinate(2, 5).transformed(TransformationMatrix::makeRotation(90)),
              MatrixCoordinate(-5, 2));
    EXPECT_EQ(TransformationMatrix::makeRotation(-90), TransformationMatrix::makeRotation(270));
    EXPECT_EQ(TransformationMatrix::makeRotation(180), TransformationMatrix(-1, 0, 0, -1, 0, 0));
    EXPECT_EQ(TransformationMatrix::makeScale(-1, 1), TransformationMatrix(-1, 0, 0, 1, 0, 0));
    EXPECT_EQ(TransformationMatrix::makeTranslation(3, -4),
              TransformationMatrix(1, 0, 0, 1, 3, -4));
}

TEST(TransformationMatrixDeathTest, OnlyQuarterTurnsAndUnitScales) {
    EXPECT_DEATH(TransformationMatrix::makeRotation(45),
                 "rotation only in 90 degree steps possible");
    // -450 is a multiple of 90 but is still refused, with a different message from 45, although
    // 450 and -360 are accepted.
    EXPECT_DEATH(TransformationMatrix::makeRotation(-450), "cos\\(-450\\) not possible");
    EXPECT_DEATH(TransformationMatrix::makeScale(2, 1),
                 "scaling is only allowed by an factor of 1 or -1");
    EXPECT_DEATH(TransformationMatrix::makeScale(1, 0),
                 "scaling is only allowed by an factor of 1 or -1");
}

// Traced for (3, 7): turning gives (-7, 3) and then moving gives (3, 23). In the other order,
// moving gives (13, 27) and turning gives (-27, 13), so the factors must not be swapped.
TEST(TransformationMatrix, CompositionAppliesLeftFirst) {
    const auto turn = TransformationMatrix::makeRotation(90);
    const auto move = TransformationMatrix::makeTranslation(10, 20);
    const MatrixCoordinate p(3, 7);
    EXPECT_EQ(p.transformed(turn.multipliedBy(move)), p.transformed(turn).transformed(move));
    EXPECT_EQ(p.transformed(move.multipliedBy(turn)), p.transformed(move).transformed(turn));
    EXPECT_NE(turn.multipliedBy(move), move.multipliedBy(turn));
}

TEST(TransformationMatrix, DirectionTableForFourByThree) {
    const MatrixSize size(4, 3); // w = 4, h = 3
    struct Case {
        Direction direction;
        TransformationMatrix expected;
        MatrixSize resulting;
    };
    // The shifts are the last index of the old grid, h - 1 = 2 or w - 1 = 3. For left, x becomes 2
    // - y, which maps rows 0 to 2 onto columns 2 to 0; without the 2 it would be negative.
    const std::vector<Case> cases = {
        {Direction::none, {1, 0, 0, 1, 0, 0}, {4, 3}},
        {Direction::left, {0, 1, -1, 0, 2, 0}, {3, 4}},
        {Direction::leftLeft, {-1, 0, 0, -1, 3, 2}, {4, 3}},
        {Direction::right, {0, -1, 1, 0, 0, 3}, {3, 4}},
        {Direction::flipHorizontal, {-1, 0, 0, 1, 3, 0}, {4, 3}},
        {Direction::flipVertical, {1, 0, 0, -1, 0, 2}, {4, 3}},
        {Direction::left_FlippedHorizontal, {0, 1, 1, 0, 0, 0}, {3, 4}},
        {Direction::right_FlippedHorizontal, {0, -1, -1, 0, 2, 3}, {3, 4}},
    };
    for (const auto& c : cases) {
        const auto t = TransformationMatrix::makeDirection(c.direction, size);
        EXPECT_EQ(t, c.expected) << static_cast<int>(c.direction);
        // A size has no position, so the shift is ignored and no sign remains; quarter turns just
        // swap 4 x 3 to 3 x 4.
        EXPECT_EQ(size.transformed(t), c.resulting) << static_cast<int>(c.direction);
    }
    const auto left = TransformationMatrix::makeDirection(Direction::left, size);
    EXPECT_EQ(MatrixCoordinate(0, 0).transformed(left), MatrixCoordinate(2, 0));
    EXPECT_EQ(MatrixCoordinate(1, 0).transformed(left), MatrixCoordinate(2, 1));
    EXPECT_EQ(MatrixCoordinate(0, 0).transformed(
                  TransformationMatrix::makeDirection(Direction::right, size)),
              MatrixCoordinate(0, 3));
    EXPECT_EQ(MatrixCoordinate(0, 0).transformed(
                  TransformationMatrix::makeDirection(Direction::right_FlippedHorizontal, size)),
              MatrixCoordinate(2, 3));
}

// Every orientation maps every grid from 1 x 1 to 12 x 12 one to one into the resulting grid,
// and its inverse brings each cell back.
TEST(TransformationMatrix, EveryDirectionIsABijectionWithAnExactInverse) {
    for (std::int64_t w = 1; w <= 12; ++w)
        for (std::int64_t h = 1; h <= 12; ++h)
            for (const Direction direction : TransformationMatrix::allDirections) {
                const MatrixSize size(w, h);
                const auto t = TransformationMatrix::makeDirection(direction, size);
                const MatrixSize target = size.transformed(t);
                const auto inverse = t.inversedTransformationMatrix();
                ASSERT_TRUE(inverse.has_value());
                // Collects the cells reached. Two cells landing on the same target would collapse
                // into one entry, leaving fewer than w * h.
                std::set<std::pair<std::int64_t, std::int64_t>> hit;
                for (std::int64_t y = 0; y < h; ++y)
                    for (std::int64_t x = 0; x < w; ++x) {
                        const MatrixCoordinate cell(x, y);
                        const MatrixCoordinate moved = cell.transformed(t);
                        // Catches a shift that is off by one, since some border cell would then
                        // fall outside the resulting grid.
                        ASSERT_TRUE(target.contains(moved))
                            << w << "x" << h << " dir " << static_cast<int>(direction);
                        hit.insert({moved.x, moved.y});
                        // The round trip must be exact: these matrices have determinant 1 or -1,
                        // so the inverse has integer entries and nothing is rounded.
                        ASSERT_EQ(moved.transformed(*inverse), cell);
                    }
                ASSERT_EQ(static_cast<std::int64_t>(hit.size()), w * h);
            }
}

// The order is part of what callers see when they iterate: left_FlippedHorizontal comes before
// flipVertical, unlike in the table above.
TEST(TransformationMatrix, AllListsTheDirectionsInItsOwnOrder) {
    EXPECT_EQ(TransformationMatrix::allDirections,
              (std::array{Direction::none, Direction::left, Direction::leftLeft, Direction::right,
                          Direction::flipHorizontal, Direction::left_FlippedHorizontal,
                          Direction::flipVertical, Direction::right_FlippedHorizontal}));
}

TEST(TransformationMatrix, SizeTransformKeepsZeroWidth) {
    const auto turn = TransformationMatrix::makeRotation(90);
    // A size of width 0 comes back unchanged from the quarter turn, while 2 x 5 has its sides
    // swapped.
    EXPECT_EQ(MatrixSize(0, 5).transformed(turn), MatrixSize(0, 5));
    EXPECT_EQ(MatrixSize(2, 5).transformed(turn), MatrixSize(5, 2));
}

TEST(TransformationMatrix, HashingFollowsEquality) {
    std::unordered_set<TransformationMatrix> set;
    for (const Direction direction : TransformationMatrix::allDirections)
        set.insert(TransformationMatrix::makeDirection(direction, MatrixSize(3, 3)));
    // The identity equals the matrix of Direction::none, which is already in the set, so the count
    // stays at the eight distinct directions.
    set.insert(TransformationMatrix::identity);
    EXPECT_EQ(set.size(), 8u);
    EXPECT_EQ(std::hash<TransformationMatrix>{}(TransformationMatrix(1, 2, 3, 4, 5, 6)),
              std::hash<TransformationMatrix>{}(TransformationMatrix(1, 2, 3, 4, 5, 6)));
}

TEST(TransformationMatrix, InverseOfAGeneralTransformTruncates) {
    // Determinant 2: the integer inverse is only approximate, as documented.
    const auto inverse = TransformationMatrix(2, 0, 0, 1, 3, 0).inversedTransformationMatrix();
    ASSERT_TRUE(inverse.has_value());
    // The exact inverse has 0.5 as its first entry and -1.5 as its x shift. Integer division cuts
    // both toward zero, to 0 and -1, so applying it does not undo the transform.
    EXPECT_EQ(*inverse, TransformationMatrix(0, 0, 0, 1, -1, 0));
}

} // namespace
