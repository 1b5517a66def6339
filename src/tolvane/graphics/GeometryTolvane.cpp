/*
 * Does arithmetic on insets, sizes, rectangles, points and vectors, counts how many cells fit a
 * length, and converts rectangles to and from text. The inset functions that take a reference
 * overwrite it with the result of the matching insetting function, so the formula lives in one
 * place. Cell counts all pass through fittingCount and from there through intValue, which stops
 * the program for a number no 64-bit integer can hold. Nothing is shared between calls, and
 * negative sizes are not clamped.
 */
#include "tolvane/graphics/GeometryTolvane.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

// How many cells of width c with spacing s fit into w (n cells need n·c + (n − 1)·s).
std::int64_t fittingCount(CGFloat w, CGFloat c, CGFloat s) {
    // First counts cells as if each had spacing after it. For w 100, c 30 and s 5 that is
    // floor(100 / 35) = 2. If c + s is 0 the quotient is not finite and intValue stops.
    const std::int64_t n = intValue(std::floor(w / (c + s)));
    // The last cell needs no spacing after it, so one more may still fit: 35 * 2 + 30 = 100 is
    // within 100, and the answer is 3. With w 99 it stays 2.
    if ((c + s) * static_cast<CGFloat>(n) + c <= w)
        return plat::checkedAdd(n, std::int64_t{1});
    return n;
}

// Narrows the view without copying, so the result points into the caller's text. Other white
// space, such as a line break, stays and is left to the number parser.
std::string_view strippedOfSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Negated insets turn insetting into growing: insetting a rectangle by -i moves its edges outward
// by i.
NSEdgeInsets operator-(const NSEdgeInsets& i) {
    return {-i.top, -i.left, -i.bottom, -i.right};
}

NSEdgeInsets operator+(const NSEdgeInsets& a, const NSEdgeInsets& b) {
    return {a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right};
}

namespace nsEdgeInsets {
NSEdgeInsets withValue(CGFloat value) {
    return {value, value, value, value};
}
} // namespace nsEdgeInsets

NSEdgeInsets edgeInsetsScaledBy(const NSEdgeInsets& i, CGFloat f) {
    return {i.top * f, i.left * f, i.bottom * f, i.right * f};
}

void scaledBy(NSEdgeInsets& insets, CGFloat factor) {
    insets = edgeInsetsScaledBy(insets, factor);
}

NSEdgeInsets edgeInsetsByAdding(const NSEdgeInsets& insets, const NSEdgeInsets& other) {
    return insets + other;
}

void add(NSEdgeInsets& insets, const NSEdgeInsets& other) {
    insets = insets + other;
}

// The horizontal space both sides take together, not the width of any rectangle; height() does the
// same for top and bottom.
CGFloat width(const NSEdgeInsets& insets) {
    return insets.left + insets.right;
}

CGFloat height(const NSEdgeInsets& insets) {
    return insets.top + insets.bottom;
}

CGSize operator+(const CGSize& size, CGFloat v) {
    return {size.width + v, size.height + v};
}
CGSize operator-(const CGSize& size, CGFloat v) {
    return {size.width - v, size.height - v};
}
CGSize operator*(const CGSize& size, CGFloat v) {
    return {size.width * v, size.height * v};
}
CGSize operator/(const CGSize& size, CGFloat v) {
    return {size.width / v, size.height / v};
}

// Follows floating-point division: height 0 gives an infinity, or NaN when the width is 0 as well.
CGFloat aspectRatio(const CGSize& size) {
    return size.width / size.height;
}

CGFloat sideLengthMax(const CGSize& size) {
    return size.width <= size.height ? size.height : size.width;
}

void inset(CGSize& size, const NSEdgeInsets& insets) {
    size = insetting(size, insets);
}

// Both opposite insets come off each dimension. Insets larger than the size give a negative
// result.
CGSize insetting(const CGSize& size, const NSEdgeInsets& insets) {
    return {size.width - (insets.left + insets.right), size.height - (insets.top + insets.bottom)};
}

void inset(CGSize& size, CGFloat value) {
    size = insetting(size, value);
}

