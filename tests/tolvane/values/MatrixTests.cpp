/*
 * Tests a grid of optional cells that stores its values in a fixed row order and shows them
 * through a transform. Coordinates given to the grid are visible ones and pass through the inverse
 * transform to reach storage, while raw indexes address storage directly. Writes by either route
 * must keep a running fill count right, so many tests check it after a change. Two helpers turn a
 * grid into text and back, which lets drawing, shifting and filling be compared as small pictures.
 */
#include "platform/runtime/Random.hpp"
#include "tolvane/values/Matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tz::Matrix;
using tz::MatrixCoordinate;
using tz::MatrixRect;
using tz::MatrixSize;
using tz::TransformationMatrix;
using Direction = TransformationMatrix::Direction;

// The grid's visible rows as text: a letter per filled cell, "." per empty one.
std::string picture(const Matrix<char>& m) {
    // Reads through get and the visible size, so the text shows the grid as transformed, not as
    // stored.
    std::string text;
    for (std::int64_t y = 0; y < m.size().height; ++y) {
        if (y > 0)
            text += "|";
        for (std::int64_t x = 0; x < m.size().width; ++x)
            text += m.get({x, y}).value_or('.');
    }
    return text;
}

// Parses rows separated by "|", with "." for an empty cell. The first row sets the width, so a
// longer later row would write out of bounds and end the process.
Matrix<char> fromPicture(const std::string& rows) {
    std::vector<std::string> lines;
    std::string line;
    // The added "|" closes the last row, which would otherwise never be pushed.
    for (const char c : rows + "|") {
        if (c == '|') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    Matrix<char> m(static_cast<std::int64_t>(lines[0].size()),
                   static_cast<std::int64_t>(lines.size()), std::nullopt);
    for (std::size_t y = 0; y < lines.size(); ++y)
        for (std::size_t x = 0; x < lines[y].size(); ++x)
            if (lines[y][x] != '.')
                m.set({static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)}, lines[y][x]);
    return m;
}

TEST(Matrix, CreationAndCounts) {
    const Matrix<int> full(3, 2, 7);
    EXPECT_EQ(full.fillCount(), 6);
    EXPECT_TRUE(full.isFull());
    EXPECT_EQ(full.freeCount(), 0);
    EXPECT_DOUBLE_EQ(full.fillPercentage(), 100);
    const Matrix<int> empty(MatrixSize(3, 2), std::nullopt);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isFull());
    EXPECT_EQ(empty.freeCount(), 6);
    // With no cells the percentage is 0 / 0, so callers must expect NaN rather than 0.
    EXPECT_TRUE(std::isnan(Matrix<int>(0, 4, 1).fillPercentage()));
    EXPECT_EQ(full.originalRect().description(),
              "MatrixRect(3 x 2: startColumn: 0, endColumn: 2, startRow: 0, endRow: 1))");
    EXPECT_EQ(full.description(), "Matrix(3,2)");
}

TEST(Matrix, WritesKeepTheFillCount) {
    Matrix<int> m(2, 2, std::nullopt);
    // The count may change only when a cell goes from empty to set or back; the writes below go
    // through the four combinations.
    m.set({0, 0}, 1); // value over empty
    EXPECT_EQ(m.fillCount(), 1);
    m.set({0, 0}, 2); // value over value
    EXPECT_EQ(m.fillCount(), 1);
    m.set({1, 1}, std::nullopt); // empty over empty
    EXPECT_EQ(m.fillCount(), 1);
    m.set({0, 0}, std::nullopt); // empty over value
    EXPECT_EQ(m.fillCount(), 0);
    // Raw index 3 in a width of 2 is row 1, column 1, as the read by coordinate confirms.
    m.setRawIndex(3, 5);
    EXPECT_EQ(m.fillCount(), 1);
    EXPECT_EQ(m.get({1, 1}), 5);
    m.setRawIndex(3, 6);
    EXPECT_EQ(m.fillCount(), 1);
    m.setRawIndex(3, std::nullopt);
    EXPECT_EQ(m.fillCount(), 0);
    // The callback gets the cell itself and may fill it, so the count has to be settled by
    // comparing the cell before and after the call.
    m.modify({1, 0}, [](std::optional<int>& cell) { cell = 9; });
    EXPECT_EQ(m.fillCount(), 1);
    m.modifyRawIndex(1, [](std::optional<int>& cell) { *cell += 1; });
    EXPECT_EQ(m.getRawIndex(1), 10);
    // At the cell count: reads empty, writes are ignored.
    EXPECT_EQ(m.getRawIndex(4), std::nullopt);
    m.setRawIndex(4, 1);
    EXPECT_EQ(m.fillCount(), 1);
}

