// The keycap drawing kit: fitting the design square, and what a drawn keycap looks like where
// it matters (body, rim, highlight, transparent corners, the letter on the face).

#include "emojis/feskcode/FeskCodeAssetsSource.hpp"
#include "emojis/feskcode/KeycapStyleKit.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>

namespace emojis {
namespace {

using plat::CGRect;
using Behavior = KeycapStyleKit::ResizingBehavior;

struct ApplyCase {
    const char* name;
    Behavior behavior;
    CGRect rect;
    CGRect target;
    CGRect expected;
    friend void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }
};

class KeycapApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(KeycapApplyTest, FitsTheDesignSquareIntoTheTarget) {
    const auto& c = GetParam();
    EXPECT_EQ(KeycapStyleKit::apply(c.behavior, c.rect, c.target), c.expected);
}

const CGRect design(0, 0, 160, 160);

INSTANTIATE_TEST_SUITE_P(
    Behaviors, KeycapApplyTest,
    ::testing::Values(ApplyCase{"FitWide", Behavior::fit, design, CGRect(0, 0, 320, 160),
                                CGRect(80, 0, 160, 160)},
                      ApplyCase{"FillWide", Behavior::fill, design, CGRect(0, 0, 320, 160),
                                CGRect(0, -80, 320, 320)},
                      ApplyCase{"StretchWide", Behavior::stretch, design, CGRect(0, 0, 320, 160),
                                CGRect(0, 0, 320, 160)},
                      ApplyCase{"CenterLarge", Behavior::center, design, CGRect(0, 0, 320, 320),
                                CGRect(80, 80, 160, 160)},
                      ApplyCase{"FitSmallOffset", Behavior::fit, design, CGRect(10, 20, 80, 40),
                                CGRect(30, 20, 40, 40)},
                      ApplyCase{"FillTall", Behavior::fill, design, CGRect(0, 0, 40, 80),
                                CGRect(-20, 0, 80, 80)},
                      ApplyCase{"SameRect", Behavior::stretch, design, design, design},
                      ApplyCase{"ZeroTarget", Behavior::fill, design, CGRect::zero, design},
                      // A negative width is standardised before scaling.
                      ApplyCase{"NegativeWidth", Behavior::fit, CGRect(160, 0, -160, 160),
                                CGRect(0, 0, 80, 80), CGRect(0, 0, 80, 80)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeycapStyleKit, RawValuesZeroToThreeAreBehaviors) {
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(0), Behavior::fit);
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(1), Behavior::fill);
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(2), Behavior::stretch);
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(3), Behavior::center);
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(4), std::nullopt);
    EXPECT_EQ(KeycapStyleKit::resizingBehavior(-1), std::nullopt);
}

// A transparent bitmap of the size with the keycap of the text drawn into the frame.
plat::CGImageRef drawn(std::size_t width, std::size_t height, const CGRect& frame,
                       Behavior behavior, const std::string& text,
                       const std::string& theme = "blue") {
    auto context = plat::CGContext::bitmap(width, height, 8, 0, plat::CGColorSpace::deviceRGB(),
                                           plat::kCGImageAlphaPremultipliedLast);
    const auto& colors = keycapThemes().at(theme);
    plat::NSGraphicsContext::saveGraphicsState();
    plat::NSGraphicsContext::setCurrent(plat::NSGraphicsContext::fromCGContext(context, false));
    KeycapStyleKit::drawKeycap(frame, behavior, colors.mainColor, colors.shadowColor,
                               colors.flareColor, colors.textColor, text, 0);
    plat::NSGraphicsContext::restoreGraphicsState();
    return context->makeImage();
}

// The colour as 8-bit components (opaque colours only).
std::array<int, 4> bytes(const plat::NSColorRef& color) {
    plat::CGFloat r, g, b, a;
    color->getRed(&r, &g, &b, &a);
    return {int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)),
            int(std::lround(a * 255))};
}

// Pixel (x, y) with y counted from the top, against the colour, each component within 2.
::testing::AssertionResult near(const plat::CGImage& image, std::size_t x, std::size_t y,
                                std::array<int, 4> expected) {
    const auto p = image.pixel(x, y);
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(p[i]) - expected[i]) > 2)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                   << int(p[2]) << "," << int(p[3]) << " instead of " << expected[0] << ","
                   << expected[1] << "," << expected[2] << "," << expected[3];
    return ::testing::AssertionSuccess();
}

