/*
 * Checks the colour helpers in three areas: making colours from hex text, numbers and other colour
 * models, deriving new colours from existing ones, and storing colours in user defaults. Many
 * tests run a table of cases through one check and name the case in the failure message. Colours
 * are mostly compared after conversion to RGBA or HSBA, with no tolerance where the values should
 * survive unchanged and a small one where arithmetic comes between. The storage tests redirect the
 * configuration folder to a scratch place first, and the last test uses child processes because
 * its switch is read once per process.
 */
#include "tolvane/graphics/ColorTolvane.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/NSKeyedArchiver.hpp"
#include "platform/runtime/JSONCoding.hpp"
#include "tolvane/graphics/NamedColors.hpp"

namespace {

using tz::CGFloat;
using tz::nsColor::ColorScheme;
using tz::nsColor::Components;

// For values that pass through a conversion and may pick up rounding in the last digits.
constexpr double tight = 1e-9;

// A tolerance of 0 asks for exact equality. The text in what identifies the table row when a check
// fails.
void expectRgba(const plat::NSColor& color, double r, double g, double b, double a,
                double tolerance, const std::string& what) {
    const auto c = tz::rgba(color);
    EXPECT_NEAR(c.r, r, tolerance) << what;
    EXPECT_NEAR(c.g, g, tolerance) << what;
    EXPECT_NEAR(c.b, b, tolerance) << what;
    EXPECT_NEAR(c.a, a, tolerance) << what;
}

// Expected channels are whole numbers from 0 to 255; the test divides them by 255 and expects full
// opacity.
struct HexCase {
    const char* text;
    int r, g, b;
};

class HexText : public testing::TestWithParam<HexCase> {};

TEST_P(HexText, ReadsTheLowThreeBytesOfTheScannedNumber) {
    const auto& c = GetParam();
    const auto color = tz::nsColor::fromHex(c.text);
    EXPECT_EQ(color->colorSpaceModel(), plat::CGColorSpaceModel::rgb);
    expectRgba(*color, c.r / 255.0, c.g / 255.0, c.b / 255.0, 1, 0, c.text);
}

// The text is scanned as one hex number after any # signs are dropped, even one in the middle.
// Scanning stops at the first character that is not a hex digit, so "12zz34" gives 0x12, which
// lands in blue. "11223344" loses its top byte and leaves 22, 33, 44, and "FFF" is 0x000FFF, so
// red is 0 and green 15. Without any digits the result is black.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexText,
    testing::Values(HexCase{"#2f70e1", 47, 112, 225}, HexCase{"#FF8000", 255, 128, 0},
                    HexCase{"FFF", 0, 15, 255}, // not expanded
                    HexCase{"11223344", 0x22, 0x33, 0x44}, HexCase{"#2f#70e1", 47, 112, 225},
                    HexCase{"  0x00ff00", 0, 255, 0}, HexCase{"12zz34", 0, 0, 0x12},
                    HexCase{"", 0, 0, 0}, HexCase{"zz", 0, 0, 0}, HexCase{"#", 0, 0, 0}));

TEST(ColorTolvane, HexOfInfoBlueIsInfoBlue) {
    // The references are dereferenced so that the colours are compared, not the objects that hold
    // them.
    EXPECT_EQ(*tz::nsColor::fromHex("#2f70e1"), *tz::nsColor::infoBlue());
}

struct HexStringCase {
    const char* what;
    plat::NSColorRef color;
    const char* hex;
};

