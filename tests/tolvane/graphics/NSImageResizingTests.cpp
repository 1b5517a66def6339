/*
 * Tests how images are turned, mirrored, resized, fitted, filled and cropped by reading back sizes
 * and pixels. The drawing tests put a small image with one red and one blue cell on an
 * ImageDrawing between startDrawing and endDrawing, then inspect a snapshot. Where the two cells
 * land tells all eight orientations apart. Expected cells are written in points with y up, and one
 * helper converts them to pixel rows counted from the top. The size rules are tables of inputs and
 * exact results, run as parameterized tests.
 */
#include "tolvane/graphics/NSImageResizing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"

namespace {

using Bytes = std::array<std::uint8_t, 4>;
using plat::CGRect;
using plat::CGSize;
using tz::ImageRotation;
constexpr auto sourceOver = plat::NSCompositingOperation::sourceOver;

// A 4 x 4 image, transparent but for a red cell at the lower left (points (0, 0)) and a blue
// cell to its right (points (1, 0)); rows of the pixels are from the top.
plat::NSImageRef markedImage() {
    // All bytes start at zero, so a pixel not set below is fully clear.
    std::vector<std::uint8_t> bytes(4 * 4 * 4, 0);
    // The row counts from the top, so row 3 is the bottom one. The blue pixel starts at byte (3 *
    // 4 + 1) * 4 = 52.
    auto put = [&](int x, int row, Bytes value) {
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>((row * 4 + x) * 4 + i)] =
                value[static_cast<std::size_t>(i)];
    };
    put(0, 3, {255, 0, 0, 255});
    put(1, 3, {0, 0, 255, 255});
    return plat::NSImage::withCGImage(plat::CGImage::fromPremultipliedRGBA(4, 4, bytes), {4, 4});
}

// The pixel at the centre of the one-point cell whose lower-left corner is (px, py).
Bytes cell(const plat::CGImage& image, plat::CGFloat scale, int px, int py) {
    // The height in points is needed to turn y round. On 8 points at scale 2, cell (4, 0) becomes
    // column 4.5 * 2 = 9 and row 7.5 * 2 = 15, the lowest of 16. Half a point is added so that the
    // sample stays off the cell's edges.
    const auto height = static_cast<plat::CGFloat>(image.height()) / scale;
    return image.pixel(static_cast<std::size_t>((px + 0.5) * scale),
                       static_cast<std::size_t>((height - py - 0.5) * scale));
}

// The limits leave room for slight blending or colour conversion, but a half covered or mixed cell
// fails.
bool isRed(Bytes p) {
    return p[0] > 200 && p[1] < 50 && p[2] < 50 && p[3] > 200;
}
bool isBlue(Bytes p) {
    return p[0] < 50 && p[1] < 50 && p[2] > 200 && p[3] > 200;
}

// Counts cells whose centre is visibly covered. Tests use it beside the colour checks to show that
// nothing was drawn twice or in another place.
int markedCells(const plat::CGImage& image, plat::CGFloat scale, int wide, int high) {
    int count = 0;
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x)
            count += cell(image, scale, x, y)[3] > 50 ? 1 : 0;
    return count;
}

// Two neighbouring cells are enough to fix an orientation: red gives the corner, and the step from
// red to blue gives the direction of the row.
struct RotationCase {
    ImageRotation rotation;
    int redX, redY, blueX, blueY; // cells inside the 4 x 4 target, y up
};

class OrientedDrawing : public testing::TestWithParam<RotationCase> {};

