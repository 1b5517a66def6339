/*
 * Checks how a frame is divided into a grid of tiles and how cells map back to rectangles. The
 * factory functions take the tile count from the frame and a wanted tile size, optionally bounded
 * by a minimum or maximum count, and a placement decides where leftover space goes. Rows count
 * from the top while y grows upwards, so the rectangle tests depend on that flip. Expected numbers
 * mostly come from one 1000 x 700 frame with 48-point tiles.
 */
#include "tolvane/values/TileMatrixDescription.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

using plat::CGPoint;
using plat::CGRect;
using plat::CGSize;
using tz::MatrixCoordinate;
using tz::MatrixRect;
using tz::MatrixSize;
using tz::TileMatrixDescription;
using Placement = TileMatrixDescription::TilePlacement;

// 1000 / 48 and 700 / 48 round down to 20 x 14 tiles, which cover 960 x 672 and leave 40 x 28
// free. Centering puts half of that, (20, 14), before the origin; topLeft puts all 28 below the
// grid, as y grows upwards. enlargeTiles spreads it over the tiles instead: 1000 / 20 = 50 and 700
// / 14 = 50.
TEST(TileMatrixDescription, PlacementsOfTheFreeSpace) {
    struct Case {
        Placement placement;
        CGPoint origin;
        CGSize tile;
    };
    const std::vector<Case> cases = {
        {Placement::enlargeTiles, {0, 0}, {50, 50}}, {Placement::centered, {20, 14}, {48, 48}},
        {Placement::topLeft, {0, 28}, {48, 48}},     {Placement::bottomLeft, {0, 0}, {48, 48}},
        {Placement::bottomRight, {40, 0}, {48, 48}}, {Placement::topRight, {40, 28}, {48, 48}},
    };
    for (const auto& c : cases) {
        const auto grid = TileMatrixDescription::fromFrameSize({1000, 700}, {48, 48}, c.placement);
        EXPECT_EQ(grid.matrixSize, MatrixSize(20, 14));
        EXPECT_EQ(grid.origin, c.origin) << static_cast<int>(c.placement);
        EXPECT_EQ(grid.tileSize, c.tile) << static_cast<int>(c.placement);
    }
}

// 30 / 48 rounds down to 0, but the grid keeps at least one tile. The free space is then negative,
// -18, and must not push the origin below 0.
TEST(TileMatrixDescription, FrameSmallerThanATile) {
    const auto grid = TileMatrixDescription::fromFrameSize({30, 30}, {48, 48}, Placement::centered);
    EXPECT_EQ(grid.matrixSize, MatrixSize(1, 1));
    EXPECT_EQ(grid.origin, (CGPoint{0, 0}));
}

TEST(TileMatrixDescription, CellAndRectangleRectangles) {
    const auto grid =
        TileMatrixDescription::fromFrameSize({1000, 700}, {48, 48}, Placement::centered);
    // Row 0 is the top row, so 13 rows lie beneath it: y = 14 + 13 * 48 = 638. The last row, 13,
    // sits on the origin's y of 14.
    EXPECT_EQ(grid.rect(MatrixCoordinate(0, 0)), CGRect(20, 638, 48, 48));
    EXPECT_EQ(grid.rect(MatrixCoordinate(19, 13)), CGRect(932, 14, 48, 48));
    // The arguments are first and last column, then first and last row, both inclusive: columns 2
    // to 4 and rows 3 to 5. The corner is x = 20 + 2 * 48 = 116 and y = 14 + 8 * 48 = 398.
    EXPECT_EQ(grid.rect(MatrixRect(2, 4, 3, 5)), CGRect(116, 398, 144, 144));
    // The union of its nine cells.
    CGRect cells = grid.rect(MatrixCoordinate(2, 3));
    for (const MatrixCoordinate cell : MatrixRect(2, 4, 3, 5))
        cells = cells.unionWith(grid.rect(cell));
    EXPECT_EQ(cells, grid.rect(MatrixRect(2, 4, 3, 5)));
    EXPECT_EQ(grid.rect(MatrixRect(7, 7, 2, 2)), grid.rect(MatrixCoordinate(7, 2)));
}

