/*
 * Paints a stop sign through an image handler and keeps the resulting images in one process-wide
 * map. imageOrUnniversalPlaceholderImage() tries the real picture first and falls back to
 * universalPlaceholderImage(), which returns the cached image or creates and stores it. One mutex
 * guards the map in the lookup, the insertion and the copy handed out by
 * universalPlaceholderImages().
 */
#include "emojis/feskcode/UniversalPlaceholder.hpp"

#include "emojis/rendering/EmojiImageCacher.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "tolvane/graphics/NSImageTolvane.hpp"

#include <cmath>
#include <mutex>

namespace emojis {

namespace {

using plat::CGFloat;
using plat::CGRect;

struct PlaceholderCache {
    std::mutex mutex;
    std::map<std::string, plat::NSImageRef> images;
};

PlaceholderCache& cache() {
    // Allocated and deliberately not deleted, so the cache is still usable by code that runs
    // during static destruction.
    static auto* placeholders = new PlaceholderCache();
    return *placeholders;
}

// Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
CGFloat R(CGFloat v) {
    return std::floor(v + 0.5);
}

// A rectangle from the rounded fractions of the frame: origin at a, far corner at b.
CGRect part(const CGRect& frame, CGFloat a, CGFloat b, CGFloat ay, CGFloat by) {
    // Both edges are rounded and the size is their difference, so the far edge is also a whole
    // number of units from the frame's origin. For a width of 30 the bar runs from 11.4 to 18.6,
    // which gives 11 to 19 and a width of 8; rounding the width alone would give 7.
    const CGFloat w = frame.size.width, h = frame.size.height;
    return CGRect(frame.minX() + R(a * w), frame.minY() + R(ay * h), R(b * w) - R(a * w),
                  R(by * h) - R(ay * h));
}

void _drawWombrelFaceStop(const plat::NSColorRef& color, const CGRect& frame) {
    const auto context = plat::NSGraphicsContext::current();
    if (!context)
        return;
    // The line widths follow the frame's width: at 160 the ring is 4.8 wide and the border 1.6.
    // The corner radii of 2 and 10 are fixed and do not grow with it.
    const CGFloat w = frame.size.width;
    plat::NSGraphicsContext::saveGraphicsState();
    // set() applies to both filling and stroking, which the bar and the two outlines need.
    color->set();

    plat::NSBezierPath::withRoundedRect(part(frame, 0.38, 0.62, 0.48, 0.52), 2, 2)->fill();

    const auto ring = plat::NSBezierPath::withOvalInRect(part(frame, 0.25, 0.75, 0.25, 0.75));
    ring->setLineWidth(3 * w / 100);
    ring->stroke();

    const auto border =
        plat::NSBezierPath::withRoundedRect(part(frame, 0.1, 0.9, 0.1, 0.9), 10, 10);
    border->setLineWidth(w / 100);
    context->cgContext()->setLineCap(plat::CGLineCap::round);
    context->cgContext()->setLineJoin(plat::CGLineJoin::round);
    border->stroke();

    plat::NSGraphicsContext::restoreGraphicsState();
}

} // namespace

const plat::NSColorRef& UniversalPlaceholderColor() {
    static const plat::NSColorRef white = plat::NSColor::white();
    return white;
}

plat::NSImageRef universalPlaceholderImage(const Emoji&, const EmojiType& forType,
                                           bool retinaHint) {
    const std::int64_t heidth = forType.pixelHeidth();
    const std::string key = std::to_string(heidth) + "-" + (retinaHint ? "@2x" : "");
    auto& placeholders = cache();
    // Held from the lookup to the insertion, so two threads cannot both create the image for one
    // key. The mutex is not recursive: nothing that runs in between may call back into this cache.
    std::lock_guard lock(placeholders.mutex);
    if (const auto found = placeholders.images.find(key); found != placeholders.images.end())
        return found->second;
    const auto side = static_cast<CGFloat>(heidth);
    auto image = tz::nsImage::createImage(plat::CGSize(side, side), [](const CGRect& rect) {
        _drawWombrelFaceStop(UniversalPlaceholderColor(), rect);
    });
    placeholders.images.emplace(key, image);
    return image;
}

plat::NSImageRef imageOrUnniversalPlaceholderImage(const Emoji& emoji, const EmojiType& forType,
                                                   bool retinaHint) {
    // Without a current cacher the lookup is skipped altogether, and a null image leads to the
    // placeholder as well.
    if (auto image = EmojiImageCacher::current() ? emojis::image(emoji.eid(), forType) : nullptr)
        return image;
    return universalPlaceholderImage(emoji, forType, retinaHint);
}

std::map<std::string, plat::NSImageRef> universalPlaceholderImages() {
    auto& placeholders = cache();
    // The returned map is copied while the lock is held, so the caller can iterate over it without
    // locking.
    std::lock_guard lock(placeholders.mutex);
    return placeholders.images;
}

} // namespace emojis
