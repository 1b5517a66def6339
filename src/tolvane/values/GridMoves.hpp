#pragma once
// Shifting and rotating the content of a grid (Matrix or Datrix) in visible coordinates,
// through the grid's own access by coordinate, so that its counts stay right.

#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <cstdint>

namespace tz {

// Afterwards the cell (x, y) holds what was at (x - dx, y - dy), or fillElement where that
// lies outside. Cells are visited so that none is overwritten before it is read.
template <class Grid, class Fill>
void shiftCells(Grid& grid, std::int64_t dx, std::int64_t dy, const Fill& fillElement) {
    if (dx == 0 && dy == 0)
        return;
    const MatrixSize size = grid.size();
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;
    precondition(dx >= -w && dx <= w, "shift: dx must not exceed the width");
    precondition(dy >= -h && dy <= h, "shift: dy must not exceed the height");
    auto shiftRow = [&](std::int64_t y) {
        if (dx <= 0) {
            for (std::int64_t x = 0; x < w + dx; ++x)
                grid.set({x, y}, grid.get({x - dx, y - dy}));
            for (std::int64_t x = w + dx; x < w; ++x)
                grid.set({x, y}, fillElement);
        } else {
            for (std::int64_t x = w - 1; x >= dx; --x)
                grid.set({x, y}, grid.get({x - dx, y - dy}));
            for (std::int64_t x = 0; x < dx; ++x)
                grid.set({x, y}, fillElement);
        }
    };
    auto fillRow = [&](std::int64_t y) {
        for (std::int64_t x = 0; x < w; ++x)
            grid.set({x, y}, fillElement);
    };
    if (dy <= 0) {
        for (std::int64_t y = 0; y < h + dy; ++y)
            shiftRow(y);
        for (std::int64_t y = h + dy; y < h; ++y)
            fillRow(y);
    } else {
        for (std::int64_t y = h - 1; y >= dy; --y)
            shiftRow(y);
        for (std::int64_t y = 0; y < dy; ++y)
            fillRow(y);
    }
}

// Afterwards the cell (x, y) holds what was at ((x - dx) mod w, (y - dy) mod h), the modulo
// taken non-negative, so amounts of any size wrap.
template <class Grid>
void rotateCells(Grid& grid, std::int64_t dx, std::int64_t dy) {
    const MatrixSize size = grid.size();
    if ((dx == 0 && dy == 0) || size.height == 0 || size.width == 0)
        return;
    const Grid copy = grid;
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;
    auto wrap = [](std::int64_t value, std::int64_t modulus) {
        const std::int64_t r = value % modulus;
        return r < 0 ? r + modulus : r;
    };
    const std::int64_t sx = wrap(dx, w);
    const std::int64_t sy = wrap(dy, h);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            grid.set({x, y}, copy.get({(x + w - sx) % w, (y + h - sy) % h}));
}

} // namespace tz
