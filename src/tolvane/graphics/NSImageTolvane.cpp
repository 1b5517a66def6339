/*
 * Images are built by drawing and encoded as PNG or JPEG. createImage draws into its own bitmap
 * and returns an image decoded from that bitmap's PNG, and textInBox builds on it; most other
 * builders focus a new image or a copy, draw and release the focus. Within a focus the order is
 * clear, background, then content, as later drawing covers earlier. Encoders report failure as an
 * empty optional, while a bitmap or representation that a builder cannot do without stops the
 * program through fatal.
 */
#include "tolvane/graphics/NSImageTolvane.hpp"

#include <cmath>

#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("NSImage");
    return log;
}

// Fractions are cut off, so 10.9 by 5.5 becomes 10 by 5 pixels, in 8-bit samples, four to a pixel
// with alpha. The result can be null and the callers test it.
std::shared_ptr<plat::NSBitmapImageRep> bitmapOfSize(const plat::CGSize& size) {
    return plat::NSBitmapImageRep::create(truncatedPixelCount(size.width),
                                          truncatedPixelCount(size.height), 8, 4, true, false,
                                          plat::NSColorSpaceName::calibratedRGB, 0, 0);
}

// Needs a focused image or a context set by the caller; fatal must not return, as current is
// dereferenced next.
plat::CGContext& currentCGContext() {
    const auto current = plat::NSGraphicsContext::current();
    if (!current)
        fatal("No current graphics context");
    return *current->cgContext();
}

// The inset leaves a square of 2 by 2 whatever the size: 100 by 60 is inset by 49 and 29, so the
// mark starts at (49, 29). A null colour means no mark.
void markCenter(const plat::CGRect& rect, const plat::NSColorRef& color) {
    if (!color)
        return;
    color->setFill();
    plat::NSBezierPath::fillRect(rect.insetBy(rect.size.width / 2 - 1, rect.size.height / 2 - 1));
}

// For callers that cannot go on without a representation: they may use the result untested.
std::shared_ptr<plat::NSImageRep> requiredBestRepresentation(const plat::NSImage& image) {
    const auto size = image.size();
    auto rep = image.bestRepresentation(plat::CGRect(0, 0, size.width, size.height));
    if (!rep)
        fatal("The image has no representation to draw");
    return rep;
}

// Clearing first leaves the corners outside the oval transparent. It draws into the current
// context, so the caller provides the focus.
void blueEllipse(const plat::CGSize& size) {
    const plat::CGRect rect(0, 0, size.width, size.height);
    currentCGContext().clear(rect);
    plat::NSColor::blue()->setFill();
    plat::NSBezierPath::withOvalInRect(rect)->fill();
}

} // namespace

// The rectangle is in pixels from the top left. When nothing can be cropped the answer is the very
// same representation, not a copy and not null, so a caller notices a failure only by comparing
// pointers. The representation passed in must not be null.
std::shared_ptr<plat::NSBitmapImageRep>
cropToRect(const std::shared_ptr<plat::NSBitmapImageRep>& rep, const plat::CGRect& rect) {
    const auto image = rep->cgImage();
    const auto cropped = image ? image->cropping(rect) : nullptr;
    if (!cropped)
        return rep;
    auto result = plat::NSBitmapImageRep::fromCGImage(*cropped);
    return result ? result : rep;
}

// Pixel counts, which can differ from the representation's size in points.
IntSize pixelsSize(const plat::NSImageRep& rep) {
    return IntSize(rep.pixelsWide(), rep.pixelsHigh());
}

plat::CGImageRef cgImageOf(const plat::NSImage& image) {
    return image.cgImage();
}

// An image without pixels, pixels that make no bitmap and a failed encoding all end as an empty
// optional, so the caller cannot tell them apart.
std::optional<plat::Data> tzPngImageData(const plat::NSImage& image) {
    const auto pixels = image.cgImage();
    if (!pixels)
        return std::nullopt;
    const auto rep = plat::NSBitmapImageRep::fromCGImage(*pixels);
    if (!rep)
        return std::nullopt;
    return rep->representation(plat::NSBitmapImageFileType::png);
}

std::optional<plat::Data> tzJpegImageData(const plat::NSImage& image,
                                          const std::optional<std::string>& userComment) {
    const auto pixels = image.cgImage();
    if (!pixels)
        return std::nullopt;
    const auto rep = plat::NSBitmapImageRep::fromCGImage(*pixels);
    if (!rep)
        return std::nullopt;
    plat::NSBitmapImageRepProperties properties;
    // On the scale from 0 to 1, where 1 is the least compression.
    properties.compressionFactor = 0.9;
    // Without a comment exifData stays unset, so no EXIF entry is requested.
    if (userComment)
        properties.exifData = std::map<std::string, std::string>{
            {std::string(plat::kCGImagePropertyExifUserComment), *userComment}};
    return rep->representation(plat::NSBitmapImageFileType::jpeg, properties);
}

