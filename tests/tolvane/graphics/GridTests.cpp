/*
 * Checks how a tile grid maps points and rectangles to tile coordinates and back, and how many
 * tiles fit into a given size. All of it rests on one period per axis, tile size plus spacing:
 * flooring a position by the period gives the index, and the remainder tells tile from gap.
 * Indices may be negative, since the grid continues on both sides of its origin. The death tests
 * cover inputs for which this flooring has no usable result.
 */
#include "tolvane/graphics/Grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plat::CGPoint;
using plat::CGRect;
using plat::CGSize;
using tz::Grid;
using tz::GridHitArea;
using tz::MatrixCoordinate;

// Tile 10 × 10, spacing 2 × 2, no padding, no translation.
Grid tenByTen() {
    // The period is 12, so tile n covers 12n up to but not including 12n + 10, and the gap fills
    // the rest up to 12n + 12. The expected numbers in the tests that use this grid follow from
    // that.
    return Grid({10, 10}, {2, 2}, plat::NSEdgeInsets::zero, CGPoint::zero);
}

TEST(Grid, PointsFallOnTilesOrIntoGaps) {
    struct Case {
        CGPoint point;
        std::optional<MatrixCoordinate> tile;
    };
    // A point needs a tile on both axes; a gap on one of them is enough for `nullopt`. For -3 the
    // floored index is -1 with remainder 9, inside the tile, while -1 leaves remainder 11, in the
    // gap. For 1000 the index is 83, as 83 * 12 = 996 leaves 4. Truncating instead of flooring
    // would put the negative points into tile 0.
    const Case cases[] = {
        {{11, 5}, std::nullopt},           // the gap between columns 0 and 1
        {{12, 5}, MatrixCoordinate(1, 0)}, // the first point of column 1
        {{9.999, 9.999}, MatrixCoordinate(0, 0)},
        {{5, 10}, std::nullopt}, // the gap between rows 0 and 1
        {{-3, -3}, MatrixCoordinate(-1, -1)},
        {{-1, -1}, std::nullopt}, // the gap between tile -1 and tile 0
        {{1000, 25}, MatrixCoordinate(83, 2)},
    };
    const Grid grid = tenByTen();
    for (const auto& c : cases)
        EXPECT_EQ(grid.coordinateForPoint(c.point), c.tile) << c.point.x << "," << c.point.y;

    // The translation moves the grid; the padding belongs to its tile.
    const Grid moved({10, 10}, {2, 2}, {3, 3, 3, 3}, {100, 50});
    // The point is half a unit inside tile 0 and so within its padding of 3, yet it still counts
    // as a hit. At x = 99 the remainder is 11, which is the gap before the tile.
    EXPECT_EQ(moved.coordinateForPoint({100.5, 50.5}), MatrixCoordinate(0, 0));
    EXPECT_EQ(moved.coordinateForPoint({99, 50}), std::nullopt);
    EXPECT_EQ(moved.coordinateForPoint({112, 62}), MatrixCoordinate(1, 1));
}

