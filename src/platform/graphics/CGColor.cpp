/*
 * Keeps one shared object for each named colour space and reduces colours to plain RGBA for
 * drawing. The factory functions all go through spaceFor and so share its table. model() sorts the
 * names into RGB and grey, and toRGBA and operator== decide by that model, not by the exact space.
 */
#include "platform/graphics/CGColor.hpp"

namespace plat {

namespace {
const std::shared_ptr<const CGColorSpace>& spaceFor(CGColorSpace::Name name) {
    using N = CGColorSpace::Name;
    // The entries must keep the order of the Name enumerators, because the name's value is the
    // index: sRGB is 1, genericGray is 4. The table is built on the first call.
    static const std::shared_ptr<const CGColorSpace> spaces[] = {
        std::make_shared<const CGColorSpace>(N::deviceRGB),
        std::make_shared<const CGColorSpace>(N::sRGB),
        std::make_shared<const CGColorSpace>(N::calibratedRGB),
        std::make_shared<const CGColorSpace>(N::deviceGray),
        std::make_shared<const CGColorSpace>(N::genericGray)};
    return spaces[static_cast<int>(name)];
}
} // namespace

std::shared_ptr<const CGColorSpace> CGColorSpace::named(Name name) {
    return spaceFor(name);
}
std::shared_ptr<const CGColorSpace> CGColorSpace::deviceRGB() {
    return spaceFor(Name::deviceRGB);
}
std::shared_ptr<const CGColorSpace> CGColorSpace::sRGB() {
    return spaceFor(Name::sRGB);
}
std::shared_ptr<const CGColorSpace> CGColorSpace::calibratedRGB() {
    return spaceFor(Name::calibratedRGB);
}
std::shared_ptr<const CGColorSpace> CGColorSpace::deviceGray() {
    return spaceFor(Name::deviceGray);
}
std::shared_ptr<const CGColorSpace> CGColorSpace::genericGray() {
    return spaceFor(Name::genericGray);
}

CGColorSpaceModel CGColorSpace::model() const {
    switch (name_) {
    case Name::deviceRGB:
    case Name::sRGB:
    case Name::calibratedRGB:
        return CGColorSpaceModel::rgb;
    case Name::deviceGray:
    case Name::genericGray:
        return CGColorSpaceModel::monochrome;
    }
    return CGColorSpaceModel::unknown;
}

CGColor CGColor::rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    return CGColor{CGColorSpace::sRGB(), {r, g, b, a}};
}

CGColor CGColor::gray(CGFloat white, CGFloat a) {
    return CGColor{CGColorSpace::genericGray(), {white, a}};
}

// gray(0.5, 0.8) holds two components and becomes (0.5, 0.5, 0.5, 0.8). With fewer than two the
// result is opaque black.
CGColor::RGBA CGColor::toRGBA() const {
    if (colorSpace && colorSpace->model() == CGColorSpaceModel::rgb && components.size() >= 4)
        return {components[0], components[1], components[2], components[3]};
    if (components.size() >= 2)
        return {components[0], components[0], components[0], components[1]};
    return {0, 0, 0, 1};
}

bool operator==(const CGColor& x, const CGColor& y) {
    // A missing space counts as the unknown model, so two colours without one can be equal. So can
    // an sRGB and a deviceRGB colour.
    const auto mx = x.colorSpace ? x.colorSpace->model() : CGColorSpaceModel::unknown;
    const auto my = y.colorSpace ? y.colorSpace->model() : CGColorSpaceModel::unknown;
    return mx == my && x.components == y.components;
}

} // namespace plat
