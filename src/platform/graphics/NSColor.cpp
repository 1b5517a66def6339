/*
 * Creates colours from components or a CGColor, turns them back into components, and makes them
 * the current context's fill or stroke colour. A dynamic colour carries a light and a dark
 * variant, and readings pick one by a flag kept for each thread, so the same object can give other
 * components once that flag changes. Changing the alpha keeps both variants, whereas resolving or
 * converting to a colour space yields a plain colour fixed to one of them.
 */
#include "platform/graphics/NSColor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

NSColorRef NSColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return std::make_shared<const NSColor>(CGColor::rgb(r, g, b, a));
}

// Splits the hue circle into six sectors. In each, one channel holds v, one holds the minimum p,
// and the third moves between them. Hue 0.25 with s and v of 1 gives sector 1.5, so i is 1, f is
// 0.5 and q is 0.5: the result is (0.5, 1, 0).
NSColorRef NSColor::colorWithHue(CGFloat h, CGFloat s, CGFloat v, CGFloat a) {
    // Hue outside one turn wraps, as the platform's constructor does.
    CGFloat turn = h - std::floor(h);
    if (h == 1)
        turn = 0;
    const CGFloat sector = turn * 6;
    // The remainder matters when a tiny negative hue makes turn round up to exactly 1: sector is
    // then 6, which must count as sector 0 (red).
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const CGFloat f = sector - std::floor(sector);
    // As f grows from 0 to 1, q falls from v to p and t rises from p to v, so neighbouring sectors
    // meet without a jump.
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    CGFloat r = v, g = t, b = p;
    switch (i) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return colorWithRed(r, g, b, a);
}

NSColorRef NSColor::colorWithWhite(CGFloat white, CGFloat a) {
    return std::make_shared<const NSColor>(CGColor::gray(white, a));
}

NSColorRef NSColor::fromCGColor(const CGColor& color) {
    return std::make_shared<const NSColor>(color);
}

NSColorRef NSColor::black() {
    return colorWithWhite(0, 1);
}
NSColorRef NSColor::white() {
    return colorWithWhite(1, 1);
}
NSColorRef NSColor::clear() {
    return colorWithWhite(0, 0);
}
NSColorRef NSColor::gray() {
    return colorWithWhite(0.5, 1);
}
NSColorRef NSColor::lightGray() {
    return colorWithWhite(2.0 / 3.0, 1);
}
NSColorRef NSColor::darkGray() {
    return colorWithWhite(1.0 / 3.0, 1);
}
NSColorRef NSColor::red() {
    return colorWithRed(1, 0, 0);
}
NSColorRef NSColor::green() {
    return colorWithRed(0, 1, 0);
}
NSColorRef NSColor::blue() {
    return colorWithRed(0, 0, 1);
}
NSColorRef NSColor::yellow() {
    return colorWithRed(1, 1, 0);
}
NSColorRef NSColor::cyan() {
    return colorWithRed(0, 1, 1);
}
NSColorRef NSColor::magenta() {
    return colorWithRed(1, 0, 1);
}
NSColorRef NSColor::orange() {
    return colorWithRed(1, 0.5, 0);
}
NSColorRef NSColor::purple() {
    return colorWithRed(0.5, 0, 0.5);
}
NSColorRef NSColor::brown() {
    return colorWithRed(0.6, 0.4, 0.2);
}

namespace {

// Each thread has its own flag, starting as light, so switching it on one thread does not disturb
// colours read on another.
thread_local bool drawingDark = false;

NSColorRef makeDynamic(CGColor light, CGColor dark) {
    return std::make_shared<const NSColor>(std::move(light), std::move(dark));
}

} // namespace

NSColorRef NSColor::dynamic(CGColor light, CGColor dark) {
    return makeDynamic(std::move(light), std::move(dark));
}

bool NSColor::isDrawingInDarkAppearance() {
    return drawingDark;
}

// Earlier values are not remembered: a caller that nests appearances has to read the flag first
// and put it back afterwards.
void NSColor::setDrawingInDarkAppearance(bool dark) {
    drawingDark = dark;
}

// Chooses by the argument, not by the thread's flag. The result has no dark variant, so later
// changes of appearance do not affect it.
NSColorRef NSColor::resolved(bool dark) const {
    return std::make_shared<const NSColor>(dark && dark_ ? *dark_ : color_);
}

// The system palette, light and dark.
#define SYSTEM_COLOR(name, light, dark)                                                            \
    NSColorRef NSColor::name() {                                                                   \
        static const NSColorRef color = makeDynamic(light, dark);                                  \
        return color;                                                                              \
    }

// Each accessor builds its colour on the first call, in a local static that the language
// initialises once even with several threads, and then returns the same object. Sharing it between
// appearances works because both variants are stored and the choice is left to the reading:
// labelColor is black at 0.85 alpha in light and white at 0.85 in dark.
SYSTEM_COLOR(labelColor, CGColor::gray(0, 0.85), CGColor::gray(1, 0.85))
SYSTEM_COLOR(secondaryLabelColor, CGColor::gray(0, 0.5), CGColor::gray(1, 0.55))
SYSTEM_COLOR(tertiaryLabelColor, CGColor::gray(0, 0.26), CGColor::gray(1, 0.25))
SYSTEM_COLOR(textColor, CGColor::gray(0, 1), CGColor::gray(1, 1))
SYSTEM_COLOR(textBackgroundColor, CGColor::gray(1, 1), CGColor::gray(0.118, 1))
SYSTEM_COLOR(selectedTextColor, CGColor::gray(0, 1), CGColor::gray(1, 1))
SYSTEM_COLOR(selectedTextBackgroundColor, CGColor::rgb(0.702, 0.843, 1.0),
             CGColor::rgb(0.247, 0.388, 0.545))