TEST(Grid, OneAxisHitTest) {
    struct Case {
        double position, tile, spacing;
        GridHitArea area;
    };
    // A gap carries the index of the tile before it, so `spacing(0)` follows tile 0 and
    // `spacing(-1)` lies between tiles -1 and 0. For -13 the floored index is -2 with remainder
    // 11, hence `spacing(-2)`. With spacing 0 the period equals the tile and no gap is left.
    const Case cases[] = {
        {11, 10, 2, GridHitArea::spacing(0)},   {12, 10, 2, GridHitArea::tile(1)},
        {0, 10, 2, GridHitArea::tile(0)},       {9.5, 10, 2, GridHitArea::tile(0)},
        {-1, 10, 2, GridHitArea::spacing(-1)},  {-12, 10, 2, GridHitArea::tile(-1)},
        {-13, 10, 2, GridHitArea::spacing(-2)}, {5, 10, 0, GridHitArea::tile(0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Grid::hitTest(c.position, c.tile, c.spacing), c.area)
            << c.position << " gave " << Grid::hitTest(c.position, c.tile, c.spacing).description();
}

TEST(Grid, FittingCounts) {
    const Grid grid = tenByTen();
    struct Case {
        double width;
        std::int64_t columns;
    };
    // The last tile needs no spacing after it: two tiles take 10 + 2 + 10 = 22, so 21.9 holds one.
    // Widths of zero or less give 0.
    const Case cases[] = {{34, 3}, {33, 2}, {0, 0}, {-5, 0}, {9.9, 0}, {10, 1}, {22, 2}, {21.9, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.numberOfColumnsThatFitIntoWidth(c.width), c.columns) << c.width;
    using Fits = std::pair<std::int64_t, std::int64_t>;
    const Grid wide({20, 5}, {4, 1}, plat::NSEdgeInsets::zero, CGPoint::zero);
    // Both axes fit exactly: 3 * 20 + 2 * 4 = 68 and 3 * 5 + 2 * 1 = 17. When one axis is zero or
    // negative, as in the next two checks, both counts become 0.
    EXPECT_EQ(wide.numberOfRowsAndColumnsThatFitIntoSize({68, 17}), Fits(3, 3));
    EXPECT_EQ(wide.numberOfRowsAndColumnsThatFitIntoSize({68, 0}), Fits(0, 0));
    EXPECT_EQ(wide.numberOfRowsAndColumnsThatFitIntoSize({-1, 17}), Fits(0, 0));
}

TEST(Grid, RectanglesOfTilesAndOfTheGrid) {
    const Grid grid = tenByTen();
    // The grid's rectangle ends with its last tile: 3 * 10 + 2 * 2 = 34 wide and 2 * 10 + 2 = 22
    // high, with no trailing gap.
    EXPECT_EQ(grid.rect({3, 2}), CGRect(0, 0, 34, 22));
    EXPECT_EQ(grid.rectForCoordinate({2, 1}), CGRect(24, 12, 10, 10));
    EXPECT_EQ(grid.rectForCoordinate({-1, 0}), CGRect(-12, 0, 10, 10));

    const Grid padded = Grid::fromInnerTileSize({8, 8}, {2, 2}, {1, 1, 1, 1}, CGPoint::zero);
    EXPECT_EQ(padded.tileSize(), (CGSize{10, 10}));
    // Tile 1 starts at x = 12 and the left padding of 1 moves the inner rectangle to 13. Its size
    // is the inner size given at construction.
    EXPECT_EQ(padded.innerRectForCoordinate({1, 0}), CGRect(13, 1, 8, 8));
    // Uneven padding: top and bottom add to the height, left and right to the width.
    const Grid uneven = Grid::fromInnerTileSize({8, 6}, {1, 1}, {1, 2, 3, 4}, {5, 5});
    EXPECT_EQ(uneven.tileSize(), (CGSize{14, 10}));
    // The width is 2 * 14 + 1 = 29 and the height 2 * 10 + 1 = 21; the translation moves the
    // origin to (5, 5) without changing the size.
    EXPECT_EQ(uneven.rect({2, 2}), CGRect(5, 5, 29, 21));
    // Each sum is period plus leading padding plus translation: left 2 for x, top 1 for y.
    EXPECT_EQ(uneven.innerRectForCoordinate({1, 1}), CGRect(15 + 2 + 5, 11 + 1 + 5, 8, 6));
    EXPECT_EQ(padded.description(),
              "Grid(tileSize:(10.0, 10.0), tileSpacing:(2.0, 2.0), tilePadding:NSEdgeInsets(top: "
              "1.0, left: 1.0, bottom: 1.0, right: 1.0))");
}

TEST(Grid, TilesTouchedByARectangle) {
    struct Case {
        CGRect rect;
        std::optional<std::array<std::int64_t, 4>> tiles; // columns and rows, ends included
    };
    // A start inside gap n moves on to tile n + 1, and an end inside gap n falls back to tile n.
    // From 10.5 to 11.5 this gives start 1 and end 0, so nothing is touched. From 11 to 35 it
    // gives 1 and 2. A rectangle of zero height still touches the row it lies in.
    const Case cases[] = {
        {{10.5, 0, 1, 1}, std::nullopt},   // inside the first column gap
        {{0, 10.5, 1, 1}, std::nullopt},   // inside the first row gap
        {{10.5, 0, 4, 1}, {{1, 1, 0, 0}}}, // from a gap into column 1
        {{5, 5, 20, 0}, {{0, 2, 0, 0}}},
        {{0, 0, 10.5, 10.5}, {{0, 0, 0, 0}}}, // ending in the gap after tile 0
        {{-20, -1, 30, 2}, {{-2, 0, 0, 0}}},
        {{11, 11, 24, 24}, {{1, 2, 1, 2}}},
    };
    const Grid grid = tenByTen();
    for (const auto& c : cases) {
        const auto extent = grid.extendOfRect(c.rect);
        // This has to be an ASSERT: it leaves the test on a mismatch, so `c.tiles` is not
        // dereferenced below when it is empty.
        ASSERT_EQ(extent.has_value(), c.tiles.has_value()) << plat::describe(c.rect);
        if (!extent)
            continue;
        const auto& [c0, c1, r0, r1] = *c.tiles;
        EXPECT_EQ(extent->startColumn, c0) << plat::describe(c.rect);
        EXPECT_EQ(extent->endColumn, c1) << plat::describe(c.rect);
        EXPECT_EQ(extent->startRow, r0) << plat::describe(c.rect);
        EXPECT_EQ(extent->endRow, r1) << plat::describe(c.rect);
        // Both ends are included, so each count is the difference plus one; columns come first.
        EXPECT_EQ(extent->size(), tz::MatrixSize(c1 - c0 + 1, r1 - r0 + 1));
    }
}

TEST(GridDeathTest, FlooringNeedsFiniteInputsAPositivePeriodAndARepresentableTile) {
    const Grid grid = tenByTen();
    // Only the width has a period of 0 here; the height keeps 12, so the expected message has to
    // name the width.
    const Grid flat({0, 10}, {0, 2}, plat::NSEdgeInsets::zero, CGPoint::zero);
    const double nan = std::nan("");
    const double huge = 1e300;
    EXPECT_DEATH(grid.coordinateForPoint({nan, 0}), "must be finite");
    EXPECT_DEATH(grid.coordinateForPoint({huge, 0}), "does not fit a 64-bit integer");
    EXPECT_DEATH(flat.coordinateForPoint({1, 1}), "must be positive in width");
    // The tile size itself is positive, but 2 + (-2) makes the period 0, and it is the sum that is
    // checked.
    EXPECT_DEATH(Grid::hitTest(1, 2, -2), "must be positive");
    EXPECT_DEATH(Grid::hitTest(std::numeric_limits<double>::infinity(), 2, 2), "must be finite");
    EXPECT_DEATH(grid.numberOfColumnsThatFitIntoWidth(nan), "must be finite");
    EXPECT_DEATH(flat.numberOfColumnsThatFitIntoWidth(5), "must be positive in width");
    // The origin is harmless; it is the far edge at 1e300 whose tile index exceeds 64 bits.
    EXPECT_DEATH(grid.extendOfRect({0, 0, huge, 1}), "does not fit a 64-bit integer");
}

} // namespace
