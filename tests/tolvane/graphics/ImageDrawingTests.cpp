/*
 * Exercises a bitmap drawing surface that is sized in points and backed by scaled pixels. Drawing
 * reaches the bitmap either through the object's own context or, between `startDrawing` and
 * `endDrawing`, through the current graphics context that AppKit-style calls use. Snapshots, as an
 * image or as PNG data, are then read pixel by pixel. Drawing coordinates have y pointing up,
 * while pixel rows are counted from the top, so the expected rows are flipped against the drawn
 * rectangles.
 */
#include "tolvane/graphics/ImageDrawing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSColor.hpp"

namespace {

using Bytes = std::array<std::uint8_t, 4>;
constexpr Bytes opaqueRed{255, 0, 0, 255};
constexpr Bytes opaqueBlue{0, 0, 255, 255};
constexpr Bytes transparent{0, 0, 0, 0};

// One row of the size table: a size in points, the scale, and the pixel counts expected after
// scaling and truncation.
struct SizeCase {
    plat::CGSize size;
    plat::CGFloat scale;
    std::size_t wide, high;
};

class ImageDrawingSizes : public testing::TestWithParam<SizeCase> {};

// Scaling comes first and truncation second: 3 * 1.5 = 4.5 gives 4 pixels. `scaledSize` keeps the
// fraction, so it can be larger than the bitmap and must not be taken for the pixel count.
TEST_P(ImageDrawingSizes, PixelCountsAreTheScaledSizeTruncated) {
    const auto& c = GetParam();
    tz::ImageDrawing drawing(c.size, c.scale, false);
    EXPECT_EQ(drawing.rep()->pixelsWide(), static_cast<std::int64_t>(c.wide));
    EXPECT_EQ(drawing.rep()->pixelsHigh(), static_cast<std::int64_t>(c.high));
    EXPECT_EQ(drawing.scaledSize(),
              (plat::CGSize{c.size.width * c.scale, c.size.height * c.scale}));
    const auto image = drawing.snapshotAsCgImage();
    EXPECT_EQ(image->width(), c.wide);
    EXPECT_EQ(image->height(), c.high);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageDrawingSizes,
                         testing::Values(SizeCase{{10, 10}, 2, 20, 20},
                                         SizeCase{{10.6, 3.2}, 1, 10, 3},
                                         SizeCase{{10.9, 3.99}, 1, 10, 3},
                                         SizeCase{{3, 2}, 1.5, 4, 3}, SizeCase{{1, 1}, 3, 3, 3}));

TEST(ImageDrawing, FillingThePointRectCoversEveryPixelAndTheClosureSeesPoints) {
    tz::ImageDrawing drawing({10, 10}, 2, false);
    drawing.startDrawing();
    plat::CGRect seen;
    // 0 differs from the expected scale, so the check after the drawing also fails if the closure
    // was never called.
    plat::CGFloat seenScale = 0;
    drawing.draw([&](plat::CGContext& context, const plat::CGRect& rect, plat::CGFloat scale) {
        EXPECT_EQ(&context, &drawing.ctx());
        seen = rect;
        seenScale = scale;
        context.setFillColor(plat::CGColor::rgb(1, 0, 0));
        // The fill is given in points and still has to reach all 20 x 20 pixels, which shows that
        // the context already applies the scale. A closure that multiplied by `scale` again would
        // draw too large.
        context.fill(plat::CGRect(0, 0, 10, 10));
    });
    const auto image = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    EXPECT_EQ(seen, plat::CGRect(0, 0, 10, 10));
    EXPECT_EQ(seenScale, 2);
    for (std::size_t y = 0; y < 20; ++y)
        for (std::size_t x = 0; x < 20; ++x)
            ASSERT_EQ(image->pixel(x, y), opaqueRed) << x << ", " << y;
}

TEST(ImageDrawing, TheDrawingClosureGetsTheDrawingItself) {
    tz::ImageDrawing drawing({4, 4}, 1, false);
    int calls = 0;
    // The closure's parameter type selects this overload. The counter is needed because the check
    // inside the closure would pass unnoticed if it never ran.
    drawing.draw([&](tz::ImageDrawing& d) {
        EXPECT_EQ(&d, &drawing);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

TEST(ImageDrawing, CoordinatesAreYUpInPoints) {
    tz::ImageDrawing drawing({10, 10}, 2, false);
    drawing.startDrawing();
    // AppKit-style drawing into the current context lands in the bitmap.
    plat::NSColor::blue()->setFill();
    // This call names no context and draws into the current one, so `startDrawing` has to come
    // first. The square of 5 points covers pixel columns 0 to 9 and, at scale 2 in a bitmap 20
    // high, rows 10 to 19.
    plat::NSBezierPath::fillRect(plat::CGRect(0, 0, 5, 5));
    const auto image = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    // Lower-left quarter in points is the lower-left 10 x 10 pixels, rows counted from the top.
    EXPECT_EQ(image->pixel(0, 19), opaqueBlue);
    // Pixel (9, 10) is the inner corner of the filled quarter; the next two checks look one pixel
    // to the right and one row up, so an error of a single pixel is caught.
    EXPECT_EQ(image->pixel(9, 10), opaqueBlue);
    EXPECT_EQ(image->pixel(10, 10), transparent);
    EXPECT_EQ(image->pixel(9, 9), transparent);
    EXPECT_EQ(image->pixel(0, 0), transparent);
}

TEST(ImageDrawing, NothingDrawnGivesATransparentPngOfTheBitmapSize) {
    tz::ImageDrawing drawing({10.6, 3.2}, 1, false);
    drawing.startDrawing();
    const auto png = drawing.snapshotAsPngData();
    drawing.endDrawing();
    // The PNG is decoded again, so type, size and alpha are checked on what a reader of the data
    // would get. The size 10.6 x 3.2 has been truncated to 10 x 3.
    const auto source = plat::CGImageSource::createWithData(png);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), plat::kUTTypePNG);
    const auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 10u);
    ASSERT_EQ(image->height(), 3u);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 10; ++x)
            ASSERT_EQ(image->pixel(x, y), transparent);
}

