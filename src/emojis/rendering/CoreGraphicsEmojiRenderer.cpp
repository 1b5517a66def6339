/*
 * Paints emoji pictures and plain colours onto cells of the tile matrix. The cell methods first
 * test the coordinate against the grid and only then look up a picture or set a colour, so a cell
 * outside costs no lookup. The context is read afresh at each call, so a replaced one applies from
 * the next cell on.
 */
#include "emojis/rendering/CoreGraphicsEmojiRenderer.hpp"

#include "emojis/feskcode/UniversalPlaceholder.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "tolvane/graphics/NSImageResizing.hpp"

namespace emojis {

// The result can still be null, so both drawPixel overloads test it before painting.
plat::NSImageRef CoreGraphicsEmojiRenderer::imageFor(const Emoji& emoji) const {
    if (auto picture = image(emoji.eid(), emojiType_))
        return picture;
    return universalPlaceholderImage(emoji, emojiType_, isRetina());
}

void CoreGraphicsEmojiRenderer::drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at) {
    const auto& grid = context_.tileMatrixDescription;
    if (!grid.matrixSize.contains(at))
        return;
    const auto picture = imageFor(emoji);
    if (!picture)
        return;
    // By AppKit convention a zero source rectangle means the whole picture; the 1 is full opacity.
    picture->draw(grid.rect(at), plat::CGRect::zero, plat::NSCompositingOperation::sourceOver, 1);
}

void CoreGraphicsEmojiRenderer::drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at,
                                          tz::ImageRotation rotation) {
    if (rotation == tz::ImageRotation::nune) {
        drawPixel(emoji, at);
        return;
    }
    const auto& grid = context_.tileMatrixDescription;
    if (!grid.matrixSize.contains(at))
        return;
    const auto picture = imageFor(emoji);
    if (!picture)
        return;
    tz::draw(*picture, grid.rect(at), plat::NSCompositingOperation::sourceOver, 1, rotation);
}

void CoreGraphicsEmojiRenderer::fillPixel(const plat::NSColorRef& color,
                                          const tz::MatrixCoordinate& at) {
    const auto& grid = context_.tileMatrixDescription;
    if (!grid.matrixSize.contains(at))
        return;
    fill(grid.rect(at), color);
}

void CoreGraphicsEmojiRenderer::fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) {
    if (!withColor)
        return;
    // This changes the current context's fill colour, and nothing here restores it.
    withColor->setFill();
    plat::NSBezierPath::fillRect(rect);
}

} // namespace emojis