TEST_P(OrientedDrawing, PutsTheMarkedCellsWhereTheOrientationSays) {
    const auto& c = GetParam();
    const auto image = markedImage();
    // The target is the lower-right quarter of an 8 x 8 point canvas at two pixels per point,
    // so the turn must be about the target's centre and must keep the canvas scale. Without
    // interpolation every cell stays one colour.
    tz::ImageDrawing drawing({8, 8}, 2, true);
    drawing.startDrawing();
    tz::draw(*image, CGRect(4, 0, 4, 4), sourceOver, 1, c.rotation);
    // Read after the draw call but while the drawing is still open. It must equal the plain canvas
    // scale, which shows that the turn left no trace in the context.
    const auto before = drawing.ctx().ctm();
    drawing.endDrawing();
    const auto result = drawing.snapshotAsCgImage();
    // The table's cells are relative to the target, which starts 4 points to the right.
    EXPECT_TRUE(isRed(cell(*result, 2, 4 + c.redX, c.redY)));
    EXPECT_TRUE(isBlue(cell(*result, 2, 4 + c.blueX, c.blueY)));
    EXPECT_EQ(markedCells(*result, 2, 8, 8), 2);
    EXPECT_EQ(before, plat::CGAffineTransform::identity.scaledBy(2, 2));
}

// Work from the target's centre (2, 2). For left, red's centre (0.5, 0.5) lies at (-1.5, -1.5)
// from it and turns counter-clockwise to (1.5, -1.5), which is cell (3, 0). For flippedLeft the
// mirror comes first and puts red in cell (3, 0); the same turn then takes it to (3, 3).
INSTANTIATE_TEST_SUITE_P(AllEight, OrientedDrawing,
                         testing::Values(RotationCase{ImageRotation::nune, 0, 0, 1, 0},
                                         RotationCase{ImageRotation::left, 3, 0, 3, 1},
                                         RotationCase{ImageRotation::leftLeft, 3, 3, 2, 3},
                                         RotationCase{ImageRotation::right, 0, 3, 0, 2},
                                         RotationCase{ImageRotation::flipped, 3, 0, 2, 0},
                                         RotationCase{ImageRotation::flippedLeft, 3, 3, 3, 2},
                                         RotationCase{ImageRotation::flippedLeftLeft, 0, 3, 1, 3},
                                         RotationCase{ImageRotation::flippedRight, 0, 0, 0, 1}));

struct FlipCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*drawIt)(const plat::NSImage&, const CGRect&);
    int redX, redY, blueX, blueY;
};

class FlippedDrawing : public testing::TestWithParam<FlipCase> {};

TEST_P(FlippedDrawing, MirrorsAndTurnsAboutTheRectCentre) {
    const auto& c = GetParam();
    const auto image = markedImage();
    tz::ImageDrawing drawing({4, 4}, 1, false);
    drawing.startDrawing();
    c.drawIt(*image, CGRect(0, 0, 4, 4));
    drawing.endDrawing();
    const auto result = drawing.snapshotAsCgImage();
    EXPECT_TRUE(isRed(cell(*result, 1, c.redX, c.redY))) << c.name;
    EXPECT_TRUE(isBlue(cell(*result, 1, c.blueX, c.blueY))) << c.name;
    // Two marked cells on the whole canvas show that the image was neither cut off nor drawn
    // twice.
    EXPECT_EQ(markedCells(*result, 1, 4, 4), 2) << c.name;
}

// In the flip calls the fifth argument is the angle in degrees and the last switches the mirror on
// or off. With the mirror off the angle still counts: a turn of 180 takes red from (0, 0) to (3,
// 3) and blue from (1, 0) to (2, 3).
INSTANTIATE_TEST_SUITE_P(
    Forms, FlippedDrawing,
    testing::Values(FlipCase{"turned 90",
                             [](const plat::NSImage& i, const CGRect& r) {
                                 tz::draw(i, r, sourceOver, 1, 90.0);
                             },
                             3, 0, 3, 1},
                    FlipCase{"horizontally",
                             [](const plat::NSImage& i, const CGRect& r) {
                                 tz::drawHorizontallyFlipped(i, r, sourceOver, 1, 0, true);
                             },
                             3, 0, 2, 0},
                    FlipCase{"horizontally off",
                             [](const plat::NSImage& i, const CGRect& r) {
                                 tz::drawHorizontallyFlipped(i, r, sourceOver, 1, 0, false);
                             },
                             0, 0, 1, 0},
                    // A vertical flip keeps left and right and swaps top and bottom.
                    FlipCase{"vertically",
                             [](const plat::NSImage& i, const CGRect& r) {
                                 tz::drawVerticallyFlipped(i, r, sourceOver, 1, 0, true);
                             },
                             0, 3, 1, 3},
                    FlipCase{"vertically off, turned 180",
                             [](const plat::NSImage& i, const CGRect& r) {
                                 tz::drawVerticallyFlipped(i, r, sourceOver, 1, 180, false);
                             },
                             3, 3, 2, 3}));

