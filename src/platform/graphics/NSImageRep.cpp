/*
 * Draws representations into the thread's current graphics context. The general path obtains an
 * image, crops it if a part was asked for, and composites it with the blend mode and alpha. The
 * handler-based representation overrides this: a plain draw runs the handler directly in the
 * destination, while other draws first render it to a bitmap and then take the general path. Both
 * paths wrap their changes to the destination in a save and restore.
 */
#include "platform/graphics/NSImageRep.hpp"

#include <cmath>

#include "platform/graphics/BitmapStore.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

CGBlendMode blendModeFor(NSCompositingOperation operation) {
    switch (operation) {
    case NSCompositingOperation::clear:
        return CGBlendMode::clear;
    case NSCompositingOperation::copy:
        return CGBlendMode::copy;
    case NSCompositingOperation::sourceOver:
        return CGBlendMode::normal;
    case NSCompositingOperation::sourceIn:
        return CGBlendMode::sourceIn;
    case NSCompositingOperation::sourceOut:
        return CGBlendMode::sourceOut;
    case NSCompositingOperation::sourceAtop:
        return CGBlendMode::sourceAtop;
    case NSCompositingOperation::destinationOver:
        return CGBlendMode::destinationOver;
    case NSCompositingOperation::destinationIn:
        return CGBlendMode::destinationIn;
    case NSCompositingOperation::destinationOut:
        return CGBlendMode::destinationOut;
    case NSCompositingOperation::destinationAtop:
        return CGBlendMode::destinationAtop;
    case NSCompositingOperation::xor_:
        return CGBlendMode::xor_;
    case NSCompositingOperation::plusLighter:
        return CGBlendMode::plusLighter;
    }
    // Reached only by a value outside the enumerators, such as 11 or 12 cast from a number; it is
    // treated as sourceOver.
    return CGBlendMode::normal;
}

bool NSImageRep::draw(const CGRect& rect, const CGRect& from, NSCompositingOperation operation,
                      CGFloat fraction) const {
    auto context = NSGraphicsContext::current();
    if (!context)
        return false;
    auto image = cgImage();
    // Having nothing to draw counts as success; false is kept for a missing context.
    if (!image)
        return true;
    if (!from.isEmpty() && size().width > 0 && size().height > 0) {
        // From-rects are in points, y up; crops are in pixels from the top.
        const CGFloat sx = static_cast<CGFloat>(image->width()) / size().width;
        const CGFloat sy = static_cast<CGFloat>(image->height()) / size().height;
        // For a size of 100 by 100 points and an image of 200 by 200 pixels, the part (10, 20, 30,
        // 40) has maxY 60, so the crop starts at x 20 and y (100 - 60) * 2 = 80 and measures 60 by
        // 80.
        const CGRect f = from.standardized();
        image = image->cropping(CGRect(f.minX() * sx, (size().height - f.maxY()) * sy,
                                       f.width() * sx, f.height() * sy));
        if (!image)
            return true;
    }
    auto& cg = *context->cgContext();
    cg.saveGState();
    cg.setBlendMode(blendModeFor(operation));
    cg.setAlpha(fraction);
    cg.draw(*image, rect);
    cg.restoreGState();
    return true;
}

std::int64_t NSCustomImageRep::pixelsWide() const {
    // Fractions are cut off, so a width of 10.5 gives 10 pixels and one of 0.5 gives 0, for which
    // cgImage returns nullptr.
    return static_cast<std::int64_t>(size().width);
}

std::int64_t NSCustomImageRep::pixelsHigh() const {
    return static_cast<std::int64_t>(size().height);
}

// The flip stays in the context after the call, so callers either save and restore around it, as
// draw does, or pass a context they discard, as cgImage does.
void NSCustomImageRep::render(const std::shared_ptr<CGContext>& context) const {
    if (!handler_)
        return;
    if (flipped_) {
        // Together these map y to height - y: with a height of 100, the handler's y of 0 lands at
        // 100 and 30 lands at 70. The translation must come first, or it would be mirrored too.
        context->translateBy(0, size().height);
        context->scaleBy(1, -1);
    }
    NSGraphicsContext::saveGraphicsState();
    // The handler finds its target through the current context, so the target is installed only
    // for the length of the call. The handler's bool result is not used.
    NSGraphicsContext::setCurrent(NSGraphicsContext::fromCGContext(context, flipped_));
    handler_(CGRect(0, 0, size().width, size().height));
    NSGraphicsContext::restoreGraphicsState();
}

std::shared_ptr<CGImage> NSCustomImageRep::cgImage() const {
    if (pixelsWide() <= 0 || pixelsHigh() <= 0)
        return nullptr;
    auto store = detail::BitmapStore::make(static_cast<std::size_t>(pixelsWide()),
                                           static_cast<std::size_t>(pixelsHigh()));
    if (!store)
        return nullptr;
    auto context = std::make_shared<CGContext>(store, 0);
    // Makes up for the truncated pixel counts: a width of 10.5 points on 10 pixels is scaled by
    // about 0.952, so the handler's right edge is not cut off.
    context->scaleBy(static_cast<CGFloat>(pixelsWide()) / size().width,
                     static_cast<CGFloat>(pixelsHigh()) / size().height);
    render(context);
    return store->snapshot();
}

bool NSCustomImageRep::draw(const CGRect& rect, const CGRect& from,
                            NSCompositingOperation operation, CGFloat fraction) const {
    auto context = NSGraphicsContext::current();
    if (!context)
        return false;
    // Plain drawing runs the handler straight into the context at full resolution; anything
    // else composites a rendering.
    if (operation != NSCompositingOperation::sourceOver || fraction != 1 || !from.isEmpty())
        return NSImageRep::draw(rect, from, operation, fraction);
    // Guards the divisions below; an empty representation draws nothing and still succeeds.
    if (size().width <= 0 || size().height <= 0)
        return true;
    auto& cg = context->cgContext();
    cg->saveGState();
    const CGRect r = rect.standardized();
    // Maps (0, 0, size) onto the target: a size of 100 by 100 drawn into (50, 50, 200, 200) moves
    // the origin to (50, 50) and scales by 2.
    cg->translateBy(r.minX(), r.minY());
    cg->scaleBy(r.width() / size().width, r.height() / size().height);
    render(cg);
    cg->restoreGState();
    return true;
}

} // namespace plat
