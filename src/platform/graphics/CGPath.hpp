#pragma once
// Paths of lines and cubic curves, in the coordinates they were built in.

#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class CGPathFillRule { winding, evenOdd };

class CGPath {
public:
    enum class ElementType { moveToPoint, addLineToPoint, addCurveToPoint, closeSubpath };
    struct Element {
        ElementType type;
        // The end point last: one point for move and line, three for a curve, none for close.
        std::vector<CGPoint> points;
        friend bool operator==(const Element&, const Element&) = default;
    };

    void move(CGPoint to);
    void addLine(CGPoint to);
    void addCurve(CGPoint to, CGPoint control1, CGPoint control2);
    void addQuadCurve(CGPoint to, CGPoint control);
    void closeSubpath();
    void addRect(const CGRect& rect);
    void addEllipse(const CGRect& rect);
    void addRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight);
    void addPath(const CGPath& other);

    bool isEmpty() const { return elements_.empty(); }
    CGPoint currentPoint() const { return current_; }
    const std::vector<Element>& elements() const { return elements_; }
    // The box of all points, control points included; null for an empty path.
    CGRect boundingBox() const;
    CGPath applying(const CGAffineTransform& t) const;

    friend bool operator==(const CGPath&, const CGPath&) = default;

private:
    std::vector<Element> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
};

using CGMutablePath = CGPath;

} // namespace plat