TEST(NSImageResizingDeathTest, TurnedDrawingWithoutACurrentContextStops) {
    const auto image = markedImage();
    // The death below proves something only if no earlier test has left a context current.
    ASSERT_EQ(plat::NSGraphicsContext::current(), nullptr);
    EXPECT_DEATH(tz::draw(*image, CGRect(0, 0, 4, 4), sourceOver, 1, ImageRotation::left),
                 "No current graphics context");
}

TEST(NSImageResizing, DrawAtPointTurnsAboutTheImageCentreThenLeavesTheIdentity) {
    const auto image = markedImage();
    tz::ImageDrawing drawing({8, 8}, 1, false);
    drawing.startDrawing();
    // The image covers (4, 4) to (8, 8), so its centre is (6, 6). Half a turn about that point
    // takes red from cell (4, 4) to (7, 7) and blue from (5, 4) to (6, 7).
    tz::drawAtPoint(*image, {4, 4}, sourceOver, 1, 180);
    // Checked before endDrawing, while the context is still the one that was drawn into.
    EXPECT_EQ(drawing.ctx().ctm(), plat::CGAffineTransform::identity);
    drawing.endDrawing();
    const auto result = drawing.snapshotAsCgImage();
    EXPECT_TRUE(isRed(cell(*result, 1, 7, 7)));
    EXPECT_TRUE(isBlue(cell(*result, 1, 6, 7)));
    EXPECT_EQ(markedCells(*result, 1, 8, 8), 2);
}

TEST(NSImageResizing, RotatedCopyTurnsAboutItsCentreOnTheSameCanvas) {
    const auto image = markedImage();
    // A quarter turn counter-clockwise, which takes the lower-left cell to the lower right. The
    // canvas stays 4 by 4, so nothing of a square image is lost.
    const auto turned = tz::imageRotatedByDegreess(*image, 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), (CGSize{4, 4}));
    const auto pixels = turned->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(isRed(cell(*pixels, 1, 3, 0)));
    EXPECT_TRUE(isBlue(cell(*pixels, 1, 3, 1)));
    EXPECT_EQ(markedCells(*pixels, 1, 4, 4), 2);
    // The receiver is unchanged.
    EXPECT_TRUE(isRed(cell(*image->cgImage(), 1, 0, 0)));
}

TEST(NSImageResizing, NearestNeighbourResizeMakesExactBlocks) {
    const auto source = plat::CGImage::fromPremultipliedRGBA(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    const auto image = plat::NSImage::withCGImage(source, {2, 2});
    // The last argument switches smoothing off, so every target pixel copies one source pixel and
    // can be compared exactly.
    const auto resized = tz::tzImageResized(*image, {8, 8}, false);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), (CGSize{8, 8}));
    // With a single representation there is no doubt which pixels cgImage returns. Its size in
    // points must also match that of the image.
    ASSERT_EQ(resized->representations().size(), 1u);
    EXPECT_EQ(resized->representations()[0]->size(), (CGSize{8, 8}));
    const auto pixels = resized->cgImage();
    ASSERT_EQ(pixels->width(), 8u);
    // Each source pixel becomes a 4 by 4 block: column 5 comes from source column 5 / 4 = 1.
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x)
            ASSERT_EQ(pixels->pixel(x, y), source->pixel(x / 4, y / 4)) << x << ", " << y;
}

TEST(NSImageResizing, ResizeToNoPixelsIsNothing) {
    const auto image = markedImage();
    // Half a point of width gives no whole pixel. One such side is enough for a null result,
    // though the height is fine.
    EXPECT_EQ(tz::tzImageResized(*image, {0.5, 8}, true), nullptr);
}

struct FitCase {
    CGSize image, target, fitted;
};

class AspectFit : public testing::TestWithParam<FitCase> {};

