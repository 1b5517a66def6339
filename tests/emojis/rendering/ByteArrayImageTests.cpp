// The RGBA byte buffer: offsets, reads and writes inside and outside, recolouring.

#include "emojis/rendering/ByteArrayImage.hpp"

#include <gtest/gtest.h>

namespace emojis {
namespace {

using Color = ByteArrayImage::Color;

// Pixels are packed at four bytes each: a width of 2 gives 8 bytes a row and 16 in all. The offset
// of {1, 1} is 1 * 8 + 1 * 4 = 12, and {1, 0} takes up bytes 4 to 7 in the order of the colour's
// components.
TEST(ByteArrayImage, AddressesPixelsRowAfterRow) {
    ByteArrayImage image(std::vector<std::uint8_t>(16, 0), {2, 2});
    EXPECT_EQ(image.bytesPerRow, 8);
    EXPECT_EQ(image.bytesTotal, 16);
    EXPECT_EQ(image.pixelOffset({1, 1}), 12);
    image.setPixel({1, 0}, Color(1, 2, 3, 4));
    EXPECT_EQ(image.getPixel({1, 0}), Color(1, 2, 3, 4));
    EXPECT_EQ((std::vector<std::uint8_t>(image.array.begin() + 4, image.array.begin() + 8)),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// The write and the read each print their own line for a cell outside, so the captured text is the
// same line twice. With a width of 2, x = 2 is the first column outside.
TEST(ByteArrayImage, OutsideTheSizeNothingIsReadOrWritten) {
    ByteArrayImage image(std::vector<std::uint8_t>(16, 7), {2, 2});
    struct Case {
        tz::MatrixCoordinate at;
        const char* line;
    };
    for (const Case c : {Case{{2, 0}, "Coordinate MatrixCoordinate(2, 0) out of bounds.\n"},
                         Case{{0, -1}, "Coordinate MatrixCoordinate(0, -1) out of bounds.\n"}}) {
        ::testing::internal::CaptureStdout();
        image.setPixel(c.at, Color(255, 255, 255, 255));
        EXPECT_EQ(image.getPixel(c.at), Color(0, 0, 0, 0));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(c.line) + c.line);
    }
    EXPECT_EQ(image.array, std::vector<std::uint8_t>(16, 7));
}

TEST(ByteArrayImage, RecoloursEveryPixelWithAlpha) {
    // The first pixel is half transparent and becomes opaque red; the second has alpha 0 and keeps
    // its colour bytes.
    ByteArrayImage image({0, 0, 255, 128, 10, 20, 30, 0}, {2, 1});
    image.makeRedWhereAlphaNotZero();
    EXPECT_EQ(image.getPixel({0, 0}), Color(255, 0, 0, 255));
    EXPECT_EQ(image.getPixel({1, 0}), Color(10, 20, 30, 0));
}

TEST(ByteArrayImageDeathTest, AShortArrayOrAnOverflowingSizeStops) {
    EXPECT_DEATH(ByteArrayImage(std::vector<std::uint8_t>(15, 0), {2, 2}),
                 "ByteArrayImage needs an array of at least bytesTotal bytes");
    // At four bytes a pixel, 2^62 pixels need 2^64 bytes, too many for a signed 64-bit count.
    EXPECT_DEATH(ByteArrayImage({}, {std::int64_t(1) << 62, 1}), "overflow");
}

} // namespace
} // namespace emojis
