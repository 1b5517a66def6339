/*
 * Computes with rectangles and affine transforms, and turns geometry values into text, back from
 * text and into hashes. The rectangle operations rest on two steps: a check for the null
 * rectangle, and standardized(), which the edge accessors call, so code built on minX to maxY need
 * not care about negative sizes. The brace forms are written through braceNumber and read through
 * scanNumbers, while describe uses the scalar describe. Equality and hashing of rectangles go
 * through the same null check and standardized form, and must change together.
 */
#include "platform/runtime/Geometry.hpp"

#include "platform/runtime/TextForms.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace plat {

namespace {

constexpr CGFloat inf = std::numeric_limits<CGFloat>::infinity();

// The brace forms' numbers: shortest round-trip digits, laid out as %.17g lays them out (plain
// notation for decimal exponents -4 ... 16, otherwise d.ddde±XX), trailing zeros dropped.
std::string braceNumber(CGFloat value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Without a precision argument to_chars gives the shortest digits that read back to the same
    // double. These fit the buffer easily, so the error code is not looked at.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // Splits the text into bare digits and a decimal exponent, from which the layout is built
    // anew: 4.5 arrives as "4.5e+00" and becomes digits "45" with exponent 0.
    const auto ePos = text.find('e');
    std::string digits;
    for (char ch : text.substr(0, ePos))
        if (ch != '.')
            digits += ch;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(),
                    exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 17) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        // The exponent has at least two digits, as printf writes it: 0.00001 gives "1e-05".
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.05 has digits "5" and exponent -2, so one zero goes between the point and the digits.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // The number of digits before the point. 100 has digits "1" and exponent 2, so two zeros
        // fill it up; 4.5 has whole = 1 and is cut after the 4.
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool startsUnsignedNumber(std::string_view text, std::size_t i) {
    // startsNumber passes the index after a sign, which may be the end of the text.
    if (i >= text.size())
        return false;
    if (isDigit(text[i]))
        return true;
    return text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1]);
}

// Needs i to be inside the text. A sign or a point counts only with a digit to follow, so stray
// punctuation is skipped, and so are the words "inf" and "nan": "{inf, 5}" reads as 5 and then a
// missing number.
bool startsNumber(std::string_view text, std::size_t i) {
    if (text[i] == '+' || text[i] == '-')
        return startsUnsignedNumber(text, i + 1);
    return startsUnsignedNumber(text, i);
}

// Reads up to count numbers in order, skipping whatever lies between them; missing ones are 0.
template <std::size_t count>
std::array<CGFloat, count> scanNumbers(std::string_view text) {
    std::array<CGFloat, count> values{};
    std::size_t found = 0;
    std::size_t i = 0;
    while (found < count && i < text.size()) {
        if (!startsNumber(text, i)) {
            ++i;
            continue;
        }
        std::size_t start = i;
        if (text[start] == '+')
            ++start;
        CGFloat value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
        // ptr still marks the end of the number here, so its text can be cut out for parseDouble
        // and the scan can go on behind it.
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves the value alone on overflow; the platform reads ±inf or 0.
            value = parseDouble(
                        text.substr(start, static_cast<std::size_t>(ptr - (text.data() + start))))
                        .value_or(0);
        }
        values[found++] = value;
        // startsNumber has made sure of a digit, so ptr is past i and the loop moves on. No
        // separator is needed: "1-2" reads as 1 and -2.
        i = static_cast<std::size_t>(ptr - text.data());
    }
    return values;
}

