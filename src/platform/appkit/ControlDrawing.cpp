/*
 * Paints the basic shapes controls are made of into a context the caller supplies. The painters
 * put their state changes between saveGState and restoreGState, so colours and line widths do not
 * leak into later drawing. Rounded fills and strokes share one path builder that limits the
 * radius, and the focus ring is such a stroke in the palette's colour. Both palettes are built
 * once, and the choice between them is made on every palette() call.
 */
#include "platform/appkit/ControlDrawing.hpp"

#include <algorithm>

#include "platform/graphics/CGPath.hpp"
#include "platform/graphics/NSColor.hpp"

namespace plat::controls {

const Palette& palette() {
    // The values are matched to Palette's fields by position. They all have the same type, so a
    // field added or moved in the struct without the same change in both tables still compiles and
    // shifts the colours.
    static const Palette light{
        CGColor::gray(1, 1),
        CGColor::gray(0.85, 1),
        CGColor::gray(0.62, 1),
        CGColor::gray(1, 1),
        CGColor::gray(0.55, 1),
        CGColor::rgb(0.0, 0.478, 1.0),
        CGColor::rgb(0.0, 0.38, 0.85),
        CGColor::gray(1, 1),
        CGColor::gray(0, 0.85),
        CGColor::gray(0, 0.3),
        CGColor::rgb(0.0, 0.478, 1.0, 0.55),
        CGColor::gray(1, 1),
        CGColor::gray(0.66, 1),
        CGColor::gray(0, 0.45),
        CGColor::gray(0, 0.06),
    };
    static const Palette dark{
        CGColor::gray(0.40, 1),
        CGColor::gray(0.52, 1),
        CGColor::gray(0.30, 1),
        CGColor::gray(0.28, 1),
        CGColor::gray(0.52, 1),
        CGColor::rgb(0.039, 0.518, 1.0),
        CGColor::rgb(0.2, 0.6, 1.0),
        CGColor::gray(1, 1),
        CGColor::gray(1, 0.85),
        CGColor::gray(1, 0.3),
        CGColor::rgb(0.102, 0.663, 1.0, 0.6),
        CGColor::gray(0.118, 1),
        CGColor::gray(0.38, 1),
        CGColor::gray(1, 0.45),
        CGColor::gray(1, 0.06),
    };
    // The reference stays valid for good but does not follow a later appearance change, so ask
    // again for each drawing.
    return NSColor::isDrawingInDarkAppearance() ? dark : light;
}

namespace {

CGPath rounded(const CGRect& r, CGFloat radius) {
    CGPath path;
    const CGFloat limit = std::min(r.size.width, r.size.height) / 2;
    // A 20 by 10 rectangle has a limit of 5, so a radius of 8 becomes 5 and the short ends turn
    // into half circles. The inner max keeps the upper bound from dropping below 0, which
    // std::clamp does not allow.
    const CGFloat rr = std::clamp<CGFloat>(radius, 0, std::max<CGFloat>(0, limit));
    if (rr <= 0) {
        path.addRect(r);
    } else {
        path.addRoundedRect(r, rr, rr);
    }
    return path;
}

} // namespace

void fillRoundedRect(CGContext& c, const CGRect& r, CGFloat radius, const CGColor& color) {
    if (r.size.width <= 0 || r.size.height <= 0) {
        return;
    }
    c.saveGState();
    c.setFillColor(color);
    c.beginPath();
    c.addPath(rounded(r, radius));
    c.fillPath();
    c.restoreGState();
}

void strokeRoundedRect(CGContext& c, const CGRect& r, CGFloat radius, const CGColor& color,
                       CGFloat width) {
    // At this size the inset below would leave a path with no width or height.
    if (r.size.width <= width || r.size.height <= width) {
        return;
    }
    c.saveGState();
    c.setStrokeColor(color);
    c.setLineWidth(width);
    c.beginPath();
    // A stroke is centred on its path, so moving the path in by half the width keeps the outer
    // edge on r: a width of 3 moves it by 1.5.
    const CGFloat inset = width / 2;
    c.addPath(rounded(r.insetBy(inset, inset), radius));
    c.strokePath();
    c.restoreGState();
}

void focusRing(CGContext& c, const CGRect& r, CGFloat radius) {
    strokeRoundedRect(c, r, radius + 1, palette().focus, 3);
}

void checkMark(CGContext& c, const CGRect& box, const CGColor& color) {
    c.saveGState();
    c.setStrokeColor(color);
    // A box 14 wide gets a line of 2; below 10.5 the minimum of 1.5 holds.
    c.setLineWidth(std::max<CGFloat>(1.5, box.size.width / 7));
    c.setLineCap(CGLineCap::round);
    c.setLineJoin(CGLineJoin::round);
    const CGFloat x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
    c.beginPath();
    // Drawn y up: the short stroke down to the bottom, the long one up to the right.
    c.move(CGPoint{x + w * 0.24, y + h * 0.52});
    c.addLine(CGPoint{x + w * 0.43, y + h * 0.30});
    c.addLine(CGPoint{x + w * 0.77, y + h * 0.74});
    c.strokePath();
    c.restoreGState();
}

void dash(CGContext& c, const CGRect& box, const CGColor& color) {
    c.saveGState();
    c.setFillColor(color);
    const CGFloat h = std::max<CGFloat>(2, box.size.height / 7);
    c.fill(CGRect(box.origin.x + box.size.width * 0.25, box.origin.y + (box.size.height - h) / 2,
                  box.size.width * 0.5, h));
    c.restoreGState();
}

void dot(CGContext& c, const CGRect& box, const CGColor& color) {
    c.saveGState();
    c.setFillColor(color);
    // The diameter depends on the width alone, so the dot stays round in a box that is not square:
    // 20 wide gives 8 across.
    const CGFloat d = box.size.width * 0.4;
    c.fillEllipse(CGRect(box.origin.x + (box.size.width - d) / 2,
                         box.origin.y + (box.size.height - d) / 2, d, d));
    c.restoreGState();
}

} // namespace plat::controls
