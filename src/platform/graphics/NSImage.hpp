#pragma once
// AppKit images: a size in points and representations. Drawing uses the best representation,
// the one with the most pixels. lockFocus draws into the image's first bitmap representation;
// an image without one gets a bitmap of its size at one pixel per point (keeping what its other
// representations drew), which then replaces them.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSImageRep.hpp"
#include "platform/runtime/Data.hpp"

namespace plat {

class NSImage;
using NSImageRef = std::shared_ptr<NSImage>;

class NSImage final {
public:
    static NSImageRef withSize(CGSize size);
    // A zero size takes the image's pixel size.
    static NSImageRef withCGImage(const std::shared_ptr<CGImage>& image, CGSize size);
    // A PNG or JPEG; nullptr for anything else. One point per pixel.
    static NSImageRef fromData(const Data& data);
    static NSImageRef fromContentsOfURL(const URL& url);
    static NSImageRef withDrawingHandler(CGSize size, bool flipped,
                                         std::function<bool(const CGRect&)> handler);

    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    const std::vector<std::shared_ptr<NSImageRep>>& representations() const { return reps_; }
    void addRepresentation(std::shared_ptr<NSImageRep> rep);
    void removeRepresentation(const std::shared_ptr<NSImageRep>& rep);
    // The representation with the most pixels (the first of equals), or nullptr.
    std::shared_ptr<NSImageRep> bestRepresentation(const CGRect& rect) const;

    // The pixels of the best representation; nullptr without one.
    std::shared_ptr<CGImage> cgImage() const;

    void lockFocus();
    void unlockFocus();

    // The whole image (from empty) or a part of it, in points, into the current context.
    void draw(const CGRect& rect) const;
    void draw(const CGRect& rect, const CGRect& from, NSCompositingOperation operation,
              CGFloat fraction) const;
    void drawAtPoint(CGPoint point, const CGRect& from, NSCompositingOperation operation,
                     CGFloat fraction) const;

    // A new image with the same size and representations (bitmaps copied).
    NSImageRef copy() const;

    explicit NSImage(CGSize size)
        : size_(size) {}

private:
    CGSize size_;
    std::vector<std::shared_ptr<NSImageRep>> reps_;
    int focusDepth_ = 0;
};

} // namespace plat
