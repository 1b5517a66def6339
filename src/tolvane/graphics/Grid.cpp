/*
 * Maps between positions on a plane and the integer tiles of a regular layout. Both directions
 * rest on one period per axis, the tile length plus its spacing: going from tile to rectangle
 * multiplies the index by the period, going from position to tile floors position / period and
 * compares the remainder with the tile length to tell tile from gap. The translation is added in
 * the first direction and subtracted in the second. The lookups check their inputs and periods
 * before flooring, since a bad value stops the program there instead of yielding a wrong index.
 */
#include "tolvane/graphics/Grid.hpp"

#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

void requireFinite(plat::CGFloat value, const char* what) {
    if (!std::isfinite(value))
        fatal(std::string("Grid: ") + what + " must be finite, not " + plat::describe(value));
}

// Written as !(period > 0) so that NaN is refused along with zero and negative values. The callers
// divide by the period next, and their remainder test needs it positive.
void requirePeriod(plat::CGFloat period, const char* axis) {
    if (!(period > 0) || !std::isfinite(period))
        fatal(std::string("Grid: the tile plus spacing must be positive ") + axis + ", not " +
              plat::describe(period));
}

// floor(value) as an integer; a result outside the 64-bit range stops.
std::int64_t floored(plat::CGFloat value) {
    const plat::CGFloat f = std::floor(value);
    // The bounds are -2^63, which fits, and 2^63, which does not, hence >= below and < above.
    // Casting a value outside them would be undefined behaviour. NaN fails both comparisons and
    // stops here too.
    if (!(f >= -9.2233720368547758e18 && f < 9.2233720368547758e18))
        fatal("Grid: the tile index " + plat::describe(f) + " does not fit a 64-bit integer");
    return static_cast<std::int64_t>(f);
}

// The periods that hold the two ends of a stretch along one axis, and whether each end lies on the
// tile of its period or in the spacing behind it.
struct AxisEnds {
    std::int64_t first, last;
    bool firstOnTile, lastOnTile;
};

// With a tile of 10 and a period of 12, start 11 and length 5 give end 16: first is 0 and off its
// tile (11 is not below 10), last is 1 and on its tile (16 - 12 = 4).
AxisEnds axisEnds(plat::CGFloat start, plat::CGFloat length, plat::CGFloat period,
                  plat::CGFloat tile) {
    const plat::CGFloat end = start + length;
    // Two finite numbers can still add up to infinity, so the sum needs its own check.
    requireFinite(end, "the rectangle's end");
    const std::int64_t first = floored(start / period);
    const std::int64_t last = floored(end / period);
    // The comparison is strict: a remainder equal to the tile length is already the first position
    // of the spacing.
    return {first, last, start - static_cast<plat::CGFloat>(first) * period < tile,
            end - static_cast<plat::CGFloat>(last) * period < tile};
}

// Counts whole periods, then one more tile when the rest holds a tile without its spacing. With a
// tile of 10 and a period of 12, length 34 gives n = 2 and a rest of 10, so 3 fit; length 33
// leaves 9, so 2 fit.
std::int64_t fitting(plat::CGFloat length, plat::CGFloat period, plat::CGFloat tile) {
    const std::int64_t n = floored(length / period);
    return length - static_cast<plat::CGFloat>(n) * period < tile
               ? n
               : plat::checkedAdd(n, std::int64_t{1});
}

} // namespace

std::string GridHitArea::description() const {
    return (kind == Kind::tile ? "tile(" : "spacing(") + std::to_string(index) + ")";
}

Grid::Grid(plat::CGSize tileSize, plat::CGSize tileSpacing, plat::NSEdgeInsets tilePadding,
           plat::CGPoint translation)
    : tileSize_(tileSize)
    , tileSpacing_(tileSpacing)
    , tilePadding_(tilePadding)
    , translation_(translation) {}

Grid Grid::fromInnerTileSize(plat::CGSize innerTileSize, plat::CGSize tileSpacing,
                             plat::NSEdgeInsets tilePadding, plat::CGPoint translation) {
    // Left and right widen the tile, top and bottom heighten it; innerRectForCoordinate subtracts
    // the same sums, which gives back the inner size.
    return Grid({innerTileSize.width + tilePadding.left + tilePadding.right,
                 innerTileSize.height + tilePadding.top + tilePadding.bottom},
                tileSpacing, tilePadding, translation);
}

plat::CGFloat Grid::columnPeriod() const {
    return tileSize_.width + tileSpacing_.width;
}

plat::CGFloat Grid::rowPeriod() const {
    return tileSize_.height + tileSpacing_.height;
}

plat::CGRect Grid::rect(const MatrixSize& matrixSize) const {
    // One spacing is taken off because the last tile has none behind it: 3 columns of 10 with
    // spacing 2 give 3 · 12 - 2 = 34.
    return plat::CGRect(
        translation_.x, translation_.y,
        columnPeriod() * static_cast<plat::CGFloat>(matrixSize.width) - tileSpacing_.width,
        rowPeriod() * static_cast<plat::CGFloat>(matrixSize.height) - tileSpacing_.height);
}

plat::CGRect Grid::rectForCoordinate(const MatrixCoordinate& coordinate) const {
    return plat::CGRect(columnPeriod() * static_cast<plat::CGFloat>(coordinate.x) + translation_.x,
                        rowPeriod() * static_cast<plat::CGFloat>(coordinate.y) + translation_.y,
                        tileSize_.width, tileSize_.height);
}