TEST(TileMatrixDescription, FractionalTilesRoundCornersDownAndSizesUp) {
    const TileMatrixDescription grid{MatrixSize(10, 10), {0, 0}, {33.3, 33.3}};
    for (const MatrixCoordinate cell : {MatrixCoordinate(0, 0), MatrixCoordinate(3, 7)}) {
        const CGRect r = grid.rect(cell);
        EXPECT_EQ(r.size, (CGSize{34, 34}));
        EXPECT_EQ(r.origin.x, std::floor(r.origin.x));
        EXPECT_EQ(r.origin.y, std::floor(r.origin.y));
    }
    // Column 3 starts at 99.9 and, with two rows beneath row 7, y is 66.6; both round down.
    // Rounding the size of 33.3 up to 34 keeps neighbouring tiles from leaving a gap.
    EXPECT_EQ(grid.rect(MatrixCoordinate(3, 7)).origin, (CGPoint{99, 66}));
}

TEST(TileMatrixDescription, BoundedGrids) {
    // Tiles of 48 give only 20 x 14, so the side shrinks to the smaller of 1000 / 40 = 25 and 700
    // / 30 = 23.33. That yields 30 rows and 1000 / 23.33 = 42.86, rounded down to 42 columns.
    const auto atLeast = TileMatrixDescription::fromFrameSizeMin({1000, 700}, MatrixSize(40, 30),
                                                                 {48, 48}, Placement::bottomLeft);
    EXPECT_EQ(atLeast.matrixSize, MatrixSize(42, 30));
    EXPECT_DOUBLE_EQ(atLeast.tileSize.width, 700.0 / 30);
    const auto enough = TileMatrixDescription::fromFrameSizeMin({1000, 700}, MatrixSize(10, 10),
                                                                {48, 48}, Placement::bottomLeft);
    EXPECT_EQ(enough.matrixSize, MatrixSize(20, 14));

    // Square tiles of frame / minimum give at least the minimum, whatever the rounding.
    for (const double width : {800.0, 1366.0, 1920.0, 296.0})
        for (std::int64_t columns = 1; columns <= 200; ++columns) {
            const auto wide = TileMatrixDescription::fromFrameSizeMin(
                {width, 600}, MatrixSize(columns, 1), {160, 160}, Placement::centered);
            // Dividing the width by columns and then by that result can land just under columns,
            // and rounding down would lose one. The upper limit below guards the other direction:
            // a correction must not add extra columns.
            EXPECT_GE(wide.matrixSize.width, columns) << width << " / " << columns;
            EXPECT_LE(wide.matrixSize.width, std::max<std::int64_t>(columns, width / 160))
                << width << " / " << columns;
        }

    // Here 20 x 14 exceeds the maximum, so the side grows to the larger of 1000 / 10 and 700 / 10.
    // With 100 the height holds 7 rows.
    const auto atMost = TileMatrixDescription::fromFrameSizeMax({1000, 700}, MatrixSize(10, 10),
                                                                {48, 48}, Placement::bottomLeft);
    EXPECT_EQ(atMost.tileSize, (CGSize{100, 100}));
    EXPECT_EQ(atMost.matrixSize, MatrixSize(10, 7));
    const auto fits = TileMatrixDescription::fromFrameSizeMax({1000, 700}, MatrixSize(20, 14),
                                                              {48, 48}, Placement::bottomLeft);
    EXPECT_EQ(fits.matrixSize, MatrixSize(20, 14));
}

TEST(TileMatrixDescription, QuadedAndDescription) {
    const auto grid =
        TileMatrixDescription::fromFrameSize({1000, 700}, {48, 48}, Placement::centered);
    // Halving the tile sides splits each tile into four, so the counts double while the origin and
    // the covered area stay the same.
    const auto quad = grid.tileMatrixDescriptionQuaded();
    EXPECT_EQ(quad.matrixSize, MatrixSize(40, 28));
    EXPECT_EQ(quad.tileSize, (CGSize{24, 24}));
    EXPECT_EQ(quad.origin, grid.origin);
    EXPECT_EQ(grid.description(),
              "TileMatrixDescription(20 * 14, origin=(20.0, 14.0), tileSize=(48.0, 48.0))");
}

TEST(TileMatrixDescriptionDeathTest, TilesMustHaveArea) {
    EXPECT_DEATH(TileMatrixDescription::fromFrameSize({100, 100}, {0, 10}, Placement::centered),
                 "above 0");
    // A maximum of 0 makes the square tile infinite.
    EXPECT_DEATH(TileMatrixDescription::fromFrameSizeMax({100, 100}, MatrixSize(0, 0), {10, 10},
                                                         Placement::centered),
                 "cannot be converted to Int");
}

} // namespace
