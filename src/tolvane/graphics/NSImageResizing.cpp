/*
 * Copies are made in two ways: tzImageResized draws into a bitmap it allocates with explicit pixel
 * counts, while aspect fill, stretching and rotation pass a closure to drawnImage, which runs it
 * with a new image in focus. The arithmetic sits apart in aspectFitSize and aspectFillCrop, whose
 * results feed these paths. The turned and flipped draw functions go through drawTurned, which
 * saves and restores the current context's state, whereas drawAtPoint replaces the transformation.
 * Failed copies are nullptr, so callers have to test the result.
 */
#include "tolvane/graphics/NSImageResizing.hpp"

#include <cmath>

#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/console/SourceLocationLoggers.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/graphics/NSImageTolvane.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("NSImageResizing");
    return log;
}

// CGContext rotates by radians while the callers here pass degrees: 90 becomes pi / 2.
// NSAffineTransform takes degrees and needs no conversion.
constexpr plat::CGFloat radians(plat::CGFloat degrees) {
    return degrees * plat::doublePi / 180;
}

// Relies on fatal not returning, since the last line dereferences current.
plat::CGContext& currentCGContext() {
    const auto current = plat::NSGraphicsContext::current();
    if (!current)
        fatal("No current graphics context");
    return *current->cgContext();
}

// A new image of the size at one pixel per point, drawn by the closure in focus.
template <class Drawing>
plat::NSImageRef drawnImage(const plat::CGSize& size, Drawing drawing) {
    // Both sides are tested on the truncated count, so 0.9 by 50 points is refused although
    // neither side is zero.
    if (truncatedPixelCount(size.width) < 1 || truncatedPixelCount(size.height) < 1) {
        logger().error("no image of %{public}s points", plat::describe(size));
        return nullptr;
    }
    auto image = plat::NSImage::withSize(size);
    // The closure draws into whatever context is current, so it has to run between these two calls
    // and leave the focus balanced.
    image->lockFocus();
    drawing();
    image->unlockFocus();
    return image;
}

// The context calls act on the image in reverse order: centre it on the origin, mirror, turn, then
// move it to the rectangle's centre. For the rectangle (10, 20, 40, 60) at 0 degrees the moves are
// (-20, -30) and (30, 50), which put the corner back at (10, 20).
void drawTurned(const plat::NSImage& image, const plat::CGRect& rect,
                plat::NSCompositingOperation operation, plat::CGFloat fraction,
                plat::CGFloat degrees, bool mirrored) {
    auto& context = currentCGContext();
    context.saveGState();
    context.translateBy(rect.size.width / 2 + rect.origin.x, rect.size.height / 2 + rect.origin.y);
    context.rotate(radians(degrees));
    if (mirrored)
        context.scaleBy(-1, 1);
    context.translateBy(-rect.size.width / 2, -rect.size.height / 2);
    // The rectangle starts at 0, 0 because its origin is already part of the first translation. A
    // zero source rectangle means the whole image.
    image.draw(plat::CGRect(0, 0, rect.size.width, rect.size.height), plat::CGRect::zero, operation,
               fraction);
    context.restoreGState();
}

} // namespace

plat::NSImageRef tzImageResized(const plat::NSImage& image, const plat::CGSize& to,
                                bool interpolate) {
    // Pixels are truncated but the point size is kept: 10.7 by 5.2 gives a bitmap of 10 by 5
    // pixels that still measures 10.7 by 5.2 points.
    const auto wide = truncatedPixelCount(to.width), high = truncatedPixelCount(to.height);
    auto rep = wide > 0 && high > 0
                   ? plat::NSBitmapImageRep::create(wide, high, 8, 4, true, false,
                                                    plat::NSColorSpaceName::calibratedRGB, 0, 0)
                   : nullptr;
    if (!rep) {
        logger().error("no bitmap for resizing to %{public}s", plat::describe(to));
        return nullptr;
    }
    // The drawing below covers the size in points, so the bitmap must have that point size before
    // a context is made from it.
    rep->setSize(to);
    // Saved before the bitmap's context becomes current, so that the restore brings back the
    // caller's context.
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSGraphicsContext::setCurrent(plat::NSGraphicsContext::fromBitmapImageRep(rep));
    if (const auto current = plat::NSGraphicsContext::current())
        current->setImageInterpolation(interpolate ? plat::NSImageInterpolation::high
                                                   : plat::NSImageInterpolation::none);
    // Copy replaces the destination pixels, alpha included, instead of blending with them.
    image.draw(plat::CGRect(0, 0, to.width, to.height), plat::CGRect::zero,
               plat::NSCompositingOperation::copy, 1);
    if (const auto current = plat::NSGraphicsContext::current())
        current->flushGraphics();
    plat::NSGraphicsContext::restoreGraphicsState();
    auto result = plat::NSImage::withSize(to);
    result->addRepresentation(std::move(rep));
    return result;
}