TEST_P(AspectFit, KeepsTheRatioAndFloorsTheFreeSide) {
    const auto& c = GetParam();
    // The size rule is checked by itself first. The two resizing calls below then have to produce
    // images of that same size.
    EXPECT_EQ(tz::aspectFitSize(c.image, c.target), c.fitted);
    // An opaque image with one pixel per point, so its size in points and in pixels agree.
    const auto image = plat::NSImage::withCGImage(
        plat::CGImage::fromPremultipliedRGBA(
            static_cast<std::size_t>(c.image.width), static_cast<std::size_t>(c.image.height),
            std::vector<std::uint8_t>(static_cast<std::size_t>(c.image.width * c.image.height * 4),
                                      255)),
        c.image);
    // The two calls are captured separately because only the first may print. Its line must name
    // the source file, the requested size and the fitted size; the second has to stay silent.
    testing::internal::CaptureStdout();
    const auto logged = tz::tzImageResizedToAspectFit(*image, c.target);
    const auto line = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const auto quiet = tz::tzResizeToAspectFit(*image, c.target);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(line, testing::HasSubstr("NSImageResizing.cpp"));
    EXPECT_THAT(line, testing::HasSubstr(plat::describe(c.target)));
    EXPECT_THAT(line, testing::HasSubstr(plat::describe(c.fitted)));
    for (const auto& resized : {logged, quiet}) {
        ASSERT_TRUE(resized);
        EXPECT_EQ(resized->size(), c.fitted);
    }
}

// The smaller of the two side ratios is used. For 300 by 200 into 100 by 100 that is 1/3, and the
// height of 66.67 is floored to 66. The last case has the ratio 4 and shows that small images are
// enlarged as well.
INSTANTIATE_TEST_SUITE_P(Sizes, AspectFit,
                         testing::Values(FitCase{{400, 200}, {100, 100}, {100, 50}},
                                         FitCase{{200, 400}, {100, 100}, {50, 100}},
                                         FitCase{{300, 200}, {100, 100}, {100, 66}},
                                         FitCase{{200, 200}, {100, 100}, {100, 100}},
                                         FitCase{{50, 10}, {200, 200}, {200, 40}}));

TEST(NSImageResizing, ResizeToHeightScalesTheWidthUnfloored) {
    const auto image = plat::NSImage::withSize({300, 200});
    // Only the size of this bitmap matters here; its pixels are not looked at.
    image->addRepresentation(plat::NSBitmapImageRep::create(300, 200, 8, 4, true, false,
                                                            plat::NSColorSpaceName::calibratedRGB));
    const auto resized = tz::tzResizeToHeight(*image, 100);
    ASSERT_TRUE(resized);
    // The width follows the height: 300 * 100 / 200 = 150.
    EXPECT_EQ(resized->size(), (CGSize{150, 100}));
    const auto odd = tz::tzResizeToHeight(*image, 50.5);
    ASSERT_TRUE(odd);
    // The width here is 75.75 and must keep its fraction, unlike the free side of an aspect fit.
    EXPECT_DOUBLE_EQ(odd->size().width, 300 * 50.5 / 200);
}

// The target serves only as a ratio; the expected crop is in the pixels of the source.
struct FillCase {
    CGSize pixels, target;
    CGRect crop;
};

class AspectFillCrop : public testing::TestWithParam<FillCase> {};

TEST_P(AspectFillCrop, TakesTheCentredPartOfTheTargetRatio) {
    EXPECT_EQ(tz::aspectFillCrop(GetParam().pixels, GetParam().target), GetParam().crop);
}

// The crop keeps one full side and is centred along the other. For 300 by 100 pixels and a ratio
// of 2 to 1, the full height of 100 allows a width of 200, and the remaining 100 is split into 50
// on each side.
INSTANTIATE_TEST_SUITE_P(Sizes, AspectFillCrop,
                         testing::Values(FillCase{{400, 200}, {100, 100}, {100, 0, 200, 200}},
                                         FillCase{{200, 400}, {100, 100}, {0, 100, 200, 200}},
                                         FillCase{{300, 100}, {200, 100}, {50, 0, 200, 100}}));