namespace nsImage {

// One unit of the closure's rectangle is one pixel. The rectangle keeps the fractions the bitmap
// drops: for a width of 10.5 the closure sees 10.5 while 10 pixels exist, so drawing at the far
// edge is cut off.
plat::NSImageRef createImage(const plat::CGSize& size,
                             const std::function<void(const plat::CGRect&)>& byDrawing) {
    const auto rep = bitmapOfSize(size);
    if (!rep)
        fatal("createImage: the bitmap could not be made");
    // The state is saved before the context is switched, so that the restore gives the caller's
    // context back after the closure.
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSGraphicsContext::setCurrent(plat::NSGraphicsContext::fromBitmapImageRep(rep));
    byDrawing(plat::CGRect(0, 0, size.width, size.height));
    // Pending drawing has to reach the bitmap before it is encoded below.
    if (const auto current = plat::NSGraphicsContext::current())
        current->flushGraphics();
    plat::NSGraphicsContext::restoreGraphicsState();
    const auto png = rep->representation(plat::NSBitmapImageFileType::png);
    if (!png)
        fatal("createImage: the bitmap could not be encoded as PNG");
    auto image = plat::NSImage::fromData(*png);
    if (!image)
        fatal("createImage: no image could be made from the PNG");
    return image;
}

// The factor enlarges the point size itself: 50 by 20 at factor 2 gives an image of 100 by 40
// points.
plat::NSImageRef tzEmptyImage(const plat::CGSize& size, plat::CGFloat backingScaleFactor,
                              const plat::NSColorRef& markCenterColor) {
    const plat::CGSize points{size.width * backingScaleFactor, size.height * backingScaleFactor};
    auto image = plat::NSImage::withSize(points);
    image->lockFocus();
    const plat::CGRect rect(0, 0, points.width, points.height);
    currentCGContext().clear(rect);
    // Marked after the clearing, which would otherwise wipe the mark out.
    markCenter(rect, markCenterColor);
    image->unlockFocus();
    return image;
}

// The fill colour is required and used untested, whereas a null markCenterColor just leaves out
// the mark.
plat::NSImageRef tzRectImage(const plat::CGSize& size, const plat::NSColorRef& color,
                             const plat::NSColorRef& markCenterColor) {
    auto image = plat::NSImage::withSize(size);
    image->lockFocus();
    const plat::CGRect rect(0, 0, size.width, size.height);
    color->setFill();
    plat::NSBezierPath::fillRect(rect);
    markCenter(rect, markCenterColor);
    image->unlockFocus();
    return image;
}

// The text is measured first, since its size decides the canvas; then background, border and text
// are drawn in that order. Text of 40.2 by 15.5 with a border of 2 and padding of 5 all round
// counts as 41 by 16 and needs 4 + 41 + 10 = 55 by 4 + 16 + 10 = 30.
plat::NSImageRef tzImageWith(const std::string& text, const std::optional<plat::CGSize>& frameSize,
                             const plat::NSFontRef& font, const plat::NSColorRef& backgroundColor,
                             const plat::NSColorRef& borderColor, plat::CGFloat borderWidth,
                             const plat::NSEdgeInsets& padding,
                             std::optional<plat::CGFloat> cornerRadius,
                             const plat::NSColorRef& textColor) {
    plat::NSTextAttributes measuring;
    measuring.font = font;
    // The box is far larger than ordinary text, so lines break where the text itself breaks them.
    const auto measured = plat::boundingRectWithSize(text, {9999, 9999}, 0, measuring);
    plat::CGFloat mw = measured.size.width;
    const plat::CGFloat mh = measured.size.height;
    if (mw < 0)
        mw = 1;
    // Rounded up so that the rectangle the text is drawn into is not a fraction too small for it.
    const plat::CGFloat tw = std::ceil(mw), th = std::ceil(mh);
    const plat::CGSize needed{2 * borderWidth + tw + padding.left + padding.right,
                              2 * borderWidth + th + padding.top + padding.bottom};
    // The frame is taken when the bare text is strictly smaller both ways; border and padding do
    // not count. A frame exactly as wide as the text falls back to the needed size.
    const bool useFrame = frameSize && mw < frameSize->width && mh < frameSize->height;
    auto image = plat::NSImage::withSize(useFrame ? *frameSize : needed);
    const plat::CGSize size = image->size();
    auto rep = bitmapOfSize(size);
    if (!rep)
        fatal("tzImageWith: the bitmap could not be made");
    // The bitmap's pixel counts are truncated, so its point size is set to match the image, and it
    // is attached before the focus so that there is a representation of one pixel per point to
    // draw into.
    rep->setSize(size);
    image->addRepresentation(rep);
    image->lockFocus();
    const plat::CGRect whole(0, 0, size.width, size.height);
    currentCGContext().clear(whole);
    if (backgroundColor) {
        // A null background leaves the canvas transparent. The corner radius shapes this fill and
        // not the border, which stays rectangular.
        backgroundColor->set();
        if (cornerRadius)
            plat::NSBezierPath::withRoundedRect(whole, *cornerRadius, *cornerRadius)->fill();
        else
            plat::NSBezierPath::fillRect(whole);
    }
    if (borderColor) {
        // A stroke lies half on each side of its path, so the path is inset by half the width: a
        // border of 4 runs at 2 and covers 0 to 4, fully inside the image.
        auto border = plat::NSBezierPath::withRect(plat::CGRect(
            borderWidth / 2, borderWidth / 2, size.width - borderWidth, size.height - borderWidth));
        border->setLineWidth(borderWidth);
        borderColor->setStroke();
        border->stroke();
    }
    // The origin is the lower left corner with y pointing up, hence the bottom padding and not the
    // top one.
    plat::CGPoint origin{borderWidth + padding.left, borderWidth + padding.bottom};
    if (useFrame)
        origin = {(frameSize->width - (padding.left + padding.right) - tw) / 2,
                  (frameSize->height - (padding.top + padding.bottom) - th) / 2};
    plat::NSTextAttributes drawing;
    drawing.font = font;
    drawing.foregroundColor = textColor;
    plat::drawInRect(text, plat::CGRect(origin.x, origin.y, tw, th), drawing);
    image->unlockFocus();
    return image;
}

// The scale factor applies to the canvas, the font and the side margins alike, so the layout keeps
// its proportions: 100 by 50 at factor 2 is drawn as 200 by 100 with a 40 point font and margins
// of 4. The rounded corners follow the scaled canvas, here with radii of 25 and 12.5.
plat::NSImageRef textInBox(const std::string& text, const plat::CGSize& size,
                           plat::CGFloat scaleFactor, const plat::NSColorRef& backgroundColor,
                           bool backgroundRoundedCorners) {
    const auto font = plat::NSFont::systemFont(20 * scaleFactor);
    return createImage({size.width * scaleFactor, size.height * scaleFactor},
                       [&](const plat::CGRect& rect) {
                           if (backgroundColor) {
                               backgroundColor->setFill();
                               if (backgroundRoundedCorners)
                                   plat::NSBezierPath::withRoundedRect(rect, rect.size.width / 8,
                                                                       rect.size.height / 8)
                                       ->fill();
                               else
                                   plat::NSBezierPath::fillRect(rect);
                           }
                           plat::NSParagraphStyle style;
                           style.lineBreakMode = plat::NSLineBreakMode::byWordWrapping;
                           style.alignment = plat::NSTextAlignment::center;
                           plat::NSTextAttributes attributes;
                           attributes.font = font;
                           attributes.foregroundColor = plat::NSColor::black();
                           attributes.paragraphStyle = style;
                           // Text wraps at words within the box, and if it is too tall the last
                           // line that fits is truncated.
                           plat::drawWithRect(text, rect.insetBy(2 * scaleFactor, 0),
                                              plat::NSStringDrawingUsesLineFragmentOrigin |
                                                  plat::NSStringDrawingUsesFontLeading |
                                                  plat::NSStringDrawingTruncatesLastVisibleLine,
                                              attributes);
                       });
}

plat::NSImageRef tzBlueCircleImage(const plat::CGSize& size) {
    // The handler runs when the image is drawn, possibly long after this function has returned, so
    // it captures the size by value; a reference could dangle by then.
    return plat::NSImage::withDrawingHandler(size, true, [size](const plat::CGRect&) {
        blueEllipse(size);
        return true;
    });
}

// Draws at once, unlike the handler version, so the ellipse is rendered a single time.
plat::NSImageRef tzBlueCircleImage2(const plat::CGSize& size) {
    auto image = plat::NSImage::withSize(size);
    image->lockFocus();
    blueEllipse(size);
    image->unlockFocus();
    return image;
}

// Brings its own bitmap of one pixel per point and attaches it before the focus, so the pixel
// count follows from the size and not from a screen.
plat::NSImageRef tzBlueCircleImage3(const plat::CGSize& size) {
    auto image = plat::NSImage::withSize(size);
    auto rep = bitmapOfSize(size);
    if (!rep)
        fatal("tzBlueCircleImage3: the bitmap could not be made");
    rep->setSize(size);
    image->addRepresentation(rep);
    image->lockFocus();
    blueEllipse(size);
    image->unlockFocus();
    return image;
}

} // namespace nsImage

