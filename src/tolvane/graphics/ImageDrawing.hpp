#pragma once
// An offscreen RGBA bitmap drawn into in points at a backing scale factor, with its AppKit and
// CoreGraphics contexts, snapshotted as PNG data or as an image. Coordinates are y-up with the
// origin at the lower left; one point covers `scale` pixels each way. A new drawing is fully
// transparent.
//
// Use: construct; startDrawing(); draw (either form, or straight into the current context or
// ctx()); snapshot; endDrawing(). Snapshots are valid before and after endDrawing() and are
// independent of later drawing. Drawings nest: an inner start/end pair restores the outer
// drawing's context. The operations are virtual in this order, after the constructor:
// startDrawing, draw (drawing), draw (context), endDrawing, snapshotAsPngData,
// snapshotAsCgImage.

#include <functional>
#include <memory>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/Data.hpp"

namespace tz {

class ImageDrawing {
public:
    // Pixel counts are size × scale truncated toward zero. A count that is not finite or not in
    // the 64-bit range, or a bitmap or context that cannot be made, stops the program.
    ImageDrawing(plat::CGSize size, plat::CGFloat backingScaleFactor, bool disableInterpolation);
    virtual ~ImageDrawing();
    ImageDrawing(const ImageDrawing&) = delete;
    ImageDrawing& operator=(const ImageDrawing&) = delete;

    // Saves the thread's graphics state and makes nsctx current.
    virtual void startDrawing();
    virtual void draw(const std::function<void(ImageDrawing&)>& closure);
    // Called with ctx, the whole canvas in points (0, 0, size) and the scale.
    virtual void
    draw(const std::function<void(plat::CGContext&, const plat::CGRect&, plat::CGFloat)>& closure);
    // Restores the graphics state, making the previous context current again.
    virtual void endDrawing();
    virtual plat::Data snapshotAsPngData();
    virtual plat::CGImageRef snapshotAsCgImage();

    const std::shared_ptr<plat::NSBitmapImageRep>& rep() const { return rep_; }
    const std::shared_ptr<plat::NSGraphicsContext>& nsctx() const { return nsctx_; }
    plat::CGContext& ctx() const { return *nsctx_->cgContext(); }
    plat::CGFloat scale() const { return scale_; }
    plat::CGSize size() const { return size_; }
    plat::CGSize scaledSize() const { return scaledSize_; }

private:
    plat::CGFloat scale_;
    plat::CGSize size_;
    plat::CGSize scaledSize_;
    std::shared_ptr<plat::NSBitmapImageRep> rep_;
    std::shared_ptr<plat::NSGraphicsContext> nsctx_;
};

// A whole pixel count truncated from a side in pixels; stops when it is not finite or outside
// the signed 64-bit range.
std::int64_t truncatedPixelCount(plat::CGFloat side);

} // namespace tz