// The value counts twice because it applies on both sides: 100 by 50 with value 10 becomes 80 by
// 30.
CGSize insetting(const CGSize& size, CGFloat value) {
    return {size.width - 2 * value, size.height - 2 * value};
}

CGSize insetting(const CGSize& size, CGFloat a, CGFloat b) {
    return sizeModifiedBy(size, a, b);
}

CGSize sizeModifiedBy(const CGSize& size, CGFloat x, CGFloat y) {
    return {size.width + x, size.height + y};
}

CGSize sizeScaledBy(const CGSize& size, CGFloat x, CGFloat y) {
    return {size.width * x, size.height * y};
}

CGSize sizeScaledBy(const CGSize& size, CGFloat factor) {
    return {size.width * factor, size.height * factor};
}

// The factor is the new height over the old one: 200 by 100 scaled to height 50 has factor 0.5 and
// becomes 100 by 50. The old height must not be 0.
CGSize sizeProportionallyScaledToHeight(const CGSize& size, CGFloat height) {
    return {height / size.height * size.width, height};
}

CGRect rectWithOriginZeroZero(const CGSize& size) {
    return CGRect(CGPoint::zero, size);
}

CGRect rectWithZeroOrigin(const CGSize& size) {
    return CGRect(CGPoint::zero, size);
}

CGPoint centerPoint(const CGSize& size) {
    return {size.width / 2, size.height / 2};
}

CGSize swapingWithAndHeight(const CGSize& size) {
    return {size.height, size.width};
}

// An empty or negative width answers 0 before any division, so cell width and spacing do not
// matter then.
std::int64_t fittingNumberOfColumnsOfCellWidth(const CGSize& size, CGFloat cellWidth,
                                               CGFloat andCellSpacing) {
    if (size.width <= 0)
        return 0;
    return fittingCount(size.width, cellWidth, andCellSpacing);
}

// The first number counts cells along the width and the second along the height. If either
// dimension is 0 or less, both are 0.
std::pair<std::int64_t, std::int64_t>
fittingNumberOfRowsAndColumnsOfSize(const CGSize& size, const CGSize& cellSize,
                                    const CGSize& andCellSpacing) {
    if (size.width <= 0 || size.height <= 0)
        return {0, 0};
    return {fittingCount(size.width, cellSize.width, andCellSpacing.width),
            fittingCount(size.height, cellSize.height, andCellSpacing.height)};
}

