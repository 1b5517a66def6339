// The cell visiting orders of MatrixSize.

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

namespace tz {

using plat::checkedMultiply;

namespace {

using Direction = MatrixCoordinate::Direction;

// Checks the sides and forms the cell count, which must fit in an Int.
std::int64_t cellCount(const MatrixSize& size) {
    // The signs are tested before the product is formed, since two negative sides would give a
    // positive count: -2 by -3 makes 6 and would pass for a grid of six cells.
    precondition(size.width >= 0 && size.height >= 0, "a grid size must not be negative");
    return checkedMultiply(size.width, size.height);
}

// Stands for the order of a grid without cells. Each order leaves through here when the count is
// 0, so the code after that test may take width and height as at least 1 and divide by them.
CoordinateIterator finished() {
    return CoordinateIterator();
}

// Top means the largest y here, as startLine puts topRight at maxX, maxY. The spiral's own top
// bound is the smallest y, so the two must not be mixed.
enum class Corner { topRight, topLeft, bottomLeft, bottomRight };
constexpr std::array<Corner, 4> allCorners{Corner::topRight, Corner::topLeft, Corner::bottomLeft,
                                           Corner::bottomRight};

} // namespace

CoordinateIterator MatrixSize::coordinateIterator() const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    // Column and row counted along, without a division per cell.
    const std::int64_t w = width, h = height;
    // The closure keeps just the next position. After the last cell x wraps to 0 and y becomes h,
    // which the test at the start of the next call takes as the end. A 2 by 2 grid yields (0,0),
    // (1,0), (0,1), (1,1).
    return CoordinateIterator([w, h, x = std::int64_t{0},
                               y = std::int64_t{0}]() mutable -> std::optional<MatrixCoordinate> {
        if (y >= h)
            return std::nullopt;
        const MatrixCoordinate cell{x, y};
        if (++x == w) {
            x = 0;
            ++y;
        }
        return cell;
    });
}

// Yields the given coordinates in their own order, as many as the grid has cells. Surplus entries
// are never reached, and the entries are not compared with the grid's bounds.
CoordinateIterator
MatrixSize::coordinateIterator_array(std::vector<MatrixCoordinate> coordinates) const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    // Copying the closure copies a pointer and not the list. The list is const, so copies can
    // share it while each counts with its own i.
    auto shared = std::make_shared<const std::vector<MatrixCoordinate>>(std::move(coordinates));
    return CoordinateIterator(
        [shared, count, i = std::int64_t{0}]() mutable -> std::optional<MatrixCoordinate> {
            if (i >= count)
                return std::nullopt;
            // Checked at each step and not up front, so a list that is too short fails only once
            // the first absent entry is asked for.
            precondition(static_cast<std::uint64_t>(i) < shared->size(),
                         "coordinateIterator_array: the array holds fewer coordinates than cells");
            return (*shared)[static_cast<std::size_t>(i++)];
        });
}

// Shuffles the numbers of all cells before the first one is yielded, which costs one 64-bit
// integer per cell but visits each cell exactly once. The order is fixed at this call, so a copied
// iterator repeats it.
CoordinateIterator MatrixSize::coordinateIterator_randomPrecalculated() const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    std::vector<std::int64_t> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), std::int64_t{0});
    plat::shuffle(indices, plat::systemRandom());
    auto shared = std::make_shared<const std::vector<std::int64_t>>(std::move(indices));
    const std::int64_t w = width;
    return CoordinateIterator(
        [shared, w, i = std::size_t{0}]() mutable -> std::optional<MatrixCoordinate> {
            if (i >= shared->size())
                return std::nullopt;
            const std::int64_t v = (*shared)[i++];
            // The inverse of v = y * w + x: with w = 3, number 5 becomes column 2, row 1.
            return MatrixCoordinate{v % w, v / w};
        });
}

// Makes s passes over the grid. Pass p takes the cells whose column equals p + row modulo s, so
// each cell belongs to exactly one pass. A 3 by 2 grid with step 2 yields (0,0), (2,0), (1,1) in
// pass 0 and (1,0), (0,1), (2,1) in pass 1.
CoordinateIterator MatrixSize::coordinateIterator_checkered(std::int64_t step) const {
    precondition(step >= 1, "coordinateIterator_checkered needs a step of at least 1");
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    // Limiting the step to the width bounds the number of passes, and it gives every row of every
    // pass at least one cell, because the starting column is below s.
    const std::int64_t s = std::min(step, width);
    if (s == 1)
        return coordinateIterator();
    struct State {
        std::int64_t pass = 0;
        std::int64_t row = 0;
        std::int64_t column = 0;
    };
    const std::int64_t w = width;
    const std::int64_t h = height;
    return CoordinateIterator(
        [w, h, s, state = State{}]() mutable -> std::optional<MatrixCoordinate> {
            // Moving on to another row or pass yields no cell by itself, so the loop goes round
            // until it finds one or the passes run out.
            while (state.pass < s) {
                if (state.row >= h) {
                    ++state.pass;
                    state.row = 0;
                    state.column = state.pass % s;
                    continue;
                }
                if (state.column >= w) {
                    ++state.row;
                    // The start shifts by one column per row, which gives the diagonal pattern;
                    // the remainder brings it back below s.
                    state.column = (state.pass + state.row) % s;
                    continue;
                }
                const MatrixCoordinate cell{state.column, state.row};
                state.column += s; // below 2 * w, which cannot overflow
                return cell;
            }
            return std::nullopt;
        });
}