TEST(ColorTolvane, HexStringsOfColours) {
    // Components are multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 7f. Two digits
    // are a minimum, so in the last row 2 gives 510, written 1fe, followed by 00 and 02.
    const std::vector<HexStringCase> cases = {
        {"infoBlue", tz::nsColor::infoBlue(), "#2f70e1"},
        {"half grey in RGB", plat::NSColor::colorWithRed(0.5, 0.5, 0.5), "#7f7f7f"},
        {"half grey in the grey model", plat::NSColor::colorWithWhite(0.5), "#7f7f7f"},
        {"black", plat::NSColor::black(), "#000000"},
        {"white", plat::NSColor::white(), "#ffffff"},
        {"from hex", tz::nsColor::fromHex("#a0b1c2"), "#a0b1c2"},
        {"above one pads, does not cut", plat::NSColor::colorWithRed(2, 0, 0.01), "#1fe0002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::makeHexString(*c.color), c.hex) << c.what;
}

TEST(ColorTolvaneDeathTest, HexStringOfANonFiniteComponentStops) {
    // NaN has no integer value to write as hex digits, so the conversion stops the process.
    const auto color = plat::NSColor::colorWithRed(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_DEATH(tz::makeHexString(*color), "outside the representable range");
}

TEST(ColorTolvane, RgbaOfBlackWhiteGreysAndRgb) {
    expectRgba(*plat::NSColor::black(), 0, 0, 0, 1, 0, "black");
    expectRgba(*plat::NSColor::white(), 1, 1, 1, 1, 0, "white");
    // A grey is converted and gives its real components.
    expectRgba(*plat::NSColor::colorWithWhite(0.5), 0.5, 0.5, 0.5, 1, 0, "grey");
    // The alpha of a grey is carried over, while its one white value fills all three channels.
    expectRgba(*plat::NSColor::colorWithWhite(0.25, 0.5), 0.25, 0.25, 0.25, 0.5, 0, "grey alpha");
    expectRgba(*plat::NSColor::colorWithRed(0.1, 0.2, 0.3, 0.4), 0.1, 0.2, 0.3, 0.4, 0, "rgb");
    EXPECT_EQ(tz::toRGBAComponents(*tz::nsColor::pink()), tz::rgba(*tz::nsColor::pink()));
}

struct MakeCase {
    const char* what;
    plat::NSColorRef color;
    double r, g, b, a;
};

TEST(ColorTolvane, Initialisers) {
    // The 255-based forms scale colour but not alpha: 51 / 255 = 0.2, while 0.5 stays 0.5. Packed
    // numbers use their low 24 bits, so 0x336699 gives 0.2, 0.4, 0.6. For CMYK each channel is (1
    // - ink) * (1 - black): in the mixed row red is 0.5 * 0.8 = 0.4 and green is 0.75 * 0.8 = 0.6.
    const std::vector<MakeCase> cases = {
        {"R G B A", tz::nsColor::fromRGB255(255, 51, 0, 0.5), 1, 0.2, 0, 0.5},
        {"rgb alpha", tz::nsColor::fromRgb(0x336699, 0.25), 0.2, 0.4, 0.6, 0.25},
        {"rgb high bits ignored", tz::nsColor::fromRgb(0xff000000ffULL, 1), 0, 0, 1, 1},
        {"rgba", tz::nsColor::fromRgba({0.1, 0.2, 0.3, 0.4}), 0.1, 0.2, 0.3, 0.4},
        {"hsba red", tz::nsColor::fromHsba({0, 1, 1, 1}), 1, 0, 0, 1},
        {"hsba cyan half", tz::nsColor::fromHsba({0.5, 1, 0.5, 0.3}), 0, 0.5, 0.5, 0.3},
        {"cmyk red", tz::nsColor::fromCmyk({0, 1, 1, 0}), 1, 0, 0, 1},
        {"cmyk grey", tz::nsColor::fromCmyk({0, 0, 0, 0.5}), 0.5, 0.5, 0.5, 1},
        {"cmyk mixed", tz::nsColor::fromCmyk({0.5, 0.25, 0, 0.2}), 0.4, 0.6, 0.8, 1},
        {"components 0..255", tz::nsColor::fromComponents({255, 51, 0, 0.5}), 1, 0.2, 0, 0.5},
    };
    for (const auto& c : cases)
        expectRgba(*c.color, c.r, c.g, c.b, c.a, tight, c.what);
}

// Lightness runs from 0 to 100, and the expected RGB values from 0 to 1.
struct LabCase {
    double l, a, b;
    double r, g, bl;
};

class Lab : public testing::TestWithParam<LabCase> {};

TEST_P(Lab, ConvertsWithD65AndTheSrgbCurve) {
    const auto& c = GetParam();
    const auto color = tz::nsColor::fromCIE_LAB({c.l, c.a, c.b, 0.75});
    // The table holds rounded decimals, so the tolerance is far wider than elsewhere. Alpha takes
    // no part in the conversion and must arrive as 0.75.
    expectRgba(*color, c.r, c.g, c.bl, 0.75, 2e-3, "Lab " + std::to_string(c.l));
}

// White, black and a middle grey check the lightness curve with no colour offset; the other three
// rows are the pure red, green and blue of sRGB.
INSTANTIATE_TEST_SUITE_P(Values, Lab,
                         testing::Values(LabCase{100, 0, 0, 1, 1, 1}, LabCase{0, 0, 0, 0, 0, 0},
                                         LabCase{50, 0, 0, 0.4663, 0.4663, 0.4663},
                                         LabCase{53.2408, 80.0925, 67.2032, 1, 0, 0},
                                         LabCase{87.7347, -86.1827, 83.1793, 0, 1, 0},
                                         LabCase{32.2970, 79.1875, -107.8602, 0, 0, 1}));

TEST(ColorTolvane, LabIsNotClamped) {
    // Full lightness with a strong red offset lies outside sRGB. Red must stay above 1, so callers
    // can receive components beyond the usual range.
    const auto c = tz::rgba(*tz::nsColor::fromCIE_LAB({100, 100, 0, 1}));
    EXPECT_GT(c.r, 1);
    EXPECT_LT(c.g, 0.9);
}

TEST(ColorTolvane, HsbaAndComponentsReadThePlatformGetters) {
    const auto h = tz::hsba(*plat::NSColor::colorWithRed(1, 0, 0, 0.5));
    EXPECT_NEAR(h.h, 0, tight);
    EXPECT_NEAR(h.s, 1, tight);
    EXPECT_NEAR(h.b, 1, tight);
    EXPECT_NEAR(h.a, 0.5, tight);
    const auto c = tz::components(*tz::nsColor::fromRGB255(255, 51, 0, 1));
    EXPECT_NEAR(c.r, 1, tight);
    EXPECT_NEAR(c.g, 0.2, tight);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 1);
}

TEST(ColorTolvane, ComplementaryTurnsTheHueHalfWay) {
    EXPECT_NEAR(tz::hsba(*tz::complementaryColor(*plat::NSColor::colorWithRed(1, 0, 0))).h, 0.5,
                tight);
    // Hue is a fraction of a full turn and wraps: 0.75 + 0.5 = 1.25 becomes 0.25. Saturation,
    // brightness and alpha stay as they were.
    const auto turned = tz::complementaryColor(*plat::NSColor::colorWithHue(0.75, 0.5, 0.6, 0.7));
    const auto h = tz::hsba(*turned);
    EXPECT_NEAR(h.h, 0.25, tight);
    EXPECT_NEAR(h.s, 0.5, tight);
    EXPECT_NEAR(h.b, 0.6, tight);
    EXPECT_NEAR(h.a, 0.7, tight);
    // Black and white have no hue to turn, so they are exchanged for each other.
    EXPECT_EQ(*tz::complementaryColor(*plat::NSColor::black()), *plat::NSColor::white());
    EXPECT_EQ(*tz::complementaryColor(*plat::NSColor::white()), *plat::NSColor::black());
}

// One starting colour and the four colours expected from it, in order. Degrees keep the table
// readable; the test converts to and from the 0 to 1 hue that colours use.
struct SchemeCase {
    const char* what;
    ColorScheme scheme;
    double hue, s, b;                         // the receiver, hue in degrees
    std::array<std::array<double, 3>, 4> hsb; // hue in degrees, saturation, brightness
};

class Schemes : public testing::TestWithParam<SchemeCase> {};

TEST_P(Schemes, GiveTheFourHarmonyColours) {
    const auto& c = GetParam();
    // The alpha of 0.9 is not in the table, because every scheme must pass it on unchanged.
    const auto colors =
        tz::colorScheme(*plat::NSColor::colorWithHue(c.hue / 360, c.s, c.b, 0.9), c.scheme);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto h = tz::hsba(*colors[i]);
        // Multiplying by 360 also enlarges the rounding error, so hue gets a wider tolerance than
        // the other components.
        EXPECT_NEAR(h.h * 360, c.hsb[i][0], 1e-6) << c.what << " colour " << i + 1;
        EXPECT_NEAR(h.s, c.hsb[i][1], 1e-9) << c.what << " colour " << i + 1;
        EXPECT_NEAR(h.b, c.hsb[i][2], 1e-9) << c.what << " colour " << i + 1;
        EXPECT_NEAR(h.a, 0.9, 1e-12) << c.what << " colour " << i + 1;
    }
}

// Hues above 360 wrap round, unlike those below 0: 350 + 30 gives 20. The triad moves 120 degrees
// each way, so 200 leads to 320 and 80, and the complement of 270 is 270 + 180 - 360 = 90. The
// monochromatic row keeps the hue and varies the rest: its first colour has half of 0.6 as
// saturation and a third of 0.9 as brightness.
INSTANTIATE_TEST_SUITE_P(
    Table, Schemes,
    testing::Values(
        // Hues below 0 degrees are reflected: 10 - 15 gives 5, 10 - 30 gives 20.
        SchemeCase{"analagous 10",
                   ColorScheme::analagous,
                   10,
                   0.8,
                   0.9,
                   {{{40, 0.75, 0.8}, {25, 0.75, 0.85}, {5, 0.75, 0.85}, {20, 0.75, 0.8}}}},
        SchemeCase{"analagous 350",
                   ColorScheme::analagous,
                   350,
                   0.8,
                   0.9,
                   {{{20, 0.75, 0.8}, {5, 0.75, 0.85}, {335, 0.75, 0.85}, {320, 0.75, 0.8}}}},
        SchemeCase{"monochromatic",
                   ColorScheme::monochromatic,
                   100,
                   0.6,
                   0.9,
                   {{{100, 0.3, 0.3}, {100, 0.6, 0.45}, {100, 0.2, 0.6}, {100, 0.6, 0.72}}}},
        SchemeCase{"triad 200",
                   ColorScheme::triad,
                   200,
                   0.6,
                   0.9,
                   {{{320, 0.4, 0.85}, {320, 0.6, 0.9}, {80, 0.6, 0.9}, {80, 0.4, 0.85}}}},
        SchemeCase{"complementary 270",
                   ColorScheme::complementary,
                   270,
                   0.7,
                   0.5,
                   {{{270, 0.7, 0.4}, {270, 0.5, 0.5}, {90, 0.7, 0.5}, {90, 0.5, 0.5}}}}));

TEST(ColorTolvane, SchemesFromRawValues) {
    EXPECT_EQ(tz::nsColor::colorSchemeFromRawValue(0), ColorScheme::analagous);
    EXPECT_EQ(tz::nsColor::colorSchemeFromRawValue(3), ColorScheme::complementary);
    // Values just outside 0 to 3 give nothing instead of being cast to a scheme that does not
    // exist.
    EXPECT_EQ(tz::nsColor::colorSchemeFromRawValue(4), std::nullopt);
    EXPECT_EQ(tz::nsColor::colorSchemeFromRawValue(-1), std::nullopt);
}

TEST(ColorTolvane, LightenedAndDarkenedScaleTheBrightness) {
    const auto color = plat::NSColor::colorWithHue(0.5, 0.5, 0.4, 0.8);
    // With an amount of 0 the same reference comes back, so there is no trip through HSB that
    // could disturb the components.
    EXPECT_EQ(tz::lightenedColor(color, 0), color);
    EXPECT_EQ(tz::darkenedColor(color, 0), color);
    const auto lighter = tz::hsba(*tz::lightenedColor(color, 0.5));
    const auto darker = tz::hsba(*tz::darkenedColor(color, 0.5));
    // The amount is relative to the current brightness: 0.4 * 1.5 = 0.6 when lightening and 0.4 *
    // 0.5 = 0.2 when darkening.
    EXPECT_NEAR(lighter.b, 0.6, tight);
    EXPECT_NEAR(darker.b, 0.2, tight);
    for (const auto& h : {lighter, darker}) {
        EXPECT_NEAR(h.h, 0.5, tight);
        EXPECT_NEAR(h.s, 0.5, tight);
        EXPECT_NEAR(h.a, 0.8, tight);
    }
}

TEST(ColorTolvane, ContrastingColourByLuminance) {
    // Yellow and blue are equally bright in HSB terms but far apart in luminance, so they show
    // that the choice rests on luminance.
    const struct {
        const char* what;
        plat::NSColorRef color;
        plat::NSColorRef contrast;
    } cases[] = {
        {"yellow", plat::NSColor::colorWithRed(1, 1, 0), plat::NSColor::black()},
        {"blue", plat::NSColor::colorWithRed(0, 0, 1), plat::NSColor::white()},
        {"black", plat::NSColor::black(), plat::NSColor::white()},
        {"white", plat::NSColor::white(), plat::NSColor::black()},
        {"light grey", plat::NSColor::colorWithWhite(0.9), plat::NSColor::black()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(*tz::blackOrWhiteContrastingColor(*c.color), *c.contrast) << c.what;
}

TEST(ColorTolvane, MixedRgbWeighsEveryComponentAlphaIncluded) {
    // The weight belongs to the second colour: green is 0.2 * 0.75 + 0.6 * 0.25 = 0.3. Alpha is
    // mixed the same way, 0 * 0.75 + 1 * 0.25 = 0.25.
    const auto mixed = tz::mixedRGB(*plat::NSColor::colorWithRed(0, 0.2, 1, 0),
                                    *plat::NSColor::colorWithRed(1, 0.6, 0, 1), 0.25);
    expectRgba(*mixed, 0.25, 0.3, 0.75, 0.25, tight, "mix");
}

TEST(ColorTolvane, ComponentsTextForm) {
    // Whole numbers keep their ".0" in the text.
    EXPECT_EQ((Components{1, 0.5, 0, 1}).rawValue(), "1.0:0.5:0.0:1.0");
    EXPECT_EQ((Components{0.1, 0.2, 0.3, 0.4}).rawValue(), "0.1:0.2:0.3:0.4");
    // Three parts are accepted with alpha taken as 1, four are read as they stand, and any other
    // number of parts is refused. Spaces are not skipped, and a trailing colon fails because it
    // leaves an empty fourth part.
    const struct {
        const char* text;
        std::optional<Components> value;
    } cases[] = {
        {"0.2:0.4:0.6", Components{0.2, 0.4, 0.6, 1}},
        {"1.0:0.5:0.0:1.0", Components{1, 0.5, 0, 1}},
        {"1e-1:2:3:4", Components{0.1, 2, 3, 4}},
        {"1:2", std::nullopt},
        {"1:2:3:4:5", std::nullopt},
        {"1: 2:3", std::nullopt},
        {"1:2 :3", std::nullopt},
        {"1:2:x", std::nullopt},
        {"1:2:3:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Components::fromRawValue(c.text), c.value) << c.text;
    // These values need many digits or an exponent, and reading the text back must restore exactly
    // the same doubles.
    const Components odd{1.0 / 3, 2.0 / 7, 1e-300, 0.9999999999999999};
    EXPECT_EQ(Components::fromRawValue(odd.rawValue()), odd);
}

TEST(ColorTolvane, ComponentsAreCodedAsOneText) {
    const Components value{1, 0.5, 0, 1};
    const auto json = plat::JSONEncoder().encode(std::vector<Components>{value});
    // The value is coded as a single string inside the array, not as an object with four fields.
    EXPECT_EQ(json.asStringView(), "[\"1.0:0.5:0.0:1.0\"]");
    EXPECT_EQ(plat::JSONDecoder().decode<std::vector<Components>>(json),
              std::vector<Components>{value});
    // fromRawValue answers bad text with nothing, but the decoder has to turn that into an error.
    EXPECT_THROW(
        plat::JSONDecoder().decode<std::vector<Components>>(plat::Data::fromString("[\"1:2\"]")),
        plat::DecodingError);
}

// Gives each test its own configuration folder. The member order matters: the scratch folder must
// exist before the environment variable points to it, and the variable must be set before the
// suite is opened.
class StoredColours : public testing::Test {
protected:
    // The standard defaults are shared by the whole process, so they are reset before and after
    // each test to keep stored values from reaching the next one.
    void SetUp() override { plat::UserDefaults::resetStandardForTesting(); }
    void TearDown() override { plat::UserDefaults::resetStandardForTesting(); }

    plat::testing::ScratchFolder scratch;
    plat::testing::ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.path().string()};
    std::shared_ptr<plat::UserDefaults> defaults = plat::UserDefaults::suite("tz.tests.colours");
};

TEST_F(StoredColours, ColoursOfEveryModelComeBackExactly) {
    // The set mixes RGB, grey and hue-based colours, since storage must not convert one model to
    // another: the comparison below allows no tolerance.
    const std::vector<plat::NSColorRef> colors = {plat::NSColor::colorWithRed(0.1, 0.2, 0.3, 0.4),
                                                  plat::NSColor::colorWithWhite(0.5, 0.25),
                                                  plat::NSColor::colorWithHue(0.3, 0.6, 0.9),
                                                  tz::nsColor::infoBlue(), plat::NSColor::black()};
    for (const auto& color : colors) {
        tz::tzSetColor(*defaults, color, "color");
        // The colour is stored as archived data, which is the form the reader requires.
        ASSERT_TRUE(defaults->object("color")->isData());
        const auto back = tz::tzColorForKey(*defaults, "color");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, *color) << tz::makeHexString(*color);
    }
}

TEST_F(StoredColours, NothingRemovesTheKey) {
    // A colour is stored first so that the null has something to remove.
    tz::tzSetColor(*defaults, plat::NSColor::red(), "color");
    tz::tzSetColor(*defaults, nullptr, "color");
    EXPECT_EQ(defaults->object("color"), std::nullopt);
    EXPECT_EQ(tz::tzColorForKey(*defaults, "color"), nullptr);
}

TEST_F(StoredColours, MissingKeysAndNonDataAreNothingSilently) {
    defaults->set("a text", "text");
    testing::internal::CaptureStdout();
    // A value of another type is treated like a missing key, with no message, unlike data that
    // fails to decode.
    EXPECT_EQ(tz::tzColorForKey(*defaults, "text"), nullptr);
    EXPECT_EQ(tz::tzColorForKey(*defaults, "missing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StoredColours, UndecodableDataIsReportedAndNothing) {
    // This has the right type but is not an archive, so it gets past the type check and fails in
    // decoding.
    defaults->set(plat::Data::fromString("not an archive"), "broken");
    testing::internal::CaptureStdout();
    EXPECT_EQ(tz::tzColorForKey(*defaults, "broken"), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("📮📮📮 Error: "));
    // The value is kept.
    EXPECT_TRUE(defaults->object("broken").has_value());
}

TEST_F(StoredColours, StandardTwinsUseTheStandardDefaults) {
    tz::tzSetColor(tz::nsColor::pink(), "tz.tests.pink");
    EXPECT_EQ(*tz::tzColorForKey("tz.tests.pink"), *tz::nsColor::pink());
    // Reading through the standard defaults directly shows that the short form uses the same store
    // and key.
    EXPECT_EQ(*tz::tzColorForKey(*plat::UserDefaults::standard(), "tz.tests.pink"),
              *tz::nsColor::pink());
    tz::tzSetColor(nullptr, "tz.tests.pink");
    EXPECT_EQ(tz::tzColorForKey("tz.tests.pink"), nullptr);
}

} // namespace

namespace {

// The facade reads its switch once per process, so each case runs in a child of its own.
int facadeChild(bool ignoreState) {
    // The process id gives each child its own folder, so one run cannot find the values of
    // another.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz-colour-facade-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // The variable has to be set before this reset, so that the standard defaults are next opened
    // in the new folder.
    plat::UserDefaults::resetStandardForTesting();
    // The setting must be in place before the first facade call, because a later change would not
    // be noticed in this process.
    if (ignoreState)
        plat::UserDefaults::standard()->set("YES", "ApplePersistenceIgnoreState");
    tz::tolvaneUserDefaults::setColor(tz::nsColor::teal(), "facade");
    // This reads past the facade, so it shows that the write happened even when the facade refuses
    // to read.
    const auto written = tz::tzColorForKey("facade");
    const auto read = tz::tolvaneUserDefaults::colorForKey("facade");
    tz::tolvaneUserDefaults::setColor(nullptr, "facade");
    const bool removed = !plat::UserDefaults::standard()->object("facade").has_value();
    std::filesystem::remove_all(folder);
    const bool writes = written && *written == *tz::nsColor::teal() && removed;
    // When state is ignored the facade must give nothing, although the colour is stored at that
    // moment.
    const bool reads = ignoreState ? read == nullptr : read && *read == *tz::nsColor::teal();
    // The exit code carries the result to the parent, which cannot see anything else the child
    // found out.
    return writes && reads ? 0 : 1;
}

TEST(ColorTolvaneDeathTest, FacadeReadsUnlessIgnoringStateAndAlwaysWrites) {
    // EXPECT_EXIT runs the call in a child process, so the changed environment and the switch once
    // read do not affect the other tests or the second case.
    EXPECT_EXIT(std::exit(facadeChild(false)), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(facadeChild(true)), testing::ExitedWithCode(0), "");
}

} // namespace
