// Pictures that cannot be had or drawn: one that cairo cannot hold, or into a rectangle that is
// no place, is not drawn and says so; one short of memory throws, as an allocation does, and
// never passes for drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.hpp"
#include "platform/log/Logger.hpp"
#include "support/AllocationCap.hpp"
#include "support/DamagedImages.hpp"
#include "support/ProgressiveJpeg.hpp"

namespace plat {
namespace {

using Px = std::array<std::uint8_t, 4>;

std::shared_ptr<CGImage> filled(std::size_t width, std::size_t height, Px colour) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(width * height * 4);
    for (std::size_t i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), colour.begin(), colour.end());
    return CGImage::fromPremultipliedRGBA(width, height, std::move(bytes));
}

std::shared_ptr<CGContext> bitmap(std::size_t width, std::size_t height) {
    return CGContext::bitmap(width, height, 8, 0, CGColorSpace::deviceRGB(),
                             kCGImageAlphaPremultipliedLast);
}

// The picture of a large file in little memory: its rows all share one row's bytes, so only a
// drawing of it needs the whole of its pixels (244 MiB for 8000 x 8000).
std::shared_ptr<CGImage> sharedRows(std::size_t side, Px colour) {
    auto row = std::make_shared<CGImagePixels>();
    for (std::size_t x = 0; x < side; ++x)
        row->bytes.insert(row->bytes.end(), colour.begin(), colour.end());
    return std::make_shared<CGImage>(std::move(row), 0, side, side, 0);
}

// A progressive JPEG of 8 x 8 pixels whose header claims 8000 x 8000: libjpeg takes room for
// the coefficients of the whole claimed frame (366 MiB) before it reads a scan.
std::string progressiveJpegClaiming8000() {
    return floxwyn::testing::jpegClaiming(floxwyn::testing::progressiveJpeg(8, 8), 8000, 8000);
}

// Nothing is drawn, one line says why, and the context draws on as before; a rectangle of NaN
// used to leave cairo's context unable to draw anything more, quietly.
TEST(CGContext, AnImageThatCannotBeDrawnSaysSoAndTheContextDrawsOn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::size_t width, height;
        CGRect rect;
        std::string line;
    };
    const Case cases[] = {
        {"wider than cairo holds", 40000, 1, CGRect(0, 0, 4, 4),
         "An image of 40000 x 1 pixels is not drawn: it is larger than a drawing can hold"},
        {"higher than cairo holds", 1, 40000, CGRect(0, 0, 4, 4),
         "An image of 1 x 40000 pixels is not drawn: it is larger than a drawing can hold"},
        {"into a rectangle of NaN", 2, 2, CGRect(nan, 0, 4, 4),
         "An image of 2 x 2 pixels is not drawn: its rectangle is not finite"},
        {"into an infinite rectangle", 2, 2, CGRect(0, 0, infinity, 4),
         "An image of 2 x 2 pixels is not drawn: its rectangle is not finite"},
    };
    const Px green{0, 255, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (const auto& c : cases) {
        auto context = bitmap(4, 4);
        ASSERT_TRUE(context);
        context->setFillColor(CGColor::rgb(0, 1, 0));
        context->fill(CGRect(0, 0, 4, 4));
        context->setBlendMode(CGBlendMode::copy);
        LogCapture capture;
        EXPECT_FALSE(context->draw(*filled(c.width, c.height, red), c.rect)) << c.what;
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(context->makeImage()->pixel(1, 1), green) << c.what;
        EXPECT_TRUE(context->draw(*filled(2, 2, blue), CGRect(0, 0, 4, 4))) << c.what;
        EXPECT_EQ(context->makeImage()->pixel(1, 1), blue) << c.what;
    }
}

// Short of memory (a child with no room for 64 MiB at once), each of these throws
// std::bad_alloc. They used to give nothing, which callers took for a damaged file or a size
// refused, or (the drawing) to return as if the picture were drawn, leaving the context's
// previous pixels to be taken for it.
TEST(DrawingMemoryDeathTest, APictureShortOfMemoryThrowsInsteadOfPassingForDrawnOrDamaged) {
    struct Case {
        const char* what;
        // Gives what happened when nothing was thrown.
        std::function<std::string()> attempt;
    };
    const Case cases[] = {
        {"drawing an image of 8000 x 8000 pixels",
         [] {
             auto context = bitmap(16, 16);
             const auto image = sharedRows(8000, Px{255, 0, 0, 255});
             return context->draw(*image, CGRect(0, 0, 16, 16)) ? "drawn" : "not drawn";
         }},
        {"a drawing bitmap of 8000 x 8000 pixels",
         [] { return bitmap(8000, 8000) ? "a bitmap" : "no bitmap"; }},
        {"a bitmap representation of 8000 x 8000 pixels",
         [] {
             return NSBitmapImageRep::create(8000, 8000, 8, 4, true, false,
                                             NSColorSpaceName::deviceRGB)
                        ? "a bitmap"
                        : "no bitmap";
         }},
        {"a progressive JPEG of 8000 x 8000 pixels",
         [] {
             const auto source =
                 CGImageSource::createWithData(Data::fromString(progressiveJpegClaiming8000()));
             return source && source->createImageAtIndex(0) ? "an image" : "no image";
         }},
    };
    const floxwyn::testing::AllocationCap cap;
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                cap.applyHere();
                std::string outcome;
                try {
                    outcome = c.attempt();
                } catch (const std::bad_alloc&) {
                    outcome = "bad_alloc";
                }
                std::fprintf(stderr, "outcome: %s\n", outcome.c_str());
                std::fflush(stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "outcome: bad_alloc")
            << c.what;
}

} // namespace
} // namespace plat
