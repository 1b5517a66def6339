#pragma once
// A regular layout of equal tiles on a plane: each tile has an outer size (padding included),
// neighbouring tiles are separated by a spacing, each tile carries inner padding, and the whole
// grid is moved by a translation (the corner of tile (0, 0)). Column x starts at
// translation.x + x · (tileSize.width + tileSpacing.width), row y likewise; rows grow with y in
// the caller's space. Results are not clipped to any grid size; points before the origin give
// negative tiles.
//
// The operations that floor a position stop when an input is not finite, a tile plus its
// spacing is not positive in the axis, or the tile index does not fit a 64-bit integer.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace tz {

// Where a position along one axis falls: on tile `index`, or in the spacing after it.
struct GridHitArea {
    enum class Kind { tile, spacing };
    Kind kind = Kind::tile;
    std::int64_t index = 0;

    static GridHitArea tile(std::int64_t index) { return {Kind::tile, index}; }
    static GridHitArea spacing(std::int64_t index) { return {Kind::spacing, index}; }
    // "tile(1)", "spacing(0)".
    std::string description() const;
    friend bool operator==(const GridHitArea&, const GridHitArea&) = default;
};

class Grid {
public:
    Grid(plat::CGSize tileSize, plat::CGSize tileSpacing, plat::NSEdgeInsets tilePadding,
         plat::CGPoint translation);
    // init(innerTileSize:...): the tile size is the inner size plus the padding.
    static Grid fromInnerTileSize(plat::CGSize innerTileSize, plat::CGSize tileSpacing,
                                  plat::NSEdgeInsets tilePadding, plat::CGPoint translation);

    const plat::CGSize& tileSize() const { return tileSize_; }
    const plat::CGSize& tileSpacing() const { return tileSpacing_; }
    const plat::NSEdgeInsets& tilePadding() const { return tilePadding_; }
    const plat::CGPoint& translation() const { return translation_; }

    // The rectangle holding that many columns and rows, without trailing spacing.
    plat::CGRect rect(const MatrixSize& matrixSize) const;
    plat::CGRect rectForCoordinate(const MatrixCoordinate& coordinate) const;
    plat::CGRect innerRectForCoordinate(const MatrixCoordinate& coordinate) const;
    // The tile under the point (its padding belongs to it); nothing in a gap.
    std::optional<MatrixCoordinate> coordinateForPoint(const plat::CGPoint& point) const;
    static GridHitArea hitTest(plat::CGFloat position, plat::CGFloat tileLength,
                               plat::CGFloat tileSpacing);
    // The last tile needs no trailing spacing; 0 for a width of 0 or less.
    std::int64_t numberOfColumnsThatFitIntoWidth(plat::CGFloat width) const;
    // (columns, rows); (0, 0) when either side is 0 or less.
    std::pair<std::int64_t, std::int64_t>
    numberOfRowsAndColumnsThatFitIntoSize(const plat::CGSize& size) const;
    // The tiles the rectangle touches: a start in a gap begins with the next tile, an end in a
    // gap still counts the tile before it; nothing when the rectangle lies inside one gap.
    std::optional<MatrixRect> extendOfRect(const plat::CGRect& rect) const;

    // "Grid(tileSize:(10.0, 10.0), tileSpacing:(2.0, 2.0), tilePadding:NSEdgeInsets(top: 0.0,
    // left: 0.0, bottom: 0.0, right: 0.0))"; the translation is left out.
    std::string description() const;

private:
    plat::CGFloat columnPeriod() const;
    plat::CGFloat rowPeriod() const;

    plat::CGSize tileSize_;
    plat::CGSize tileSpacing_;
    plat::NSEdgeInsets tilePadding_;
    plat::CGPoint translation_;
};

} // namespace tz
