/*
 * Works out how whole tiles fill a frame and where each cell's rectangle lies. fromFrameSize does
 * the arithmetic; the minimum and maximum variants first try the optimal tile through it and, when
 * the cell count misses the limit, derive a square tile and call it again. The rect methods turn
 * cells into points measured from origin.
 */
#include "tolvane/values/TileMatrixDescription.hpp"

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

#include <algorithm>
#include <cmath>

namespace tz {

namespace {

// A floor or ceiling taken to an Int; infinite, NaN or out-of-range values stop.
std::int64_t toInt(double value) {
    // The upper bound, 2^63, is excluded because the largest Int has no exact double. The negated
    // test also catches NaN, which fails both comparisons.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        fatal("Double value cannot be converted to Int: it is infinite, NaN or out of range");
    return static_cast<std::int64_t>(value);
}

double toDouble(std::int64_t value) {
    return static_cast<double>(value);
}

} // namespace

TileMatrixDescription TileMatrixDescription::fromFrameSize(const plat::CGSize& frameSize,
                                                           const plat::CGSize& tileSize,
                                                           TilePlacement tilePlacement) {
    const double tw = tileSize.width;
    const double th = tileSize.height;
    precondition(tw > 0 && th > 0, "a tile needs a width and height above 0");
    // Raising a small frame to one tile keeps columns and rows at 1 or more, so enlargeTiles never
    // divides by 0. A 30-point width with 48-point tiles counts as 48.
    const double w = std::max(frameSize.width, tw);
    const double h = std::max(frameSize.height, th);
    const std::int64_t columns = toInt(std::floor(w / tw));
    const std::int64_t rows = toInt(std::floor(h / th));
    const double lx = w - toDouble(columns) * tw;
    const double ly = h - toDouble(rows) * th;
    TileMatrixDescription grid{MatrixSize(columns, rows), plat::CGPoint{0, 0}, tileSize};
    // A 1000 by 700 frame with 48-point tiles gives 20 by 14 cells and leaves lx 40, ly 28:
    // centered puts the origin at (20, 14), enlargeTiles grows the tiles to 50 by 50.
    switch (tilePlacement) {
    case TilePlacement::enlargeTiles:
        grid.tileSize = plat::CGSize{tw + lx / toDouble(columns), th + ly / toDouble(rows)};
        break;
    case TilePlacement::centered:
        grid.origin = plat::CGPoint{lx / 2, ly / 2};
        break;
    case TilePlacement::topLeft:
        grid.origin = plat::CGPoint{0, ly};
        break;
    case TilePlacement::bottomLeft:
        break;
    case TilePlacement::bottomRight:
        grid.origin = plat::CGPoint{lx, 0};
        break;
    case TilePlacement::topRight:
        grid.origin = plat::CGPoint{lx, ly};
        break;
    }
    return grid;
}

TileMatrixDescription TileMatrixDescription::fromFrameSizeMin(const plat::CGSize& frameSize,
                                                              const MatrixSize& minMatrixSize,
                                                              const plat::CGSize& optimalTileSize,
                                                              TilePlacement tilePlacement) {
    const TileMatrixDescription optimal = fromFrameSize(frameSize, optimalTileSize, tilePlacement);
    if (optimal.matrixSize.width >= minMatrixSize.width &&
        optimal.matrixSize.height >= minMatrixSize.height)
        return optimal;
    // The smaller quotient satisfies both minimums: 1000 by 700 with at least 25 by 10 cells gives
    // min(40, 70) = 40, hence 25 by 17 cells.
    double side = std::min(frameSize.width / toDouble(minMatrixSize.width),
                           frameSize.height / toDouble(minMatrixSize.height));
    // The quotient can round a hair above the exact side (800 / 83), which would leave the grid
    // one column short of the minimum.
    for (int i = 0; i < 16 && side > 0 &&
                    (std::floor(frameSize.width / side) < toDouble(minMatrixSize.width) ||
                     std::floor(frameSize.height / side) < toDouble(minMatrixSize.height));
         ++i)
        side = std::nextafter(side, 0.0);
    return fromFrameSize(frameSize, plat::CGSize{side, side}, tilePlacement);
}

TileMatrixDescription TileMatrixDescription::fromFrameSizeMax(const plat::CGSize& frameSize,
                                                              const MatrixSize& maxMatrixSize,
                                                              const plat::CGSize& optimalTileSize,
                                                              TilePlacement tilePlacement) {
    const TileMatrixDescription optimal = fromFrameSize(frameSize, optimalTileSize, tilePlacement);
    if (optimal.matrixSize.width <= maxMatrixSize.width &&
        optimal.matrixSize.height <= maxMatrixSize.height)
        return optimal;
    // The larger quotient keeps both counts within the limit: 1000 by 700 with at most 10 by 10
    // cells gives max(100, 70) = 100, hence 10 by 7.
    const double side = std::max(frameSize.width / toDouble(maxMatrixSize.width),
                                 frameSize.height / toDouble(maxMatrixSize.height));
    return fromFrameSize(frameSize, plat::CGSize{side, side}, tilePlacement);
}

// Flips the row, as y grows upward: of 14 rows, row 0 lies 13 tiles above origin. The rounding
// leaves no gaps but neighbours may overlap: 33.3-point columns from 0 start at 0 and 33, each 34
// wide.
plat::CGRect TileMatrixDescription::rect(const MatrixCoordinate& cell) const {
    const std::int64_t fromBottom =
        plat::checkedSubtract(plat::checkedSubtract<std::int64_t>(matrixSize.height, 1), cell.y);
    return plat::CGRect(std::floor(origin.x + tileSize.width * toDouble(cell.x)),
                        std::floor(origin.y + tileSize.height * toDouble(fromBottom)),
                        std::ceil(tileSize.width), std::ceil(tileSize.height));
}

// endRow is taken as the block's last row and sets the lower edge. The size is rounded once for
// the block, so two 33.3-point columns are 67 wide, not 68.
plat::CGRect TileMatrixDescription::rect(const MatrixRect& cells) const {
    const std::int64_t fromBottom = plat::checkedSubtract(
        plat::checkedSubtract<std::int64_t>(matrixSize.height, 1), cells.endRow);
    return plat::CGRect(std::floor(origin.x + tileSize.width * toDouble(cells.startColumn)),
                        std::floor(origin.y + tileSize.height * toDouble(fromBottom)),
                        std::ceil(tileSize.width * toDouble(cells.size().width)),
                        std::ceil(tileSize.height * toDouble(cells.size().height)));
}

// The covered area stays the same: cell (x, y) becomes the four cells from (2x, 2y) to (2x + 1, 2y
// + 1).
TileMatrixDescription TileMatrixDescription::tileMatrixDescriptionQuaded() const {
    return {matrixSize * 2, origin, plat::CGSize{tileSize.width / 2, tileSize.height / 2}};
}

std::string TileMatrixDescription::description() const {
    return "TileMatrixDescription(" + plat::describe(matrixSize.width) + " * " +
           plat::describe(matrixSize.height) + ", origin=" + plat::describe(origin) +
           ", tileSize=" + plat::describe(tileSize) + ")";
}

} // namespace tz