TEST(MatrixDeathTest, OutOfBoundsAndBadArgumentsStop) {
    Matrix<int> m(3, 2, std::nullopt);
    // The message is matched as a regular expression, hence the escaped parentheses. The statement
    // runs in a child process, so m stays usable for the next one.
    EXPECT_DEATH(m.get({3, 0}),
                 "Coordinate out of bounds: MatrixCoordinate\\(3, 0\\) \\(MatrixSize\\(3, 2\\)\\)");
    EXPECT_DEATH(m.set({0, -1}, 1), "Coordinate out of bounds: MatrixCoordinate\\(0, -1\\)");
    // Three cells from x = 1 reach x = 3, one past the last column; unlike drawLineHorizontal2,
    // this call does not clip.
    EXPECT_DEATH(m.drawLineHorizontal({1, 0}, 3, 1), "Coordinate out of bounds");
    EXPECT_DEATH(m.getRawIndex(-1), "must not be negative");
    EXPECT_DEATH(Matrix<int>(-1, 2, std::nullopt), "non-negative");
    // A default-constructed transform has no inverse, and without one no visible coordinate could
    // be led back to storage.
    EXPECT_DEATH(m.setTransform(TransformationMatrix()), "inverse");
    EXPECT_DEATH(m.fillWithPattern({}), "pattern");
    // Rows 0 to 1 are only two, and an outline here needs at least three.
    EXPECT_DEATH(m.draw(MatrixRect(0, 2, 0, 1), 1), "three rows");
    EXPECT_DEATH(m.fill(MatrixRect(2, 0, 0, 1), 1), "in order");
    EXPECT_DEATH(m.shift(4, 0, 1), "dx must not exceed");
    // A translation maps visible cells outside the storage: stopped, not read past the cells.
    m.setTransform(TransformationMatrix::makeTranslation(1, 0));
    EXPECT_DEATH(m.get({0, 0}), "outside the storage");
}

TEST(Matrix, TransformChangesTheVisibleSizeOnly) {
    Matrix<char> m(3, 2, std::nullopt);
    m.set({2, 0}, 'a');
    m.setTransform(TransformationMatrix::makeDirection(Direction::left, m.originalSize()));
    EXPECT_EQ(m.size(), MatrixSize(2, 3));
    EXPECT_EQ(m.originalSize(), MatrixSize(3, 2));
    // left maps (x, y) to (h - 1 - y, x): storage (2, 0) is visible (1, 2).
    EXPECT_EQ(m.get({1, 2}), 'a');
    m.setTransform(TransformationMatrix::identity);
    EXPECT_EQ(m.size(), MatrixSize(3, 2));
    EXPECT_EQ(m.get({2, 0}), 'a');
    // The vertical flip maps y to h - 1 - y, so the value in row 0 shows in row 2 - 1 - 0 = 1 and
    // the size stays.
    m.setTransform(TransformationMatrix::makeDirection(Direction::flipVertical, m.originalSize()));
    EXPECT_EQ(m.size(), MatrixSize(3, 2));
    EXPECT_EQ(m.get({2, 1}), 'a');
}