// Walks inwards from the starting cell, one step per call. The four bounds enclose the cells still
// to be visited; at each turn the side just walked is cut off by moving its bound inwards by one.
CoordinateIterator MatrixSize::coordinateIterator_spiral(bool counterClockwise) const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    // A single cell needs its own iterator: the general walk would step to y = 1 on the second
    // call, miss the bound at 0 and never end.
    if (count == 1)
        return CoordinateIterator([first = true]() mutable -> std::optional<MatrixCoordinate> {
            if (!first)
                return std::nullopt;
            first = false;
            return MatrixCoordinate::zero;
        });
    enum class Heading { increasingX, increasingY, decreasingX, decreasingY };
    struct State {
        MatrixCoordinate cell;
        std::int64_t top = 0;
        std::int64_t left = 0;
        std::int64_t bottom = 0;
        std::int64_t right = 0;
        Heading heading = Heading::increasingX;
        bool first = true;
        bool done = false;
    };
    State start;
    start.bottom = height - 1;
    start.right = width - 1;
    // The first leg must have room for a step. A single column can only go along y and a single
    // row only along x, whatever turn was asked for.
    if (width == 1 || (height != 1 && counterClockwise))
        start.heading = Heading::increasingY;
    return CoordinateIterator(
        [counterClockwise, s = start]() mutable -> std::optional<MatrixCoordinate> {
            if (s.first) {
                s.first = false;
                return s.cell;
            }
            if (s.done)
                return std::nullopt;
            // Comparing for equality is enough, because the walk moves by one and no leg is begun
            // unless its first step lies within the bounds.
            bool atBound = false;
            switch (s.heading) {
            case Heading::increasingX:
                ++s.cell.x;
                atBound = s.cell.x == s.right;
                break;
            case Heading::decreasingX:
                --s.cell.x;
                atBound = s.cell.x == s.left;
                break;
            case Heading::increasingY:
                ++s.cell.y;
                atBound = s.cell.y == s.bottom;
                break;
            case Heading::decreasingY:
                --s.cell.y;
                atBound = s.cell.y == s.top;
                break;
            }
            // A clockwise 3 by 2 walk reaches (2,0), turns towards larger y and raises top to 1.
            // At (2,1) it turns back along x and lowers right to 1.
            if (atBound) {
                switch (s.heading) {
                case Heading::increasingX:
                    if (counterClockwise) {
                        s.heading = Heading::decreasingY;
                        --s.bottom;
                    } else {
                        s.heading = Heading::increasingY;
                        ++s.top;
                    }
                    break;
                case Heading::increasingY:
                    if (counterClockwise) {
                        s.heading = Heading::increasingX;
                        ++s.left;
                    } else {
                        s.heading = Heading::decreasingX;
                        --s.right;
                    }
                    break;
                case Heading::decreasingX:
                    if (counterClockwise) {
                        s.heading = Heading::increasingY;
                        ++s.top;
                    } else {
                        s.heading = Heading::decreasingY;
                        --s.bottom;
                    }
                    break;
                case Heading::decreasingY:
                    if (counterClockwise) {
                        s.heading = Heading::decreasingX;
                        --s.right;
                    } else {
                        s.heading = Heading::increasingX;
                        ++s.left;
                    }
                    break;
                }
                // Looks one step ahead in the new heading, after the bound has moved. If that step
                // leaves the remaining area, the present cell is the last: it is still returned,
                // and the next call ends the walk. In the 3 by 2 case this happens at (0,1), where
                // y - 1 = 0 is below top = 1.
                switch (s.heading) {
                case Heading::increasingX:
                    s.done = s.cell.x + 1 > s.right;
                    break;
                case Heading::decreasingX:
                    s.done = s.cell.x - 1 < s.left;
                    break;
                case Heading::increasingY:
                    s.done = s.cell.y + 1 > s.bottom;
                    break;
                case Heading::decreasingY:
                    s.done = s.cell.y - 1 < s.top;
                    break;
                }
            }
            return s.cell;
        });
}

