#pragma once
// How a grid of tiles lies on a drawing area: columns and rows, the lower-left corner of the
// grid and the size of one tile in points. The drawing area's y grows upward, so the grid's
// origin is its lower-left corner and row 0 of the grid is the top row of tiles. Cell
// rectangles are rounded to whole points: corners down, sizes up.

#include "platform/runtime/Geometry.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixRect.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <string>

namespace tz {

struct TileMatrixDescription {
    // What is done with the space that whole tiles leave free.
    enum class TilePlacement { enlargeTiles, centered, topLeft, bottomLeft, bottomRight, topRight };

    MatrixSize matrixSize;
    plat::CGPoint origin;
    plat::CGSize tileSize;

    // The grid of whole tiles of tileSize on the frame; a frame smaller than a tile still gets
    // one column or row. The tile width and height must be above 0.
    static TileMatrixDescription fromFrameSize(const plat::CGSize& frameSize,
                                               const plat::CGSize& tileSize,
                                               TilePlacement tilePlacement);
    // The optimal tiles when they give at least minMatrixSize cells each way, else the largest
    // square tiles that do.
    static TileMatrixDescription fromFrameSizeMin(const plat::CGSize& frameSize,
                                                  const MatrixSize& minMatrixSize,
                                                  const plat::CGSize& optimalTileSize,
                                                  TilePlacement tilePlacement);
    // The optimal tiles when they give at most maxMatrixSize cells each way, else square tiles
    // large enough for that.
    static TileMatrixDescription fromFrameSizeMax(const plat::CGSize& frameSize,
                                                  const MatrixSize& maxMatrixSize,
                                                  const plat::CGSize& optimalTileSize,
                                                  TilePlacement tilePlacement);

    plat::CGRect rect(const MatrixCoordinate& cell) const;
    // The union of the rectangles of its cells.
    plat::CGRect rect(const MatrixRect& cells) const;
    // Twice the columns and rows of half-sized tiles at the same origin.
    TileMatrixDescription tileMatrixDescriptionQuaded() const;

    // "TileMatrixDescription(20 * 14, origin=(20.0, 14.0), tileSize=(48.0, 48.0))".
    std::string description() const;
};

} // namespace tz