TEST(ImageDrawing, SnapshotsBeforeAndAfterEndingHoldAllDrawingAndStayUnchanged) {
    tz::ImageDrawing drawing({4, 4}, 1, false);
    drawing.startDrawing();
    drawing.ctx().setFillColor(plat::CGColor::rgb(1, 0, 0));
    drawing.ctx().fill(plat::CGRect(0, 0, 2, 4)); // left half
    const auto before = drawing.snapshotAsCgImage();
    const auto beforePng = drawing.snapshotAsPngData();
    drawing.endDrawing();
    // Ending the drawing must not lose anything: this snapshot is held to the same pixels as the
    // one taken before it.
    const auto after = drawing.snapshotAsCgImage();
    // Drawing goes on after the snapshots; they keep what they had.
    drawing.ctx().setFillColor(plat::CGColor::rgb(0, 0, 1));
    // `ctx()` still draws into the bitmap after `endDrawing`, since it does not depend on the
    // current context.
    drawing.ctx().fill(plat::CGRect(2, 0, 2, 4)); // right half
    const auto later = drawing.snapshotAsCgImage();

    // Columns 1 and 2 are the two sides of the edge at x = 2. The checks run after the blue fill,
    // so a snapshot sharing memory with the bitmap would show blue in column 3.
    for (const auto& image : {before, after}) {
        EXPECT_EQ(image->pixel(0, 0), opaqueRed);
        EXPECT_EQ(image->pixel(1, 3), opaqueRed);
        EXPECT_EQ(image->pixel(2, 0), transparent);
        EXPECT_EQ(image->pixel(3, 3), transparent);
    }
    // The PNG data is decoded only now, after the later drawing, to show that it too was fixed
    // when it was taken.
    const auto fromPng = plat::CGImageSource::createWithData(beforePng)->createImageAtIndex(0);
    EXPECT_EQ(fromPng->pixel(0, 0), opaqueRed);
    EXPECT_EQ(fromPng->pixel(3, 0), transparent);
    EXPECT_EQ(later->pixel(0, 0), opaqueRed);
    EXPECT_EQ(later->pixel(3, 3), opaqueBlue);
}