TEST(Matrix, WritesThroughEveryTransformLandAtTheInverseStorageIndex) {
    for (const Direction direction : TransformationMatrix::allDirections) {
        Matrix<int> m(4, 3, std::nullopt);
        m.setTransform(TransformationMatrix::makeDirection(direction, m.originalSize()));
        int value = 0;
        for (std::int64_t y = 0; y < m.size().height; ++y)
            for (std::int64_t x = 0; x < m.size().width; ++x) {
                m.set({x, y}, ++value);
                // The expected place is worked out separately from the write, by applying the
                // inverse transform to the visible coordinate.
                const MatrixCoordinate stored =
                    MatrixCoordinate(x, y).transformed(m.inverseTransform());
                // The row stride is the stored width of 4, even when a quarter turn makes the
                // visible width 3.
                EXPECT_EQ(m.getRawIndex(stored.y * 4 + stored.x), value);
            }
        // Twelve writes fill twelve cells only if no two visible coordinates share a storage cell.
        EXPECT_TRUE(m.isFull());
        m.testTranformationCalculation();
    }
}

TEST(Matrix, RandomEmptyCoordinateFindsTheSingleHoleUnderEveryTransform) {
    plat::SeededRandomNumberGenerator generator(17);
    plat::ScopedRandomOverride seeded(generator);
    for (const Direction direction : TransformationMatrix::allDirections)
        for (std::int64_t hole = 0; hole < 12; ++hole) {
            Matrix<int> m(4, 3, 1);
            m.setTransform(TransformationMatrix::makeDirection(direction, m.originalSize()));
            m.setRawIndex(hole, std::nullopt);
            // The hole is chosen by storage index, so the forward transform gives the visible
            // coordinate that the search must report.
            const MatrixCoordinate expected =
                MatrixCoordinate(hole % 4, hole / 4).transformed(m.transform());
            // With one hole the answer cannot vary, so several draws with different random numbers
            // must agree.
            for (int attempt = 0; attempt < 5; ++attempt) {
                const auto found = m.randomEmptyCoordinate();
                ASSERT_EQ(found, expected) << static_cast<int>(direction) << " hole " << hole;
                EXPECT_FALSE(m.get(*found).has_value());
            }
            // Once the hole is filled nothing is left to find, and the search must end with no
            // result instead of looking on.
            m.setRawIndex(hole, 2);
            EXPECT_EQ(m.randomEmptyCoordinate(), std::nullopt);
        }
}

TEST(Matrix, RandomNonEmptyAndEmptyGrids) {
    plat::SeededRandomNumberGenerator generator(4);
    plat::ScopedRandomOverride seeded(generator);
    Matrix<int> m(5, 5, std::nullopt);
    EXPECT_EQ(m.randomNonEmptyCoordinate(), std::nullopt);
    m.set({3, 1}, 8);
    EXPECT_EQ(m.randomNonEmptyCoordinate(), MatrixCoordinate(3, 1));
    // A grid without cells has no empty cell to offer.
    EXPECT_EQ(Matrix<int>(0, 0, std::nullopt).randomEmptyCoordinate(), std::nullopt);
    EXPECT_EQ(Matrix<int>(0, 3, std::nullopt).randomEmptyCoordinate(), std::nullopt);
}

TEST(Matrix, FirstCoordinateWithConditionVisitsPasses) {
    Matrix<int> m(1, 4, std::nullopt);
    for (std::int64_t i = 0; i < 4; ++i)
        m.setRawIndex(i, static_cast<int>(i));
    std::vector<int> tested;
    // A step of 2 visits 0 and 2 and then starts again at 1 for 1 and 3. The callback may
    // dereference the cell because the loop above has set each one.
    const auto none = m.firstCoordinateWithCondition(2, [&](const std::optional<int>& cell) {
        tested.push_back(*cell);
        return false;
    });
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(tested, (std::vector<int>{0, 2, 1, 3}));
    // A step of 0 gives no result, even with a condition that accepts any cell.
    EXPECT_EQ(m.firstCoordinateWithCondition(0, [](const std::optional<int>&) { return true; }),
              std::nullopt);
    EXPECT_EQ(
        m.firstCoordinateWithCondition(3, [](const std::optional<int>& cell) { return cell == 1; }),
        MatrixCoordinate(0, 1));
    // The storage position is reported through the transform.
    m.setTransform(TransformationMatrix::makeDirection(Direction::left, m.originalSize()));
    // The match is at storage (0, 1), and the left turn maps it to (h - 1 - y, x) = (4 - 1 - 1, 0)
    // = (2, 0).
    EXPECT_EQ(
        m.firstCoordinateWithCondition(1, [](const std::optional<int>& cell) { return cell == 1; }),
        MatrixCoordinate(2, 0));
}

