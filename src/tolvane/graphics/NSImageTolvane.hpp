#pragma once
// AppKit image helpers: PNG and JPEG data, the pixels, images made by a drawing closure, text
// labels and text boxes, small painted images, tinting, an image on a stick and overlays.
// They never change the receiver, draw y-up in points (the blue circle's handler is flipped),
// and make bitmaps of 8-bit RGBA with pixel counts truncated from sizes.
//
// - cgImageOf is the image's CGImage (a function named cgImage would clash with the cgImage
//   statics of CGImageTolvane.hpp).
// - The stick and overlay helpers stop for a receiver without representations, as do the
//   helpers that draw in focus when there is no current context.

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/values/IntGeometry.hpp"

namespace tz {

enum class OverlayPosition {
    topCenter,
    topLeft,
    leftCenter,
    bottomLeft,
    bottomCenter,
    bottomRight,
    rightCenter,
    topRight,
    center,
};

// The receiver's pixels cropped to the rectangle (top-left pixel space) in a new
// representation; the receiver itself when the rectangle misses it.
std::shared_ptr<plat::NSBitmapImageRep>
cropToRect(const std::shared_ptr<plat::NSBitmapImageRep>& rep, const plat::CGRect& rect);
IntSize pixelsSize(const plat::NSImageRep& rep);

plat::CGImageRef cgImageOf(const plat::NSImage& image);
std::optional<plat::Data> tzPngImageData(const plat::NSImage& image);
// Quality 0.9; the comment, when given, as the EXIF user comment.
std::optional<plat::Data> tzJpegImageData(const plat::NSImage& image,
                                          const std::optional<std::string>& userComment);

namespace nsImage {

// A bitmap of the size at one pixel per point, drawn by the closure with the current context
// set to it, then decoded back from its PNG. Stops when the bitmap or PNG cannot be made.
plat::NSImageRef createImage(const plat::CGSize& size,
                             const std::function<void(const plat::CGRect&)>& byDrawing);
// Transparent, size × factor points; with a mark colour a 2 × 2 point square at the centre.
plat::NSImageRef tzEmptyImage(const plat::CGSize& size, plat::CGFloat backingScaleFactor,
                              const plat::NSColorRef& markCenterColor = nullptr);
plat::NSImageRef tzRectImage(const plat::CGSize& size, const plat::NSColorRef& color,
                             const plat::NSColorRef& markCenterColor = nullptr);
// A label: the measured text with padding and border, or the frame size when the text is
// strictly smaller than it both ways.
plat::NSImageRef tzImageWith(const std::string& text, const std::optional<plat::CGSize>& frameSize,
                             const plat::NSFontRef& font, const plat::NSColorRef& backgroundColor,
                             const plat::NSColorRef& borderColor, plat::CGFloat borderWidth,
                             const plat::NSEdgeInsets& padding,
                             std::optional<plat::CGFloat> cornerRadius,
                             const plat::NSColorRef& textColor);
// Black, centred, word-wrapped text in the system font of 20 × factor points.
plat::NSImageRef textInBox(const std::string& text, const plat::CGSize& size,
                           plat::CGFloat scaleFactor, const plat::NSColorRef& backgroundColor,
                           bool backgroundRoundedCorners);
// A blue ellipse filling the size on a transparent ground: drawn each time it is drawn, drawn
// once into a focus bitmap, and drawn once into a bitmap representation added first.
plat::NSImageRef tzBlueCircleImage(const plat::CGSize& size);
plat::NSImageRef tzBlueCircleImage2(const plat::CGSize& size);
plat::NSImageRef tzBlueCircleImage3(const plat::CGSize& size);

} // namespace nsImage

// Every opaque pixel takes the colour (source-atop); transparent ones stay transparent.
plat::NSImageRef imageTinted(const plat::NSImage& image, const plat::NSColorRef& color);
// The picture on top of a centred vertical bar of the width and height.
plat::NSImageRef tzImagePutOnStick(const plat::NSImage& image, const plat::NSColorRef& color,
                                   plat::CGFloat width, plat::CGFloat height);
plat::NSImageRef tzImageDrawOverlay(const plat::NSImage& image, const plat::NSImage& overlay,
                                    OverlayPosition position, plat::CGPoint withOffset);
// Where an overlay of the size sits on a base of the size, before the offset.
plat::CGPoint overlayOrigin(OverlayPosition position, plat::CGSize base, plat::CGSize overlay);

} // namespace tz