std::size_t combine(std::size_t seed, CGFloat value) {
    // +0.0 and -0.0 are ==, so they must hash alike.
    const std::size_t h = std::hash<CGFloat>{}(value == 0 ? 0.0 : value);
    // The old seed is mixed in, so the order of the values counts: (1, 2) and (2, 1) generally
    // hash differently.
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

CGPoint CGPoint::applying(const CGAffineTransform& t) const {
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

// The result keeps its signs: a mirroring transform gives a negative width or height.
CGSize CGSize::applying(const CGAffineTransform& t) const {
    return {t.a * width + t.c * height, t.b * width + t.d * height};
}

// Moves the origin to the minimum corner and keeps the area covered: {10, 0, -4, 2} becomes {6, 0,
// 4, 2}. A null rectangle comes back as the one null value, whatever its other fields held.
CGRect CGRect::standardized() const {
    if (isNull())
        return null;
    CGRect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRect::minX() const {
    return standardized().origin.x;
}
CGFloat CGRect::maxX() const {
    const CGRect r = standardized();
    return r.origin.x + r.size.width;
}
CGFloat CGRect::midX() const {
    const CGRect r = standardized();
    return r.origin.x + r.size.width / 2;
}
CGFloat CGRect::minY() const {
    return standardized().origin.y;
}
CGFloat CGRect::maxY() const {
    const CGRect r = standardized();
    return r.origin.y + r.size.height;
}
CGFloat CGRect::midY() const {
    const CGRect r = standardized();
    return r.origin.y + r.size.height / 2;
}
CGFloat CGRect::width() const {
    return std::abs(size.width);
}
CGFloat CGRect::height() const {
    return std::abs(size.height);
}

// One coordinate at +infinity is enough, and the size plays no part; -infinity does not make a
// rectangle null.
bool CGRect::isNull() const {
    return origin.x == inf || origin.y == inf;
}
// Only an exact zero counts. A negative size is not empty, since its standardized form covers an
// area.
bool CGRect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}
bool CGRect::isInfinite() const {
    return standardized().equalTo(infinite);
}

CGRect CGRect::insetBy(CGFloat dx, CGFloat dy) const {
    if (isNull())
        return null;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Must be checked before anyone standardizes r, which would flip a negative size into a real
    // rectangle. {0, 0, 10, 10} inset by 6 has width -2 and gives null; inset by 5 it has size 0
    // and stays a rectangle at (5, 5).
    if (r.size.width < 0 || r.size.height < 0)
        return null;
    return r;
}

CGRect CGRect::offsetBy(CGFloat dx, CGFloat dy) const {
    if (isNull())
        return null;
    CGRect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRect::unionWith(const CGRect& other) const {
    // A null rectangle has its edges at +infinity, so without these two returns the maximum below
    // would be infinite. An empty rectangle that is not null does count: {0, 0, 0, 0} with {5, 5,
    // 1, 1} gives {0, 0, 6, 6}.
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    const CGFloat x1 = std::min(minX(), other.minX());
    const CGFloat y1 = std::min(minY(), other.minY());
    const CGFloat x2 = std::max(maxX(), other.maxX());
    const CGFloat y2 = std::max(maxY(), other.maxY());
    return {x1, y1, x2 - x1, y2 - y1};
}

CGRect CGRect::intersection(const CGRect& other) const {
    if (isNull() || other.isNull())
        return null;
    const CGFloat x1 = std::max(minX(), other.minX());
    const CGFloat y1 = std::max(minY(), other.minY());
    const CGFloat x2 = std::min(maxX(), other.maxX());
    const CGFloat y2 = std::min(maxY(), other.maxY());
    // Strict comparisons let touching rectangles through: {0, 0, 10, 10} and {10, 0, 5, 5} give
    // {10, 0, 0, 5}, which intersects() then rejects as empty.
    if (x1 > x2 || y1 > y2)
        return null;
    return {x1, y1, x2 - x1, y2 - y1};
}

bool CGRect::intersects(const CGRect& other) const {
    return !intersection(other).isEmpty();
}

bool CGRect::contains(CGPoint point) const {
    if (isNull())
        return false;
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool CGRect::contains(const CGRect& other) const {
    if (isNull() || other.isNull())
        return false;
    // Unlike for a point, the max edges belong here, so a rectangle that is not null and has
    // finite edges contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

CGRect CGRect::integral() const {
    if (isNull())
        return null;
    // Rounds the edges, not the size: {0.5, 0.5, 1, 1} has edges 0.5 and 1.5 and becomes {0, 0, 2,
    // 2}.
    const CGFloat x1 = std::floor(minX());
    const CGFloat y1 = std::floor(minY());
    const CGFloat x2 = std::ceil(maxX());
    const CGFloat y2 = std::ceil(maxY());
    return {x1, y1, x2 - x1, y2 - y1};
}

CGRect CGRect::applying(const CGAffineTransform& t) const {
    if (isNull())
        return null;
    const CGRect r = standardized();
    const CGPoint corners[] = {
        CGPoint{r.minX(), r.minY()}.applying(t), CGPoint{r.maxX(), r.minY()}.applying(t),
        CGPoint{r.minX(), r.maxY()}.applying(t), CGPoint{r.maxX(), r.maxY()}.applying(t)};
    // Which corner ends up lowest depends on the transform, so all four are compared. Scaling {1,
    // 2, 3, 4} by (-1, 1) puts the x edges at -1 and -4 and gives {-4, 2, 3, 4}.
    CGFloat x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
    for (const CGPoint& p : corners) {
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

bool CGRect::equalTo(const CGRect& other) const {
    // Null rectangles are equal to each other even when their remaining fields differ; the hash
    // relies on the same rule.
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    const CGRect a = standardized();
    const CGRect b = other.standardized();
    return a.origin == b.origin && a.size == b.size;
}

CGAffineTransform CGAffineTransform::translation(CGFloat tx, CGFloat ty) {
    return {1, 0, 0, 1, tx, ty};
}

CGAffineTransform CGAffineTransform::scale(CGFloat sx, CGFloat sy) {
    return {sx, 0, 0, sy, 0, 0};
}

CGAffineTransform CGAffineTransform::rotation(CGFloat angle) {
    const CGFloat s = std::sin(angle);
    const CGFloat c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}

// Order matters, because this translation passes through o's matrix: scale(2, 2) then
// translation(3, 0) has tx 3, the other way round tx is 3 * 2 = 6.
CGAffineTransform CGAffineTransform::concatenating(const CGAffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

// The new step goes on the left of concatenating, so it acts first and in this transform's own
// units: scale(2, 2).translatedBy(3, 0) moves points by 6.
CGAffineTransform CGAffineTransform::translatedBy(CGFloat x, CGFloat y) const {
    return translation(x, y).concatenating(*this);
}

CGAffineTransform CGAffineTransform::scaledBy(CGFloat x, CGFloat y) const {
    return scale(x, y).concatenating(*this);
}

CGAffineTransform CGAffineTransform::rotated(CGFloat angle) const {
    return rotation(angle).concatenating(*this);
}

CGAffineTransform CGAffineTransform::inverted() const {
    const CGFloat det = a * d - b * c;
    // Also covers a determinant that is infinite or NaN. The result does not show that no inverse
    // was found.
    if (det == 0 || !std::isfinite(det))
        return *this;
    // The translation is undone through the inverse matrix: {2, 0, 0, 2, 6, 0} has det 4 and
    // inverts to scale 0.5 with tx -12 / 4 = -3, so 1 maps to 8 and back to 1.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

std::string describe(const CGPoint& point) {
    return "(" + describe(point.x) + ", " + describe(point.y) + ")";
}

std::string describe(const CGSize& size) {
    return "(" + describe(size.width) + ", " + describe(size.height) + ")";
}

std::string describe(const CGVector& vector) {
    return "(" + describe(vector.dx) + ", " + describe(vector.dy) + ")";
}

// Prints the stored fields, not the standardized form, so rectangles that compare equal can print
// differently. NSStringFromRect does the same.
std::string describe(const CGRect& rect) {
    return "(" + describe(rect.origin.x) + ", " + describe(rect.origin.y) + ", " +
           describe(rect.size.width) + ", " + describe(rect.size.height) + ")";
}

std::string describe(const CGAffineTransform& t) {
    return "CGAffineTransform(a: " + describe(t.a) + ", b: " + describe(t.b) +
           ", c: " + describe(t.c) + ", d: " + describe(t.d) + ", tx: " + describe(t.tx) +
           ", ty: " + describe(t.ty) + ")";
}

std::string NSStringFromPoint(const CGPoint& point) {
    return "{" + braceNumber(point.x) + ", " + braceNumber(point.y) + "}";
}

std::string NSStringFromSize(const CGSize& size) {
    return "{" + braceNumber(size.width) + ", " + braceNumber(size.height) + "}";
}

std::string NSStringFromRect(const CGRect& rect) {
    return "{" + NSStringFromPoint(rect.origin) + ", " + NSStringFromSize(rect.size) + "}";
}

CGPoint NSPointFromString(std::string_view text) {
    const auto v = scanNumbers<2>(text);
    return {v[0], v[1]};
}

CGSize NSSizeFromString(std::string_view text) {
    const auto v = scanNumbers<2>(text);
    return {v[0], v[1]};
}

// Braces and commas are not checked, only the order of the numbers counts: "{{1, 2}, {3}}" gives
// height 0, and numbers after the fourth are ignored.
CGRect NSRectFromString(std::string_view text) {
    const auto v = scanNumbers<4>(text);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace plat

std::size_t std::hash<plat::CGPoint>::operator()(const plat::CGPoint& p) const noexcept {
    return plat::combine(plat::combine(0, p.x), p.y);
}

std::size_t std::hash<plat::CGSize>::operator()(const plat::CGSize& s) const noexcept {
    return plat::combine(plat::combine(0, s.width), s.height);
}

std::size_t std::hash<plat::CGRect>::operator()(const plat::CGRect& r) const noexcept {
    // One fixed value for every null rectangle, since == takes them all as equal whatever else
    // they hold.
    if (r.isNull())
        return 0x6e756c6c;
    // {10, 0, -4, 2} and {6, 0, 4, 2} are ==, so both must hash from the same four numbers.
    const plat::CGRect s = r.standardized();
    std::size_t seed = 0;
    for (plat::CGFloat v : {s.origin.x, s.origin.y, s.size.width, s.size.height})
        seed = plat::combine(seed, v);
    return seed;
}