TEST(Matrix, Drawing) {
    Matrix<char> m(5, 4, std::nullopt);
    // Only the outline is written; the two inner cells keep what they held, here nothing.
    m.draw(MatrixRect(0, 3, 0, 2), 'o');
    EXPECT_EQ(picture(m), "oooo.|o..o.|oooo.|.....");
    m.fill(MatrixRect(1, 2, 1, 3), 'f');
    EXPECT_EQ(picture(m), "oooo.|offo.|offo.|.ff..");
    m.drawLineHorizontal({2, 3}, 3, 'l');
    EXPECT_EQ(picture(m), "oooo.|offo.|offo.|.flll");
    // The line replaces one 'f' and fills two empty cells, which takes the count from 14 to 16.
    EXPECT_EQ(m.fillCount(), 16);

    Matrix<char> line(4, 1, std::nullopt);
    // Only three cells remain from x = 1, so "def" is dropped without an error. The shorter text
    // below ends the line early and leaves the other cells alone.
    line.drawLineHorizontal2({1, 0}, std::string("abcdef"));
    EXPECT_EQ(picture(line), ".abc");
    line.drawLineHorizontal2({0, 0}, std::string("x"));
    EXPECT_EQ(picture(line), "xabc");

    // This only builds a list of pixels and writes nothing, so a start outside the 5 x 4 grid is
    // accepted.
    const auto pixels = m.matrixPixels_drawLineHorizontal({7, 9}, 2, 'p');
    ASSERT_EQ(pixels.size(), 2u);
    EXPECT_EQ(pixels[1].coordinate, MatrixCoordinate(8, 9));
    EXPECT_EQ(pixels[1].content, 'p');
}

TEST(Matrix, DrawLineTakesNoElementForACellOutside) {
    Matrix<int> line(3, 1, std::nullopt);
    // A sequence that counts how many elements were taken from it.
    struct Counting {
        int* taken;
        struct Iterator {
            int* taken;
            int value = 0;
            int operator*() const { return value; }
            Iterator& operator++() {
                ++*taken;
                ++value;
                return *this;
            }
            bool operator==(const Iterator&) const { return false; } // endless
        };
        Iterator begin() const { return {taken, 0}; }
        Iterator end() const { return {taken, -1}; }
    };
    int taken = 0;
    // The sequence has no end, so only the grid's edge can stop the drawing. The edge must be
    // tested before the iterator advances, or an element would be taken from the sequence and
    // lost.
    line.drawLineHorizontal2({0, 0}, Counting{&taken});
    EXPECT_EQ(taken, 2); // the first element is current; two advances for the next two cells
    EXPECT_EQ(line.get({2, 0}), 2);
}

