// Four-channel JPEG files, made here with libjpeg as printing software writes them, read by the
// image source and by Pillow, an independent reader.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/graphics/Graphics.hpp"
#include "support/AnimationReader.hpp"

namespace plat {
namespace {

using Inks = std::array<int, 4>; // cyan, magenta, yellow, black: 0 none to 255 full

// Twelve patches of 16 x 16 pixels, four a row.
const Inks patches[] = {
    {0, 0, 0, 0},    {255, 0, 0, 0},    {0, 255, 0, 0},    {0, 0, 255, 0},
    {0, 0, 0, 255},  {255, 255, 0, 0},  {0, 255, 255, 0},  {0, 0, 0, 128},
    {128, 0, 0, 77}, {30, 90, 200, 10}, {200, 40, 0, 150}, {60, 60, 60, 0},
};
constexpr int patch = 16;
constexpr int width = 4 * patch, height = 3 * patch;

// What is left of white under the inks, as an outside conversion gives it.
std::array<int, 3> rgbOf(const Inks& inks) {
    std::array<int, 3> rgb{};
    for (int c = 0; c < 3; ++c)
        rgb[c] = (255 - inks[c]) * (255 - inks[3]) / 255;
    return rgb;
}

// The patches as a JPEG whose components are stored as `stored` (CMYK or YCCK), the inks
// inverted (255 for none) as Photoshop stores them, with or without its Adobe marker.
std::vector<std::uint8_t> fourChannelJpeg(J_COLOR_SPACE stored, bool adobeMarker) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(width * 4);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const Inks& inks = patches[(y / patch) * 4 + x / patch];
            for (int c = 0; c < 4; ++c)
                row[static_cast<std::size_t>(x * 4 + c)] = static_cast<JSAMPLE>(255 - inks[c]);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/plat_graphics_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ImageIO, FourChannelJpegsReadAsRgbAsAnOutsideReaderReadsThem) {
    struct Case {
        const char* name;
        J_COLOR_SPACE stored;
        bool adobeMarker;
    };
    const Case cases[] = {
        {"CMYK, Adobe, inverted", JCS_CMYK, true},
        {"YCCK, Adobe, inverted", JCS_YCCK, true},
        // Inverted all the same: so every other reader takes it.
        {"CMYK without a marker", JCS_CMYK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = fourChannelJpeg(c.stored, c.adobeMarker);
        TempDir dir;
        const std::string path = dir.path() + "/patches.jpg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));

        const auto source = CGImageSource::createWithData(Data(bytes));
        ASSERT_TRUE(source);
        const auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), std::size_t{width});
        ASSERT_EQ(image->height(), std::size_t{height});

        const auto outside =
            floxwyn_test::readAnimation(FLOXWYN_ANIMATION_READER, path, dir.path());
        ASSERT_TRUE(outside) << "Pillow (python3-pil) could not read " << path;
        ASSERT_EQ(outside->frames.size(), 1u);
        const auto& theirs = outside->frames[0];
        ASSERT_EQ(theirs.width, width);
        ASSERT_EQ(theirs.height, height);
        ASSERT_EQ(theirs.rgba.size(), std::size_t{width * height * 4});

        int worst = 0;
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const auto ours = image->pixel(x, y);
                EXPECT_EQ(ours[3], 255);
                for (std::size_t k = 0; k < 3; ++k)
                    worst = std::max(
                        worst, std::abs(int(ours[k]) - int(theirs.rgba[(y * width + x) * 4 + k])));
            }
        EXPECT_LE(worst, 2) << "largest difference from Pillow's pixels";

        // Each patch's middle has the colour its inks leave.
        for (int p = 0; p < 12; ++p) {
            const auto ours = image->pixel(std::size_t(p % 4 * patch + patch / 2),
                                           std::size_t(p / 4 * patch + patch / 2));
            const auto expected = rgbOf(patches[p]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(ours[static_cast<std::size_t>(k)],
                            expected[static_cast<std::size_t>(k)], 6)
                    << "patch " << p << " channel " << k;
        }
    }
}

} // namespace
} // namespace plat
