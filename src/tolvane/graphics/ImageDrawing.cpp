/*
 * Couples a bitmap with a graphics context that draws into it. The constructor makes the bitmap
 * first, then the context on top of it, then scales that context so that callers work in points.
 * startDrawing and endDrawing merely switch the thread's current context, while the snapshots read
 * the shared bitmap or context at whatever moment they are called.
 */
#include "tolvane/graphics/ImageDrawing.hpp"

#include <cmath>

#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {
const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("ImageDrawing");
    return log;
}
} // namespace

// Drops the fraction toward zero: 10.9 becomes 10 and -0.5 becomes 0, so a zero or negative count
// passes through to the caller.
std::int64_t truncatedPixelCount(plat::CGFloat side) {
    const plat::CGFloat truncated = std::trunc(side);
    if (!std::isfinite(truncated) || truncated < -9.2233720368547758e18 ||
        truncated >= 9.2233720368547758e18)
        fatal("A pixel size must be a finite whole number within the 64-bit range");
    return static_cast<std::int64_t>(truncated);
}

// A size of 100.5 x 50 at scale 2 gives 201 x 100 pixels; truncation comes after scaling.
ImageDrawing::ImageDrawing(plat::CGSize size, plat::CGFloat backingScaleFactor,
                           bool disableInterpolation)
    : scale_(backingScaleFactor)
    , size_(size)
    , scaledSize_{size.width * backingScaleFactor, size.height * backingScaleFactor} {
    const std::int64_t wide = truncatedPixelCount(scaledSize_.width);
    const std::int64_t high = truncatedPixelCount(scaledSize_.height);
    rep_ = plat::NSBitmapImageRep::create(wide, high, 8, 4, true, false,
                                          plat::NSColorSpaceName::calibratedRGB, 0, 0);
    if (!rep_) {
        logger().fault("no bitmap of %lld x %lld pixels", static_cast<long long>(wide),
                       static_cast<long long>(high));
        fatal("ImageDrawing: the bitmap could not be made");
    }
    nsctx_ = plat::NSGraphicsContext::fromBitmapImageRep(rep_);
    if (!nsctx_)
        fatal("ImageDrawing: the graphics context could not be made");
    // Has to follow the check above, because ctx() dereferences nsctx_.
    ctx().scaleBy(scale_, scale_);
    if (disableInterpolation)
        ctx().setInterpolationQuality(plat::CGInterpolationQuality::none);
}

ImageDrawing::~ImageDrawing() = default;

void ImageDrawing::startDrawing() {
    // Saving comes before the switch, so that endDrawing brings back the caller's context.
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSGraphicsContext::setCurrent(nsctx_);
}

void ImageDrawing::draw(const std::function<void(ImageDrawing&)>& closure) {
    closure(*this);
}

void ImageDrawing::draw(
    const std::function<void(plat::CGContext&, const plat::CGRect&, plat::CGFloat)>& closure) {
    // Passes this drawing's own context, so it does not depend on which context is current.
    closure(ctx(), plat::CGRect(0, 0, size_.width, size_.height), scale_);
}

void ImageDrawing::endDrawing() {
    plat::NSGraphicsContext::restoreGraphicsState();
}

plat::Data ImageDrawing::snapshotAsPngData() {
    // Flushed first so that pending drawing reaches the bitmap before it is encoded.
    nsctx_->flushGraphics();
    auto png = rep_->representation(plat::NSBitmapImageFileType::png);
    if (!png)
        fatal("ImageDrawing: the bitmap could not be encoded as PNG");
    return std::move(*png);
}

plat::CGImageRef ImageDrawing::snapshotAsCgImage() {
    nsctx_->flushGraphics();
    auto image = ctx().makeImage();
    if (!image)
        fatal("ImageDrawing: no image could be made of the bitmap");
    return image;
}

} // namespace tz