TEST(Matrix, ShiftAndRotateRows) {
    struct Case {
        std::int64_t dx;
        std::int64_t dy;
        std::string shifted;
        std::string rotated;
    };
    // Positive values move the content towards higher x and y. For (1, 1), the row "ABC" becomes
    // "eAB" when shifted and "CAB" when rotated, then moves to the second row; the row pushed out
    // is lost or returns on the other side. A shift by the full width of 3 clears the grid, while
    // the same rotation restores it.
    const std::vector<Case> cases = {
        {1, 0, "eAB|eDE", "CAB|FDE"},   {-1, 0, "BCe|EFe", "BCA|EFD"}, {3, 0, "eee|eee", "ABC|DEF"},
        {0, 1, "eee|ABC", "DEF|ABC"},   {0, -1, "DEF|eee", "DEF|ABC"}, {1, 1, "eee|eAB", "FDE|CAB"},
        {-2, -1, "Fee|eee", "FDE|CAB"}, {0, 0, "ABC|DEF", "ABC|DEF"},
    };
    for (const auto& c : cases) {
        const Matrix<char> m = fromPicture("ABC|DEF");
        const Matrix<char> s = m.shifted(c.dx, c.dy, 'e');
        EXPECT_EQ(picture(s), c.shifted) << c.dx << "," << c.dy;
        // The cells left behind receive 'e', which is a value, so the grid stays full.
        EXPECT_EQ(s.fillCount(), 6);
        EXPECT_EQ(picture(m.roted(c.dx, c.dy)), c.rotated) << c.dx << "," << c.dy;
        EXPECT_EQ(picture(m), "ABC|DEF"); // the copies leave the original alone
    }
    Matrix<char> m = fromPicture("ABC");
    // A rotation may exceed the width, unlike a shift: -4 in a width of 3 acts like -1.
    m.rot(-4, 0);
    EXPECT_EQ(picture(m), "BCA");
    Matrix<char> n = fromPicture("ABC");
    // Filling with nothing empties the cell left behind, so the count must drop by one.
    n.shift(1, 0, std::nullopt);
    EXPECT_EQ(picture(n), ".AB");
    EXPECT_EQ(n.fillCount(), 2);
}

TEST(Matrix, BulkFillsAndTheirLines) {
    Matrix<char> target(3, 2, 'z');
    const Matrix<char> small = fromPicture("a.|bc");
    testing::internal::CaptureStdout();
    // With false, an empty source cell leaves the target's value standing, as do cells beyond the
    // source. With true, in the second call, both kinds are emptied.
    target.fillWithMatrix(small, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Matrix(3,2) fillWithMatrix Matrix(2,2)\n");
    EXPECT_EQ(picture(target), "a.z|bcz");
    target.fillWithMatrix(small, true);
    EXPECT_EQ(picture(target), "a..|bc.");
    EXPECT_EQ(target.fillCount(), 3);

    // The pattern runs on across rows and starts over when used up: index 3 takes 'w' and index 4
    // takes 'x' again.
    target.fillWithPattern({'x', 'y', 'z', 'w'});
    EXPECT_EQ(picture(target), "xyz|wxy");
    EXPECT_TRUE(target.isFull());
    target.clear();
    EXPECT_EQ(picture(target), "...|...");
    EXPECT_EQ(target.fillCount(), 0);
}

TEST(Matrix, FillWithPercent) {
    plat::SeededRandomNumberGenerator generator(8);
    plat::ScopedRandomOverride seeded(generator);
    Matrix<int> m(20, 10, 5);
    int calls = 0;
    testing::internal::CaptureStdout();
    m.fillWithPercent(50, [&] { return ++calls; });
    const std::string out = testing::internal::GetCapturedStdout();
    // The grid began full, so the numbers match only if the old values are dropped and not
    // counted.
    EXPECT_EQ(calls, m.fillCount()); // called only for cells that get an element
    // Half of 200 cells is about 100; the wide limits keep the test from hanging on one seed's
    // exact result.
    EXPECT_GT(m.fillCount(), 60);
    EXPECT_LT(m.fillCount(), 140);
    // The printed text is compared exactly, including the space before the first line break. The
    // share is a fraction of 1, not a percentage.
    const std::string expected = "filling matrix(MatrixSize(20, 10)) with 50.0 \nfillcount = " +
                                 std::to_string(m.fillCount()) +
                                 " == " + plat::describe(m.fillCount() / 200.0) + "\n";
    EXPECT_EQ(out, expected);
    testing::internal::CaptureStdout();
    m.fillWithPercent(100, [] { return 1; });
    EXPECT_TRUE(m.isFull());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "filling matrix(MatrixSize(20, 10)) with 100.0 \nfillcount = 200 == 1.0\n");
}