TEST(KeycapStyleKit, BodyRimHighlightAndCornersAreWhereTheDesignPutsThem) {
    for (const auto& [code, theme] : keycapThemes()) {
        SCOPED_TRACE(code);
        // The space key: nothing on the face to cover the probes.
        const auto image = drawn(160, 160, design, Behavior::fit, " ", code);
        // Body at the centre.
        EXPECT_TRUE(near(*image, 80, 80, bytes(theme.mainColor)));
        // Rim along the right edge and along the bottom (x 147.5 to 155, y 5 to 12.5).
        EXPECT_TRUE(near(*image, 151, 80, bytes(theme.shadowColor)));
        EXPECT_TRUE(near(*image, 80, 160 - 9, bytes(theme.shadowColor)));
        EXPECT_TRUE(near(*image, 110, 160 - 9, bytes(theme.shadowColor)));
        // The highlight near the upper left corner.
        EXPECT_TRUE(near(*image, 23, 160 - 139, bytes(theme.flareColor)));
        // Transparent outside the rounded corners.
        for (const auto& [x, y] : std::array<std::pair<std::size_t, std::size_t>, 4>{
                 {{1, 1}, {158, 1}, {1, 158}, {158, 158}}})
            EXPECT_EQ(image->pixel(x, y)[3], 0) << x << "," << y;
        // The rim is not on the upper or left edges.
        EXPECT_TRUE(near(*image, 8, 80, bytes(theme.mainColor)));
        EXPECT_TRUE(near(*image, 80, 8, bytes(theme.mainColor)));
    }
}

struct Box {
    std::size_t minX = 10000, minY = 10000, maxX = 0, maxY = 0, count = 0;
};

// The white pixels of the image.
Box whitePixels(const plat::CGImage& image) {
    Box box;
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x) {
            const auto p = image.pixel(x, y);
            if (p[0] >= 250 && p[1] >= 250 && p[2] >= 250 && p[3] == 255) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
                ++box.count;
            }
        }
    return box;
}

TEST(KeycapStyleKit, TheLetterIsWhiteAndCentredOnTheFace) {
    const auto image = drawn(160, 160, design, Behavior::fit, "H");
    const Box box = whitePixels(*image);
    ASSERT_GT(box.count, 1000u);
    // Inside the face (x 5 to 150, y 5 to 146 from the top).
    EXPECT_GE(box.minX, 5u);
    EXPECT_LE(box.maxX, 150u);
    EXPECT_GE(box.minY, 5u);
    EXPECT_LE(box.maxY, 146u);
    // Centred on the face: the face's centre is (77.5, 75.5) from the top.
    EXPECT_NEAR((box.minX + box.maxX) / 2.0, 77.5, 4);
    EXPECT_NEAR((box.minY + box.maxY) / 2.0, 75.5, 6);
    // No white pixel in the empty key.
    EXPECT_EQ(whitePixels(*drawn(160, 160, design, Behavior::fit, "")).count, 0u);
}

TEST(KeycapStyleKit, TheFrameAndBehaviourPlaceTheKey) {
    // fit into 320 × 160: a 160 × 160 key from x 80, its body from x 85.
    const auto fit = drawn(320, 160, CGRect(0, 0, 320, 160), Behavior::fit, " ");
    EXPECT_EQ(fit->pixel(82, 80)[3], 0);
    EXPECT_EQ(fit->pixel(87, 80)[3], 255);
    EXPECT_EQ(fit->pixel(232, 80)[3], 255);
    EXPECT_EQ(fit->pixel(242, 80)[3], 0);
    // stretch into the same target: the key spans the whole width.
    const auto stretch = drawn(320, 160, CGRect(0, 0, 320, 160), Behavior::stretch, " ");
    EXPECT_EQ(stretch->pixel(14, 80)[3], 255);
    EXPECT_EQ(stretch->pixel(305, 80)[3], 255);
    // center into 320 × 320: unscaled at (80, 80).
    const auto center = drawn(320, 320, CGRect(0, 0, 320, 320), Behavior::center, " ");
    EXPECT_EQ(center->pixel(82, 160)[3], 0);
    EXPECT_EQ(center->pixel(87, 160)[3], 255);
    EXPECT_EQ(center->pixel(160, 82)[3], 0);
    EXPECT_EQ(center->pixel(160, 87)[3], 255);
}

TEST(KeycapStyleKit, ALongTextIsClippedToTheFace) {
    const auto image = drawn(160, 160, design, Behavior::fit, "WWWWWW");
    const Box box = whitePixels(*image);
    ASSERT_GT(box.count, 0u);
    EXPECT_GE(box.minX, 5u);
    EXPECT_LE(box.maxX, 150u);
}

TEST(KeycapStyleKit, WithoutAGraphicsContextNothingIsDrawnAndOneLineIsLogged) {
    plat::LogCapture capture;
    ASSERT_EQ(plat::NSGraphicsContext::current(), nullptr);
    const auto& theme = keycapThemes().at("red");
    for (int i = 0; i < 3; ++i)
        KeycapStyleKit::drawKeycap(design, Behavior::fit, theme.mainColor, theme.shadowColor,
                                   theme.flareColor, theme.textColor, "A", 0);
    std::size_t lines = 0;
    for (const auto& entry : capture.entries())
        if (entry.revealedMessage.find("without a current graphics context") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST(KeycapStyleKit, TheImageOfAKeycapIsDrawnWhenRendered) {
    const auto& theme = keycapThemes().at("orange");
    const auto image = KeycapStyleKit::imageOfKeycap(theme.mainColor, theme.shadowColor,
                                                     theme.flareColor, theme.textColor, " ");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (plat::CGSize{160, 160}));
    const auto pixels = image->cgImage();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(near(*pixels, 80, 80, bytes(theme.mainColor)));
    EXPECT_EQ(pixels->pixel(1, 1)[3], 0);
}

} // namespace
} // namespace emojis
