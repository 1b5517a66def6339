/*
 * Converts between cell indexes and coordinates, derives grid sizes for a number of cells, numbers
 * the border cells and draws random positions and rectangles. The methods read width and height
 * and return new values, so a size is not changed here. Several fitting rules share one round-up
 * division, and the random methods share one closed-range draw, whose order and number depend on
 * the method and the room left.
 */
#include "tolvane/values/MatrixSize.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/MatrixRect.hpp"

#include <algorithm>
#include <cmath>

namespace tz {

using plat::checkedAdd;
using plat::checkedDivide;
using plat::checkedMultiply;
using plat::checkedRemainder;
using plat::checkedSubtract;

namespace {

// A floor or ceiling taken to an integer; a value that no Int holds stops.
template <class Floating>
std::int64_t toInt(Floating value) {
    // The limit itself is excluded because the largest Int, 2^63 - 1, has no exact float or
    // double. The condition is negated so that NaN, which fails both comparisons, also ends in the
    // fatal call.
    constexpr Floating limit = static_cast<Floating>(9223372036854775808.0); // 2^63
    if (!(value >= -limit && value < limit))
        fatal("Floating-point value cannot be converted to Int: it is infinite, NaN or out of "
              "range");
    return static_cast<std::int64_t>(value);
}

// (n + d - 1) / d: the number of rows (or columns) of d cells that n cells need.
std::int64_t roundUpDivide(std::int64_t n, std::int64_t d) {
    // For n = 7 and d = 3 this is 9 / 3 = 3. The sum is formed first, so an n close to the largest
    // Int stops even where the quotient would fit.
    return checkedDivide(checkedSubtract<std::int64_t>(checkedAdd(n, d), 1), d);
}

std::int64_t drawClosed(std::int64_t lower, std::int64_t upper) {
    return plat::randomInClosedRange<std::int64_t>(lower, upper, plat::systemRandom());
}

} // namespace

MatrixSize MatrixSize::fromWidthElementCount(std::int64_t width, std::int64_t elementCount) {
    precondition(width != 0, "width must not be 0");
    return {width, roundUpDivide(elementCount, width)};
}

std::int64_t MatrixSize::count() const {
    return checkedMultiply(width, height);
}

// Nothing is clamped: 4 x 3 inset by (5, 0) gives a width of -1.
MatrixSize MatrixSize::sizeInsetBy(std::int64_t dx, std::int64_t dy) const {
    return {checkedSubtract(width, dx), checkedSubtract(height, dy)};
}

MatrixSize operator*(const MatrixSize& size, std::int64_t factor) {
    return {checkedMultiply(size.width, factor), checkedMultiply(size.height, factor)};
}

MatrixCoordinate MatrixSize::coordinateForIndex(std::int64_t index) const {
    precondition(width != 0, "width must not be 0");
    // With width 4, index 9 leaves x = 1, and (9 - 1) / 4 gives row 2.
    const std::int64_t x = checkedRemainder(index, width);
    return {x, checkedDivide(checkedSubtract(index, x), width)};
}

MatrixCoordinate MatrixSize::coordinateForIndex_verticallyFlipped(std::int64_t index) const {
    precondition(width != 0, "width must not be 0");
    const std::int64_t x = checkedRemainder(index, width);
    const std::int64_t row = checkedDivide(checkedSubtract(index, x), width);
    return {x, checkedSubtract(checkedSubtract<std::int64_t>(height, 1), row)};
}

std::int64_t MatrixSize::indexForCoordinate(const MatrixCoordinate& coordinate) const {
    return checkedAdd(checkedMultiply(coordinate.y, width), coordinate.x);
}

std::optional<std::int64_t> MatrixSize::indexForCoordinate(const MatrixCoordinate& coordinate,
                                                           std::int64_t totalCount) const {
    const std::int64_t index = indexForCoordinate(coordinate);
    // Only the index is checked, not x: at width 4, (5, 0) becomes index 5 and is accepted when
    // totalCount is above 5.
    if (index < 0 || index >= totalCount)
        return std::nullopt;
    return index;
}

std::int64_t MatrixSize::countStrokedRect() const {
    precondition(height >= 1, "countStrokedRect needs a height of at least 1");
    // A single row has no way back; the general formula would give 2 * width - 2 instead of width.
    if (height == 1)
        return width;
    // Two rows and two columns less the corners counted twice: 4 x 3 gives 2 * (4 + 3 - 2) = 10.
    return checkedMultiply<std::int64_t>(
        2, checkedSubtract<std::int64_t>(checkedAdd(width, height), 2));
}

MatrixCoordinate MatrixSize::coordinateForStrokedRectIndex(std::int64_t index) const {
    if (index >= countStrokedRect())
        fatal("Index " + plat::describe(index) +
              " in coordinateForStrokedRectIndex out of bounds.");
    precondition(index >= 0, "coordinateForStrokedRectIndex needs a non-negative index");
    // For 4 x 3, afterLastColumn is 5: indexes 0 to 3 are the first row, 4 is (3, 1), 5 to 8 run
    // from (3, 2) back to (0, 2), and 9 is (0, 1). The corners belong to the rows, not to the
    // columns.
    const std::int64_t w = width;
    const std::int64_t h = height;
    if (index < w)
        return {index, 0};
    const std::int64_t afterLastColumn = w + h - 2; // cannot overflow: countStrokedRect formed it
    if (index < afterLastColumn)
        return {w - 1, index - w + 1};
    if (index < w + afterLastColumn)
        return {w - 1 - (index - afterLastColumn), h - 1};
    return {0, h - 1 + (2 * w + h - 3 - index)};
}

MatrixSize MatrixSize::fromElementCount(std::int64_t elementCount, float ratio) {
    precondition(elementCount >= 0, "from(elementCount:ratio:) needs a count of at least 0");
    precondition(std::isfinite(ratio) && ratio > 0,
                 "from(elementCount:ratio:) needs a finite ratio above 0");
    // Indexed by the count, so 3 and 4 both give 2 x 2; up to 6 the ratio is checked but has no
    // influence.
    static constexpr MatrixSize small[] = {{0, 0}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2}};
    if (elementCount <= 6)
        return small[elementCount];
    // Both sides start rounded down and grow one step at a time until the cells fit. For 10 cells
    // at ratio 1.5 the start is 3 x 2; 3 / 2 is not below 1.5, so the height becomes 3, then 3 / 3
    // is below it and the width becomes 4, ending at 4 x 3.
    std::int64_t h = toInt(std::floor(std::sqrt(static_cast<float>(elementCount) / ratio)));
    std::int64_t w = toInt(std::floor(static_cast<float>(h) * ratio));
    while (checkedMultiply(w, h) < elementCount) {
        // A height of 0 makes the quotient infinite or NaN, which is never below the ratio.
        if (static_cast<float>(w) / static_cast<float>(h) < ratio)
            w = checkedAdd<std::int64_t>(w, 1);
        else
            h = checkedAdd<std::int64_t>(h, 1);
    }
    return {w, h};
}

