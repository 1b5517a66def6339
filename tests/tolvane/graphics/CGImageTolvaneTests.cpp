/*
 * Checks the image helpers by building small images, encoding them as PNG or JPEG and reading
 * pixels and properties back through plat::CGImageSource. Many of the tests start from one 2 by 2
 * picture whose pixels all differ, so a swapped row or column shows up. Failed encoding or writing
 * is expected to give an empty result or false, with a warning captured from standard output,
 * whereas impossible sizes stop the process. Tests that write files own a temporary folder each,
 * so they leave nothing for one another.
 */
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/ImageIO.hpp"

namespace {

using Bytes = std::array<std::uint8_t, 4>;
namespace fs = std::filesystem;

// Red, green / blue, clear.
plat::CGImageRef fourColours() {
    // Alpha is either full, or zero together with zero colour, so premultiplied storage would not
    // round any of these values and exact comparison is possible.
    return tz::cgImage::fromRGBA32Bitmap({tz::Pixel(255, 0, 0, 255), tz::Pixel(0, 255, 0, 255),
                                          tz::Pixel(0, 0, 255, 255), tz::Pixel(0, 0, 0, 0)},
                                         tz::IntSize(2, 2));
}

// Owns a fresh folder for the length of one test, including when an assertion returns from the
// test early.
class TemporaryFolder {
public:
    TemporaryFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
        // literal. The pointer it returns refers to that buffer, and path_ keeps a copy of the
        // name.
        std::string pattern = (fs::temp_directory_path() / "cgimage-tests-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // Removes the contents too, so a test need not delete the files it wrote.
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(CGImageTolvane, FromPixelsKeepsTheRowsFromTheTop) {
    const auto image = fourColours();
    EXPECT_EQ(tz::size(*image), tz::IntSize(2, 2));
    EXPECT_EQ(image->pixel(0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(1, 0), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(image->pixel(0, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(image->pixel(1, 1), (Bytes{0, 0, 0, 0}));
}

TEST(CGImageTolvaneDeathTest, FromPixelsStopsWhenTheCountIsNotTheSize) {
    // One pixel is given for a size that needs 2 * 1 = 2.
    EXPECT_DEATH(tz::cgImage::fromRGBA32Bitmap({tz::Pixel(1, 2, 3, 255)}, tz::IntSize(2, 1)),
                 "pixel count");
}

TEST(CGImageTolvane, PngRoundTripIsExactWithTheGivenTexts) {
    const auto png = tz::tzPngImageData(fourColours(), "Ann Author", "A Title", "Described");
    ASSERT_TRUE(png);
    const auto source = plat::CGImageSource::createWithData(*png);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), plat::kUTTypePNG);
    const auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    const auto original = fourColours();
    // PNG is lossless, so every pixel must be equal, the clear one included.
    for (std::size_t y = 0; y < 2; ++y)
        for (std::size_t x = 0; x < 2; ++x)
            EXPECT_EQ(image->pixel(x, y), original->pixel(x, y)) << x << ", " << y;
    const auto properties = source->propertiesAtIndex(0);
    // The PNG texts are optional and are dereferenced below, so the test has to end here if they
    // are absent.
    ASSERT_TRUE(properties && properties->png);
    EXPECT_EQ(properties->pixelWidth, 2u);
    EXPECT_EQ(properties->pixelHeight, 2u);
    EXPECT_TRUE(properties->hasAlpha);
    const auto& texts = *properties->png;
    EXPECT_EQ(texts.at("Author"), "Ann Author");
    EXPECT_EQ(texts.at("Title"), "A Title");
    EXPECT_EQ(texts.at("Description"), "Described");
}

TEST(CGImageTolvane, PngWritesOnlyTheTextsGiven) {
    const auto none = tz::tzPngImageData(fourColours());
    ASSERT_TRUE(none);
    const auto noneProperties = plat::CGImageSource::createWithData(*none)->propertiesAtIndex(0);
    ASSERT_TRUE(noneProperties);
    // A file without texts may have no PNG section at all; an empty map lets both cases go through
    // the same checks.
    const auto noneTexts = noneProperties->png.value_or(std::map<std::string, std::string>{});
    EXPECT_FALSE(noneTexts.contains("Author"));
    EXPECT_FALSE(noneTexts.contains("Title"));
    EXPECT_FALSE(noneTexts.contains("Description"));

    // The author comes before the title in the argument list, so leaving it out takes an explicit
    // empty optional, which must not produce an empty Author entry.
    const auto titled = tz::tzPngImageData(fourColours(), std::nullopt, "Only the title");
    ASSERT_TRUE(titled);
    const auto texts =
        plat::CGImageSource::createWithData(*titled)->propertiesAtIndex(0)->png.value();
    EXPECT_EQ(texts.at("Title"), "Only the title");
    EXPECT_FALSE(texts.contains("Author"));
    EXPECT_FALSE(texts.contains("Description"));
}

TEST(CGImageTolvane, JpegRoundTripIsCloseAndCarriesTheCommentOnlyForRetina) {
    for (const bool retina : {true, false}) {
        const auto jpeg = tz::tzJpegImageData(fourColours(), retina);
        ASSERT_TRUE(jpeg);
        const auto source = plat::CGImageSource::createWithData(*jpeg);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), plat::kUTTypeJPEG);
        const auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        ASSERT_EQ(tz::size(*image), tz::IntSize(2, 2));
        // JPEG has no alpha; the opaque pixels come back within its loss.
        const auto original = fourColours();
        // The clear pixel at (1, 1) is left out, since JPEG cannot carry its transparency.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
            const auto got = image->pixel(x, y), want = original->pixel(x, y);
            // Only the three colour components are allowed a loss; alpha must come back as exactly
            // 255.
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], want[i], 48) << x << ", " << y << " component " << i;
            EXPECT_EQ(got[3], 255);
        }
        const auto properties = source->propertiesAtIndex(0);
        ASSERT_TRUE(properties);
        // Without the comment the Exif section itself may be missing, which counts as having no
        // comment.
        const auto exif = properties->exif.value_or(std::map<std::string, std::string>{});
        if (retina)
            EXPECT_EQ(exif.at("UserComment"), "hithere");
        else
            EXPECT_FALSE(exif.contains("UserComment"));
    }
}

