/*
 * Keeps a cell rectangle's inclusive bounds together with its stored extent, steps through its
 * cells, and builds cell lists for filled and outlined rectangles. The bounds are the source:
 * recomputeSize derives width, height and size from them, and operations that can change the
 * extent call it after the bounds are set. The const variants copy the rectangle and change the
 * copy. The list builders work straight from an origin and a size, without a MatrixRect.
 */
#include "tolvane/values/MatrixRect.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/IntGeometry.hpp"

#include <algorithm>

namespace tz {

using plat::checkedAdd;
using plat::checkedSubtract;

MatrixRect::MatrixRect(std::int64_t startColumn, std::int64_t endColumn, std::int64_t startRow,
                       std::int64_t endRow)
    : startColumn(startColumn)
    , endColumn(endColumn)
    , startRow(startRow)
    , endRow(endRow) {
    recomputeSize();
}

// The - 1 turns a length into an included end: x = 2 with width 3 ends at column 4. A width of 0
// ends at column 1, just before the start, which recomputeSize measures as 0 again.
MatrixRect MatrixRect::fromXYWidthHeight(std::int64_t x, std::int64_t y, std::int64_t width,
                                         std::int64_t height) {
    return MatrixRect(x, checkedSubtract<std::int64_t>(checkedAdd(x, width), 1), y,
                      checkedSubtract<std::int64_t>(checkedAdd(y, height), 1));
}

MatrixRect::MatrixRect(const MatrixCoordinate& origin, const MatrixSize& size)
    : MatrixRect(fromXYWidthHeight(origin.x, origin.y, size.width, size.height)) {}

// The + 1 counts both ends, so columns 1 to 2 give 2. An end further before its start gives a
// negative extent: 0 to -2 gives -1.
void MatrixRect::recomputeSize() {
    width_ = checkedAdd<std::int64_t>(checkedSubtract(endColumn, startColumn), 1);
    height_ = checkedAdd<std::int64_t>(checkedSubtract(endRow, startRow), 1);
    size_ = MatrixSize(width_, height_);
}

// Both ends of an axis shift by the same amount, so their distance is unchanged and no
// recomputeSize is needed.
void MatrixRect::moveBy(std::int64_t dx, std::int64_t dy) {
    startColumn = checkedAdd(startColumn, dx);
    endColumn = checkedAdd(endColumn, dx);
    startRow = checkedAdd(startRow, dy);
    endRow = checkedAdd(endRow, dy);
}

MatrixRect MatrixRect::rectMovedBy(std::int64_t dx, std::int64_t dy) const {
    MatrixRect moved = *this;
    moved.moveBy(dx, dy);
    return moved;
}

// The result is the bounding rectangle, gaps included: columns 0 to 1 with 4 to 5 become 0 to 5,
// width 6. Empty rectangles are not skipped, so one with columns 0 to -1 still pulls the start of
// 3 to 4 down to 0.
void MatrixRect::formUnion(const MatrixRect& other) {
    startColumn = std::min(startColumn, other.startColumn);
    startRow = std::min(startRow, other.startRow);
    endColumn = std::max(endColumn, other.endColumn);
    endRow = std::max(endRow, other.endRow);
    recomputeSize();
}

void MatrixRect::insetBy(std::int64_t dx, std::int64_t dy) {
    // Returning here also skips recomputeSize, so an inset of (0, 0) does not refresh an extent
    // left behind by a directly assigned bound.
    if (dx == 0 && dy == 0)
        return;
    // Each axis shrinks by twice its inset: columns 0 to 4 with dx 1 become 1 to 3, so width 5
    // becomes 3. Negative values grow the rectangle.
    startColumn = checkedAdd(startColumn, dx);
    startRow = checkedAdd(startRow, dy);
    endColumn = checkedSubtract(endColumn, dx);
    endRow = checkedSubtract(endRow, dy);
    recomputeSize();
}

MatrixRect MatrixRect::rectInsetedBy(std::int64_t dx, std::int64_t dy) const {
    MatrixRect inset = *this;
    inset.insetBy(dx, dy);
    return inset;
}

std::string MatrixRect::description() const {
    return "MatrixRect(" + plat::describe(width_) + " x " + plat::describe(height_) +
           ": startColumn: " + plat::describe(startColumn) +
           ", endColumn: " + plat::describe(endColumn) + ", startRow: " + plat::describe(startRow) +
           ", endRow: " + plat::describe(endRow) + "))";
}

// Past the last column it returns to the first and goes one row on: with columns 1 to 2, (2, 1) is
// followed by (1, 2). After the last cell the row is endRow_ + 1, which is what the end test looks
// for.
MatrixRect::Iterator& MatrixRect::Iterator::operator++() {
    current_.x = checkedAdd<std::int64_t>(current_.x, 1);
    if (current_.x > endColumn_) {
        current_.x = startColumn_;
        current_.y = checkedAdd<std::int64_t>(current_.y, 1);
    }
    return *this;
}

std::vector<MatrixCoordinate> MatrixCoordinateFactory::rectFilled(const MatrixCoordinate& origin,
                                                                  const IntSize& size) const {
    plat::precondition(size.width() >= 1 && size.height() >= 1,
                       "rectFilled needs a width and height of at least 1");
    std::vector<MatrixCoordinate> cells;
    for (std::int64_t row = 0; row < size.height(); ++row)
        for (std::int64_t column = 0; column < size.width(); ++column)
            cells.emplace_back(checkedAdd(origin.x, column), checkedAdd(origin.y, row));
    return cells;
}

std::vector<MatrixCoordinate> MatrixCoordinateFactory::rectStroked(const MatrixCoordinate& origin,
                                                                   const IntSize& size) const {
    plat::precondition(size.width() >= 1 && size.height() >= 1,
                       "rectStroked needs a width and height of at least 1");
    const std::int64_t w = size.width();
    const std::int64_t h = size.height();
    // Checking the far corner first bounds the plain additions below: origin.x + k never exceeds
    // lastColumn, so they cannot overflow.
    const std::int64_t lastColumn = checkedSubtract<std::int64_t>(checkedAdd(origin.x, w), 1);
    const std::int64_t lastRow = checkedSubtract<std::int64_t>(checkedAdd(origin.y, h), 1);
    std::vector<MatrixCoordinate> cells;
    for (std::int64_t k = 0; k < w; ++k)
        cells.emplace_back(origin.x + k, origin.y);
    // With a single row the first and last rows are the same, and going on would list its cells
    // twice.
    if (h == 1)
        return cells;
    // Both corner rows are excluded, so a 3 x 3 border has 3 + 2 + 3 = 8 cells; with h = 2 this
    // loop adds nothing.
    for (std::int64_t y = origin.y + 1; y < lastRow; ++y) {
        cells.emplace_back(origin.x, y);
        cells.emplace_back(lastColumn, y);
    }
    for (std::int64_t k = 0; k < w; ++k)
        cells.emplace_back(origin.x + k, lastRow);
    return cells;
}

} // namespace tz
