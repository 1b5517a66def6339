/*
 * Builds NSColor objects from numbers and text, reads them back as component structs, derives new
 * colours and stores colours in user defaults. Hexadecimal text goes through scanHex, fromRgb and
 * fromRGB255 in turn, each narrowing the input until colorWithRed gets fractions. Derived colours
 * start from hsba() or rgba(), change the numbers and build a new object, so the colour passed in
 * stays as it was. Results are not clamped here. The storage functions with a bare key only pick a
 * store and pass on to the two that take one.
 */
#include "tolvane/graphics/ColorTolvane.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "platform/graphics/NSKeyedArchiver.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"

namespace tz {

namespace {

// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("Colors");
    return log;
}

// The value 0 to 15, or -1 for any other character; callers test for >= 0 before using it as a
// digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A scanner's hexadecimal read: leading white space, an optional 0x, digits up to the first
// other character; too many digits saturate.
std::uint64_t scanHex(std::string_view text) {
    std::size_t i = 0;
    // The cast matters: isspace has undefined behaviour for a negative char, which a non-ASCII
    // byte can be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The prefix is skipped only when a digit follows it. A bare "0x" is therefore read as the
    // digit 0, ending at the x.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && hexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        // Tested before the shift: a value above max >> 4 has bits in its top four places, which
        // the shift would lose. Leading zeros never trigger it, so the limit is sixteen
        // significant digits, not sixteen characters.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(hexDigit(text[i]));
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

// Degrees: above 360 wraps once, below 0 reflects.
CGFloat shiftedHue(CGFloat h, CGFloat offset) {
    // With h 0.9 and offset 120 the angle is 324 + 120 = 444, which wraps to 84 and returns about
    // 0.233. Exactly 360 is left alone and returns 1, not 0. One wrap is enough for a hue on 0..1
    // and the offsets used below, which reach 240 at most.
    CGFloat angle = h * 360 + offset;
    if (angle > 360)
        angle -= 360;
    else if (angle < 0)
        angle = -angle;
    return angle / 360;
}

// Equality is NSColor's own, with no tolerance, so a nearly black colour takes the general path in
// the callers.
bool isBlack(const plat::NSColor& color) {
    return color == *plat::NSColor::black();
}
bool isWhite(const plat::NSColor& color) {
    return color == *plat::NSColor::white();
}

} // namespace

namespace nsColor {

// Splits at each colon, then converts the pieces. "1:0.5:0" gives three pieces and alpha 1. The
// piece count is checked before any number is parsed, and one unreadable piece rejects the whole
// text.
std::optional<Components> Components::fromRawValue(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        // Without a further colon the length is npos, which makes substr take the rest. Empty
        // pieces are kept, so "1::0" counts as three and its middle piece still has to pass
        // parseDouble.
        pieces.push_back(
            text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (pieces.size() < 3 || pieces.size() > 4)
        return std::nullopt;
    std::vector<CGFloat> numbers;
    for (const auto piece : pieces) {
        const auto number = plat::parseDouble(piece);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return Components{numbers[0], numbers[1], numbers[2], numbers.size() == 4 ? numbers[3] : 1};
}

// Writes all four numbers, alpha included, in the order fromRawValue expects; the two must change
// together or stored values stop decoding.
std::string Components::rawValue() const {
    return plat::describe(r) + ":" + plat::describe(g) + ":" + plat::describe(b) + ":" +
           plat::describe(a);
}

void Components::encode(plat::Encoder& encoder) const {
    encoder.singleValueContainer().encode(rawValue());
}

// Text that fromRawValue rejects becomes a dataCorrupted error carrying the coding path and the
// text, so the caller can find the bad entry.
Components Components::decode(plat::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto text = container.decode<std::string>();
    const auto value = fromRawValue(text);
    if (!value)
        throw plat::DecodingError(plat::DecodingError::Kind::dataCorrupted, container.codingPath(),
                                  "Not colour components: \"" + text + "\"");
    return *value;
}

// The bounds mirror the enumerator values 0 to 3. A new scheme needs the upper bound raised here
// and a case in colorScheme().
std::optional<ColorScheme> colorSchemeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<ColorScheme>(rawValue);
}

plat::NSColorRef fromRGB255(CGFloat R, CGFloat G, CGFloat B, CGFloat A) {
    return plat::NSColor::colorWithRed(R / 255.0, G / 255.0, B / 255.0, A);
}

// Each shift and mask isolates one byte: 0xFF8000 gives 255, 128 and 0. Bits above the lowest 24
// are dropped by the masks.
plat::NSColorRef fromRgb(std::uint64_t rgb, CGFloat alpha) {
    return fromRGB255(static_cast<CGFloat>((rgb >> 16) & 255),
                      static_cast<CGFloat>((rgb >> 8) & 255), static_cast<CGFloat>(rgb & 255),
                      alpha);
}

// The "#" has to go before scanning, since scanHex would stop at it and return 0.
plat::NSColorRef fromHex(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '#')
            digits.push_back(c);
    return fromRgb(scanHex(digits), 1);
}

plat::NSColorRef fromRgba(const RGBAComponents& c) {
    return plat::NSColor::colorWithRed(c.r, c.g, c.b, c.a);
}

plat::NSColorRef fromHsba(const HSBAComponents& c) {
    return plat::NSColor::colorWithHue(c.h, c.s, c.b, c.a);
}

plat::NSColorRef fromCmyk(const CMYKComponents& c) {
    return plat::NSColor::colorWithRed((1 - c.c) * (1 - c.k), (1 - c.m) * (1 - c.k),
                                       (1 - c.y) * (1 - c.k), 1);
}

// Goes from L*a*b* to XYZ, then to linear RGB by the matrix, then through the transfer curve. For
// l 100 with a and b 0, fy, fx and fz are all 1, so XYZ is the white point and the three channels
// come out at about 1.
plat::NSColorRef fromCIE_LAB(const LABComponents& lab) {
    const CGFloat fy = (lab.l + 16) / 116;
    const CGFloat fx = lab.a / 500 + fy;
    const CGFloat fz = fy - lab.b / 200;
    // Undoes the Lab curve: a cube for larger values and a straight line near black. For l 0, f is
    // 16/116, its cube is under the limit and the line gives 0.
    const auto linear = [](CGFloat f) {
        const CGFloat cube = f * f * f;
        return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
    };
    const CGFloat x = linear(fx) * 0.95047, y = linear(fy), z = linear(fz) * 1.08883;
    // Colours outside sRGB can make c negative here. They take the linear branch, which keeps them
    // away from pow, where a negative base with this exponent gives NaN.
    const auto gamma = [](CGFloat c) {
        return c > 0.0031308 ? 1.055 * std::pow(c, 1 / 2.4) - 0.055 : 12.92 * c;
    };
    return plat::NSColor::colorWithRed(gamma(3.2406 * x - 1.5372 * y - 0.4986 * z),
                                       gamma(-0.9689 * x + 1.8758 * y + 0.0415 * z),
                                       gamma(0.0557 * x - 0.2040 * y + 1.0570 * z), lab.alpha);
}

plat::NSColorRef fromComponents(const Components& c) {
    return fromRGB255(c.r, c.g, c.b, c.a);
}

} // namespace nsColor

// The two fixed answers come before the getter, so black and white return exact numbers without a
// conversion.
RGBAComponents rgba(const plat::NSColor& color) {
    if (isBlack(color))
        return {0, 0, 0, 1};
    if (isWhite(color))
        return {1, 1, 1, 1};
    RGBAComponents c;
    // The platform getter converts other models to RGB.
    color.getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

RGBAComponents toRGBAComponents(const plat::NSColor& color) {
    return rgba(color);
}

// The getter writes directly into the struct's fields. The brightness, hue and scheme functions
// below all read their input through here.
HSBAComponents hsba(const plat::NSColor& color) {
    HSBAComponents c;
    color.getHue(&c.h, &c.s, &c.b, &c.a);
    return c;
}

// Asks the getter directly, without the black and white shortcuts of rgba().
nsColor::Components components(const plat::NSColor& color) {
    nsColor::Components c;
    color.getRed(&c.r, &c.g, &c.b, &c.a);
    return c;
}

// Alpha is left out. A component of 0.5 gives 127.5, truncated to 127 and written as 7f.
std::string makeHexString(const plat::NSColor& color) {
    const auto c = rgba(color);
    std::string text = "#";
    for (CGFloat component : {c.r, c.g, c.b}) {
        // The range is tested before the cast because converting a double that does not fit has
        // undefined behaviour. The upper bound, 2 to the 63rd, is itself excluded, while its
        // negative still fits.
        const CGFloat scaled = std::trunc(component * 255);
        if (!std::isfinite(scaled) || scaled < -9.2233720368547758e18 ||
            scaled >= 9.2233720368547758e18)
            fatal("Double value cannot be converted to Int because it is outside the "
                  "representable range");
        char digits[24];
        // Two digits is a minimum, not a limit: a component of 2 gives 510 and "1fe". A negative
        // one prints as sixteen digits, which the buffer holds with its terminator.
        std::snprintf(digits, sizeof digits, "%02llx",
                      static_cast<unsigned long long>(static_cast<long long>(scaled)));
        text += digits;
    }
    return text;
}

plat::NSColorRef lightenedColor(const plat::NSColorRef& color, CGFloat p) {
    if (p == 0)
        return color;
    const auto c = hsba(*color);
    return plat::NSColor::colorWithHue(c.h, c.s, c.b * (1 + p), c.a);
}

plat::NSColorRef darkenedColor(const plat::NSColorRef& color, CGFloat p) {
    if (p == 0)
        return color;
    const auto c = hsba(*color);
    return plat::NSColor::colorWithHue(c.h, c.s, c.b * (1 - p), c.a);
}

// The weights add up to 1, so d is the darkness on 0..1. Pure red gives 1 - 0.299 = 0.701 and
// white; pure green gives 0.413 and black. Alpha plays no part.
plat::NSColorRef blackOrWhiteContrastingColor(const plat::NSColor& color) {
    if (isBlack(color))
        return plat::NSColor::white();
    if (isWhite(color))
        return plat::NSColor::black();
    const auto c = rgba(color);
    const CGFloat d = 1 - (0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    return d < 0.5 ? plat::NSColor::black() : plat::NSColor::white();
}

// Black and white are swapped by hand because turning the hue has no visible effect on a colour
// without saturation. For others, hue 0.7 is 252 + 180 = 432 degrees, which wraps to 72 and gives
// 0.2.
plat::NSColorRef complementaryColor(const plat::NSColor& color) {
    if (isBlack(color))
        return plat::NSColor::white();
    if (isWhite(color))
        return plat::NSColor::black();
    const auto c = hsba(color);
    CGFloat angle = c.h * 360 + 180;
    if (angle > 360)
        angle -= 360;
    return plat::NSColor::colorWithHue(angle / 360, c.s, c.b, c.a);
}

// Weight 0 gives the first colour and 1 the second, alpha included. From 0.2 to 0.6 with weight
// 0.25 a component becomes 0.3. Weights outside 0..1 extrapolate.
plat::NSColorRef mixedRGB(const plat::NSColor& color, const plat::NSColor& withColor,
                          CGFloat weight) {
    const auto x = rgba(color), y = rgba(withColor);
    const auto mix = [weight](CGFloat from, CGFloat to) { return from + (to - from) * weight; };
    return plat::NSColor::colorWithRed(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a));
}

std::array<plat::NSColorRef, 4> colorScheme(const plat::NSColor& color,
                                            nsColor::ColorScheme scheme) {
    const auto c = hsba(color);
    const CGFloat h = c.h, s = c.s, b = c.b, a = c.a;
    // Captures only alpha, so all four colours of a scheme keep the transparency of the input.
    const auto make = [a](CGFloat hue, CGFloat sat, CGFloat bri) {
        return plat::NSColor::colorWithHue(hue, sat, bri, a);
    };
    switch (scheme) {
    case nsColor::ColorScheme::analagous:
        return {make(shiftedHue(h, 30), s - 0.05, b - 0.1),
                make(shiftedHue(h, 15), s - 0.05, b - 0.05),
                make(shiftedHue(h, -15), s - 0.05, b - 0.05),
                make(shiftedHue(h, -30), s - 0.05, b - 0.1)};
    case nsColor::ColorScheme::monochromatic:
        // The hue stays and brightness rises through the list: 0.9 gives 0.3, 0.45, 0.6 and 0.72.
        return {make(h, s / 2, b / 3), make(h, s, b / 2), make(h, s / 3, 2 * b / 3),
                make(h, s, 4 * b / 5)};
    case nsColor::ColorScheme::triad:
        return {make(shiftedHue(h, 120), 2 * s / 3, b - 0.05), make(shiftedHue(h, 120), s, b),
                make(shiftedHue(h, 240), s, b), make(shiftedHue(h, 240), 2 * s / 3, b - 0.05)};
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumerators.
    case nsColor::ColorScheme::complementary:
        break;
    }
    return {make(h, s, 4 * b / 5), make(h, 5 * s / 7, b), make(shiftedHue(h, 180), s, b),
            make(shiftedHue(h, 180), 5 * s / 7, b)};
}

plat::NSColorRef tzColorForKey(const plat::UserDefaults& defaults, std::string_view key) {
    const auto object = defaults.object(key);
    if (!object || !object->isData())
        return nullptr;
    try {
        auto color = plat::NSKeyedUnarchiver::unarchivedColor(*object->data());
        // Thrown inside the try so that an archive holding no colour is reported by the same
        // handler as one that cannot be read. Other exception types pass through to the caller.
        if (!color)
            throw plat::NSKeyedArchiverError("The archived root object under \"" +
                                             std::string(key) + "\" is no colour.");
        return color;
    } catch (const plat::NSKeyedArchiverError& error) {
        std::cout << "📮📮📮 Error: " << error.what() << std::endl;
        logger().error("stored colour %{public}s unreadable: %{public}s", std::string(key),
                       std::string(error.what()));
        return nullptr;
    }
}

void tzSetColor(plat::UserDefaults& defaults, const plat::NSColorRef& color,
                std::string_view forKey) {
    // A null colour deletes the entry, so a later read finds no object and returns null without an
    // error report.
    if (!color) {
        defaults.removeObject(forKey);
        return;
    }
    defaults.set(plat::NSKeyedArchiver::archivedData(*color, false), forKey);
}

plat::NSColorRef tzColorForKey(std::string_view key) {
    return tzColorForKey(*plat::UserDefaults::standard(), key);
}

void tzSetColor(const plat::NSColorRef& color, std::string_view forKey) {
    tzSetColor(*plat::UserDefaults::standard(), color, forKey);
}

namespace tolvaneUserDefaults {

plat::NSColorRef colorForKey(std::string_view key) {
    if (TolvaneUserDefaults::g::ignoreStateFromTolvaneUserDefaults())
        return nullptr;
    return tzColorForKey(*TolvaneUserDefaults::g::ud(), key);
}

// Writes even while the ignore-state switch is on; the colour becomes readable again through
// colorForKey once the switch is off.
void setColor(const plat::NSColorRef& color, std::string_view forKey) {
    tzSetColor(*TolvaneUserDefaults::g::ud(), color, forKey);
}

} // namespace tolvaneUserDefaults

} // namespace tz