// The larger ratio decides, and smaller images are enlarged too. 400 by 200 into 100 by 100 has
// ratios 4 and 2 and gives 100 by 50. A very flat image can floor to nothing: 1000 by 5 gives 100
// by 0, for which tzImageResized answers nullptr.
plat::CGSize aspectFitSize(const plat::CGSize& imageSize, const plat::CGSize& target) {
    const plat::CGFloat rw = imageSize.width / target.width;
    const plat::CGFloat rh = imageSize.height / target.height;
    if (!(rh < rw))
        return {std::floor(imageSize.width / rh), target.height};
    return {target.width, std::floor(imageSize.height / rw)};
}

plat::NSImageRef tzImageResizedToAspectFit(const plat::NSImage& image, const plat::CGSize& size) {
    const auto fitted = aspectFitSize(image.size(), size);
    qlinelog("aspect fit into " + plat::describe(size) + ": " + plat::describe(fitted));
    return tzImageResized(image, fitted, true);
}

plat::NSImageRef tzResizeToAspectFit(const plat::NSImage& image, const plat::CGSize& size) {
    return tzImageResized(image, aspectFitSize(image.size(), size), true);
}

// The width follows from the point size and is not floored: 300 by 200 at height 50 becomes 75
// wide.
plat::NSImageRef tzResizeToHeight(const plat::NSImage& image, plat::CGFloat height) {
    const auto size = image.size();
    return tzImageResized(image, {size.width * height / size.height, height}, true);
}

// Height alone decides and the bar rises with each taller representation, so the tallest wins and
// the earlier one wins a tie. A 100 by 50 point image with a 200 by 100 pixel representation gives
// 200 by 100.
plat::CGSize sizeOfLargestRepresentation(const plat::NSImage& image) {
    plat::CGSize largest = image.size();
    for (const auto& rep : image.representations())
        if (static_cast<plat::CGFloat>(rep->pixelsHigh()) > largest.height)
            largest = {static_cast<plat::CGFloat>(rep->pixelsWide()),
                       static_cast<plat::CGFloat>(rep->pixelsHigh())};
    return largest;
}

plat::CGSize tzLargestRepresentationSize(const plat::NSImage& image) {
    return sizeOfLargestRepresentation(image);
}

// The side in excess is trimmed equally at both ends. 400 by 300 for a square target gives x 50
// and 300 by 300; 300 by 400 for a 2:1 target gives y 125 and 300 by 150.
plat::CGRect aspectFillCrop(const plat::CGSize& pixelSize, const plat::CGSize& target) {
    const plat::CGFloat iw = pixelSize.width, ih = pixelSize.height;
    const plat::CGFloat source = iw / ih, ratio = target.width / target.height;
    if (source < ratio)
        return plat::CGRect(0, std::abs(ih - iw / ratio) / 2, iw, iw / ratio);
    if (source > ratio)
        return plat::CGRect(std::abs(iw - ratio * ih) / 2, 0, ratio * ih, ih);
    return plat::CGRect(0, 0, iw, ih);
}

plat::NSImageRef tzImageResizedToAspectFill(const plat::NSImage& image, const plat::CGSize& size) {
    const auto pixels = sizeOfLargestRepresentation(image);
    if (pixels.width / pixels.height == size.width / size.height)
        return tzImageResized(image, size, true);
    // Cropping works on bitmaps, so a best representation of another kind ends in the error below,
    // just like a missing one.
    const auto best = std::dynamic_pointer_cast<plat::NSBitmapImageRep>(
        image.bestRepresentation(plat::CGRect(0, 0, pixels.width, pixels.height)));
    if (!best) {
        logger().error("aspect fill needs a bitmap representation");
        return nullptr;
    }
    // A failed crop hands back the whole representation, never null, so it can be drawn without a
    // test.
    const auto cropped = cropToRect(best, aspectFillCrop(pixels, size));
    return drawnImage(size, [&] {
        cropped->draw(plat::CGRect(0, 0, size.width, size.height), plat::CGRect::zero,
                      plat::NSCompositingOperation::sourceOver, 1);
    });
}

plat::NSImageRef tzImageResizedToScreenSize(const plat::NSImage& image, const plat::CGSize& size) {
    // Unlike aspect fill this crops nothing, so a representation that is no bitmap will do.
    const auto best = image.bestRepresentation(plat::CGRect(0, 0, size.width, size.height));
    if (!best) {
        logger().error("an image without representations cannot be resized");
        return nullptr;
    }
    return drawnImage(size, [&] {
        best->draw(plat::CGRect(0, 0, size.width, size.height), plat::CGRect::zero,
                   plat::NSCompositingOperation::sourceOver, 1);
    });
}

