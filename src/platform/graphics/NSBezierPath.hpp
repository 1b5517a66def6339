#pragma once
// AppKit paths and transforms drawing into the current graphics context.

#include <memory>

#include "platform/graphics/CGPath.hpp"
#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class NSWindingRule { nonZero = 0, evenOdd = 1 };

class NSBezierPath final {
public:
    NSBezierPath() = default;
    static std::shared_ptr<NSBezierPath> make();
    static std::shared_ptr<NSBezierPath> withRect(const CGRect& rect);
    static std::shared_ptr<NSBezierPath> withOvalInRect(const CGRect& rect);
    static std::shared_ptr<NSBezierPath> withRoundedRect(const CGRect& rect, CGFloat xRadius,
                                                         CGFloat yRadius);
    // Fill or stroke a rectangle with the current colours.
    static void fillRect(const CGRect& rect);
    static void strokeRect(const CGRect& rect);

    void move(CGPoint to) { path_.move(to); }
    void line(CGPoint to) { path_.addLine(to); }
    void curve(CGPoint to, CGPoint controlPoint1, CGPoint controlPoint2) {
        path_.addCurve(to, controlPoint1, controlPoint2);
    }
    void close() { path_.closeSubpath(); }
    void appendRect(const CGRect& rect) { path_.addRect(rect); }
    void appendOvalInRect(const CGRect& rect) { path_.addEllipse(rect); }

    NSWindingRule windingRule() const { return windingRule_; }
    void setWindingRule(NSWindingRule rule) { windingRule_ = rule; }
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    const CGPath& cgPath() const { return path_; }
    CGRect bounds() const { return path_.boundingBox(); }
    bool isEmpty() const { return path_.isEmpty(); }

    // Into the current context; nothing without one.
    void fill() const;
    void stroke() const;
    // Intersects the current context's clip with the path.
    void addClip() const;

private:
    CGPath path_;
    NSWindingRule windingRule_ = NSWindingRule::nonZero;
    CGFloat lineWidth_ = 1;
};

// An affine transform with AppKit's operations; angles in degrees, anticlockwise.
class NSAffineTransform {
public:
    NSAffineTransform() = default;
    explicit NSAffineTransform(const CGAffineTransform& t)
        : t_(t) {}

    // Each of these applies before the transform so far, as on the platform.
    void translateXBy(CGFloat x, CGFloat y) { t_ = t_.translatedBy(x, y); }
    void rotateByDegrees(CGFloat degrees);
    void scaleXBy(CGFloat x, CGFloat y) { t_ = t_.scaledBy(x, y); }
    void append(const NSAffineTransform& other) { t_ = t_.concatenating(other.t_); }
    void prepend(const NSAffineTransform& other) { t_ = other.t_.concatenating(t_); }

    const CGAffineTransform& transformStruct() const { return t_; }
    CGPoint transformPoint(CGPoint p) const { return p.applying(t_); }

    // Concatenate to, or replace, the current context's transformation.
    void concat() const;
    void set() const;

private:
    CGAffineTransform t_ = CGAffineTransform::identity;
};

} // namespace plat