TEST(NSImageResizing, AspectFillDrawsTheCentreCropIntoTheSize) {
    // 4 x 2 pixels: left column red, two middle columns green, right column blue.
    std::vector<std::uint8_t> bytes;
    // Both rows are alike, so only the choice of columns can change the colours of the result.
    for (int row = 0; row < 2; ++row)
        for (Bytes p : {Bytes{255, 0, 0, 255}, Bytes{0, 255, 0, 255}, Bytes{0, 255, 0, 255},
                        Bytes{0, 0, 255, 255}})
            bytes.insert(bytes.end(), p.begin(), p.end());
    const auto image =
        plat::NSImage::withCGImage(plat::CGImage::fromPremultipliedRGBA(4, 2, bytes), {4, 2});
    // A square target takes a 2 by 2 square from the middle, columns 1 and 2, and doubles it. All
    // 16 pixels must then be green; red or blue would mean that the crop is off centre or that the
    // whole image was squeezed in.
    const auto filled = tz::tzImageResizedToAspectFill(*image, {4, 4});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), (CGSize{4, 4}));
    const auto pixels = filled->cgImage();
    ASSERT_TRUE(pixels);
    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 4; ++x) {
            const auto p = pixels->pixel(x, y);
            EXPECT_TRUE(p[1] > 200 && p[0] < 60 && p[2] < 60 && p[3] == 255) << x << ", " << y;
        }
}

struct LargestCase {
    const char* name;
    CGSize points;
    std::vector<CGSize> reps;
    CGSize largest;
};

class LargestRepresentation : public testing::TestWithParam<LargestCase> {};

// Two functions answer the same question and must agree in every case.
TEST_P(LargestRepresentation, ComparesHeightsAndKeepsTheFirstOfEquals) {
    const auto& c = GetParam();
    const auto image = plat::NSImage::withSize(c.points);
    // The pixel counts are what is compared, so these bitmaps need no content.
    for (const auto& rep : c.reps)
        image->addRepresentation(plat::NSBitmapImageRep::create(
            static_cast<std::int64_t>(rep.width), static_cast<std::int64_t>(rep.height), 8, 4, true,
            false, plat::NSColorSpaceName::calibratedRGB));
    EXPECT_EQ(tz::sizeOfLargestRepresentation(*image), c.largest) << c.name;
    EXPECT_EQ(tz::tzLargestRepresentationSize(*image), c.largest) << c.name;
}

// The image's own size is the starting value, and a representation replaces it only when it is
// strictly taller. So 30 by 20 stays ahead of a later 90 by 20, and 5 by 40 beats 500 by 20
// although it has far fewer pixels. With no representation, or only smaller ones, the size in
// points is returned.
INSTANTIATE_TEST_SUITE_P(
    Images, LargestRepresentation,
    testing::Values(LargestCase{"two larger", {50, 50}, {{100, 100}, {200, 200}}, {200, 200}},
                    LargestCase{"smaller", {50, 50}, {{40, 40}}, {50, 50}},
                    LargestCase{"none", {30, 20}, {}, {30, 20}},
                    LargestCase{"equal heights", {10, 10}, {{30, 20}, {90, 20}}, {30, 20}},
                    LargestCase{"height only", {10, 10}, {{500, 20}, {5, 40}}, {5, 40}}));