plat::NSImageRef croppedImageBy(const plat::NSImage& image, const plat::NSEdgeInsets& insets) {
    const auto size = image.size();
    const auto pixels = image.cgImage();
    // The image's top inset is the y offset because pixel rows count from the top. A 100 by 50
    // point image with insets of 10 at the sides and 5 above and below is cropped at (20, 10) to
    // 160 by 80.
    const plat::CGRect crop(2 * insets.left, 2 * insets.top,
                            2 * size.width - 2 * (insets.left + insets.right),
                            2 * size.height - 2 * (insets.top + insets.bottom));
    const auto cropped =
        pixels && crop.size.width > 0 && crop.size.height > 0 ? pixels->cropping(crop) : nullptr;
    if (!cropped) {
        logger().error("nothing is left of the image after cropping to %{public}s",
                       plat::describe(crop));
        return nullptr;
    }
    // The size is read from the cropped pixels because cropping cuts the rectangle to the image's
    // bounds, which can leave less than was asked for.
    return plat::NSImage::withCGImage(cropped, {static_cast<plat::CGFloat>(cropped->width()),
                                                static_cast<plat::CGFloat>(cropped->height())});
}

plat::NSImageRef imageRotatedByDegreess(const plat::NSImage& image, plat::CGFloat degrees) {
    const auto size = image.size();
    return drawnImage(size, [&] {
        plat::NSAffineTransform transform;
        transform.translateXBy(size.width / 2, size.height / 2);
        transform.rotateByDegrees(degrees);
        transform.translateXBy(-size.width / 2, -size.height / 2);
        // Concatenated, not set, so the turn adds to the transformation the focused image already
        // has.
        transform.concat();
        image.draw(plat::CGRect(0, 0, size.width, size.height), plat::CGRect::zero,
                   plat::NSCompositingOperation::copy, 1);
    });
}

// With scale 2 and a rectangle of 100 by 50, a largest size of 200 by 100 fills the rectangle,
// while 120 by 80 is drawn as 60 by 40.
void drawInRectCentered(const plat::NSImage& image, const plat::CGRect& rect, plat::CGFloat scale) {
    const auto largest = sizeOfLargestRepresentation(image);
    if (largest.width / 2 >= rect.size.width && largest.height / 2 >= rect.size.height)
        image.draw(rect);
    else
        image.draw(plat::CGRect(rect.origin, {largest.width / scale, largest.height / scale}));
}

// The fixed point of the turn is the drawn image's centre: 20 by 10 at (100, 50) turns about (110,
// 55). A caller with its own transformation has to save the graphics state around the call.
void drawAtPoint(const plat::NSImage& image, plat::CGPoint point,
                 plat::NSCompositingOperation operation, plat::CGFloat fraction,
                 plat::CGFloat rotatedByDegrees) {
    const auto size = image.size();
    plat::NSAffineTransform transform;
    transform.translateXBy(size.width / 2 + point.x, size.height / 2 + point.y);
    transform.rotateByDegrees(rotatedByDegrees);
    transform.translateXBy(-size.width / 2 - point.x, -size.height / 2 - point.y);
    transform.set();
    image.drawAtPoint(point, plat::CGRect::zero, operation, fraction);
    plat::NSAffineTransform().set();
}

void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction) {
    image.draw(in, plat::CGRect::zero, operation, fraction);
}

void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction,
          plat::CGFloat rotatedByDegrees) {
    drawTurned(image, in, operation, fraction, rotatedByDegrees, false);
}

void drawHorizontallyFlipped(const plat::NSImage& image, const plat::CGRect& in,
                             plat::NSCompositingOperation operation, plat::CGFloat fraction,
                             plat::CGFloat rotatedByDegrees, bool horizontallyFlipped) {
    drawTurned(image, in, operation, fraction, rotatedByDegrees, horizontallyFlipped);
}

void drawVerticallyFlipped(const plat::NSImage& image, const plat::CGRect& in,
                           plat::NSCompositingOperation operation, plat::CGFloat fraction,
                           plat::CGFloat rotatedByDegrees, bool verticallyFlipped) {
    // Mirroring takes (x, y) to (-x, y) and the half turn takes that to (x, -y), which is the
    // vertical flip; the requested angle comes on top.
    if (verticallyFlipped)
        drawTurned(image, in, operation, fraction, rotatedByDegrees + 180, true);
    else
        drawTurned(image, in, operation, fraction, rotatedByDegrees, false);
}

void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction, ImageRotation rotation) {
    // Without a turn the context's state needs no change, so the image is drawn directly.
    if (rotation == ImageRotation::nune) {
        image.draw(in, plat::CGRect::zero, operation, fraction);
        return;
    }
    drawTurned(image, in, operation, fraction, degrees(rotation), flipped(rotation));
}

} // namespace tz