TEST(CGImageTolvane, FailedEncodingGivesNothingAndWarns) {
    testing::internal::CaptureStdout();
    // A null image makes the encoding fail without needing a damaged file.
    EXPECT_EQ(tz::tzPngImageData(nullptr, "a", "b", "c"), std::nullopt);
    EXPECT_EQ(tz::tzJpegImageData(nullptr, true), std::nullopt);
    const auto out = testing::internal::GetCapturedStdout();
    // This looks for the line somewhere in the output of both calls and does not count how often
    // it appears.
    EXPECT_THAT(out, testing::HasSubstr("Warning! Could not CGImageDestinationFinalize()\n"));
}

TEST(CGImageTolvane, WritesAPngFileThatReadsBack) {
    TemporaryFolder folder;
    const auto path = folder.path() / "four.png";
    ASSERT_TRUE(tz::writeAsPng(fourColours(), plat::URL::fileURLWithPath(path.string()), "Me",
                               "Four", "Four colours"));
    const auto source =
        plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(path.string()));
    ASSERT_TRUE(source);
    const auto image = source->createImageAtIndex(0);
    ASSERT_TRUE(image);
    // Opposite corners are enough to notice an image that was flipped or turned.
    EXPECT_EQ(image->pixel(0, 0), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(1, 1), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(source->propertiesAtIndex(0)->png->at("Title"), "Four");
}