// Runs along rows, or columns when vertical, reversing on every odd one so that consecutive cells
// are always neighbours. With w = 3, index 2 gives (2,0) and index 3 gives (2,1), directly beside
// it.
CoordinateIterator MatrixSize::coordinateIterator_snake(bool vertical) const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    const std::int64_t w = width;
    const std::int64_t h = height;
    return CoordinateIterator(
        [w, h, count, vertical, i = std::int64_t{0}]() mutable -> std::optional<MatrixCoordinate> {
            if (i >= count)
                return std::nullopt;
            MatrixCoordinate cell;
            if (vertical) {
                cell.x = i / h;
                const std::int64_t along = i % h;
                cell.y = cell.x % 2 == 0 ? along : h - 1 - along;
            } else {
                cell.y = i / w;
                const std::int64_t along = i % w;
                cell.x = cell.y % 2 == 0 ? along : w - 1 - along;
            }
            ++i;
            return cell;
        });
}

// Peels the grid line by line: each line is a whole outer row or column of the remaining
// rectangle, walked from a random corner. Later corners are drawn during the iteration, so copies
// of one iterator can part ways after the current line.
CoordinateIterator MatrixSize::coordinateIterator_randomOuterLine() const {
    const std::int64_t count = cellCount(*this);
    if (count == 0)
        return finished();
    struct State {
        MatrixSize size;
        std::int64_t minX = 0;
        std::int64_t maxX = 0;
        std::int64_t minY = 0;
        std::int64_t maxY = 0;
        std::optional<MatrixCoordinate> current;
        Direction heading = Direction::up;
        // Drawn once per iterator. When set, lines from the two right corners always run left
        // along a row, so maxX never shrinks.
        bool preference = false;

        // Needs a rectangle that is not empty. The new line is cut from the bounds at once, before
        // it is walked, so the bounds describe what remains after it. In a 3 by 2 grid, topRight
        // heading down starts at (2,1), lowers maxX to 1 and leaves a 2 by 2 rectangle.
        void startLine() {
            auto& random = plat::systemRandom();
            const Corner corner = *plat::randomElement(allCorners, random);
            const bool b = plat::randomBool(random);
            switch (corner) {
            case Corner::topRight:
                current = MatrixCoordinate{maxX, maxY};
                if (b && !preference) {
                    heading = Direction::down;
                    --maxX;
                } else {
                    heading = Direction::left;
                    --maxY;
                }
                break;
            case Corner::topLeft:
                current = MatrixCoordinate{minX, maxY};
                if (b) {
                    heading = Direction::down;
                    ++minX;
                } else {
                    heading = Direction::right;
                    --maxY;
                }
                break;
            case Corner::bottomLeft:
                current = MatrixCoordinate{minX, minY};
                if (b) {
                    heading = Direction::up;
                    ++minX;
                } else {
                    heading = Direction::right;
                    ++minY;
                }
                break;
            case Corner::bottomRight:
                current = MatrixCoordinate{maxX, minY};
                if (b && !preference) {
                    heading = Direction::up;
                    --maxX;
                } else {
                    heading = Direction::left;
                    ++minY;
                }
                break;
            }
        }

        // Tests only the bound that the line runs towards. startLine moved a bound across the line
        // instead, so this one still marks the line's true end.
        bool beyondRemainingArea(const MatrixCoordinate& cell) const {
            switch (heading) {
            case Direction::up:
                return cell.y == maxY + 1;
            case Direction::left:
                return cell.x == minX - 1;
            case Direction::down:
                return cell.y == minY - 1;
            case Direction::right:
                return cell.x == maxX + 1;
            }
            return true;
        }
    };
    State start;
    start.size = *this;
    start.maxX = width - 1;
    start.maxY = height - 1;
    start.preference = plat::randomBool(plat::systemRandom());
    start.startLine();
    return CoordinateIterator([s = start]() mutable -> std::optional<MatrixCoordinate> {
        if (!s.current)
            return std::nullopt;
        const MatrixCoordinate result = *s.current;
        const auto moved = result.coordinateTo(s.heading, 1, s.size);
        // The next cell is worked out before the present one is returned. A line ends at the edge
        // of the grid or where an earlier line was cut off.
        if (!moved || s.beyondRemainingArea(*moved)) {
            // The bounds already exclude the finished line, so an empty rectangle means that
            // result is the last cell. Clearing current makes the next call end.
            if (s.maxY >= s.minY && s.maxX >= s.minX)
                s.startLine();
            else
                s.current.reset();
        } else {
            s.current = moved;
        }
        return result;
    });
}

} // namespace tz
