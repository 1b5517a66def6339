/*
 * Checks the image helpers of tz and tz::nsImage by drawing small images and reading single pixels
 * back. Source images come from solid() or hand-written bytes; a test calls a helper, compares
 * size() in points, then samples cgImage(), often through at(), which turns a y-up point into a
 * row counted from the top. Samples tend to sit on both sides of an expected edge, so a shift of
 * one pixel shows. The label tests share a fixture that measures its text at run time, because
 * text size depends on the font.
 */
#include "tolvane/graphics/NSImageTolvane.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSText.hpp"

namespace {

using Bytes = std::array<std::uint8_t, 4>;
using plat::CGPoint;
using plat::CGRect;
using plat::CGSize;
using tz::OverlayPosition;
constexpr Bytes transparent{0, 0, 0, 0};
constexpr Bytes opaqueRed{255, 0, 0, 255};
constexpr Bytes opaqueGreen{0, 255, 0, 255};
constexpr Bytes opaqueBlue{0, 0, 255, 255};

// Size in points equals the pixel count, which at() relies on. The colour must already be
// premultiplied; its four bytes are repeated once per pixel, so 3 by 2 makes 24 bytes.
plat::NSImageRef solid(std::size_t wide, std::size_t high, Bytes colour) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < wide * high; ++i)
        bytes.insert(bytes.end(), colour.begin(), colour.end());
    return plat::NSImage::withCGImage(plat::CGImage::fromPremultipliedRGBA(wide, high, bytes),
                                      {static_cast<double>(wide), static_cast<double>(high)});
}

// The pixel at point (x, y), y up, of an image at one pixel per point.
Bytes at(const plat::CGImage& image, double x, double y) {
    // Row 0 is the top one: in an image 50 high, y = 39 reads row 10. Pass whole coordinates
    // inside the image, since a y above height - 1 gives a negative row before the unsigned cast.
    return image.pixel(static_cast<std::size_t>(x),
                       static_cast<std::size_t>(static_cast<double>(image.height()) - 1 - y));
}

