#include "platform/graphics/NSColor.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"

namespace plat {

NSColorRef NSColor::colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return std::make_shared<const NSColor>(CGColor::rgb(r, g, b, a));
}

NSColorRef NSColor::colorWithHue(CGFloat h, CGFloat s, CGFloat v, CGFloat a) {
    // Hue outside one turn wraps, as the platform's constructor does.
    CGFloat turn = h - std::floor(h);
    if (h == 1)
        turn = 0;
    const CGFloat sector = turn * 6;
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const CGFloat f = sector - std::floor(sector);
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

void NSColor::getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const {
    const auto c = color_.toRGBA();
    if (r)
        *r = c.r;
    if (g)
        *g = c.g;
    if (b)
        *b = c.b;
    if (a)
        *a = c.a;
}

void NSColor::getHue(CGFloat* h, CGFloat* s, CGFloat* v, CGFloat* a) const {
    const auto c = color_.toRGBA();
    const CGFloat mx = std::max({c.r, c.g, c.b});
    const CGFloat mn = std::min({c.r, c.g, c.b});
    const CGFloat delta = mx - mn;
    CGFloat hue = 0;
    if (delta > 0) {
        if (mx == c.r)
            hue = std::fmod((c.g - c.b) / delta, 6.0);
        else if (mx == c.g)
            hue = (c.b - c.r) / delta + 2;
        else
            hue = (c.r - c.g) / delta + 4;
        hue /= 6;
        if (hue < 0)
            hue += 1;
    }
    if (h)
        *h = hue;
    if (s)
        *s = mx > 0 ? delta / mx : 0;
    if (v)
        *v = mx;
    if (a)
        *a = c.a;
}

NSColorRef NSColor::usingColorSpace(const std::shared_ptr<const CGColorSpace>& space) const {
    const auto c = color_.toRGBA();
    if (space && space->model() == CGColorSpaceModel::monochrome)
        return std::make_shared<const NSColor>(
            CGColor{space, {0.299 * c.r + 0.587 * c.g + 0.114 * c.b, c.a}});
    return std::make_shared<const NSColor>(
        CGColor{space ? space : CGColorSpace::sRGB(), {c.r, c.g, c.b, c.a}});
}

NSColorRef NSColor::withAlphaComponent(CGFloat alpha) const {
    CGColor copy = color_;
    copy.components.back() = alpha;
    return std::make_shared<const NSColor>(std::move(copy));
}

void NSColor::set() const {
    setFill();
    setStroke();
}

void NSColor::setFill() const {
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->setFillColor(color_);
}

void NSColor::setStroke() const {
    if (auto context = NSGraphicsContext::current())
        context->cgContext()->setStrokeColor(color_);
}

} // namespace plat