TEST(MatrixDeathTest, FillWithPercentNeedsFivePercent) {
    Matrix<int> m(2, 2, std::nullopt);
    EXPECT_DEATH(m.fillWithPercent(4.5, [] { return 1; }), "percentage of at least 5");
}

TEST(Matrix, DebugDescription) {
    Matrix<int> m(3, 2, std::nullopt);
    m.set({1, 0}, 1);
    // The heading shows the last digit of each column number, and row numbers are padded to two
    // places, so that the columns line up up to row 99.
    EXPECT_EQ(m.debugDescription(), "Matrix(3,2): (\n   012\n 0:_X_\n 1:___\n)\n");
    const Matrix<int> wide(12, 11, std::nullopt);
    const std::string text = wide.debugDescription();
    EXPECT_NE(text.find("\n   012345678901\n"), std::string::npos);
    EXPECT_NE(text.find("\n10:____________\n"), std::string::npos);
}

TEST(Matrix, IterationAndSetCoordinates) {
    Matrix<char> m = fromPicture("a.b|..c");
    std::vector<std::optional<char>> cells(m.begin(), m.end());
    EXPECT_EQ(cells, (std::vector<std::optional<char>>{'a', std::nullopt, 'b', std::nullopt,
                                                       std::nullopt, 'c'}));
    tz::CoordinateIterator set = m.makeSetCoordinateIterator();
    m.clear(); // the iterator walks the copy taken when it was made
    EXPECT_EQ(set.collect(), (std::vector<MatrixCoordinate>{{0, 0}, {2, 0}, {2, 1}}));

    Matrix<char> turned = fromPicture("a.b|..c");
    turned.setTransform(
        TransformationMatrix::makeDirection(Direction::left, turned.originalSize()));
    // Visible coordinates come in storage order: a, b and c show at (1, 0), (1, 2) and (0, 2).
    // Walking the visible rows instead would put c before b and fail the last check.
    std::vector<MatrixCoordinate> visible = turned.makeSetCoordinateIterator().collect();
    ASSERT_EQ(visible.size(), 3u);
    for (const auto& c : visible)
        EXPECT_TRUE(turned.get(c).has_value()) << c.description();
    EXPECT_EQ(turned.get(visible[0]), 'a');
    EXPECT_EQ(turned.get(visible[2]), 'c');
}

TEST(Matrix, EqualityComparesVisibleSizeAndStorage) {
    const Matrix<char> a = fromPicture("ab|cd");
    Matrix<char> mirrored = a;
    mirrored.setTransform(
        TransformationMatrix::makeDirection(Direction::flipHorizontal, a.originalSize()));
    EXPECT_EQ(a, mirrored); // same storage and visible size, though they show different pictures
    Matrix<char> other = a;
    other.set({1, 1}, 'x');
    EXPECT_NE(a, other);
    // Both store 'a' then 'b', so only the sizes, 2 x 1 and 1 x 2, tell them apart.
    EXPECT_NE(fromPicture("ab"), fromPicture("a|b"));
    // A width of 0 leaves no cells to compare, so the fill value makes no difference.
    EXPECT_EQ(Matrix<int>(0, 3, std::nullopt), Matrix<int>(0, 3, 1));
    EXPECT_NE(Matrix<int>(2, 1, std::nullopt), Matrix<int>(2, 1, 1));
}

TEST(Matrix, SelfCheckPassesForEveryOrientation) {
    for (const Direction direction : TransformationMatrix::allDirections) {
        // The sides differ, so a mix-up of width and height under a quarter turn cannot go
        // unnoticed as it could in a square grid.
        Matrix<int> m(3, 5, std::nullopt);
        m.setRawIndex(4, 4);
        m.setTransform(TransformationMatrix::makeDirection(direction, m.originalSize()));
        m.testTranformationCalculation();
    }
    // The check must also cope with a grid that has no cell to try.
    Matrix<int> empty(0, 0, std::nullopt);
    empty.testTranformationCalculation();
}

} // namespace
