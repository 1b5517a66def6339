#pragma once
// Image representations: the base (size in points, pixel counts, drawing into the current
// context) and the drawing-handler representation, which draws each time it is drawn.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CGImage.hpp"

namespace plat {

// Values as on the platform.
enum class NSCompositingOperation {
    clear = 0,
    copy = 1,
    sourceOver = 2,
    sourceIn = 3,
    sourceOut = 4,
    sourceAtop = 5,
    destinationOver = 6,
    destinationIn = 7,
    destinationOut = 8,
    destinationAtop = 9,
    xor_ = 10,
    plusLighter = 13,
};

CGBlendMode blendModeFor(NSCompositingOperation operation);

class NSImageRep {
public:
    virtual ~NSImageRep() = default;

    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }
    virtual std::int64_t pixelsWide() const = 0;
    virtual std::int64_t pixelsHigh() const = 0;

    // The picture as pixels; nullptr when it has none (a zero size).
    virtual std::shared_ptr<CGImage> cgImage() const = 0;
    // Draws the part `from` (points of this representation; empty = all) into rect of the
    // current context; false without a current context.
    virtual bool draw(const CGRect& rect, const CGRect& from, NSCompositingOperation operation,
                      CGFloat fraction) const;

protected:
    explicit NSImageRep(CGSize size)
        : size_(size) {}

private:
    CGSize size_;
};

// A representation whose handler is called with (0, 0, size) each time it is drawn; the
// handler draws into the current context, y down when flipped.
class NSCustomImageRep final : public NSImageRep {
public:
    using Handler = std::function<bool(const CGRect&)>;
    NSCustomImageRep(CGSize size, bool flipped, Handler handler)
        : NSImageRep(size)
        , flipped_(flipped)
        , handler_(std::move(handler)) {}

    std::int64_t pixelsWide() const override;
    std::int64_t pixelsHigh() const override;
    // Rendered at one pixel per point.
    std::shared_ptr<CGImage> cgImage() const override;
    bool draw(const CGRect& rect, const CGRect& from, NSCompositingOperation operation,
              CGFloat fraction) const override;
    // Runs the handler into a context whose user space is (0, 0, size).
    void render(const std::shared_ptr<CGContext>& context) const;

private:
    bool flipped_;
    Handler handler_;
};

} // namespace plat
