/*
 * Builds clearing, filling, outlining and bitmap lettering from the virtual calls a concrete
 * renderer supplies. Board colour goes down before an emoji, since drawPixel leaves the cell's old
 * content showing around it. Nothing is stored here: each operation asks emojiRendererContext()
 * again, so a context replaced between calls takes effect at the next one.
 */
#include "emojis/rendering/EmojiRenderer.hpp"

namespace emojis {

namespace {

// Both ends are inclusive: columns 2 to 2 are one column, 3 to 2 none.
bool hasCells(const tz::MatrixRect& rect) {
    return rect.startColumn <= rect.endColumn && rect.startRow <= rect.endRow;
}

} // namespace

void EmojiRenderer::clearPixel(const tz::MatrixCoordinate& at) {
    // Copied: fillPixel may replace the context and with it the colour.
    const plat::NSColorRef board = emojiRendererContext().boardColor;
    fillPixel(board, at);
}

void EmojiRenderer::drawPixelCb(const Emoji& emoji, const tz::MatrixCoordinate& at) {
    clearPixel(at);
    drawPixel(emoji, at);
}

void EmojiRenderer::drawPixelCb(const Emoji& emoji, const tz::MatrixCoordinate& at,
                                tz::ImageRotation rotation) {
    clearPixel(at);
    drawPixel(emoji, at, rotation);
}

void EmojiRenderer::fill(const tz::MatrixRect& rect, const plat::NSColorRef& withColor) {
    if (!hasCells(rect))
        return;
    fill(emojiRendererContext().tileMatrixDescription.rect(rect), withColor);
}

void EmojiRenderer::fill(const tz::MatrixRect& rect, const Emoji& withEmoji, bool clearBackground) {
    if (!hasCells(rect))
        return;
    // One fill over the whole area, done before the loop because a later one would cover the
    // emojis.
    if (clearBackground) {
        const plat::NSColorRef board = emojiRendererContext().boardColor;
        fill(rect, board);
    }
    for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
        for (std::int64_t y = rect.startRow; y <= rect.endRow; ++y)
            drawPixel(withEmoji, {x, y});
}

void EmojiRenderer::paintOutlineCell(const tz::MatrixCoordinate& at, const Emoji& emoji,
                                     bool clear) {
    if (clear)
        clearPixel(at);
    drawPixel(emoji, at);
}

void EmojiRenderer::draw(const tz::MatrixRect& rect, const Emoji& withEmoji, bool clearBackground) {
    // Without this test columns 0 to 2 with rows 1 to 0 would reach the last branch, where row()
    // would paint rows 1 and 0.
    if (!hasCells(rect))
        return;
    const std::int64_t width = rect.endColumn - rect.startColumn + 1;
    const std::int64_t height = rect.endRow - rect.startRow + 1;
    if (width == 1 && height == 1) {
        paintOutlineCell(rect.topLeft(), withEmoji, true);
        return;
    }
    auto row = [&](std::int64_t y) {
        for (std::int64_t x = rect.startColumn; x <= rect.endColumn; ++x)
            paintOutlineCell({x, y}, withEmoji, clearBackground);
    };
    auto column = [&](std::int64_t x) {
        for (std::int64_t y = rect.startRow; y <= rect.endRow; ++y)
            paintOutlineCell({x, y}, withEmoji, clearBackground);
    };
    // A single row or column is walked once; the general branch would paint its cells repeatedly.
    // A 3 x 3 outline there makes 12 paint calls for 8 cells and leaves the centre alone.
    if (height == 1) {
        row(rect.startRow);
    } else if (width == 1) {
        column(rect.startColumn);
    } else {
        row(rect.startRow);
        column(rect.startColumn);
        row(rect.endRow);
        column(rect.endColumn);
    }
}

void EmojiRenderer::draw(const tz::Matrix<bool>& letterBitmap, const tz::MatrixCoordinate& at,
                         const Emoji& withEmoji, const std::optional<Emoji>& backgroundEmoji) {
    const tz::MatrixSize size = letterBitmap.size();
    for (std::int64_t y = 0; y < size.height; ++y)
        for (std::int64_t x = 0; x < size.width; ++x) {
            // Bitmap cell (2, 1) drawn at (5, 3) lands on (7, 4).
            const tz::MatrixCoordinate target = tz::MatrixCoordinate(x, y) + at;
            if (letterBitmap.get({x, y}).value_or(false))
                drawPixelCb(withEmoji, target);
            else if (backgroundEmoji)
                drawPixelCb(*backgroundEmoji, target);
        }
}

} // namespace emojis