TEST(NSImageResizing, CropByInsetsWorksAtTwoPixelsPerPoint) {
    // 4 x 3 points at 8 x 6 pixels; each pixel's red value is its column, green its row.
    std::vector<std::uint8_t> bytes;
    // The counters have the type of the bytes, because wider variables would be narrowed inside
    // the braces and not compile.
    for (std::uint8_t row = 0; row < 6; ++row)
        for (std::uint8_t x = 0; x < 8; ++x)
            bytes.insert(bytes.end(), {x, row, 0, 255});
    const auto image =
        plat::NSImage::withCGImage(plat::CGImage::fromPremultipliedRGBA(8, 6, bytes), {4, 3});
    // The insets are top, left, bottom and right in points. The half point at the bottom is one
    // pixel at this scale, so it removes exactly one row.
    const auto cropped = tz::croppedImageBy(*image, plat::NSEdgeInsets{1, 1, 0.5, 0});
    ASSERT_TRUE(cropped);
    // Top 1 and left 1 point: starts at pixel (2, 2); 8 - 2 wide, 6 - 3 high.
    EXPECT_EQ(cropped->size(), (CGSize{6, 3}));
    const auto pixels = cropped->cgImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 6u);
    EXPECT_EQ(pixels->height(), 3u);
    // Each pixel names its own place in the source. The first must come from (2, 2) and the last
    // from (2 + 5, 2 + 2) = (7, 4), which fixes the crop at both ends.
    EXPECT_EQ(pixels->pixel(0, 0), (Bytes{2, 2, 0, 255}));
    EXPECT_EQ(pixels->pixel(5, 2), (Bytes{7, 4, 0, 255}));
}

TEST(NSImageResizing, CropByInsetsLeavingNothingIsNothing) {
    const auto image = markedImage();
    // Top and bottom take 2 points each, the full height of 4. Nothing is left, although the width
    // is untouched.
    EXPECT_EQ(tz::croppedImageBy(*image, plat::NSEdgeInsets{2, 0, 2, 0}), nullptr);
}

TEST(NSImageResizing, ScreenSizeStretchesWithoutKeepingTheRatio) {
    const auto image = markedImage();
    // The width doubles and the height stays, so red covers points 0 to 2 and blue 2 to 4 in the
    // bottom row.
    const auto stretched = tz::tzImageResizedToScreenSize(*image, {8, 4});
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), (CGSize{8, 4}));
    const auto pixels = stretched->cgImage();
    ASSERT_TRUE(pixels);
    // The red lower-left cell is now two points wide and one high (smoothed at its edges).
    const auto redCell = cell(*pixels, 1, 0, 0), blueCell = cell(*pixels, 1, 3, 0);
    EXPECT_GT(redCell[0], 100);
    EXPECT_GT(redCell[0], 2 * redCell[2]);
    EXPECT_GT(blueCell[2], 100);
    EXPECT_GT(blueCell[2], 2 * blueCell[0]);
    // Cells well away from the marks must be completely clear, so smoothing may not spread that
    // far.
    EXPECT_EQ(cell(*pixels, 1, 0, 2)[3], 0);
    EXPECT_EQ(cell(*pixels, 1, 7, 0)[3], 0);
}

TEST(NSImageResizing, DrawInRectCenteredUsesTheNaturalSizeUnlessTwiceAsLarge) {
    const auto image = markedImage(); // 4 x 4 pixels
    {
        tz::ImageDrawing drawing({8, 8}, 1, false);
        drawing.startDrawing();
        // 4 / 2 >= 2 both ways: drawn into the rectangle.
        tz::drawInRectCentered(*image, CGRect(2, 2, 2, 2), 1);
        drawing.endDrawing();
        const auto result = drawing.snapshotAsCgImage();
        // The image shrinks to half, so red and blue are each half a point wide and both lie in
        // cell (2, 2).
        EXPECT_EQ(markedCells(*result, 1, 8, 8), 1); // red and blue halves share one cell
        EXPECT_GT(cell(*result, 1, 2, 2)[3], 0);
    }
    {
        tz::ImageDrawing drawing({8, 8}, 1, false);
        drawing.startDrawing();
        // Too small for the rectangle: 4 / 2 points from its origin.
        tz::drawInRectCentered(*image, CGRect(4, 4, 4, 4), 2);
        drawing.endDrawing();
        const auto result = drawing.snapshotAsCgImage();
        // Had the image filled the 4 by 4 rectangle, blue would be in cell (5, 4) and two cells
        // would be marked. At its own 2 points, both colours fit into cell (4, 4).
        EXPECT_GT(cell(*result, 1, 4, 4)[3], 0);
        EXPECT_EQ(cell(*result, 1, 5, 4)[3], 0);
        EXPECT_EQ(markedCells(*result, 1, 8, 8), 1);
    }
}

} // namespace