TEST(CGImageTolvane, WritingIntoAMissingFolderFailsWithTheQuotedPath) {
    TemporaryFolder folder;
    // The parent folder is deliberately not created, so the failure comes when the destination is
    // opened, before any image is written.
    const auto path = (folder.path() / "missing" / "x.png").string();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tz::writeAsPng(fourColours(), plat::URL::fileURLWithPath(path)));
    // The whole output is compared, so a second warning would fail the test as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning! Could not create destination at \"" + path + "\"\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST(CGImageTolvane, AFailedWriteLeavesNoFile) {
    TemporaryFolder folder;
    const auto path = (folder.path() / "none.png").string();
    testing::internal::CaptureStdout();
    // Here the folder exists and the destination can be created, so the null image fails at the
    // later writing step. That step has a different warning, and no partial file may remain.
    EXPECT_FALSE(tz::writeAsPng(nullptr, plat::URL::fileURLWithPath(path)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning! Could not write image to \"" + path + "\"\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST(CGImageTolvane, CreateImageTruncatesThePixelsButNotTheRect) {
    // Filled in by the drawing callback, so the rectangle can be checked after createImage
    // returns.
    plat::CGRect seen;
    const auto image = tz::cgImage::createImage(
        {10.9, 5.2}, [&](plat::CGContext& context, const plat::CGRect& rect) {
            seen = rect;
            // The row length comes from the untruncated width: 10.9 * 4 = 43.6, cut to 43, where
            // ten whole pixels would need 40.
            EXPECT_EQ(context.bytesPerRow(), 43u);
            context.setFillColor(plat::CGColor::rgb(0, 0, 1));
            context.fill(plat::CGRect(0, 0, 1, 1)); // y up: the lower-left pixel
        });
    ASSERT_TRUE(image);
    EXPECT_EQ(tz::size(*image), tz::IntSize(10, 5));
    EXPECT_EQ(seen, plat::CGRect(0, 0, 10.9, 5.2));
    // Drawing counts y upwards but pixel() counts rows from the top, so the lower-left pixel of
    // five rows is at row 4.
    EXPECT_EQ(image->pixel(0, 4), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(image->pixel(0, 0), (Bytes{0, 0, 0, 0}));
}

TEST(CGImageTolvaneDeathTest, CreateImageWithoutPixelsStopsWithTheContextMessage) {
    const auto nothing = [](plat::CGContext&, const plat::CGRect&) {};
    // A width of zero and an infinite width both end in the context failure; the two patterns
    // check different parts of its message.
    EXPECT_DEATH(tz::cgImage::createImage({0, 10}, nothing), "Cannot create context! Try setting");
    EXPECT_DEATH(tz::cgImage::createImage({std::numeric_limits<double>::infinity(), 1}, nothing),
                 "CGBITMAP_CONTEXT_LOG_ERRORS=YES");
}

TEST(CGImageTolvane, ExtractCutsTheTileAtTheCell) {
    // 64 x 64: red holds the column, green the row.
    std::vector<tz::Pixel> pixels;
    // Every pixel stores its own position, so a tile shows exactly where it was cut. Values up to
    // 63 fit in a byte.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.emplace_back(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255);
    const auto image = tz::cgImage::fromRGBA32Bitmap(pixels, tz::IntSize(64, 64));
    // The coordinate counts tiles, column first: column 1 and row 2 of 16 by 16 tiles start at
    // pixel (16, 32), and the last pixel is (31, 47).
    const auto tile = tz::extract(*image, tz::MatrixCoordinate(1, 2), {16, 16});
    ASSERT_TRUE(tile);
    EXPECT_EQ(tz::size(*tile), tz::IntSize(16, 16));
    EXPECT_EQ(tile->pixel(0, 0), (Bytes{16, 32, 0, 255}));
    EXPECT_EQ(tile->pixel(15, 15), (Bytes{31, 47, 0, 255}));
}

TEST(CGImageTolvaneDeathTest, ExtractStopsForBadTiles) {
    const auto image = fourColours();
    EXPECT_DEATH(tz::extract(*image, tz::MatrixCoordinate(0, 0), {0, 1}), "tile size");
    // Column 5 of one-pixel tiles starts at x = 5, outside an image two pixels wide.
    EXPECT_DEATH(tz::extract(*image, tz::MatrixCoordinate(5, 0), {1, 1}), "misses the image");
}

} // namespace