SYSTEM_COLOR(unemphasizedSelectedTextBackgroundColor, CGColor::gray(0.863, 1),
             CGColor::gray(0.275, 1))
SYSTEM_COLOR(placeholderTextColor, CGColor::gray(0, 0.25), CGColor::gray(1, 0.25))
SYSTEM_COLOR(linkColor, CGColor::rgb(0.0, 0.408, 0.855), CGColor::rgb(0.255, 0.612, 1.0))
SYSTEM_COLOR(controlTextColor, CGColor::gray(0, 0.85), CGColor::gray(1, 0.85))
SYSTEM_COLOR(disabledControlTextColor, CGColor::gray(0, 0.25), CGColor::gray(1, 0.25))
SYSTEM_COLOR(controlColor, CGColor::gray(1, 1), CGColor::gray(1, 0.25))
SYSTEM_COLOR(controlBackgroundColor, CGColor::gray(1, 1), CGColor::gray(0.118, 1))
SYSTEM_COLOR(controlAccentColor, CGColor::rgb(0.0, 0.478, 1.0), CGColor::rgb(0.039, 0.518, 1.0))
SYSTEM_COLOR(keyboardFocusIndicatorColor, CGColor::rgb(0.0, 0.478, 1.0, 0.5),
             CGColor::rgb(0.102, 0.663, 1.0, 0.5))
SYSTEM_COLOR(selectedContentBackgroundColor, CGColor::rgb(0.0, 0.388, 0.882),
             CGColor::rgb(0.0, 0.349, 0.82))
SYSTEM_COLOR(windowBackgroundColor, CGColor::gray(0.925, 1), CGColor::gray(0.196, 1))
SYSTEM_COLOR(underPageBackgroundColor, CGColor::gray(0.588, 1), CGColor::gray(0.157, 1))
SYSTEM_COLOR(gridColor, CGColor::gray(0.8, 1), CGColor::gray(1, 0.1))
SYSTEM_COLOR(separatorColor, CGColor::gray(0, 0.1), CGColor::gray(1, 0.1))
SYSTEM_COLOR(headerTextColor, CGColor::gray(0, 0.85), CGColor::gray(1, 1))

#undef SYSTEM_COLOR

void NSColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const {
    const auto c = current().toRGBA();
    // Callers may pass null for components they do not want.
    if (r)
        *r = c.r;
    if (g)
        *g = c.g;
    if (b)
        *b = c.b;
    if (a)
        *a = c.a;
}

// The reverse of colorWithHue: the largest channel selects an offset of 0, 2 or 4 sixths of a
// turn, and the difference of the other two moves the hue from there. For (0.5, 1, 0) green leads,
// so (0 - 0.5) / 1 + 2 is 1.5, and a sixth of that is 0.25.
void NSColor::getHue(CGFloat* h, CGFloat* s, CGFloat* v, CGFloat* a) const {
    const auto c = current().toRGBA();
    const CGFloat mx = std::max({c.r, c.g, c.b});
    const CGFloat mn = std::min({c.r, c.g, c.b});
    const CGFloat delta = mx - mn;
    CGFloat hue = 0;
    // A grey has no spread between its channels, so the divisions are skipped and the hue stays 0.
    if (delta > 0) {
        if (mx == c.r)
            hue = std::fmod((c.g - c.b) / delta, 6.0);
        else if (mx == c.g)
            hue = (c.b - c.r) / delta + 2;
        else
            hue = (c.r - c.g) / delta + 4;
        hue /= 6;
        // Red leading with more blue than green gives a negative hue: (1, 0, 0.5) comes to about
        // -0.083, which wraps to 0.917.
        if (hue < 0)
            hue += 1;
    }
    if (h)
        *h = hue;
    // Black has a maximum of 0, so its saturation is set to 0 instead of dividing by it.
    if (s)
        *s = mx > 0 ? delta / mx : 0;
    if (v)
        *v = mx;
    if (a)
        *a = c.a;
}

NSColorRef NSColor::usingColorSpace(const std::shared_ptr<const CGColorSpace>& space) const {
    const auto c = current().toRGBA();
    // The weights add up to 1, so a grey keeps its level, while pure green becomes 0.587.
    if (space && space->model() == CGColorSpaceModel::monochrome)
        return std::make_shared<const NSColor>(
            CGColor{space, {0.299 * c.r + 0.587 * c.g + 0.114 * c.b, c.a}});
    // A null space stands for sRGB.
    return std::make_shared<const NSColor>(
        CGColor{space ? space : CGColorSpace::sRGB(), {c.r, c.g, c.b, c.a}});
}

NSColorRef NSColor::withAlphaComponent(CGFloat alpha) const {
    CGColor light = color_;
    // Alpha is the last component in the grey model (white, alpha) as in RGB, so back() reaches it
    // in both. The edit is made on copies, as colours are immutable and may be shared.
    light.components.back() = alpha;
    if (!dark_) {
        return std::make_shared<const NSColor>(std::move(light));
    }
    CGColor dark = *dark_;
    dark.components.back() = alpha;
    return std::make_shared<const NSColor>(std::move(light), std::move(dark));
}

void NSColor::set() const {
    setFill();
    setStroke();
}

void NSColor::setFill() const {
    // The variant is picked during this call, so the thread's appearance has to be set beforehand.
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->setFillColor(current());
}

void NSColor::setStroke() const {
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->setStrokeColor(current());
}

} // namespace plat
