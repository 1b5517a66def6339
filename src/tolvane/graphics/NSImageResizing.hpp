#pragma once
// Resized, cropped and rotated copies of AppKit images, the size of the largest
// representation, and drawing into the current context rotated, mirrored or in one of the
// eight image orientations. Angles are in degrees, anticlockwise in y-up coordinates.
//
// - A copy that cannot be made (a size truncating to no pixels, a receiver without
//   representations or pixels, insets leaving nothing) is nullptr, with a log line.
// - The rotated and mirrored drawings honour the operation and the opacity they are given.
// - Label clashes are folded into the names: tzImageResizedToScreenSize,
//   drawHorizontallyFlipped, drawVerticallyFlipped.

#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/graphics/NSImage.hpp"
#include "tolvane/values/ImageRotation.hpp"

namespace tz {

plat::NSImageRef tzImageResized(const plat::NSImage& image, const plat::CGSize& to,
                                bool interpolate);
// Fitted inside the size keeping the aspect ratio (the free side floored); logged.
plat::NSImageRef tzImageResizedToAspectFit(const plat::NSImage& image, const plat::CGSize& size);
plat::NSImageRef tzResizeToAspectFit(const plat::NSImage& image, const plat::CGSize& size);
plat::CGSize aspectFitSize(const plat::CGSize& imageSize, const plat::CGSize& target);
plat::NSImageRef tzResizeToHeight(const plat::NSImage& image, plat::CGFloat height);
// The centred crop of the largest representation with the target's aspect ratio, drawn into
// the size.
plat::NSImageRef tzImageResizedToAspectFill(const plat::NSImage& image, const plat::CGSize& size);
// The crop rectangle (top-left pixel space) aspect fill takes of an image of the pixel size.
plat::CGRect aspectFillCrop(const plat::CGSize& pixelSize, const plat::CGSize& target);
// Stretched to the size.
plat::NSImageRef tzImageResizedToScreenSize(const plat::NSImage& image, const plat::CGSize& size);
// Cropped by the insets at two pixels per point; one point per pixel in the result.
plat::NSImageRef croppedImageBy(const plat::NSImage& image, const plat::NSEdgeInsets& insets);
// Turned about its centre on a canvas of the same size; corners cut off or transparent.
plat::NSImageRef imageRotatedByDegreess(const plat::NSImage& image, plat::CGFloat degrees);

// The point size, or the pixel size of the first representation higher than it.
plat::CGSize sizeOfLargestRepresentation(const plat::NSImage& image);
plat::CGSize tzLargestRepresentationSize(const plat::NSImage& image);

// Into the rectangle when the largest representation is at least twice as large both ways,
// otherwise at its size divided by the scale from the rectangle's origin.
void drawInRectCentered(const plat::NSImage& image, const plat::CGRect& rect, plat::CGFloat scale);
// Replaces the context's transformation with the turn about the image's centre at the point,
// draws, then leaves the identity transformation.
void drawAtPoint(const plat::NSImage& image, plat::CGPoint point,
                 plat::NSCompositingOperation operation, plat::CGFloat fraction,
                 plat::CGFloat rotatedByDegrees);
void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction);
// Turned about the rectangle's centre; mirrored left to right before the turn when flipped.
// The context's transformation and clip are restored afterwards. Stops without a current
// context.
void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction,
          plat::CGFloat rotatedByDegrees);
void drawHorizontallyFlipped(const plat::NSImage& image, const plat::CGRect& in,
                             plat::NSCompositingOperation operation, plat::CGFloat fraction,
                             plat::CGFloat rotatedByDegrees, bool horizontallyFlipped);
// A vertical flip is the mirrored drawing turned by a further half turn.
void drawVerticallyFlipped(const plat::NSImage& image, const plat::CGRect& in,
                           plat::NSCompositingOperation operation, plat::CGFloat fraction,
                           plat::CGFloat rotatedByDegrees, bool verticallyFlipped);
void draw(const plat::NSImage& image, const plat::CGRect& in,
          plat::NSCompositingOperation operation, plat::CGFloat fraction, ImageRotation rotation);

} // namespace tz
