#pragma once
// Small additions to the geometry values (points, sizes, rectangles, vectors, edge insets) and
// to numbers, with the rectangle's text form "(x, y, width, height)". Pure functions.
//
// - The top inset is always added to y; none of these looks at the direction of the y axis.
// - insetting(size, a, b) adds a and b (the same as sizeModifiedBy), it does not subtract.
// - The rectangle text is read back in double precision, so tzToString reads back exactly.
// - plat::NSEdgeInsets::zero is a constant.
// - Mutating forms take a reference; the translating point form that returns a copy is
//   pointTranslatedBy, the mutating one translateBy.
// - The operators are also declared in plat, so that they are found for plat values anywhere.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/runtime/Geometry.hpp"

namespace tz {

using plat::CGFloat;
using plat::CGPoint;
using plat::CGRect;
using plat::CGSize;
using plat::CGVector;
using plat::NSEdgeInsets;

// The platform's brace forms as stored function values.
inline constexpr CGPoint (*PointFromString)(std::string_view) = &plat::NSPointFromString;
inline constexpr CGSize (*SizeFromString)(std::string_view) = &plat::NSSizeFromString;
inline constexpr CGRect (*RectFromString)(std::string_view) = &plat::NSRectFromString;
inline constexpr std::string (*StringFromPoint)(const CGPoint&) = &plat::NSStringFromPoint;
inline constexpr std::string (*StringFromSize)(const CGSize&) = &plat::NSStringFromSize;
inline constexpr std::string (*StringFromRect)(const CGRect&) = &plat::NSStringFromRect;

inline constexpr CGRect TzCGRectDefaultRectViewController{0, 0, 300, 400};
inline constexpr CGRect TzCGRectDefaultRectView{0, 0, 222, 111};

// Edge insets.
NSEdgeInsets operator-(const NSEdgeInsets& insets);
NSEdgeInsets operator+(const NSEdgeInsets& a, const NSEdgeInsets& b);
namespace nsEdgeInsets {
NSEdgeInsets withValue(CGFloat value);
}
NSEdgeInsets edgeInsetsScaledBy(const NSEdgeInsets& insets, CGFloat factor);
void scaledBy(NSEdgeInsets& insets, CGFloat factor);
NSEdgeInsets edgeInsetsByAdding(const NSEdgeInsets& insets, const NSEdgeInsets& other);
void add(NSEdgeInsets& insets, const NSEdgeInsets& other);
CGFloat width(const NSEdgeInsets& insets);
CGFloat height(const NSEdgeInsets& insets);

// Sizes.
namespace cgSize {
inline CGSize make(CGFloat width, CGFloat height) {
    return {width, height};
}
template <std::integral I>
CGSize make(I width, I height) {
    return {static_cast<CGFloat>(width), static_cast<CGFloat>(height)};
}
inline CGSize make(CGFloat side) {
    return {side, side};
}
template <std::integral I>
CGSize make(I side) {
    return {static_cast<CGFloat>(side), static_cast<CGFloat>(side)};
}
} // namespace cgSize

CGSize operator+(const CGSize& size, CGFloat value);
CGSize operator-(const CGSize& size, CGFloat value);
CGSize operator*(const CGSize& size, CGFloat value);
CGSize operator/(const CGSize& size, CGFloat value);
CGFloat aspectRatio(const CGSize& size);
CGFloat sideLengthMax(const CGSize& size);
void inset(CGSize& size, const NSEdgeInsets& insets);
CGSize insetting(const CGSize& size, const NSEdgeInsets& insets);
void inset(CGSize& size, CGFloat value);
CGSize insetting(const CGSize& size, CGFloat value);
// Adds: (width + a, height + b).
CGSize insetting(const CGSize& size, CGFloat a, CGFloat b);
CGSize sizeModifiedBy(const CGSize& size, CGFloat x, CGFloat y);
CGSize sizeScaledBy(const CGSize& size, CGFloat x, CGFloat y);
CGSize sizeScaledBy(const CGSize& size, CGFloat factor);
CGSize sizeProportionallyScaledToHeight(const CGSize& size, CGFloat height);
CGRect rectWithOriginZeroZero(const CGSize& size);
CGRect rectWithZeroOrigin(const CGSize& size);
CGPoint centerPoint(const CGSize& size);
CGSize swapingWithAndHeight(const CGSize& size);
// How many cells of the width, with the spacing between neighbours, fit across; 0 for a size
// of no width. Stops when the counts cannot be integers (cell plus spacing not positive, NaN).
std::int64_t fittingNumberOfColumnsOfCellWidth(const CGSize& size, CGFloat cellWidth,
                                               CGFloat andCellSpacing);
// (across the width, down the height); (0, 0) when either side is 0 or less.
std::pair<std::int64_t, std::int64_t>
fittingNumberOfRowsAndColumnsOfSize(const CGSize& size, const CGSize& cellSize,
                                    const CGSize& andCellSpacing);

// Rectangles.
namespace cgRect {
// Spanned by two corners.
CGRect fromX1(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2);
CGRect tzRectWithCenter(CGPoint center, CGSize andSize);
// The text form "(x, y, width, height)", spaces and tabs around the numbers allowed; nothing
// for anything else.
std::optional<CGRect> from(std::string_view string);
std::optional<CGRect> tzFromString(std::string_view string);
} // namespace cgRect

CGRect rectWithZeroOrigin(const CGRect& rect);
void inset(CGRect& rect, CGFloat value);
CGRect insetting(const CGRect& rect, CGFloat value);
void tzInset(CGRect& rect, const NSEdgeInsets& insets);
CGRect insetting(const CGRect& rect, const NSEdgeInsets& insets);
CGRect rectMutatedTo(const CGRect& rect, std::optional<CGFloat> x, std::optional<CGFloat> y,
                     std::optional<CGFloat> width, std::optional<CGFloat> height);
void translateBy(CGRect& rect, CGFloat x, CGFloat y);
void translateBy(CGRect& rect, CGPoint point);
CGRect rectTranslatedBy(const CGRect& rect, CGFloat x, CGFloat y);
CGRect rectTranslatedBy(const CGRect& rect, CGPoint point);
CGRect flooredCeiledRect(const CGRect& rect);
CGRect centeredRectForSize(const CGRect& rect, const CGSize& size);
// Centred in a rectangle at the origin: the receiver's origin is not added.
CGRect centeredRectForPictureWithSize(const CGRect& rect, const CGSize& size);
CGRect centeredMaximumSquareRect(const CGRect& rect);
// (width / 2, height / 2, 1, 1): the origin is not added.
CGRect tzOnePointCenterRect(const CGRect& rect);
CGPoint centerPoint(const CGRect& rect);
CGRect swapingAxis(const CGRect& rect);
// "(0.0, 0.0, 300.0, 400.0)": shortest round-trip digits, whole numbers with ".0".
std::string tzToString(const CGRect& rect);
std::string asString(const CGRect& rect);

// Points.
CGPoint operator+(const CGPoint& a, const CGPoint& b);
CGPoint operator-(const CGPoint& a, const CGPoint& b);
CGPoint& operator+=(CGPoint& a, const CGPoint& b);
CGPoint& operator-=(CGPoint& a, const CGPoint& b);
CGPoint operator-(const CGPoint& point);
void moved(CGPoint& point, CGFloat byX, CGFloat andY);
void translateBy(CGPoint& point, CGFloat x, CGFloat y);
void translateBy(CGPoint& point, const CGPoint& by);
CGPoint pointTranslatedBy(const CGPoint& point, CGFloat x, CGFloat y);
CGPoint pointTranslatedBy(const CGPoint& point, const CGPoint& by);
CGPoint offsetBy(const CGPoint& point, CGFloat xOffset, CGFloat yOffest);

// Vectors.
namespace cgVector {
CGVector fromPoint(const CGPoint& point);
}
CGPoint point(const CGVector& vector);
CGVector operator*(const CGVector& vector, CGFloat value);
CGVector operator/(const CGVector& vector, CGFloat value);

// Numbers.
// Truncated toward zero; stops for NaN, infinities and values outside Int.
std::int64_t intValue(CGFloat value);
float floatValue(CGFloat value);
double doubleValue(CGFloat value);
// How many objects of the width, with the padding between neighbours, fit into the value.
std::int64_t divide2(CGFloat value, CGFloat objectWidth, CGFloat paddingWidth);
// The width of count objects with the spacing between neighbours (-spacing for none).
CGFloat width2(std::int64_t count, CGFloat objectWidth, CGFloat spacingWidth);
template <std::integral I>
constexpr CGFloat cgFloat(I value) {
    return static_cast<CGFloat>(value);
}
template <std::floating_point F>
constexpr CGFloat cg(F value) {
    return static_cast<CGFloat>(value);
}

} // namespace tz

namespace plat {
using tz::operator+;
using tz::operator-;
using tz::operator*;
using tz::operator/;
using tz::operator+=;
using tz::operator-=;
} // namespace plat
