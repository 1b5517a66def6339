#pragma once
// One plane of a sprite map: an image cut into a grid of equal tiles, row by row from the
// top-left corner, with no spacing, and the identifier of each tile in tile order. Cells past
// the last identifier hold no emoji; identifiers past the last cell have no tile.

#include "emojis/database/EmojiIdentifier.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Geometry.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <optional>
#include <string>
#include <vector>

namespace emojis {

class SpriteMapTexture {
public:
    // The tile size is the image's size divided by the grid, remainders dropped. Stops with
    // "not all are normalized" when an identifier holds U+FE0E, U+FE0F or U+200D, and stops
    // for a missing image or a grid side below 1.
    SpriteMapTexture(plat::CGImageRef image, tz::MatrixSize matrixSize,
                     std::vector<EmojiIdentifier> eids, std::string brandName);

    const plat::CGImageRef& image() const { return image_; }
    const tz::MatrixSize& matrixSize() const { return matrixSize_; }
    plat::CGSize emojiSize() const { return emojiSize_; }
    const std::vector<EmojiIdentifier>& eids() const { return eids_; }
    const std::string& brandName() const { return brandName_; }

    // The tile at the cell (x column, y row from the top), sharing the plane's pixels; nullptr
    // when the tile is not wholly inside the image.
    plat::CGImageRef cg(const tz::MatrixCoordinate& at) const;

private:
    plat::CGImageRef image_;
    tz::MatrixSize matrixSize_;
    plat::CGSize emojiSize_;
    std::vector<EmojiIdentifier> eids_;
    std::string brandName_;
};

} // namespace emojis