// The right column is 100 - 10 = 90 and the top row 50 - 10 = 40; the centres are half of these,
// 45 and 20. The base isn't square, so swapped axes fail.
TEST(NSImageTolvane, OverlayOriginsOfTheNinePositions) {
    const struct {
        OverlayPosition position;
        CGPoint origin;
    } cases[] = {
        {OverlayPosition::topCenter, {45, 40}},   {OverlayPosition::topLeft, {0, 40}},
        {OverlayPosition::leftCenter, {0, 20}},   {OverlayPosition::bottomLeft, {0, 0}},
        {OverlayPosition::bottomCenter, {45, 0}}, {OverlayPosition::bottomRight, {90, 0}},
        {OverlayPosition::rightCenter, {90, 20}}, {OverlayPosition::topRight, {90, 40}},
        {OverlayPosition::center, {45, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::overlayOrigin(c.position, {100, 50}, {10, 10}), c.origin)
            << static_cast<int>(c.position);
    // Larger overlays give negative origins.
    EXPECT_EQ(tz::overlayOrigin(OverlayPosition::topRight, {10, 10}, {20, 30}),
              (CGPoint{-10, -20}));
    EXPECT_EQ(tz::overlayOrigin(OverlayPosition::center, {10, 10}, {20, 30}), (CGPoint{-5, -10}));
}

// The top right origin {90, 40} moves by {-5, 0}, so the overlay covers x 85 to 94 and y 40 to 49.
// The red samples lie one pixel outside that.
TEST(NSImageTolvane, OverlayIsDrawnAtItsPositionPlusTheOffset) {
    const auto base = solid(100, 50, opaqueRed);
    const auto overlay = solid(10, 10, opaqueBlue);
    const auto result = tz::tzImageDrawOverlay(*base, *overlay, OverlayPosition::topRight, {-5, 0});
    EXPECT_EQ(result->size(), (CGSize{100, 50}));
    const auto pixels = result->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(at(*pixels, 85, 40), opaqueBlue);
    EXPECT_EQ(at(*pixels, 94, 49), opaqueBlue);
    EXPECT_EQ(at(*pixels, 84, 45), opaqueRed);
    EXPECT_EQ(at(*pixels, 95, 45), opaqueRed);
    EXPECT_EQ(at(*pixels, 90, 39), opaqueRed);
    // The receivers are unchanged.
    EXPECT_EQ(at(*base->cgImage(), 90, 45), opaqueRed);
}

// The centred overlay runs from {-5, -10} to {15, 20}, past all sides of the base. The result
// keeps the base's size and shows none of its red.
TEST(NSImageTolvane, LargerOverlaysAreClippedToTheBase) {
    const auto base = solid(10, 10, opaqueRed);
    const auto overlay = solid(20, 30, opaqueGreen);
    const auto result = tz::tzImageDrawOverlay(*base, *overlay, OverlayPosition::center, {0, 0});
    EXPECT_EQ(result->size(), (CGSize{10, 10}));
    const auto pixels = result->cgImage();
    EXPECT_EQ(pixels->width(), 10u);
    for (std::size_t y = 0; y < 10; ++y)
        for (std::size_t x = 0; x < 10; ++x)
            ASSERT_EQ(pixels->pixel(x, y), opaqueGreen);
}

// The height is the picture's 6 plus the stick's 4, and the stick, 2 wide, starts at (10 - 2) / 2
// = 4.
TEST(NSImageTolvane, ImageOnAStick) {
    const auto picture = solid(10, 6, opaqueRed);
    const auto result = tz::tzImagePutOnStick(*picture, plat::NSColor::blue(), 2, 4);
    EXPECT_EQ(result->size(), (CGSize{10, 10}));
    const auto pixels = result->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(at(*pixels, 4, 0), opaqueBlue); // the stick: x 4..6, y 0..4
    EXPECT_EQ(at(*pixels, 5, 3), opaqueBlue);
    EXPECT_EQ(at(*pixels, 3, 0), transparent);
    EXPECT_EQ(at(*pixels, 6, 3), transparent);
    EXPECT_EQ(at(*pixels, 0, 4), opaqueRed); // the picture above it
    EXPECT_EQ(at(*pixels, 9, 9), opaqueRed);
}

// EXPECT_DEATH runs the call in a child process and matches the text against its error output, so
// the test program itself goes on.
TEST(NSImageTolvaneDeathTest, StickAndOverlayNeedARepresentation) {
    const auto empty = plat::NSImage::withSize({10, 10});
    const auto overlay = solid(2, 2, opaqueRed);
    EXPECT_DEATH(tz::tzImagePutOnStick(*empty, plat::NSColor::blue(), 2, 4), "no representation");
    EXPECT_DEATH(tz::tzImageDrawOverlay(*empty, *overlay, OverlayPosition::center, {0, 0}),
                 "no representation");
}

TEST(NSImageTolvane, TintColoursOpaquePixelsOnly) {
    // Row by row: red and clear, then green and clear. Two different source colours show that the
    // tint replaces the colour instead of mixing with it.
    std::vector<std::uint8_t> bytes = {255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};
    const auto image =
        plat::NSImage::withCGImage(plat::CGImage::fromPremultipliedRGBA(2, 2, bytes), {2, 2});
    const auto tinted = tz::imageTinted(*image, plat::NSColor::blue());
    const auto pixels = tinted->cgImage();
    EXPECT_EQ(pixels->pixel(0, 0), opaqueBlue);
    EXPECT_EQ(pixels->pixel(1, 0), transparent);
    EXPECT_EQ(pixels->pixel(0, 1), opaqueBlue);
    EXPECT_EQ(pixels->pixel(1, 1), transparent);
    EXPECT_EQ(image->cgImage()->pixel(0, 0), opaqueRed);
}

// {10, 10} at scale 2 gives 20 by 20. The mark covers 2 by 2 of that, starting at (20 - 2) / 2 =
// 9.
TEST(NSImageTolvane, EmptyImageIsTransparentWithAnOptionalCentreMark) {
    const auto plain = tz::nsImage::tzEmptyImage({10, 10}, 2);
    EXPECT_EQ(plain->size(), (CGSize{20, 20}));
    const auto marked = tz::nsImage::tzEmptyImage({10, 10}, 2, plat::NSColor::red());
    const auto plainPixels = plain->cgImage(), markedPixels = marked->cgImage();
    ASSERT_TRUE(plainPixels && markedPixels);
    ASSERT_EQ(markedPixels->width(), 20u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inMark = x >= 9 && x < 11 && y >= 9 && y < 11;
            ASSERT_EQ(at(*plainPixels, x, y), transparent);
            ASSERT_EQ(at(*markedPixels, x, y), inMark ? opaqueRed : transparent) << x << ", " << y;
        }
}

TEST(NSImageTolvane, RectImageIsFilledWithTheMarkOnTop) {
    const auto image =
        tz::nsImage::tzRectImage({6, 4}, plat::NSColor::green(), plat::NSColor::red());
    EXPECT_EQ(image->size(), (CGSize{6, 4}));
    const auto pixels = image->cgImage();
    EXPECT_EQ(at(*pixels, 0, 0), opaqueGreen);
    EXPECT_EQ(at(*pixels, 5, 3), opaqueGreen);
    EXPECT_EQ(at(*pixels, 2, 1), opaqueRed); // (2, 1, 2, 2)
    EXPECT_EQ(at(*pixels, 3, 2), opaqueRed);
    EXPECT_EQ(at(*pixels, 4, 2), opaqueGreen);
}

// The shape is stretched to the rect: a true circle 10 across would span only x 5 to 15 and miss
// (1, 5). For an ellipse with half axes 10 and 5, that pixel's farthest corner (1, 6) gives 0.81 +
// 0.04 < 1, so it is fully covered and has no edge blending.
TEST(NSImageTolvane, BlueCirclesOfTheThreeKinds) {
    for (const auto& image :
         {tz::nsImage::tzBlueCircleImage({20, 10}), tz::nsImage::tzBlueCircleImage2({20, 10}),
          tz::nsImage::tzBlueCircleImage3({20, 10})}) {
        EXPECT_EQ(image->size(), (CGSize{20, 10}));
        const auto pixels = image->cgImage();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width(), 20u);
        EXPECT_EQ(at(*pixels, 10, 5), opaqueBlue);
        EXPECT_EQ(at(*pixels, 1, 5), opaqueBlue);
        EXPECT_EQ(at(*pixels, 0, 0), transparent);
        EXPECT_EQ(at(*pixels, 19, 9), transparent);
    }
}

TEST(NSImageTolvane, CreateImageDrawsOnePixelPerPointAndDecodesThePng) {
    CGRect seen;
    const auto image = tz::nsImage::createImage({6.7, 3.2}, [&](const CGRect& rect) {
        seen = rect;
        plat::NSColor::red()->setFill();
        plat::NSBezierPath::fillRect(CGRect(0, 0, 1, 1));
    });
    EXPECT_EQ(seen, CGRect(0, 0, 6.7, 3.2));
    // The context used for drawing must not stay current after the call.
    EXPECT_EQ(plat::NSGraphicsContext::current(), nullptr);
    EXPECT_EQ(image->size(), (CGSize{6, 3}));
    ASSERT_EQ(image->representations().size(), 1u);
    EXPECT_EQ(tz::pixelsSize(*image->representations()[0]), tz::IntSize(6, 3));
    const auto pixels = image->cgImage();
    EXPECT_EQ(at(*pixels, 0, 0), opaqueRed);
    EXPECT_EQ(at(*pixels, 1, 0), transparent);
}

// PNG is lossless, so the decoded pixel is compared exactly; JPEG is not, so only its metadata is
// read. An image without a representation gives nullopt for both and a null cgImageOf.
TEST(NSImageTolvane, PngAndJpegDataOfAnImage) {
    const auto image = solid(3, 2, opaqueGreen);
    const auto png = tz::tzPngImageData(*image);
    ASSERT_TRUE(png);
    const auto back = plat::CGImageSource::createWithData(*png)->createImageAtIndex(0);
    EXPECT_EQ(back->pixel(2, 1), opaqueGreen);
    EXPECT_EQ(tz::tzPngImageData(*plat::NSImage::withSize({3, 2})), std::nullopt);

    const auto plain = tz::tzJpegImageData(*image, std::nullopt);
    const auto commented = tz::tzJpegImageData(*image, std::string("a note"));
    ASSERT_TRUE(plain && commented);
    const auto plainProperties = plat::CGImageSource::createWithData(*plain)->propertiesAtIndex(0);
    EXPECT_FALSE(plainProperties->exif.has_value() &&
                 plainProperties->exif->contains("UserComment"));
    const auto noted = plat::CGImageSource::createWithData(*commented)->propertiesAtIndex(0);
    ASSERT_TRUE(noted->exif);
    EXPECT_EQ(noted->exif->at("UserComment"), "a note");
    EXPECT_EQ(tz::tzJpegImageData(*plat::NSImage::withSize({3, 2}), "x"), std::nullopt);
    ASSERT_TRUE(tz::cgImageOf(*image));
    EXPECT_EQ(tz::cgImageOf(*image)->pixel(2, 1), opaqueGreen);
    EXPECT_EQ(tz::cgImageOf(*plat::NSImage::withSize({3, 2})), nullptr);
}

TEST(NSImageTolvane, CropToRectCropsOrGivesTheSameRepresentation) {
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t y = 0; y < 4; ++y)
        for (std::uint8_t x = 0; x < 4; ++x)
            bytes.insert(bytes.end(), {x, y, 0, 255});
    const auto rep =
        plat::NSBitmapImageRep::fromCGImage(*plat::CGImage::fromPremultipliedRGBA(4, 4, bytes));
    ASSERT_TRUE(rep);
    // Each pixel stores its own column and row, so {1, 2} shows that the rect counts rows from the
    // top. With y up, the first row would be 4 - 2 - 2 = 0 and the pixel {1, 0}.
    const auto cropped = tz::cropToRect(rep, CGRect(1, 2, 2, 2));
    EXPECT_NE(cropped, rep);
    EXPECT_EQ(tz::pixelsSize(*cropped), tz::IntSize(2, 2));
    EXPECT_EQ(cropped->cgImage()->pixel(0, 0), (Bytes{1, 2, 0, 255}));
    // A rect that misses the image gives back the same object, not null or an empty one.
    EXPECT_EQ(tz::cropToRect(rep, CGRect(10, 10, 2, 2)), rep);
}

