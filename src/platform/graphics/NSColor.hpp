#pragma once
// AppKit colours: immutable objects held by shared pointer, equal by value (model and
// components). Black, white, clear and the greys are in the grey model as on the platform; the
// other named colours and every colour made from RGB or HSB components are RGB colours. Reading
// RGB or HSB components of a grey converts it (r = g = b = white).
//
// The system colours (labelColor, windowBackgroundColor, ...) are dynamic: they have a light
// and a dark variant, and every reading of a dynamic colour (its CGColor, its components, set)
// gives the variant of the calling thread's drawing appearance, which the view layer sets to a
// view's effective appearance while the view draws. Outside drawing it is light.

#include <memory>
#include <optional>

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

    // A dynamic colour of two variants.
    static NSColorRef dynamic(CGColor light, CGColor dark);
    // The variant that dynamic colours give on the calling thread.
    static bool isDrawingInDarkAppearance();
    static void setDrawingInDarkAppearance(bool dark);

    // System colours.
    static NSColorRef labelColor();
    static NSColorRef secondaryLabelColor();
    static NSColorRef tertiaryLabelColor();
    static NSColorRef textColor();
    static NSColorRef textBackgroundColor();
    static NSColorRef selectedTextColor();
    static NSColorRef selectedTextBackgroundColor();
    static NSColorRef unemphasizedSelectedTextBackgroundColor();
    static NSColorRef placeholderTextColor();
    static NSColorRef linkColor();
    static NSColorRef controlTextColor();
    static NSColorRef disabledControlTextColor();
    static NSColorRef controlColor();
    static NSColorRef controlBackgroundColor();
    static NSColorRef controlAccentColor();
    static NSColorRef keyboardFocusIndicatorColor();
    static NSColorRef selectedContentBackgroundColor();
    static NSColorRef windowBackgroundColor();
    static NSColorRef underPageBackgroundColor();
    static NSColorRef gridColor();
    static NSColorRef separatorColor();
    static NSColorRef headerTextColor();

    bool isDynamic() const { return dark_.has_value(); }
    // The variant for an appearance; a plain colour gives itself.
    NSColorRef resolved(bool dark) const;

    const CGColor& cgColor() const { return current(); }
    const CGColorSpace& colorSpace() const { return *current().colorSpace; }
    CGColorSpaceModel colorSpaceModel() const { return current().colorSpace->model(); }
    CGFloat alphaComponent() const { return current().alpha(); }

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
    NSColor(CGColor light, CGColor dark)
        : color_(std::move(light))
        , dark_(std::move(dark)) {}

    friend bool operator==(const NSColor& x, const NSColor& y) {
        return x.color_ == y.color_ && x.dark_ == y.dark_;
    }

private:
    const CGColor& current() const {
        return dark_ && isDrawingInDarkAppearance() ? *dark_ : color_;
    }

    CGColor color_;
    std::optional<CGColor> dark_;
};

} // namespace plat
