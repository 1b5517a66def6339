#pragma once
// AppKit colours: immutable objects held by shared pointer, equal by value (model and
// components). Black, white, clear and the greys are in the grey model as on the platform; the
// other named colours and every colour made from RGB or HSB components are RGB colours. Reading
// RGB or HSB components of a grey converts it (r = g = b = white).

#include <memory>

#include "platform/graphics/CGColor.hpp"

namespace plat {

class NSColor;
using NSColorRef = std::shared_ptr<const NSColor>;

class NSColor final {
public:
    static NSColorRef colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1);
    static NSColorRef colorWithHue(CGFloat h, CGFloat s, CGFloat b, CGFloat a = 1);
    static NSColorRef colorWithWhite(CGFloat white, CGFloat a = 1);
    static NSColorRef fromCGColor(const CGColor& color);

    static NSColorRef black();
    static NSColorRef white();
    static NSColorRef clear();
    static NSColorRef gray();
    static NSColorRef lightGray();
    static NSColorRef darkGray();
    static NSColorRef red();
    static NSColorRef green();
    static NSColorRef blue();
    static NSColorRef yellow();
    static NSColorRef cyan();
    static NSColorRef magenta();
    static NSColorRef orange();
    static NSColorRef purple();
    static NSColorRef brown();

    const CGColor& cgColor() const { return color_; }
    const CGColorSpace& colorSpace() const { return *color_.colorSpace; }
    CGColorSpaceModel colorSpaceModel() const { return color_.colorSpace->model(); }
    CGFloat alphaComponent() const { return color_.alpha(); }

    void getRed(CGFloat* r, CGFloat* g, CGFloat* b, CGFloat* a) const;
    // Hue as a fraction of a turn; a grey has hue and saturation 0.
    void getHue(CGFloat* h, CGFloat* s, CGFloat* b, CGFloat* a) const;
    // Converted to the sRGB space (or the grey space), always possible here.
    NSColorRef usingColorSpace(const std::shared_ptr<const CGColorSpace>& space) const;
    NSColorRef withAlphaComponent(CGFloat alpha) const;

    // Make the colour the fill and stroke (set), fill or stroke colour of the current context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    explicit NSColor(CGColor color)
        : color_(std::move(color)) {}

    friend bool operator==(const NSColor& x, const NSColor& y) { return x.color_ == y.color_; }

private:
    CGColor color_;
};

} // namespace plat