class Labels : public testing::Test {
protected:
    plat::NSFontRef font = plat::NSFont::systemFont(14);
    std::string text = "Label";
    // The 9999 limits keep the label from wrapping. The size comes back unrounded; the tests apply
    // ceil to match the image.
    CGSize measured() const {
        plat::NSTextAttributes attributes;
        attributes.font = font;
        return plat::boundingRectWithSize(text, {9999, 9999}, 0, attributes).size;
    }
};

TEST_F(Labels, WithoutAFrameTheSizeIsTheTextWithBorderAndPadding) {
    const auto m = measured();
    ASSERT_GT(m.width, 0);
    const auto image = tz::nsImage::tzImageWith(
        text, std::nullopt, font, plat::NSColor::white(), plat::NSColor::red(), 2,
        plat::NSEdgeInsets{3, 3, 3, 3}, std::nullopt, plat::NSColor::black());
    // Border 2 and padding 3 count on both sides, and the text is rounded up before they are
    // added: a width of 35.2 would give 4 + 36 + 6 = 46.
    const CGSize expected{4 + std::ceil(m.width) + 6, 4 + std::ceil(m.height) + 6};
    EXPECT_EQ(image->size(), expected);
    const auto pixels = image->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), static_cast<std::size_t>(expected.width));
    // The border (1, 1, w - 2, h - 2) stroked 2 wide lies inside: the outermost pixels are red,
    // the ones inside it white background.
    EXPECT_EQ(at(*pixels, 0, 0), opaqueRed);
    EXPECT_EQ(at(*pixels, 1, expected.height - 1), opaqueRed);
    EXPECT_EQ(at(*pixels, 2, 2), (Bytes{255, 255, 255, 255}));
    // Some dark text inside the padded box.
    bool dark = false;
    // The text area starts after border 2 and padding 3. Background and border both have red at
    // 255, so a low red value means text.
    for (double y = 5; y < expected.height - 5; ++y)
        for (double x = 5; x < expected.width - 5; ++x)
            dark = dark || at(*pixels, x, y)[0] < 100;
    EXPECT_TRUE(dark);
}