namespace cgRect {

// The corners may come in any order, and the result still has its origin at the smaller
// coordinates: (30, 40) and (10, 10) give origin (10, 10) and size 20 by 30.
CGRect fromX1(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2) {
    return CGRect(std::min(x1, x2), std::min(y1, y2), std::abs(x1 - x2), std::abs(y1 - y2));
}

// Half the size is taken off the centre: centre (50, 50) with size 20 by 10 gives origin (40, 45).
CGRect tzRectWithCenter(CGPoint center, CGSize andSize) {
    return CGRect(center.x - andSize.width / 2, center.y - andSize.height / 2, andSize.width,
                  andSize.height);
}

// Accepts four comma-separated numbers in round brackets, as tzToString writes them. The brackets
// must be the very first and last characters; white space is tolerated only around the numbers.
std::optional<CGRect> from(std::string_view string) {
    // The length comes first because front() and back() need a character to read and size() - 2
    // must not wrap below zero.
    if (string.size() < 2 || string.front() != '(' || string.back() != ')')
        return std::nullopt;
    const std::string_view inner = string.substr(1, string.size() - 2);
    std::vector<CGFloat> numbers;
    std::size_t start = 0;
    while (true) {
        const auto comma = inner.find(',', start);
        // The space after each comma that tzToString writes has to be removed before parsing. An
        // empty piece, as from "()", also goes to parseDouble.
        const auto piece = strippedOfSpacesAndTabs(
            inner.substr(start, comma == std::string_view::npos ? comma : comma - start));
        const auto number = plat::parseDouble(piece);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    // Checked after the loop, so three or five readable numbers are rejected here, which also
    // makes the four indexes below valid.
    if (numbers.size() != 4)
        return std::nullopt;
    return CGRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::optional<CGRect> tzFromString(std::string_view string) {
    return from(string);
}

} // namespace cgRect

CGRect rectWithZeroOrigin(const CGRect& rect) {
    return CGRect(CGPoint::zero, rect.size);
}

void inset(CGRect& rect, CGFloat value) {
    rect = insetting(rect, value);
}

// The origin moves in by v and each dimension shrinks by twice that, which keeps the centre: (0,
// 0, 100, 50) with v 10 becomes (10, 10, 80, 30).
CGRect insetting(const CGRect& r, CGFloat v) {
    return CGRect(r.origin.x + v, r.origin.y + v, r.size.width - 2 * v, r.size.height - 2 * v);
}

void tzInset(CGRect& rect, const NSEdgeInsets& insets) {
    rect = insetting(rect, insets);
}

// The top inset moves the origin's y, so it acts on the edge with the smaller y; bottom changes
// only the height.
CGRect insetting(const CGRect& r, const NSEdgeInsets& i) {
    return CGRect(r.origin.x + i.left, r.origin.y + i.top, r.size.width - (i.left + i.right),
                  r.size.height - (i.top + i.bottom));
}

// An absent value keeps the rectangle's own number. A given 0 is a value and replaces it.
CGRect rectMutatedTo(const CGRect& rect, std::optional<CGFloat> x, std::optional<CGFloat> y,
                     std::optional<CGFloat> width, std::optional<CGFloat> height) {
    return CGRect(x.value_or(rect.origin.x), y.value_or(rect.origin.y),
                  width.value_or(rect.size.width), height.value_or(rect.size.height));
}

void translateBy(CGRect& rect, CGFloat x, CGFloat y) {
    rect.origin.x += x;
    rect.origin.y += y;
}

void translateBy(CGRect& rect, CGPoint point) {
    translateBy(rect, point.x, point.y);
}

CGRect rectTranslatedBy(const CGRect& rect, CGFloat x, CGFloat y) {
    return CGRect(rect.origin.x + x, rect.origin.y + y, rect.size.width, rect.size.height);
}

CGRect rectTranslatedBy(const CGRect& rect, CGPoint point) {
    return rectTranslatedBy(rect, point.x, point.y);
}

// Origin and size are rounded separately, not edge by edge: x 0.9 with width 10 gives 0 and 10, so
// the right edge goes from 10.9 to 10.
CGRect flooredCeiledRect(const CGRect& r) {
    return CGRect(std::floor(r.origin.x), std::floor(r.origin.y), std::ceil(r.size.width),
                  std::ceil(r.size.height));
}

// Splits the spare room evenly and adds the origin: in (10, 10, 100, 50) a size of 20 by 10 lands
// at (50, 30). A size larger than the rectangle sticks out equally on both sides.
CGRect centeredRectForSize(const CGRect& r, const CGSize& s) {
    return CGRect(r.origin.x + (r.size.width - s.width) / 2,
                  r.origin.y + (r.size.height - s.height) / 2, s.width, s.height);
}

// Leaves the rectangle's origin out, so the position is relative to its corner: the same (10, 10,
// 100, 50) and 20 by 10 give (40, 20).
CGRect centeredRectForPictureWithSize(const CGRect& r, const CGSize& s) {
    return CGRect((r.size.width - s.width) / 2, (r.size.height - s.height) / 2, s.width, s.height);
}

// The shorter dimension sets the side, and only the longer one has room to split: (0, 0, 100, 60)
// gives (20, 0, 60, 60).
CGRect centeredMaximumSquareRect(const CGRect& r) {
    const CGFloat side = std::min(r.width(), r.height());
    return CGRect(r.origin.x + (r.size.width - side) / 2, r.origin.y + (r.size.height - side) / 2,
                  side, side);
}

// The middle of the rectangle, measured from its own corner, becomes the origin of the 1 by 1
// result, not its centre.
CGRect tzOnePointCenterRect(const CGRect& r) {
    return CGRect(r.size.width / 2, r.size.height / 2, 1, 1);
}

CGPoint centerPoint(const CGRect& rect) {
    return {rect.midX(), rect.midY()};
}

// Swaps position as well as size, mirroring the rectangle across the line where x equals y.
CGRect swapingAxis(const CGRect& r) {
    return CGRect(r.origin.y, r.origin.x, r.size.height, r.size.width);
}

std::string tzToString(const CGRect& r) {
    return "(" + plat::describe(r.origin.x) + ", " + plat::describe(r.origin.y) + ", " +
           plat::describe(r.size.width) + ", " + plat::describe(r.size.height) + ")";
}

std::string asString(const CGRect& rect) {
    return tzToString(rect);
}

CGPoint operator+(const CGPoint& a, const CGPoint& b) {
    return {a.x + b.x, a.y + b.y};
}
CGPoint operator-(const CGPoint& a, const CGPoint& b) {
    return {a.x - b.x, a.y - b.y};
}
CGPoint& operator+=(CGPoint& a, const CGPoint& b) {
    a = a + b;
    return a;
}
CGPoint& operator-=(CGPoint& a, const CGPoint& b) {
    a = a - b;
    return a;
}
CGPoint operator-(const CGPoint& p) {
    return {-p.x, -p.y};
}

// Changes the point in place; both translateBy overloads for points end here, while
// pointTranslatedBy and offsetBy return a new point.
void moved(CGPoint& point, CGFloat byX, CGFloat andY) {
    point.x += byX;
    point.y += andY;
}

void translateBy(CGPoint& point, CGFloat x, CGFloat y) {
    moved(point, x, y);
}

void translateBy(CGPoint& point, const CGPoint& by) {
    moved(point, by.x, by.y);
}

CGPoint pointTranslatedBy(const CGPoint& point, CGFloat x, CGFloat y) {
    return {point.x + x, point.y + y};
}

CGPoint pointTranslatedBy(const CGPoint& point, const CGPoint& by) {
    return point + by;
}

CGPoint offsetBy(const CGPoint& point, CGFloat xOffset, CGFloat yOffest) {
    return {point.x + xOffset, point.y + yOffest};
}

namespace cgVector {
CGVector fromPoint(const CGPoint& point) {
    return {point.x, point.y};
}
} // namespace cgVector

CGPoint point(const CGVector& vector) {
    return {vector.dx, vector.dy};
}

CGVector operator*(const CGVector& v, CGFloat value) {
    return {v.dx * value, v.dy * value};
}

CGVector operator/(const CGVector& v, CGFloat value) {
    return {v.dx / value, v.dy / value};
}

// Drops the fraction towards zero, so -2.7 gives -2; fittingCount therefore applies floor first.
std::int64_t intValue(CGFloat value) {
    const CGFloat truncated = std::trunc(value);
    // Must precede the cast, which is undefined for values that do not fit. NaN fails both
    // comparisons, so isfinite is what catches it. The literal is 2 to the 63rd, one more than the
    // largest integer.
    if (!std::isfinite(truncated) || truncated < -9.2233720368547758e18 ||
        truncated >= 9.2233720368547758e18)
        fatal("Double value cannot be converted to Int because it is either infinite, NaN or "
              "outside the representable range");
    return static_cast<std::int64_t>(truncated);
}

// Rounds to single precision, so digits beyond about the seventh are lost.
float floatValue(CGFloat value) {
    return static_cast<float>(value);
}

double doubleValue(CGFloat value) {
    return value;
}

// Has no early answer for lengths of 0 or less: -5 with objects 10 wide and no padding gives -1.
std::int64_t divide2(CGFloat value, CGFloat objectWidth, CGFloat paddingWidth) {
    return fittingCount(value, objectWidth, paddingWidth);
}

// The reverse of divide2: the width that count objects take with spacing only between them. Three
// objects of 30 with spacing 5 need 35 * 3 - 5 = 100. A count of 0 gives minus the spacing.
CGFloat width2(std::int64_t count, CGFloat objectWidth, CGFloat spacingWidth) {
    return (objectWidth + spacingWidth) * static_cast<CGFloat>(count) - spacingWidth;
}

} // namespace tz
