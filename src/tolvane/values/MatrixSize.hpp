#pragma once
// The size of a grid: width columns and height rows, cells stored row by row (the cell (x, y)
// at index y * width + x). Index arithmetic, fitting rules, the border walk, random placements
// (drawn from plat::systemRandom(), in the order documented per operation) and the cell
// visiting orders. Arithmetic stops on overflow.

#include "tolvane/values/CoordinateIterator.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tz {

struct MatrixRect;
struct TransformationMatrix;
class IntSize;

struct MatrixSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    constexpr MatrixSize() = default;
    constexpr MatrixSize(std::int64_t width, std::int64_t height)
        : width(width)
        , height(height) {}
    constexpr explicit MatrixSize(std::pair<std::int64_t, std::int64_t> tuple)
        : width(tuple.first)
        , height(tuple.second) {}
    // The given width and as many rows as elementCount cells need; width must not be 0.
    static MatrixSize fromWidthElementCount(std::int64_t width, std::int64_t elementCount);

    static const MatrixSize oneByOne;
    static const MatrixSize max;

    constexpr std::int64_t horizontalCount() const { return width; }
    constexpr std::int64_t verticalCount() const { return height; }

    std::int64_t count() const;
    // Only 0 x 0 is empty; 0 x 5 is not.
    bool isEmpty() const { return width == 0 && height == 0; }
    MatrixSize sizeFlipped() const { return {height, width}; }
    bool contains(const MatrixCoordinate& coordinate) const {
        return coordinate.x >= 0 && coordinate.x < width && coordinate.y >= 0 &&
               coordinate.y < height;
    }
    // Each side once: (width - dx, height - dy).
    MatrixSize sizeInsetBy(std::int64_t dx, std::int64_t dy) const;

    MatrixCoordinate coordinateForIndex(std::int64_t index) const;
    // The same column, rows counted from the last.
    MatrixCoordinate coordinateForIndex_verticallyFlipped(std::int64_t index) const;
    // No bounds check: an x beyond the width reaches into the next row.
    std::int64_t indexForCoordinate(const MatrixCoordinate& coordinate) const;
    std::optional<std::int64_t> indexForCoordinate(const MatrixCoordinate& coordinate,
                                                   std::int64_t totalCount) const;

    // The border walk: the first row left to right, the last column downward, the last row
    // right to left, the first column back up. A 1-wide size visits its inner cells twice.
    std::int64_t countStrokedRect() const;
    MatrixCoordinate coordinateForStrokedRectIndex(std::int64_t index) const;

    // A size for elementCount cells at a width-to-height ratio (Float arithmetic).
    static MatrixSize fromElementCount(std::int64_t elementCount, float ratio);
    // A near-square size: ceil(sqrt(n)) columns and as many rows as needed.
    static MatrixSize matrixSizeForSquareMatrix(std::int64_t elementCount);
    MatrixSize matrixSizeByReducingHeightToFit(std::int64_t elementCount) const;
    MatrixSize matrixSizeByReducingWidthToFit(std::int64_t elementCount) const;
    // Re-flows the cells into the maximum size, cutting where they do not fit.
    MatrixSize matrixSizeToFitInto(const MatrixSize& maximumSize) const;

    // x first, then y; width and height must be at least 1.
    MatrixCoordinate randomCoordinate() const;
    // Draws width, height, x and y in that order. minSize defaults to 1 x 1, maxSize to this.
    MatrixRect randomRect(const std::optional<MatrixSize>& minSize = std::nullopt,
                          const std::optional<MatrixSize>& maxSize = std::nullopt) const;
    // Nothing when the object leaves no room (also when exactly as wide or tall as the grid).
    std::optional<MatrixCoordinate>
    coordinateOfRandomlyPlaced(const MatrixSize& objectWithMatrixSize) const;
    // 0 in a direction without room.
    MatrixCoordinate coordinateOfRandomlyPlacedOr00(const MatrixSize& objectWithMatrixSize) const;
    // May reach beyond the grid when the object is larger.
    MatrixRect rectRandomlyPosition(const MatrixSize& objectSize) const;

    // The size seen through an integer transform: width and height exchanged when it turns
    // the axes.
    MatrixSize transformed(const TransformationMatrix& transform) const;

    // Visiting orders. A size with no columns or no rows yields nothing.
    // Rows from first to last, each from x = 0.
    CoordinateIterator coordinateIterator() const;
    // The first width * height entries, in order; the array must hold that many.
    CoordinateIterator coordinateIterator_array(std::vector<MatrixCoordinate> coordinates) const;
    // All cells, shuffled once when made.
    CoordinateIterator coordinateIterator_randomPrecalculated() const;
    // Passes over every step-th column, shifted by one per row; step must be at least 1.
    CoordinateIterator coordinateIterator_checkered(std::int64_t step) const;
    // From (0, 0) around the border and inward.
    CoordinateIterator coordinateIterator_spiral(bool counterClockwise) const;
    // Rows (or columns) alternately forward and back.
    CoordinateIterator coordinateIterator_snake(bool vertical) const;
    // Whole outer rows and columns of the remaining area, each from a random corner.
    CoordinateIterator coordinateIterator_randomOuterLine() const;

    // "MatrixSize(4, 3)".
    std::string description() const;

    friend constexpr bool operator==(const MatrixSize&, const MatrixSize&) = default;
};

inline constexpr MatrixSize MatrixSize::oneByOne{1, 1};
inline constexpr MatrixSize MatrixSize::max{std::numeric_limits<std::int64_t>::max(),
                                            std::numeric_limits<std::int64_t>::max()};

MatrixSize operator*(const MatrixSize& size, std::int64_t factor);

} // namespace tz
