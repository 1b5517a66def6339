#pragma once
// The emoji renderer that paints with AppKit drawing into whatever graphics context is current
// at each call (an ImageDrawing, a view's drawing pass), cells placed by the context's tile
// matrix (row 0 at the top). Pictures come in one emoji type from the process's image cacher;
// an emoji the type lacks is painted as the universal placeholder (the Retina one exactly at
// scale 2). Cells outside the grid are ignored silently; fill(CGRect, ...) is not clipped.
// Painting before any image cacher exists stops the program. Main thread only.

#include "emojis/rendering/EmojiRenderer.hpp"
#include "emojis/sources/EmojiType.hpp"

namespace emojis {

class CoreGraphicsEmojiRenderer final : public EmojiRenderer {
public:
    CoreGraphicsEmojiRenderer(EmojiRendererContext initialContext, EmojiType emojiType,
                              plat::CGFloat backingScaleFactor)
        : backingScaleFactor(backingScaleFactor)
        , emojiType_(std::move(emojiType))
        , context_(std::move(initialContext)) {}

    bool isRetina() const { return backingScaleFactor == 2.0; }
    plat::CGFloat backingScaleFactor;
    const EmojiType& emojiType() const { return emojiType_; }

    const EmojiRendererContext& emojiRendererContext() const override { return context_; }
    void setEmojiRendererContext(EmojiRendererContext context) override {
        context_ = std::move(context);
    }
    void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at) override;
    void drawPixel(const Emoji& emoji, const tz::MatrixCoordinate& at,
                   tz::ImageRotation rotation) override;
    void fillPixel(const plat::NSColorRef& color, const tz::MatrixCoordinate& at) override;
    void fill(const plat::CGRect& rect, const plat::NSColorRef& withColor) override;
    using EmojiRenderer::fill;

private:
    plat::NSImageRef imageFor(const Emoji& emoji) const;

    EmojiType emojiType_;
    EmojiRendererContext context_;
};

} // namespace emojis
