/*
 * Exercises Datrix, a grid whose cells lie row by row in one array, through its fills, searches,
 * transforms, shifts and bounds checks. Coordinates are written as column then row, so in a grid
 * of width w the cell (x, y) has raw index y * w + x while no transform is set. Tests that involve
 * chance install a seeded generator for their whole scope, and fills that print are run with
 * standard output captured.
 */
#include "platform/runtime/Random.hpp"
#include "tolvane/values/Datrix.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tz::Datrix;
using tz::MatrixCoordinate;
using tz::MatrixSize;
using tz::TransformationMatrix;
using Direction = TransformationMatrix::Direction;

// Copies the cells into a plain vector, so that a failed comparison shows the contents in
// iteration order.
std::vector<int> cells(const Datrix<int>& d) {
    return {d.begin(), d.end()};
}

TEST(Datrix, FillsAndPatterns) {
    Datrix<int> d(2, 2, 7);
    EXPECT_EQ(cells(d), (std::vector<int>{7, 7, 7, 7}));
    d.fill(9);
    EXPECT_EQ(cells(d), (std::vector<int>{9, 9, 9, 9}));
    // A pattern shorter than the grid starts again from its beginning: three values over four
    // cells give 1, 2, 3, 1.
    d.fill(std::vector<int>{1, 2, 3});
    EXPECT_EQ(cells(d), (std::vector<int>{1, 2, 3, 1}));
    // Column 0 of row 1 in a grid of width 2 is raw index 1 * 2 + 0 = 2, which holds 3. The raw
    // read two lines below reaches the same cell.
    EXPECT_EQ(d.get({0, 1}), 3);
    d.modify({0, 1}, [](int& v) { v *= 10; });
    EXPECT_EQ(d.getRawIndex(2), 30);
    d.setRawIndex(4, 5); // past the cells: ignored
    EXPECT_EQ(cells(d), (std::vector<int>{1, 2, 30, 1}));
    EXPECT_EQ(d.description(), "Matrix(2,2)");
}

TEST(Datrix, FillWithMatrixAndTheRest) {
    const Datrix<int> one(1, 1, 5);
    Datrix<int> target(2, 1, 0);
    testing::internal::CaptureStdout();
    // The source covers just the cell (0, 0). The cell (1, 0) lies outside it and takes the rest
    // value 8.
    target.fillWithMatrix(one, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Matrix(2,1) fillWithDatrix Matrix(1,1)\n");
    EXPECT_EQ(cells(target), (std::vector<int>{5, 8}));
    Datrix<int> kept(2, 1, 0);
    testing::internal::CaptureStdout();
    // Without a rest value, cells outside the source keep what they held, here 0.
    kept.fillWithMatrix(one, std::nullopt);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cells(kept), (std::vector<int>{5, 0}));
}

TEST(Datrix, FillWithPercentWritesOneLine) {
    // The override stays in force until the end of the test, so both fills below draw from the
    // seeded generator and the counts repeat from run to run.
    plat::SeededRandomNumberGenerator generator(12);
    plat::ScopedRandomOverride seeded(generator);
    Datrix<int> d(10, 10, 0);
    testing::internal::CaptureStdout();
    d.fillWithPercent(
        30, [] { return 1; }, std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "filling matrix(MatrixSize(10, 10)) with 30.0 \n");
    int ones = 0;
    for (const int v : d)
        ones += v;
    // Thirty percent of 100 cells is about 30, but the share is drawn by chance, so the limits are
    // wide instead of exact.
    EXPECT_GT(ones, 10);
    EXPECT_LT(ones, 55);
    testing::internal::CaptureStdout();
    d.fillWithPercent(
        5, [] { return 1; }, 2); // the rest now receives 2
    testing::internal::GetCapturedStdout();
    // With a rest value, a cell gets either the filler's 1 or the rest's 2. No 0 from the
    // construction may remain.
    for (const int v : d)
        EXPECT_TRUE(v == 1 || v == 2);
}

