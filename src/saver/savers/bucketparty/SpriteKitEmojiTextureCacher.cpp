/*
 * Turns a source's emoji image into a texture on first request and hands out the cached one
 * afterwards. Lookups pass through texture(), which asks the source whether it has the image, then
 * the cache, then the source for the pixels. texture_fallback() repeats that lookup over a chain
 * of substitutes, so a substitute is cached under its own key and not under the missing one.
 */
#include "saver/savers/bucketparty/SpriteKitEmojiTextureCacher.hpp"

#include "platform/graphics/CGContext.hpp"
#include "saver/canvas/CanvasView.hpp"
#include "tolvane/system/Fatal.hpp"

namespace floxwyn {

namespace {

// The static's initialiser draws the disc on the first call. The inset of 8 on each side leaves it
// 144 pixels wide in a square of 160.
std::shared_ptr<plat::SKTexture> placeholder() {
    static const std::shared_ptr<plat::SKTexture> texture = [] {
        constexpr std::size_t side = 160;
        auto context = plat::CGContext::bitmap(side, side, 8, 0, plat::CGColorSpace::deviceRGB(),
                                               plat::kCGImageAlphaPremultipliedLast);
        context->setFillColor(plat::CGColor::rgb(0.55, 0.55, 0.55, 1));
        context->fillEllipse(plat::CGRect(8, 8, side - 16, side - 16));
        return plat::SKTexture::make(context->makeImage());
    }();
    return texture;
}

} // namespace

SpriteKitEmojiTextureCacher::SpriteKitEmojiTextureCacher(bool retina)
    : scaleFactor_(retina ? 2.0 : 1.0) {
    cache_.setName(cacheName);
    cache_.setCountLimit(cacheCountLimit);
    cache_.setTotalCostLimit(cacheTotalCostLimit);
}

SpriteKitEmojiTextureCacher::SpriteKitEmojiTextureCacher()
    : scaleFactor_(1.0) {
    tz::fatal("init() has not been implemented");
}

std::string SpriteKitEmojiTextureCacher::cacheKey(const emojis::EmojiIdentifier& eid,
                                                  const emojis::AnyAssetSource& az) {
    return az.code() + "-" + eid.filename();
}

// A 160 by 160 image costs 25,600 / 100 = 256; one under 100 pixels costs 0, so just the count
// limit bounds such images.
std::int64_t SpriteKitEmojiTextureCacher::cost(const plat::CGImage& image) {
    return static_cast<std::int64_t>(image.width() * image.height() / 100);
}

std::shared_ptr<plat::SKTexture>
SpriteKitEmojiTextureCacher::texture(const emojis::EmojiIdentifier& eid,
                                     const emojis::AnyAssetSource& az) {
    // Asked before the cache, so a kept texture is not returned once the source stops reporting
    // its image.
    if (!az.hasImage(eid)) {
        return nullptr;
    }
    const std::string key = cacheKey(eid, az);
    if (auto cached = cache_.object(key)) {
        return cached;
    }
    auto image = az.cgImage(eid);
    if (!image || image->width() == 0 || image->height() == 0) {
        // insert yields true for a new key alone, which limits the logging. The next request asks
        // the source again.
        if (undeliveredKeys_.insert(key).second) {
            canvasLogger().error("texture: the source reports an image for %{public}s but "
                                 "delivers none",
                                 key);
        }
        return nullptr;
    }
    auto texture = plat::SKTexture::make(image);
    cache_.setObject(texture, key, cost(*image));
    return texture;
}

std::shared_ptr<plat::SKTexture>
SpriteKitEmojiTextureCacher::texture_fallback(const emojis::EmojiIdentifier& eid,
                                              const emojis::AnyAssetSource& az) {
    if (auto t = texture(eid, az)) {
        return t;
    }
    if (auto t = texture(emojis::EmojiIdentifier::goodFallback(), az)) {
        return t;
    }
    if (!az.eids().empty()) {
        if (auto t = texture(az.eids().front(), az)) {
            return t;
        }
    }
    if (sourcesWithoutAnyImage_.insert(az.code()).second) {
        canvasLogger().error("texture: the source %{public}s has no image to fall back on; a "
                             "placeholder stands in",
                             az.code());
    }
    return placeholder();
}

} // namespace floxwyn