// Works on a copy, so the image passed in keeps its colours.
plat::NSImageRef imageTinted(const plat::NSImage& image, const plat::NSColorRef& color) {
    auto copy = image.copy();
    copy->lockFocus();
    auto& context = currentCGContext();
    context.saveGState();
    color->set();
    // Source atop keeps the alpha of the destination: transparent pixels stay transparent, an
    // opaque colour turns the visible shape into a silhouette, and a half transparent one mixes
    // evenly with the image. The saved state keeps the blend mode from outliving the fill.
    context.setBlendMode(plat::CGBlendMode::sourceAtop);
    context.fill(plat::CGRect(0, 0, image.size().width, image.size().height));
    context.restoreGState();
    copy->unlockFocus();
    return copy;
}

// The canvas grows downwards by the stick's height. An image of 40 by 30 on a stick of 4 by 20
// gives 40 by 50, with the stick at x 18 from the bottom edge and the image from y 20 up.
plat::NSImageRef tzImagePutOnStick(const plat::NSImage& image, const plat::NSColorRef& color,
                                   plat::CGFloat width, plat::CGFloat height) {
    const plat::CGFloat w = image.size().width, h = image.size().height;
    const auto rep = requiredBestRepresentation(image);
    auto result = plat::NSImage::withSize({w, h + height});
    result->lockFocus();
    currentCGContext().clear(plat::CGRect(0, 0, w, h + height));
    color->setFill();
    plat::NSBezierPath::fillRect(plat::CGRect((w - width) / 2, 0, width, height));
    rep->draw(plat::CGRect(0, height, w, h), plat::CGRect::zero,
              plat::NSCompositingOperation::sourceOver, 1);
    result->unlockFocus();
    return result;
}

