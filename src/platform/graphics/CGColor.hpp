#pragma once
// Colour spaces and CoreGraphics colours. Every RGB space is treated as sRGB.

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Geometry.hpp"

namespace plat {

enum class CGColorSpaceModel { unknown = -1, monochrome = 0, rgb = 1 };

class CGColorSpace final {
public:
    enum class Name { deviceRGB, sRGB, calibratedRGB, deviceGray, genericGray };

    static std::shared_ptr<const CGColorSpace> deviceRGB();
    static std::shared_ptr<const CGColorSpace> sRGB();
    static std::shared_ptr<const CGColorSpace> calibratedRGB();
    static std::shared_ptr<const CGColorSpace> deviceGray();
    static std::shared_ptr<const CGColorSpace> genericGray();
    static std::shared_ptr<const CGColorSpace> named(Name name);

    Name name() const { return name_; }
    CGColorSpaceModel model() const;
    // Colour components without alpha.
    int numberOfComponents() const { return model() == CGColorSpaceModel::rgb ? 3 : 1; }

    explicit CGColorSpace(Name name)
        : name_(name) {}

private:
    Name name_;
};

// Components include alpha last: (r, g, b, a) or (white, a).
struct CGColor {
    std::shared_ptr<const CGColorSpace> colorSpace = CGColorSpace::sRGB();
    std::vector<CGFloat> components{0, 0, 0, 1};

    static CGColor rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1);
    static CGColor gray(CGFloat white, CGFloat a = 1);
    static CGColor clear() { return gray(0, 0); }

    CGFloat alpha() const { return components.empty() ? 1 : components.back(); }
    // The colour's red, green, blue and alpha; a grey has r = g = b = white.
    struct RGBA {
        CGFloat r, g, b, a;
    };
    RGBA toRGBA() const;

    // Same model and equal components: a grey black is not an RGB black.
    friend bool operator==(const CGColor& x, const CGColor& y);
};

} // namespace plat
