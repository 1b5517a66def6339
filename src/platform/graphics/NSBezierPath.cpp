/*
 * Builds paths from basic shapes and paints or clips with them in whichever graphics context is
 * current at the moment of the call. Painting and clipping look the context up afresh, do nothing
 * without one, and otherwise start a new path there and add their own to it. The path object
 * itself is not changed, so it can be drawn again. Transforms gather in the transform object and
 * reach the context only through concat or set.
 */
#include "platform/graphics/NSBezierPath.hpp"

#include <numbers>

#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

std::shared_ptr<NSBezierPath> NSBezierPath::make() {
    return std::make_shared<NSBezierPath>();
}

std::shared_ptr<NSBezierPath> NSBezierPath::withRect(const CGRect& rect) {
    auto path = make();
    path->appendRect(rect);
    return path;
}

std::shared_ptr<NSBezierPath> NSBezierPath::withOvalInRect(const CGRect& rect) {
    auto path = make();
    path->appendOvalInRect(rect);
    return path;
}

std::shared_ptr<NSBezierPath> NSBezierPath::withRoundedRect(const CGRect& rect, CGFloat xRadius,
                                                            CGFloat yRadius) {
    auto path = make();
    path->path_.addRoundedRect(rect, xRadius, yRadius);
    return path;
}

void NSBezierPath::fillRect(const CGRect& rect) {
    withRect(rect)->fill();
}

void NSBezierPath::strokeRect(const CGRect& rect) {
    withRect(rect)->stroke();
}

void NSBezierPath::fill() const {
    auto context = NSGraphicsContext::current();
    if (!context)
        return;
    auto& cg = *context->cgContext();
    cg.beginPath();
    cg.addPath(path_);
    cg.fillPath(windingRule_ == NSWindingRule::evenOdd ? CGPathFillRule::evenOdd
                                                       : CGPathFillRule::winding);
}

void NSBezierPath::stroke() const {
    auto context = NSGraphicsContext::current();
    if (!context)
        return;
    auto& cg = *context->cgContext();
    // The line width belongs to the context's graphics state, so it is set between a save and a
    // restore; otherwise this path's width would stay for later strokes.
    cg.saveGState();
    cg.setLineWidth(lineWidth_);
    cg.beginPath();
    cg.addPath(path_);
    cg.strokePath();
    cg.restoreGState();
}

void NSBezierPath::addClip() const {
    auto context = NSGraphicsContext::current();
    if (!context)
        return;
    auto& cg = *context->cgContext();
    cg.beginPath();
    cg.addPath(path_);
    // No state is saved here: the narrowed clip lasts until the caller restores a graphics state
    // saved beforehand.
    cg.clip(windingRule_ == NSWindingRule::evenOdd ? CGPathFillRule::evenOdd
                                                   : CGPathFillRule::winding);
}

void NSAffineTransform::rotateByDegrees(CGFloat degrees) {
    // The rotation takes radians: 90 degrees becomes 90 * pi / 180, about 1.571.
    t_ = t_.rotated(degrees * std::numbers::pi / 180);
}

void NSAffineTransform::concat() const {
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->concatenate(t_);
}

void NSAffineTransform::set() const {
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->setCTM(t_);
}

} // namespace plat