TEST_F(Labels, AFrameLargerThanTheTextIsTheSize) {
    const auto image = tz::nsImage::tzImageWith(text, CGSize{200, 100}, font, nullptr, nullptr, 0,
                                                plat::NSEdgeInsets{}, 8, plat::NSColor::black());
    EXPECT_EQ(image->size(), (CGSize{200, 100}));
    const auto pixels = image->cgImage();
    // No background: the corners stay transparent; the text is near the centre.
    EXPECT_EQ(at(*pixels, 0, 0), transparent);
    EXPECT_EQ(at(*pixels, 199, 99), transparent);
    const auto m = measured();
    const double x0 = (200 - std::ceil(m.width)) / 2, y0 = (100 - std::ceil(m.height)) / 2;
    bool inside = false, outside = false;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            if (at(*pixels, x, y)[3] == 0)
                continue;
            // Both ends are inclusive and the start is rounded down, because centring can fall on
            // a half pixel: a width of 37 gives x0 = (200 - 37) / 2 = 81.5, and column 81 may hold
            // ink.
            const bool in = x >= std::floor(x0) && x <= x0 + std::ceil(m.width) &&
                            y >= std::floor(y0) && y <= y0 + std::ceil(m.height);
            (in ? inside : outside) = true;
        }
    // Without this a blank image would pass, having nothing outside.
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

