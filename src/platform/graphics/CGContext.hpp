#pragma once
// Drawing contexts over a bitmap (premultiplied RGBA8) or a PDF document written into memory;
// both y up (user (0, 0) is the lower-left corner of the bitmap or of the media box). Images are
// drawn upright into rectangles. Paths are built in the current transformation and consumed by
// fill, stroke and clip, as on the platform.
//
// A want of memory while drawing (cairo's own, or the bitmap of a new context) throws
// std::bad_alloc, as an allocation does, and the context then draws nothing more: a picture
// is never taken for drawn when it was not.
//
// A PDF context writes its document into the Data it was given: pages are drawn between
// beginPDFPage() and endPDFPage(), and the document is complete after closePDF() (or when the
// context ends). The document information goes into the file; printing and copying cannot be
// forbidden. Drawing after closePDF() is ignored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/CGPath.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class CGBlendMode {
    normal = 0,
    multiply = 1,
    screen = 2,
    overlay = 3,
    darken = 4,
    lighten = 5,
    colorDodge = 6,
    colorBurn = 7,
    softLight = 8,
    hardLight = 9,
    difference = 10,
    exclusion = 11,
    hue = 12,
    saturation = 13,
    color = 14,
    luminosity = 15,
    clear = 16,
    copy = 17,
    sourceIn = 18,
    sourceOut = 19,
    sourceAtop = 20,
    destinationOver = 21,
    destinationIn = 22,
    destinationOut = 23,
    destinationAtop = 24,
    xor_ = 25,
    plusLighter = 27,
};

enum class CGInterpolationQuality { default_ = 0, none = 1, low = 2, high = 3, medium = 4 };

enum class CGLineCap { butt, round, square };
enum class CGLineJoin { miter, round, bevel };

namespace detail {
struct BitmapStore;
}

// The document information of a PDF context; empty texts are left out of the file.
struct CGPDFInfo {
    std::string title;
    std::string author;
    std::string subject;
    std::string creator;
};

class CGContext final {
public:
    // A context over new transparent pixels. Only 8 bits per component with an RGB space and
    // premultiplied alpha (last, or first with 32-bit little-endian order) is offered; any other
    // format, a zero or absurd size or a row shorter than width × 4 gives nullptr; a want of
    // memory throws std::bad_alloc. bytesPerRow 0 means width × 4; the images made keep the row
    // length given.
    static std::shared_ptr<CGContext> bitmap(std::size_t width, std::size_t height,
                                             std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                             const std::shared_ptr<const CGColorSpace>& space,
                                             CGBitmapInfo bitmapInfo);

    // A PDF context whose pages have the media box (in points), writing into the data, which
    // it keeps until it ends; nullptr for an empty or absurd box or a missing target.
    static std::shared_ptr<CGContext> pdf(std::shared_ptr<Data> consumer, const CGRect& mediaBox,
                                          const CGPDFInfo& info);

    bool isPDF() const { return pdf_ != nullptr; }
    // Pixels of a bitmap; the media box's size, rounded, of a PDF context.
    std::size_t width() const;
    std::size_t height() const;
    std::size_t bytesPerRow() const { return bytesPerRow_; }

    // A page with a fresh graphics state; a page still open is ended first. Nothing on a bitmap
    // context.
    void beginPDFPage();
    void endPDFPage();
    // Ends an open page and completes the document; later drawing is ignored.
    void closePDF();

    // An immutable copy of the pixels drawn so far; nullptr on a PDF context.
    std::shared_ptr<CGImage> makeImage() const;
    // The pixels drawn so far as premultiplied RGBA rows of bytesPerRow bytes, top row first
    // (the padding of longer rows zero). The pixels live in cairo's own order, so this is a
    // conversion into a buffer the context keeps: it reflects the drawing up to the call, stays
    // valid until the next call or the context's end, and writing into it changes nothing.
    // nullptr on a PDF context.
    const std::uint8_t* data();

    void saveGState();
    void restoreGState();

    CGAffineTransform ctm() const;
    void translateBy(CGFloat x, CGFloat y);
    void scaleBy(CGFloat x, CGFloat y);
    // Anticlockwise, in radians.
    void rotate(CGFloat angle);
    // The transform is applied first, then the current transformation.
    void concatenate(const CGAffineTransform& transform);
    // Replaces the current transformation (the platform's NSAffineTransform.set()).
    void setCTM(const CGAffineTransform& transform);

    void setFillColor(const CGColor& color);
    void setStrokeColor(const CGColor& color);
    const CGColor& fillColor() const;
    void setLineWidth(CGFloat width);
    void setLineCap(CGLineCap cap);
    void setLineJoin(CGLineJoin join);
    void setAlpha(CGFloat alpha);
    void setBlendMode(CGBlendMode mode);
    CGBlendMode blendMode() const;
    void setShouldAntialias(bool on);
    CGInterpolationQuality interpolationQuality() const;
    void setInterpolationQuality(CGInterpolationQuality quality);

    // Path building in user space.
    void beginPath();
    void move(CGPoint to);
    void addLine(CGPoint to);
    void addCurve(CGPoint to, CGPoint control1, CGPoint control2);
    void closePath();
    void addRect(const CGRect& rect);
    void addEllipse(const CGRect& rect);
    void addPath(const CGPath& path);
    bool isPathEmpty() const;

    void fillPath(CGPathFillRule rule = CGPathFillRule::winding);
    void strokePath();
    void clip(CGPathFillRule rule = CGPathFillRule::winding);
    void clip(const CGRect& rect);
    CGRect clipBoundingBox() const;

    void fill(const CGRect& rect);
    void stroke(const CGRect& rect);
    void stroke(const CGRect& rect, CGFloat width);
    void fillEllipse(const CGRect& rect);
    void strokeEllipse(const CGRect& rect);
    // Makes the rectangle transparent whatever the blend mode.
    void clear(const CGRect& rect);

    // The image scaled into rect, upright, with the blend mode, alpha and interpolation
    // quality in effect (none: nearest neighbour). False, with an error line and nothing
    // drawn, when the image is larger than cairo holds (a side past 32,767 pixels, or 2 GiB),
    // the rectangle is not finite, or the context can no longer draw (a transformation that
    // cannot be inverted, say); an empty rectangle draws nothing and is no failure.
    bool draw(const CGImage& image, const CGRect& rect);

    void flush();

    // Only for the layer's own code.
    CGContext(std::shared_ptr<detail::BitmapStore> store, std::size_t bytesPerRow,
              bool flipped = false);
    struct PDFTarget;
    explicit CGContext(std::unique_ptr<PDFTarget> pdf);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;
    detail::BitmapStore& store() const { return *store_; }
    void* cairo() const;

private:
    void start(void* surface, bool flipped, double height);

    std::shared_ptr<detail::BitmapStore> store_;
    std::unique_ptr<PDFTarget> pdf_;
    std::size_t bytesPerRow_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

using CGContextRef = std::shared_ptr<CGContext>;

} // namespace plat
