#pragma once
// Colours from 8-bit RGB, hexadecimal text, HSB, CMYK and CIE L*a*b* values; component readers;
// derived colours; harmony schemes; a text form of RGBA components; colours stored in the user
// defaults as keyed archives. Components are on 0..1, except where a name says 0..255.
//
// Odd but intended results, kept as they are:
// - fromHex reads only the low three bytes of the scanned number, so "RRGGBBAA" gives the
//   colour GG BB AA and short forms are not expanded ("FFF" is 0x000FFF).
// - Scheme hues below 0 degrees are reflected (10 - 30 gives 20), not wrapped to 340.
// rgba() of a colour outside the RGB model (a grey, say) converts it and gives its real
// components.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/foundation/UserDefaults.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/runtime/Coding.hpp"

namespace tz {

using plat::CGFloat;

struct RGBAComponents {
    CGFloat r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const RGBAComponents&, const RGBAComponents&) = default;
};
struct HSBAComponents {
    CGFloat h = 0, s = 0, b = 0, a = 1;
    friend bool operator==(const HSBAComponents&, const HSBAComponents&) = default;
};
struct CMYKComponents {
    CGFloat c = 0, m = 0, y = 0, k = 0;
};
struct LABComponents {
    CGFloat l = 0, a = 0, b = 0, alpha = 1;
};

namespace nsColor {

// The components as a value and their text form "1.0:0.5:0.0:1.0", coded as that one text.
struct Components {
    CGFloat r = 0, g = 0, b = 0, a = 0;

    // Three or four ":"-separated numbers (alpha 1 when three); nothing for anything else.
    static std::optional<Components> fromRawValue(std::string_view text);
    std::string rawValue() const;

    void encode(plat::Encoder& encoder) const;
    static Components decode(plat::Decoder& decoder);

    friend bool operator==(const Components&, const Components&) = default;
};

enum class ColorScheme { analagous = 0, monochromatic = 1, triad = 2, complementary = 3 };
std::optional<ColorScheme> colorSchemeFromRawValue(int rawValue);

enum class ColorFormulation { rgba = 0, hsba = 1, lab = 2, cmyk = 3 };
enum class ColorDistance { cie76 = 0, cie94 = 1, cie2000 = 2 };
enum class ColorComparison {
    darkness = 0,
    lightness = 1,
    desaturated = 2,
    saturated = 3,
    red = 4,
    green = 5,
    blue = 6
};

// (R/255, G/255, B/255, A).
plat::NSColorRef fromRGB255(CGFloat R, CGFloat G, CGFloat B, CGFloat A);
// 0xRRGGBB.
plat::NSColorRef fromRgb(std::uint64_t rgb, CGFloat alpha);
// "#" removed anywhere, then a hexadecimal number scanned (leading white space and "0x"
// allowed, stops at the first other character, 0 when there is no digit); alpha 1.
plat::NSColorRef fromHex(std::string_view text);
plat::NSColorRef fromRgba(const RGBAComponents& rgba);
plat::NSColorRef fromHsba(const HSBAComponents& hsba);
plat::NSColorRef fromCmyk(const CMYKComponents& cmyk);
// D65 white, sRGB primaries and transfer curve, unclamped.
plat::NSColorRef fromCIE_LAB(const LABComponents& lab);
// Red, green and blue on 0..255, alpha on 0..1.
plat::NSColorRef fromComponents(const Components& components);

} // namespace nsColor

// Black (0, 0, 0, 1), white (1, 1, 1, 1), otherwise the RGB components.
RGBAComponents rgba(const plat::NSColor& color);
RGBAComponents toRGBAComponents(const plat::NSColor& color);
HSBAComponents hsba(const plat::NSColor& color);
nsColor::Components components(const plat::NSColor& color);
// "#rrggbb" from rgba(), each component times 255 truncated; stops when that is not a finite
// number in the integer range.
std::string makeHexString(const plat::NSColor& color);
// Brightness times (1 + p) or (1 - p); p = 0 gives the receiver itself.
plat::NSColorRef lightenedColor(const plat::NSColorRef& color, CGFloat p);
plat::NSColorRef darkenedColor(const plat::NSColorRef& color, CGFloat p);
// White for black, black for white, otherwise by luminance (exactly 0.5 gives white).
plat::NSColorRef blackOrWhiteContrastingColor(const plat::NSColor& color);
plat::NSColorRef complementaryColor(const plat::NSColor& color);
plat::NSColorRef mixedRGB(const plat::NSColor& color, const plat::NSColor& withColor,
                          CGFloat weight);
std::array<plat::NSColorRef, 4> colorScheme(const plat::NSColor& color,
                                            nsColor::ColorScheme scheme);

// Stored colours: keyed archives under the key. A missing key or a value that is no data gives
// nothing silently; data that does not decode prints "📮📮📮 Error: " and the error.
plat::NSColorRef tzColorForKey(const plat::UserDefaults& defaults, std::string_view key);
void tzSetColor(plat::UserDefaults& defaults, const plat::NSColorRef& color,
                std::string_view forKey);
plat::NSColorRef tzColorForKey(std::string_view key);
void tzSetColor(const plat::NSColorRef& color, std::string_view forKey);

// The same on the preferences facade's store; the getter answers nothing while its
// ignore-state switch is on.
namespace tolvaneUserDefaults {
plat::NSColorRef colorForKey(std::string_view key);
void setColor(const plat::NSColorRef& color, std::string_view forKey);
} // namespace tolvaneUserDefaults

} // namespace tz