TEST(ImageDrawing, NestedDrawingsRestoreTheOuterContextThenNone) {
    // A context left over from elsewhere would be restored at the end and spoil the final
    // `nullptr` check, so the test stops here if there is one.
    ASSERT_EQ(plat::NSGraphicsContext::current(), nullptr);
    tz::ImageDrawing outer({4, 4}, 1, false);
    tz::ImageDrawing inner({2, 2}, 1, false);
    outer.startDrawing();
    EXPECT_EQ(plat::NSGraphicsContext::current(), outer.nsctx());
    inner.startDrawing();
    EXPECT_EQ(plat::NSGraphicsContext::current(), inner.nsctx());
    plat::NSColor::red()->setFill();
    plat::NSBezierPath::fillRect(plat::CGRect(0, 0, 2, 2));
    // Drawings end in the reverse order of their start: each `endDrawing` puts back the context
    // that was current before, first `outer`, then none.
    inner.endDrawing();
    EXPECT_EQ(plat::NSGraphicsContext::current(), outer.nsctx());
    // Current-context drawing now lands in the outer drawing only.
    plat::NSColor::blue()->setFill();
    plat::NSBezierPath::fillRect(plat::CGRect(0, 0, 1, 1));
    outer.endDrawing();
    EXPECT_EQ(plat::NSGraphicsContext::current(), nullptr);

    const auto innerImage = inner.snapshotAsCgImage();
    const auto outerImage = outer.snapshotAsCgImage();
    EXPECT_EQ(innerImage->pixel(0, 1), opaqueRed);
    EXPECT_EQ(innerImage->pixel(1, 0), opaqueRed);
    // The blue square of one point at the origin is the bottom row, row 3 of 4. Had the red fill
    // leaked into the outer drawing, it would have covered (1, 3) as well, which must be
    // transparent.
    EXPECT_EQ(outerImage->pixel(0, 3), opaqueBlue);
    EXPECT_EQ(outerImage->pixel(1, 3), transparent);
    EXPECT_EQ(outerImage->pixel(1, 1), transparent);
}

TEST(ImageDrawing, DisabledInterpolationScalesTwoByTwoIntoHardBlocks) {
    // Four bytes per pixel, top row first: red and green, then blue and white. Four different
    // colours make a mirrored or flipped result visible.
    const auto source = plat::CGImage::fromPremultipliedRGBA(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    tz::ImageDrawing drawing({8, 8}, 1, true);
    EXPECT_EQ(drawing.ctx().interpolationQuality(), plat::CGInterpolationQuality::none);
    drawing.ctx().draw(*source, plat::CGRect(0, 0, 8, 8));
    const auto image = drawing.snapshotAsCgImage();
    // Each source pixel becomes a block of 4 x 4, found by integer division: pixel (5, 2) takes
    // its colour from source pixel (1, 0). Any blending at the block edges would break the exact
    // comparison.
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            ASSERT_EQ(image->pixel(x, y), source->pixel(x / 4, y / 4)) << x << ", " << y;
}

TEST(ImageDrawing, InterpolationIsLeftAloneUnlessDisabled) {
    tz::ImageDrawing drawing({8, 8}, 1, false);
    // Only `none` is excluded; the default quality itself is left open, so the test does not
    // depend on which one the context starts with.
    EXPECT_NE(drawing.ctx().interpolationQuality(), plat::CGInterpolationQuality::none);
}

TEST(ImageDrawingDeathTest, SizesThatAreNoPixelCountsStop) {
    // The constructor has to stop by itself, as no drawing call follows. Infinity and NaN have no
    // pixel count, and 1e19 is finite but too large for a signed 64-bit count.
    EXPECT_DEATH(tz::ImageDrawing({std::numeric_limits<double>::infinity(), 1}, 1, false),
                 "pixel size");
    EXPECT_DEATH(tz::ImageDrawing({1, std::numeric_limits<double>::quiet_NaN()}, 1, false),
                 "pixel size");
    EXPECT_DEATH(tz::ImageDrawing({1e19, 1}, 1, false), "pixel size");
}

} // namespace