TEST(Datrix, SearchesSeeEveryCellAsSet) {
    plat::SeededRandomNumberGenerator generator(1);
    plat::ScopedRandomOverride seeded(generator);
    Datrix<int> d(3, 2, 0);
    for (int i = 0; i < 20; ++i) {
        // Emptiness means a cell without a value, not a cell holding 0. A Datrix<int> of zeros is
        // therefore full: no empty coordinate is found, and a non-empty one is found on each try.
        EXPECT_EQ(d.randomEmptyCoordinate(), std::nullopt);
        const auto found = d.randomNonEmptyCoordinate();
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(d.containsCoordinate(*found));
    }
    EXPECT_EQ(d.firstCoordinateWithCondition(
                  1, [](const std::optional<int>& cell) { return cell.has_value(); }),
              MatrixCoordinate(0, 0));
}

TEST(Datrix, SetCoordinatesAndDebugDescription) {
    const Datrix<int> d(3, 2, 0);
    // The column runs fastest, so the coordinates come in the same order as the cells in storage.
    EXPECT_EQ(d.makeSetCoordinateIterator().collect(),
              (std::vector<MatrixCoordinate>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(d.debugDescription(), "Matrix(3,2): (\n   012\n)\n");
}

TEST(Datrix, TransformsShiftsAndEquality) {
    Datrix<int> d(3, 2, 0);
    d.fill(std::vector<int>{1, 2, 3, 4, 5, 6});
    // A transform changes how coordinates map to cells, and sides may swap, but the number of
    // cells must stay 6 for each direction.
    for (const Direction direction : TransformationMatrix::allDirections) {
        Datrix<int> turned = d;
        turned.setTransform(TransformationMatrix::makeDirection(direction, d.originalSize()));
        turned.testTranformationCalculation();
        EXPECT_EQ(turned.size().count(), 6);
    }
    // Shifting one column to the right drops the last value of each row and puts the filler 0 in
    // front: 1, 2, 3 becomes 0, 1, 2.
    EXPECT_EQ(cells(d.shifted(1, 0, 0)), (std::vector<int>{0, 1, 2, 0, 4, 5}));
    // Rotation loses nothing: moving down by one row brings the last row, 4, 5, 6, round to the
    // top.
    EXPECT_EQ(cells(d.roted(0, 1)), (std::vector<int>{4, 5, 6, 1, 2, 3}));
    Datrix<int> mirrored = d;
    mirrored.setTransform(
        TransformationMatrix::makeDirection(Direction::flipVertical, d.originalSize()));
    // Equality does not take the transform into account. The flipped copy reads 4 at (0, 0), where
    // d holds 1, and still compares equal because the stored cells are the same.
    EXPECT_EQ(d, mirrored);
    EXPECT_EQ(mirrored.get({0, 0}), 4);
    EXPECT_NE(d, Datrix<int>(3, 2, 0));
    // Both hold six zeros, so only the differing sizes make them unequal.
    EXPECT_NE(Datrix<int>(3, 2, 0), Datrix<int>(2, 3, 0));
}

TEST(DatrixDeathTest, StorageIndexAndCoordinateBounds) {
    Datrix<int> d(2, 2, 0);
    // Four cells have the indices 0 to 3, so 4 is the first one outside. Reading or modifying
    // there stops the program, while setRawIndex ignores such an index.
    EXPECT_DEATH(d.getRawIndex(4), "Datrix Index Out of Bounds: 4 of 4");
    EXPECT_DEATH(d.modifyRawIndex(4, [](int&) {}), "Datrix Index Out of Bounds: 4 of 4");
    // Column 2 in row 0 would compute to raw index 2, which exists. The check must therefore look
    // at the coordinate itself, or the read would land silently in the next row.
    EXPECT_DEATH(d.get({2, 0}),
                 "Coordinate out of bounds: MatrixCoordinate\\(2, 0\\) \\(MatrixSize\\(2, 2\\)\\)");
    EXPECT_DEATH(d.fill(std::vector<int>{}), "pattern");
}

TEST(Datrix, WorksWithBooleanCells) {
    Datrix<bool> letter(3, 1, false);
    letter.set({1, 0}, true);
    EXPECT_TRUE(letter.get({1, 0}));
    // Comparing with true skips both cells without a value and cells holding false. Testing for a
    // value alone would already match (0, 0).
    EXPECT_EQ(letter.firstCoordinateWithCondition(
                  1, [](const std::optional<bool>& cell) { return cell == true; }),
              MatrixCoordinate(1, 0));
}

} // namespace