// Lower left corner of the overlay with y pointing up. For a base of 100 by 80 and an overlay of
// 20 by 10, topRight is (80, 70) and center is (40, 35). An overlay wider than the base gets a
// negative x when centred, so it overhangs both sides equally.
plat::CGPoint overlayOrigin(OverlayPosition position, plat::CGSize base, plat::CGSize overlay) {
    const plat::CGFloat W = base.width, H = base.height, w = overlay.width, h = overlay.height;
    switch (position) {
    case OverlayPosition::topCenter:
        return {(W - w) / 2, H - h};
    case OverlayPosition::topLeft:
        return {0, H - h};
    case OverlayPosition::leftCenter:
        return {0, (H - h) / 2};
    case OverlayPosition::bottomLeft:
        return {0, 0};
    case OverlayPosition::bottomCenter:
        return {(W - w) / 2, 0};
    case OverlayPosition::bottomRight:
        return {W - w, 0};
    case OverlayPosition::rightCenter:
        return {W - w, (H - h) / 2};
    case OverlayPosition::topRight:
        return {W - w, H - h};
    // Leaves the switch for the final return, which also gives a value outside the enumeration a
    // defined result.
    case OverlayPosition::center:
        break;
    }
    return {(W - w) / 2, (H - h) / 2};
}

// The result has the base image's size, so parts of the overlay beyond it are cut off. The offset
// is added to the anchored origin, with positive y moving up: an origin of (80, 70) and an offset
// of (-5, -5) draw at (75, 65).
plat::NSImageRef tzImageDrawOverlay(const plat::NSImage& image, const plat::NSImage& overlay,
                                    OverlayPosition position, plat::CGPoint withOffset) {
    const plat::CGSize base = image.size();
    const auto rep = requiredBestRepresentation(image);
    auto result = plat::NSImage::withSize(base);
    result->lockFocus();
    currentCGContext().clear(plat::CGRect(0, 0, base.width, base.height));
    rep->draw(plat::CGRect(0, 0, base.width, base.height), plat::CGRect::zero,
              plat::NSCompositingOperation::sourceOver, 1);
    const auto origin = overlayOrigin(position, base, overlay.size());
    logger().debug("overlay at (%f, %f)", origin.x + withOffset.x, origin.y + withOffset.y);
    // Drawn after the base, so the overlay lies on top and its transparent parts let the base show
    // through.
    overlay.drawAtPoint({origin.x + withOffset.x, origin.y + withOffset.y}, plat::CGRect::zero,
                        plat::NSCompositingOperation::sourceOver, 1);
    result->unlockFocus();
    return result;
}

} // namespace tz