plat::CGRect Grid::innerRectForCoordinate(const MatrixCoordinate& coordinate) const {
    return plat::CGRect(columnPeriod() * static_cast<plat::CGFloat>(coordinate.x) +
                            tilePadding_.left + translation_.x,
                        rowPeriod() * static_cast<plat::CGFloat>(coordinate.y) + tilePadding_.top +
                            translation_.y,
                        tileSize_.width - (tilePadding_.left + tilePadding_.right),
                        tileSize_.height - (tilePadding_.top + tilePadding_.bottom));
}

std::optional<MatrixCoordinate> Grid::coordinateForPoint(const plat::CGPoint& point) const {
    requireFinite(point.x, "the point");
    requireFinite(point.y, "the point");
    requirePeriod(columnPeriod(), "in width");
    requirePeriod(rowPeriod(), "in height");
    const plat::CGFloat x = point.x - translation_.x;
    const plat::CGFloat y = point.y - translation_.y;
    requireFinite(x, "the point less the translation");
    requireFinite(y, "the point less the translation");
    // Flooring, unlike truncation, keeps positions before the origin in their own tiles. With a
    // tile of 10 and a period of 12, x = -5 gives column -1, which covers -12 up to -2, so it is a
    // hit; x = -1 gives the same column but lies in its gap.
    const std::int64_t column = floored(x / columnPeriod());
    if (!(x < static_cast<plat::CGFloat>(column) * columnPeriod() + tileSize_.width))
        return std::nullopt;
    const std::int64_t row = floored(y / rowPeriod());
    if (!(y < static_cast<plat::CGFloat>(row) * rowPeriod() + tileSize_.height))
        return std::nullopt;
    return MatrixCoordinate(column, row);
}

// The position is taken relative to the start of tile 0, so a caller with a translated grid
// subtracts the translation first. For length 10 and spacing 2, position 11 gives spacing(0) and
// 25 gives tile(2).
GridHitArea Grid::hitTest(plat::CGFloat position, plat::CGFloat tileLength,
                          plat::CGFloat tileSpacing) {
    requireFinite(position, "the position");
    requireFinite(tileLength, "the tile length");
    requireFinite(tileSpacing, "the tile spacing");
    const plat::CGFloat period = tileLength + tileSpacing;
    requirePeriod(period, "along the axis");
    const std::int64_t n = floored(position / period);
    if (position - static_cast<plat::CGFloat>(n) * period < tileLength)
        return GridHitArea::tile(n);
    return GridHitArea::spacing(n);
}

std::int64_t Grid::numberOfColumnsThatFitIntoWidth(plat::CGFloat width) const {
    requireFinite(width, "the width");
    // Decided before the period is checked, so an empty width gives 0 even for a grid whose period
    // would stop the program.
    if (width <= 0)
        return 0;
    requirePeriod(columnPeriod(), "in width");
    return fitting(width, columnPeriod(), tileSize_.width);
}

std::pair<std::int64_t, std::int64_t>
Grid::numberOfRowsAndColumnsThatFitIntoSize(const plat::CGSize& size) const {
    requireFinite(size.width, "the width");
    requireFinite(size.height, "the height");
    if (size.width <= 0 || size.height <= 0)
        return {0, 0};
    requirePeriod(columnPeriod(), "in width");
    requirePeriod(rowPeriod(), "in height");
    return {fitting(size.width, columnPeriod(), tileSize_.width),
            fitting(size.height, rowPeriod(), tileSize_.height)};
}

std::optional<MatrixRect> Grid::extendOfRect(const plat::CGRect& rect) const {
    requireFinite(rect.origin.x, "the rectangle");
    requireFinite(rect.origin.y, "the rectangle");
    requireFinite(rect.size.width, "the rectangle");
    requireFinite(rect.size.height, "the rectangle");
    requirePeriod(columnPeriod(), "in width");
    requirePeriod(rowPeriod(), "in height");
    const plat::CGFloat x0 = rect.origin.x - translation_.x;
    const plat::CGFloat y0 = rect.origin.y - translation_.y;
    requireFinite(x0, "the rectangle less the translation");
    requireFinite(y0, "the rectangle less the translation");
    const AxisEnds columns = axisEnds(x0, rect.size.width, columnPeriod(), tileSize_.width);
    // Both ends in the spacing of the same period means that no tile lies between them. An end
    // exactly on a tile's first position counts as touching that tile.
    if (!columns.firstOnTile && !columns.lastOnTile && columns.first == columns.last)
        return std::nullopt;
    const AxisEnds rows = axisEnds(y0, rect.size.height, rowPeriod(), tileSize_.height);
    if (!rows.firstOnTile && !rows.lastOnTile && rows.first == rows.last)
        return std::nullopt;
    // With a tile of 10 and a period of 12, a stretch from 11 to 26 starts in gap 0 and ends on
    // tile 2, so the columns are 1 to 2. For a length of 0 or more the start cannot pass the last
    // index, because the one-gap case has returned above.
    const std::int64_t startColumn =
        columns.firstOnTile ? columns.first : plat::checkedAdd(columns.first, std::int64_t{1});
    const std::int64_t startRow =
        rows.firstOnTile ? rows.first : plat::checkedAdd(rows.first, std::int64_t{1});
    // The second and fourth arguments are the last touched tiles themselves, not one past them.
    return MatrixRect(startColumn, columns.last, startRow, rows.last);
}

std::string Grid::description() const {
    const auto& p = tilePadding_;
    return "Grid(tileSize:" + plat::describe(tileSize_) +
           ", tileSpacing:" + plat::describe(tileSpacing_) +
           ", tilePadding:NSEdgeInsets(top: " + plat::describe(p.top) +
           ", left: " + plat::describe(p.left) + ", bottom: " + plat::describe(p.bottom) +
           ", right: " + plat::describe(p.right) + "))";
}

} // namespace tz
