/*
 * Holds one decoded plane with its grid and identifiers, and cuts single tiles out of it on
 * request. The tile size is worked out once at construction and each later cut relies on it.
 * Broken input stops the program at construction, so code that reads files has to check them
 * beforehand.
 */
#include "emojis/rendering/SpriteMapTexture.hpp"

#include "emojis/sources/UInt32sHelpers.hpp"
#include "tolvane/system/Fatal.hpp"

namespace emojis {

SpriteMapTexture::SpriteMapTexture(plat::CGImageRef image, tz::MatrixSize matrixSize,
                                   std::vector<EmojiIdentifier> eids, std::string brandName)
    : image_(std::move(image))
    , matrixSize_(matrixSize)
    , eids_(std::move(eids))
    , brandName_(std::move(brandName)) {
    for (const auto& eid : eids_)
        if (anyBanned(eid.uint32s()))
            tz::fatal("not all are normalized");
    tz::precondition(image_ != nullptr, "a sprite-map plane needs an image");
    tz::precondition(matrixSize_.width >= 1 && matrixSize_.height >= 1,
                     "a sprite-map plane needs a grid of at least 1 x 1");
    // The division is done in whole pixels before the conversion to floating point: 4010 pixels in
    // 25 columns give tiles of 160, and the last 10 pixels belong to no column.
    const auto columns = static_cast<std::size_t>(matrixSize_.width);
    const auto rows = static_cast<std::size_t>(matrixSize_.height);
    emojiSize_ = plat::CGSize{static_cast<plat::CGFloat>(image_->width() / columns),
                              static_cast<plat::CGFloat>(image_->height() / rows)};
}

// The bound comes from the image and not from the grid: 9 pixels in 5 columns give a tile width of
// 1, so x may run to 8. Dividing the image size, rather than multiplying the coordinate first,
// keeps a huge coordinate from overflowing. The test for a size below 1 must come first, as it
// guards these divisions.
plat::CGImageRef SpriteMapTexture::cg(const tz::MatrixCoordinate& at) const {
    const auto width = static_cast<std::int64_t>(emojiSize_.width);
    const auto height = static_cast<std::int64_t>(emojiSize_.height);
    // Past the grid's cells a tile may still fit the image's remainder; past the image not.
    if (width < 1 || height < 1 || at.x < 0 || at.y < 0 ||
        at.x >= static_cast<std::int64_t>(image_->width()) / width ||
        at.y >= static_cast<std::int64_t>(image_->height()) / height)
        return nullptr;
    return image_->cropping(plat::CGRect(static_cast<plat::CGFloat>(at.x * width),
                                         static_cast<plat::CGFloat>(at.y * height),
                                         emojiSize_.width, emojiSize_.height));
}

} // namespace emojis
