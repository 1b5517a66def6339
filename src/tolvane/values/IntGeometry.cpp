/*
 * Does the arithmetic for integer coordinates, sizes and rectangles through checked helpers.
 * IntSize converts between a linear index and a column and row, counting along each row first, and
 * the IntRect iterator visits its cells in that same order.
 */
#include "tolvane/values/IntGeometry.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"

namespace tz {

using plat::checkedAdd;
using plat::checkedDivide;
using plat::checkedMultiply;
using plat::checkedRemainder;
using plat::checkedSubtract;

IntCoordinate IntCoordinate::withOffset(std::int64_t dx, std::int64_t dy) const {
    return {checkedAdd(x_, dx), checkedAdd(y_, dy)};
}

IntCoordinate IntCoordinate::withOffset(std::int64_t dx, std::int64_t dy,
                                        std::int64_t wrapAroundWithColumnCount) const {
    const std::int64_t n = checkedAdd(x_, dx);
    const std::int64_t m = checkedAdd(y_, dy);
    // With 10 columns, (0, 3) moved by dx -1 becomes (9, 2); how far n lies below 0 does not
    // matter.
    if (n < 0)
        return {checkedSubtract<std::int64_t>(wrapAroundWithColumnCount, 1),
                checkedSubtract<std::int64_t>(m, 1)};
    if (n >= wrapAroundWithColumnCount)
        return {0, checkedAdd<std::int64_t>(m, 1)};
    return {n, m};
}

IntSize IntSize::fromWidthElementCount(std::int64_t width, std::int64_t elementCount) {
    plat::precondition(width != 0, "width must not be 0");
    // Adding width - 1 before dividing rounds up for a positive width: 9 elements in width 4 give
    // 12 / 4 = 3 rows, and 8 give 11 / 4 = 2.
    const std::int64_t rows =
        checkedDivide(checkedSubtract<std::int64_t>(checkedAdd(elementCount, width), 1), width);
    return {width, rows};
}

std::int64_t IntSize::count() const {
    return checkedMultiply(width_, height_);
}

IntCoordinate IntSize::coordinateForIndex(std::int64_t index) const {
    plat::precondition(width_ != 0, "width must not be 0");
    // The inverse of indexForCoordinate: in width 4, index 11 is column 3 of row 2, and 2 * 4 + 3
    // is 11 again.
    return {checkedRemainder(index, width_), checkedDivide(index, width_)};
}

std::int64_t IntSize::indexForCoordinate(const IntCoordinate& coordinate) const {
    return checkedAdd(checkedMultiply(coordinate.y(), width_), coordinate.x());
}

std::int64_t IntRect::width() const {
    // Both ends count, so columns 2 to 5 are 4 wide.
    return checkedAdd<std::int64_t>(checkedSubtract(endColumn_, startColumn_), 1);
}

std::int64_t IntRect::height() const {
    return checkedAdd<std::int64_t>(checkedSubtract(endRow_, startRow_), 1);
}

std::string IntRect::description() const {
    return "IntRect(" + plat::describe(width()) + " x " + plat::describe(height()) +
           ": startColumn: " + plat::describe(startColumn_) +
           ", endColumn: " + plat::describe(endColumn_) +
           ", startRow: " + plat::describe(startRow_) + ", endRow: " + plat::describe(endRow_) +
           "))";
}

// Steps one past endColumn before wrapping and one past endRow to finish, so both ends must lie
// below the 64-bit maximum.
IntRect::Iterator& IntRect::Iterator::operator++() {
    x_ = checkedAdd<std::int64_t>(x_, 1);
    if (x_ > endColumn_) {
        x_ = startColumn_;
        y_ = checkedAdd<std::int64_t>(y_, 1);
    }
    return *this;
}

} // namespace tz