// The lower-left corner of the drawn (non-transparent) pixels, y up.
std::pair<int, int> inkOrigin(const plat::CGImage& image) {
    // Larger than any coordinate here; an image without ink returns it for both. The two minima
    // may come from different pixels.
    int minX = 1 << 30, minY = 1 << 30;
    for (int y = 0; y < static_cast<int>(image.height()); ++y)
        for (int x = 0; x < static_cast<int>(image.width()); ++x)
            if (at(image, x, y)[3] != 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    return {minX, minY};
}

// Padding cuts the area to 180 by 80 and the text is centred in that, without the left and bottom
// insets added to its position. For text 36 wide, x goes from 82 to (180 - 36) / 2 = 72.
TEST_F(Labels, PaddingInAFrameShrinksTheAreaAndIsNotAddedBack) {
    const auto plain =
        tz::nsImage::tzImageWith(text, CGSize{200, 100}, font, nullptr, nullptr, 0,
                                 plat::NSEdgeInsets{}, std::nullopt, plat::NSColor::black());
    const auto padded = tz::nsImage::tzImageWith(text, CGSize{200, 100}, font, nullptr, nullptr, 0,
                                                 plat::NSEdgeInsets{10, 10, 10, 10}, std::nullopt,
                                                 plat::NSColor::black());
    EXPECT_EQ(padded->size(), (CGSize{200, 100}));
    const auto a = inkOrigin(*plain->cgImage()), b = inkOrigin(*padded->cgImage());
    EXPECT_EQ(b.first, a.first - 10);
    EXPECT_EQ(b.second, a.second - 10);
}

// At equal width the frame is dropped as a whole, so its height of 100 has no effect either.
TEST_F(Labels, AFrameExactlyAsWideAsTheTextIsNotUsed) {
    const auto m = measured();
    const auto image =
        tz::nsImage::tzImageWith(text, CGSize{m.width, 100}, font, nullptr, nullptr, 0,
                                 plat::NSEdgeInsets{}, std::nullopt, plat::NSColor::black());
    EXPECT_EQ(image->size(), (CGSize{std::ceil(m.width), std::ceil(m.height)}));
}

TEST(NSImageTolvane, TextInBoxIsScaledAndHoldsBlackText) {
    const auto image =
        tz::nsImage::textInBox("Hi there", {60, 30}, 2, plat::NSColor::yellow(), true);
    EXPECT_EQ(image->size(), (CGSize{120, 60}));
    const auto pixels = image->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(at(*pixels, 0, 0)[3], 0); // a rounded corner
    EXPECT_EQ(at(*pixels, 60, 2)[3], 255);
    bool dark = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const auto p = at(*pixels, x, y);
            // Clear pixels are also 0, 0, 0, hence the alpha check. Yellow has no blue, so only
            // red and green can tell text from background.
            dark = dark || (p[3] == 255 && p[0] < 80 && p[1] < 80);
        }
    EXPECT_TRUE(dark);
}

} // namespace