MatrixSize MatrixSize::matrixSizeForSquareMatrix(std::int64_t elementCount) {
    precondition(elementCount >= 1, "matrixSizeForSquareMatrix needs a count of at least 1");
    // Ten cells give 4 columns and 9 / 4 + 1 = 3 rows. A count of at least 1 keeps w above 0 for
    // the division.
    const std::int64_t w = toInt(std::ceil(std::sqrt(static_cast<double>(elementCount))));
    return {w, checkedAdd<std::int64_t>(checkedDivide<std::int64_t>(elementCount - 1, w), 1)};
}

MatrixSize MatrixSize::matrixSizeByReducingHeightToFit(std::int64_t elementCount) const {
    precondition(width != 0, "width must not be 0");
    return {width, roundUpDivide(elementCount, width)};
}

MatrixSize MatrixSize::matrixSizeByReducingWidthToFit(std::int64_t elementCount) const {
    precondition(height != 0, "height must not be 0");
    return {roundUpDivide(elementCount, height), height};
}

// A side that is too long is traded for more of the other: 10 x 2 into 4 x 10 gives width 4 and 20
// / 4 = 5 rows. Into 4 x 3 those 5 rows are cut to 3, leaving 12 of 20 cells.
MatrixSize MatrixSize::matrixSizeToFitInto(const MatrixSize& maximumSize) const {
    const bool wideOK = width <= maximumSize.width;
    const bool highOK = height <= maximumSize.height;
    if (wideOK && highOK)
        return *this;
    if (wideOK)
        return {std::min(roundUpDivide(count(), maximumSize.height), maximumSize.width),
                maximumSize.height};
    if (highOK)
        return {maximumSize.width,
                std::min(roundUpDivide(count(), maximumSize.width), maximumSize.height)};
    return maximumSize;
}

