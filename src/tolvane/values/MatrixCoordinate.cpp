/*
 * Computes grid cells reached from a given cell by a step or an offset. Functions returning a
 * plain coordinate apply no grid limits and may give negative values, while those returning an
 * optional answer nothing when the target leaves the grid. The four named directions all go
 * through the sized coordinateTo, so its limits hold for each of them, and the in-place moves
 * assign the result of their const counterparts.
 */
#include "tolvane/values/MatrixCoordinate.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace tz {

using plat::checkedAdd;
using plat::checkedMultiply;
using plat::checkedSubtract;

// (1, 2) in a width of 3 gives 2 * 3 + 1 = 7. The coordinate is not tested against the size: (4,
// 0) gives 4, the same index as (1, 1), so callers needing a unique index must stay within the
// width.
std::int64_t MatrixCoordinate::position(const MatrixSize& matrixSize) const {
    return checkedAdd(checkedMultiply(y, matrixSize.width), x);
}

MatrixCoordinate MatrixCoordinate::coordinateMovedByTo(std::int64_t dx, std::int64_t dy) const {
    return {checkedAdd(x, dx), checkedAdd(y, dy)};
}

// Only y is relative here; x is replaced. This suits a jump to the start of another row: (5, 2)
// with newX 0 and dy 1 becomes (0, 3).
MatrixCoordinate MatrixCoordinate::coordinateMovedByToX(std::int64_t newX, std::int64_t dy) const {
    return {newX, checkedAdd(y, dy)};
}

// The counterpart for columns: x is relative and y is replaced, so (5, 2) with dx 1 and newY 0
// becomes (6, 0).
MatrixCoordinate MatrixCoordinate::coordinateMovedByToY(std::int64_t dx, std::int64_t newY) const {
    return {checkedAdd(x, dx), newY};
}

void MatrixCoordinate::moveByTo(std::int64_t dx, std::int64_t dy) {
    *this = coordinateMovedByTo(dx, dy);
}

void MatrixCoordinate::moveByToX(std::int64_t newX, std::int64_t dy) {
    *this = coordinateMovedByToX(newX, dy);
}

void MatrixCoordinate::moveByToY(std::int64_t dx, std::int64_t newY) {
    *this = coordinateMovedByToY(dx, newY);
}

// Without a size only the lower limit of 0 applies, so a step up or right can go as far as the
// integer range allows.
std::optional<MatrixCoordinate> MatrixCoordinate::coordinateTo(Direction direction,
                                                               std::int64_t delta) const {
    return coordinateTo(direction, delta, std::nullopt);
}

std::optional<MatrixCoordinate>
MatrixCoordinate::coordinateTo(Direction direction, std::int64_t delta,
                               const std::optional<MatrixSize>& matrixSize) const {
    // Starting from a copy keeps the axis that the direction does not touch. A negative delta
    // steps the opposite way, so up by -1 equals down by 1.
    MatrixCoordinate moved = *this;
    switch (direction) {
    case Direction::up:
        moved.y = checkedAdd(y, delta);
        break;
    case Direction::left:
        moved.x = checkedSubtract(x, delta);
        break;
    case Direction::down:
        moved.y = checkedSubtract(y, delta);
        break;
    case Direction::right:
        moved.x = checkedAdd(x, delta);
        break;
    }
    // Tested with or without a size: from (2, 0), down by 1 reaches y = -1 and yields nothing.
    if (moved.x < 0 || moved.y < 0)
        return std::nullopt;
    // Width and height are exclusive limits, so x = 3 is already outside a width of 3.
    if (matrixSize && (moved.x >= matrixSize->width || moved.y >= matrixSize->height))
        return std::nullopt;
    return moved;
}

std::optional<MatrixCoordinate> MatrixCoordinate::up(std::int64_t delta) const {
    return coordinateTo(Direction::up, delta, std::nullopt);
}

std::optional<MatrixCoordinate>
MatrixCoordinate::up(std::int64_t delta, const std::optional<MatrixSize>& matrixSize) const {
    return coordinateTo(Direction::up, delta, matrixSize);
}

std::optional<MatrixCoordinate> MatrixCoordinate::left(std::int64_t delta) const {
    return coordinateTo(Direction::left, delta, std::nullopt);
}

std::optional<MatrixCoordinate>
MatrixCoordinate::left(std::int64_t delta, const std::optional<MatrixSize>& matrixSize) const {
    return coordinateTo(Direction::left, delta, matrixSize);
}

std::optional<MatrixCoordinate> MatrixCoordinate::down(std::int64_t delta) const {
    return coordinateTo(Direction::down, delta, std::nullopt);
}

// The size matters even though y shrinks: from y = 5 in a height of 3, down by 1 reaches 4, which
// is still outside and yields nothing.
std::optional<MatrixCoordinate>
MatrixCoordinate::down(std::int64_t delta, const std::optional<MatrixSize>& matrixSize) const {
    return coordinateTo(Direction::down, delta, matrixSize);
}

std::optional<MatrixCoordinate> MatrixCoordinate::right(std::int64_t delta) const {
    return coordinateTo(Direction::right, delta, std::nullopt);
}

std::optional<MatrixCoordinate>
MatrixCoordinate::right(std::int64_t delta, const std::optional<MatrixSize>& matrixSize) const {
    return coordinateTo(Direction::right, delta, matrixSize);
}

std::optional<MatrixCoordinate> MatrixCoordinate::coordinateMovedBy(std::int64_t dx,
                                                                    std::int64_t dy) const {
    return coordinateMovedBy(dx, dy, std::nullopt, std::nullopt);
}

std::optional<MatrixCoordinate>
MatrixCoordinate::coordinateMovedBy(std::int64_t dx, std::int64_t dy,
                                    const std::optional<MatrixSize>& matrixSize,
                                    std::optional<std::int64_t> totalCount) const {
    // Each axis is tested before the next is computed, so a negative x yields nothing even where
    // the sum for y would overflow.
    const std::int64_t movedX = checkedAdd(x, dx);
    if (movedX < 0)
        return std::nullopt;
    const std::int64_t movedY = checkedAdd(y, dy);
    if (movedY < 0)
        return std::nullopt;
    if (matrixSize) {
        if (movedX >= matrixSize->width || movedY >= matrixSize->height)
            return std::nullopt;
        // Handles a last row that is only partly filled: with width 3 and a total of 5, (1, 1) has
        // index 4 and passes, while (2, 1) has index 5 and yields nothing. The column test must
        // come first, or an x past the width would count as a cell of a later row.
        if (totalCount &&
            checkedAdd(checkedMultiply(movedY, matrixSize->width), movedX) >= *totalCount)
            return std::nullopt;
    }
    return MatrixCoordinate{movedX, movedY};
}

std::string MatrixCoordinate::description() const {
    return "MatrixCoordinate(" + plat::describe(x) + ", " + plat::describe(y) + ")";
}

std::string MatrixCoordinate::desc() const {
    return plat::describe(x) + "_" + plat::describe(y);
}

// Adds each axis separately with no grid limits, so (1, 2) + (3, -4) gives (4, -2).
MatrixCoordinate operator+(const MatrixCoordinate& a, const MatrixCoordinate& b) {
    return {checkedAdd(a.x, b.x), checkedAdd(a.y, b.y)};
}

} // namespace tz
