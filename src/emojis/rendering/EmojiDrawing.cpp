/*
 * Measures the emoji's text first, then draws it into a bitmap so that the space left over is
 * split evenly between opposite sides, and takes the snapshot before the drawing is ended.
 */
#include "emojis/rendering/EmojiDrawing.hpp"

#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSText.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"

namespace emojis {

plat::CGImageRef EmojiDrawing::draw(const Emoji& emoji, std::int64_t inHeidth,
                                    std::optional<plat::CGFloat> fontSize) {
    constexpr plat::CGFloat side = 160;
    const plat::CGFloat size = fontSize.value_or(static_cast<plat::CGFloat>(inHeidth));
    plat::NSTextAttributes attributes;
    attributes.font = plat::NSFont::systemFont(size);
    const plat::NSAttributedString text(emoji.string(), attributes);
    const plat::CGSize measured = text.size();

    tz::ImageDrawing drawing(plat::CGSize{side, side}, 1, false);
    drawing.startDrawing();
    drawing.draw([&](plat::CGContext&, const plat::CGRect&, plat::CGFloat) {
        // Text measuring 100 x 120 starts at (30, 20). Text larger than the side gets a negative
        // origin, so it overhangs equally on both sides.
        text.drawInRect(plat::CGRect((side - measured.width) / 2, (side - measured.height) / 2,
                                     measured.width, measured.height));
    });
    auto image = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    return image;
}

} // namespace emojis
