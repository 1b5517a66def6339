#pragma once
// Geometry values: points, sizes, rectangles, vectors and affine transforms in 64-bit floating
// point, with the platform's rules for rectangles:
// - A rectangle may have a negative width or height; minX/maxX/width and the set operations work
//   on its standardized form (non-negative size), and == compares standardized forms.
// - The null rectangle (origin at +infinity, size 0) is what an empty intersection gives; it is
//   empty, contains nothing, and is the identity of unionWith.
// - contains(point) is half-open: the max edges are outside.
// - Touching rectangles intersect in a zero-size rectangle, but intersects() says false for them.
// - A singular transform (determinant 0) inverts to itself.
// Descriptions: CGPoint and CGSize "(1.0, 2.0)", CGRect "(1.0, 2.0, 3.0, 4.0)". The brace forms
// ("{1, 2}", "{{1, 2}, {3, 4}}") write numbers with their shortest round-trip digits and no ".0";
// their parsers read the numbers in order and take 0 for any that is missing.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

using CGFloat = double;

struct CGAffineTransform;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;

    static const CGPoint zero;

    CGPoint applying(const CGAffineTransform& t) const;
    bool equalTo(const CGPoint& other) const { return *this == other; }
    friend constexpr bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;

    static const CGSize zero;

    // Translation does not apply to a size.
    CGSize applying(const CGAffineTransform& t) const;
    bool equalTo(const CGSize& other) const { return *this == other; }
    friend constexpr bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGVector {
    CGFloat dx = 0;
    CGFloat dy = 0;

    static const CGVector zero;

    friend constexpr bool operator==(const CGVector&, const CGVector&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint origin, CGSize size)
        : origin(origin)
        , size(size) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
        : origin{x, y}
        , size{width, height} {}

    static const CGRect zero;
    static const CGRect null;
    static const CGRect infinite;

    CGFloat minX() const;
    CGFloat midX() const;
    CGFloat maxX() const;
    CGFloat minY() const;
    CGFloat midY() const;
    CGFloat maxY() const;
    // Absolute values of the stored size.
    CGFloat width() const;
    CGFloat height() const;

    CGRect standardized() const;
    bool isEmpty() const;
    bool isNull() const;
    bool isInfinite() const;

    // Moves each edge inward by dx and dy (outward when negative); null when nothing is left.
    CGRect insetBy(CGFloat dx, CGFloat dy) const;
    CGRect offsetBy(CGFloat dx, CGFloat dy) const;
    // The smallest rectangle holding both ("union" is a C++ keyword).
    CGRect unionWith(const CGRect& other) const;
    CGRect intersection(const CGRect& other) const;
    bool intersects(const CGRect& other) const;
    bool contains(CGPoint point) const;
    bool contains(const CGRect& other) const;
    // The smallest rectangle with whole-number edges that holds this one.
    CGRect integral() const;
    // The bounding box of the transformed corners.
    CGRect applying(const CGAffineTransform& t) const;

    bool equalTo(const CGRect& other) const;
    friend bool operator==(const CGRect& a, const CGRect& b) { return a.equalTo(b); }
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static const CGAffineTransform identity;

    static CGAffineTransform translation(CGFloat tx, CGFloat ty);
    static CGAffineTransform scale(CGFloat sx, CGFloat sy);
    // Counter-clockwise in a y-up space, angle in radians.
    static CGAffineTransform rotation(CGFloat angle);

    bool isIdentity() const { return *this == identity; }
    // This transform first, then other.
    CGAffineTransform concatenating(const CGAffineTransform& other) const;
    // The translation, scale or rotation applied before this transform.
    CGAffineTransform translatedBy(CGFloat x, CGFloat y) const;
    CGAffineTransform scaledBy(CGFloat x, CGFloat y) const;
    CGAffineTransform rotated(CGFloat angle) const;
    CGAffineTransform inverted() const;

    friend constexpr bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

inline constexpr CGPoint CGPoint::zero{0, 0};
inline constexpr CGSize CGSize::zero{0, 0};
inline constexpr CGVector CGVector::zero{0, 0};
inline constexpr CGRect CGRect::zero{0, 0, 0, 0};
inline constexpr CGRect CGRect::null{__builtin_huge_val(), __builtin_huge_val(), 0, 0};
inline constexpr CGRect CGRect::infinite{-8.98846567431157854e+307, -8.98846567431157854e+307,
                                         1.79769313486231571e+308, 1.79769313486231571e+308};
inline constexpr CGAffineTransform CGAffineTransform::identity{1, 0, 0, 1, 0, 0};

// "(1.0, 2.0)", "(1.0, 2.0, 3.0, 4.0)", "CGAffineTransform(a: 1.0, b: 0.0, ...)".
std::string describe(const CGPoint& point);
std::string describe(const CGSize& size);
std::string describe(const CGVector& vector);
std::string describe(const CGRect& rect);
std::string describe(const CGAffineTransform& transform);

// "{1, 2}", "{3, 4.5}", "{{1, 2}, {3, 4}}".
std::string NSStringFromPoint(const CGPoint& point);
std::string NSStringFromSize(const CGSize& size);
std::string NSStringFromRect(const CGRect& rect);
CGPoint NSPointFromString(std::string_view text);
CGSize NSSizeFromString(std::string_view text);
CGRect NSRectFromString(std::string_view text);

} // namespace plat

template <>
struct std::hash<plat::CGPoint> {
    std::size_t operator()(const plat::CGPoint& p) const noexcept;
};
template <>
struct std::hash<plat::CGSize> {
    std::size_t operator()(const plat::CGSize& s) const noexcept;
};
template <>
struct std::hash<plat::CGRect> {
    // Over the standardized form, as == compares it.
    std::size_t operator()(const plat::CGRect& r) const noexcept;
};
