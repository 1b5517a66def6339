/*
 * Records paths as a list of moves, lines, cubic curves and closes, and builds every other shape
 * from these. Rectangles, ellipses, rounded rectangles and quadratic curves go through the basic
 * methods, which keep the current point and the start of the open subpath in step with the list.
 * Later segments and closes depend on those two points, so code that changes the list directly
 * must update them too.
 */
#include "platform/graphics/CGPath.hpp"

#include <algorithm>

namespace plat {

namespace {
// Control-point distance of a cubic quarter ellipse.
constexpr CGFloat kappa = 0.5522847498307936;
} // namespace

void CGPath::move(CGPoint to) {
    elements_.push_back({ElementType::moveToPoint, {to}});
    current_ = subpathStart_ = to;
}

void CGPath::addLine(CGPoint to) {
    // The first line of an empty path only sets the starting point; no line is recorded.
    if (elements_.empty())
        return move(to);
    elements_.push_back({ElementType::addLineToPoint, {to}});
    current_ = to;
}

void CGPath::addCurve(CGPoint to, CGPoint control1, CGPoint control2) {
    // Unlike a line, the first curve is kept, so a move to the current point is put before it to
    // give it a start.
    if (elements_.empty())
        move(current_);
    elements_.push_back({ElementType::addCurveToPoint, {control1, control2, to}});
    current_ = to;
}

void CGPath::addQuadCurve(CGPoint to, CGPoint control) {
    // The same curve as a cubic: each control point lies two thirds of the way from its end to the
    // single control. From (0, 0) to (6, 0) with control (3, 3) this gives (2, 2) and (4, 2).
    const CGPoint from = current_;
    addCurve(to,
             {from.x + 2.0 / 3.0 * (control.x - from.x), from.y + 2.0 / 3.0 * (control.y - from.y)},
             {to.x + 2.0 / 3.0 * (control.x - to.x), to.y + 2.0 / 3.0 * (control.y - to.y)});
}

void CGPath::closeSubpath() {
    if (elements_.empty())
        return;
    elements_.push_back({ElementType::closeSubpath, {}});
    // What is added next without a move continues from the start of the closed subpath.
    current_ = subpathStart_;
}

void CGPath::addRect(const CGRect& rect) {
    // Standardizing first means the corners run in the same direction even for negative sizes,
    // which matters to the winding rule.
    const CGRect r = rect.standardized();
    move({r.minX(), r.minY()});
    addLine({r.maxX(), r.minY()});
    addLine({r.maxX(), r.maxY()});
    addLine({r.minX(), r.maxY()});
    closeSubpath();
}

void CGPath::addEllipse(const CGRect& rect) {
    const CGRect r = rect.standardized();
    const CGFloat cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    const CGFloat kx = rx * kappa, ky = ry * kappa;
    // Four quarter arcs, starting at the largest x and going first towards the largest y. With rx
    // = 100 the handles are about 55.23 long.
    move({cx + rx, cy});
    addCurve({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    addCurve({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    addCurve({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    addCurve({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closeSubpath();
}

void CGPath::addRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight) {
    const CGRect r = rect.standardized();
    // Radii stop at half the side, so opposite corners cannot overlap: width 10 with cornerWidth 8
    // gives rx = 5, and the straight parts along x shrink to nothing.
    const CGFloat rx = std::clamp(cornerWidth, 0.0, r.width() / 2);
    const CGFloat ry = std::clamp(cornerHeight, 0.0, r.height() / 2);
    // A corner with no extent in one direction is square, whatever the other radius.
    if (rx == 0 || ry == 0)
        return addRect(r);
    const CGFloat kx = rx * kappa, ky = ry * kappa;
    const CGFloat x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    move({x0 + rx, y0});
    addLine({x1 - rx, y0});
    // Each corner's handles run along the two edges towards the corner, kx and ky long, so the arc
    // meets the straight parts without a kink.
    addCurve({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    addLine({x1, y1 - ry});
    addCurve({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    addLine({x0 + rx, y1});
    addCurve({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    addLine({x0, y0 + ry});
    addCurve({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    closeSubpath();
}

void CGPath::addPath(const CGPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // Appending an empty path must not disturb the point from which drawing goes on.
    if (!other.elements_.empty()) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
    }
}

CGRect CGPath::boundingBox() const {
    bool any = false;
    CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& e : elements_)
        for (const auto& p : e.points) {
            // The first point seeds all four limits; starting from the zeros would stretch the box
            // of a lone point (5, 5) to the origin.
            x0 = any ? std::min(x0, p.x) : p.x, x1 = any ? std::max(x1, p.x) : p.x;
            y0 = any ? std::min(y0, p.y) : p.y, y1 = any ? std::max(y1, p.y) : p.y;
            any = true;
        }
    return any ? CGRect(x0, y0, x1 - x0, y1 - y0) : CGRect::null;
}

CGPath CGPath::applying(const CGAffineTransform& t) const {
    CGPath out = *this;
    for (auto& e : out.elements_)
        for (auto& p : e.points)
            p = p.applying(t);
    // Both remembered points are transformed too, or a line or close added to the result would use
    // the old coordinates.
    out.current_ = current_.applying(t);
    out.subpathStart_ = subpathStart_.applying(t);
    return out;
}

} // namespace plat