MatrixCoordinate MatrixSize::randomCoordinate() const {
    precondition(width >= 1 && height >= 1, "randomCoordinate needs at least one cell");
    const std::int64_t x = drawClosed(0, width - 1);
    const std::int64_t y = drawClosed(0, height - 1);
    return {x, y};
}

MatrixRect MatrixSize::randomRect(const std::optional<MatrixSize>& minSize,
                                  const std::optional<MatrixSize>& maxSize) const {
    const MatrixSize lower = minSize.value_or(oneByOne);
    const MatrixSize upper = maxSize.value_or(*this);
    precondition(lower.width <= upper.width && lower.height <= upper.height,
                 "randomRect: the minimum size exceeds the maximum size");
    precondition(upper.width <= width && upper.height <= height,
                 "randomRect: the maximum size exceeds the grid");
    const std::int64_t w = drawClosed(lower.width, upper.width);
    const std::int64_t h = drawClosed(lower.height, upper.height);
    // The size is drawn first because it bounds the position: at grid width 10 and w = 4, x is at
    // most 6. The checks above keep these upper ends from going below 0.
    const std::int64_t x = drawClosed(0, checkedSubtract(width, w));
    const std::int64_t y = drawClosed(0, checkedSubtract(height, h));
    return MatrixRect::fromXYWidthHeight(x, y, w, h);
}

std::optional<MatrixCoordinate>
MatrixSize::coordinateOfRandomlyPlaced(const MatrixSize& objectWithMatrixSize) const {
    const std::int64_t dx = checkedSubtract(width, objectWithMatrixSize.width);
    if (dx < 1)
        return std::nullopt;
    // x is drawn before the height is examined, so a result of nothing can still have used up one
    // draw.
    const std::int64_t x = drawClosed(0, dx);
    const std::int64_t dy = checkedSubtract(height, objectWithMatrixSize.height);
    if (dy < 1)
        return std::nullopt;
    const std::int64_t y = drawClosed(0, dy);
    return MatrixCoordinate{x, y};
}

MatrixCoordinate
MatrixSize::coordinateOfRandomlyPlacedOr00(const MatrixSize& objectWithMatrixSize) const {
    const std::int64_t dx = checkedSubtract(width, objectWithMatrixSize.width);
    const std::int64_t x = dx >= 1 ? drawClosed(0, dx) : 0;
    const std::int64_t dy = checkedSubtract(height, objectWithMatrixSize.height);
    const std::int64_t y = dy >= 1 ? drawClosed(0, dy) : 0;
    return {x, y};
}

MatrixRect MatrixSize::rectRandomlyPosition(const MatrixSize& objectSize) const {
    // An object as wide as the grid or wider stays at column 0 without a draw; its size goes into
    // the rectangle uncut.
    const std::int64_t x =
        objectSize.width >= width ? 0 : drawClosed(0, checkedSubtract(width, objectSize.width));
    const std::int64_t y =
        objectSize.height >= height ? 0 : drawClosed(0, checkedSubtract(height, objectSize.height));
    return MatrixRect::fromXYWidthHeight(x, y, objectSize.width, objectSize.height);
}

std::string MatrixSize::description() const {
    return "MatrixSize(" + plat::describe(width) + ", " + plat::describe(height) + ")";
}

} // namespace tz
