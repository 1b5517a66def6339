/*
 * Checks how large an image the decoders accept, and what a file is expected to cost before it is
 * decoded. encoded() makes real PNG or JPEG bytes, which go on as they are or with a header
 * altered to claim another size, and decodeEveryWay() puts them through three ways of decoding
 * that must agree. Refusing the pixels must still leave the size in the header readable. The last
 * test writes such bytes into a scratch folder and judges the result of imageDecodingBytes() with
 * one predicate for each case.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/ScratchFolder.hpp"
#include "platform/graphics/Graphics.hpp"
#include "support/DamagedImages.hpp"
#include "support/ProgressiveJpeg.hpp"

namespace plat {
namespace {

// All bytes are 255, an opaque white, which is valid premultiplied RGBA because no colour exceeds
// its alpha. The destination writes into the shared data, so the bytes are taken only after
// finalize().
std::string encoded(std::size_t width, std::size_t height, std::string_view type) {
    auto image = CGImage::fromPremultipliedRGBA(width, height,
                                                std::vector<std::uint8_t>(width * height * 4, 255));
    auto data = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(data, type, 1);
    destination->addImage(image);
    // A fatal ASSERT needs a function returning void, so a failed encoding is reported here and
    // the function still returns.
    EXPECT_TRUE(destination->finalize());
    return std::string(data->asStringView());
}

struct Decoded {
    bool image;
    bool rep;
    bool nsImage;
};

Decoded decodeEveryWay(const std::string& bytes) {
    const Data data = Data::fromString(bytes);
    auto source = CGImageSource::createWithData(data);
    // The source can be null, so it is tested before an image is asked of it.
    return {source && source->createImageAtIndex(0), NSBitmapImageRep::fromData(data) != nullptr,
            NSImage::fromData(data) != nullptr};
}

TEST(ImageDecodingLimit, RealImagesAtTheLimitDecodeAndPastItNot) {
    struct Case {
        std::size_t width, height;
        bool decodes;
    };
    // With the other side at 1, the pixel count is no larger than the long side, so the limit on a
    // side decides and not the area. Width and height are each tried one past it.
    const Case cases[] = {{kImageDecodingMaximumSide, 1, true},
                          {kImageDecodingMaximumSide + 1, 1, false},
                          {1, kImageDecodingMaximumSide + 1, false}};
    for (const auto& c : cases) {
        const Decoded d = decodeEveryWay(encoded(c.width, c.height, kUTTypePNG));
        EXPECT_EQ(d.image, c.decodes) << c.width << " x " << c.height;
        EXPECT_EQ(d.rep, c.decodes) << c.width << " x " << c.height;
        EXPECT_EQ(d.nsImage, c.decodes) << c.width << " x " << c.height;
    }
}

TEST(ImageDecodingLimit, HeadersClaimingTooMuchDecodeToNothingButKeepTheirProperties) {
    struct Case {
        std::string bytes;
        std::size_t claimedWidth;
    };
    // The real pictures stay tiny, 2 x 2 and 8 x 8. Only the header makes them large, so a refusal
    // has to come from the claimed size and not from the amount of data.
    const std::string png = encoded(2, 2, kUTTypePNG);
    const std::string jpeg = encoded(8, 8, kUTTypeJPEG);
    const Case cases[] = {
        {floxwyn::testing::pngClaiming(png, 100000, 100000), 100000},
        {floxwyn::testing::pngClaiming(png, 8001, 8000), 8001}, // 64,008,000 pixels
        {floxwyn::testing::pngClaiming(png, 16384, 16384), 16384},
        {floxwyn::testing::jpegClaiming(jpeg, 20000, 20000), 20000},
        {floxwyn::testing::jpegClaiming(jpeg, 16385, 8), 16385},
    };
    for (const auto& c : cases) {
        const Decoded d = decodeEveryWay(c.bytes);
        EXPECT_FALSE(d.image || d.rep || d.nsImage) << c.claimedWidth;
        const auto properties =
            CGImageSource::createWithData(Data::fromString(c.bytes))->propertiesAtIndex(0);
        // Fatal, because the next line dereferences the properties.
        ASSERT_TRUE(properties) << c.claimedWidth;
        EXPECT_EQ(properties->pixelWidth, c.claimedWidth);
    }
}

// What a file costs to decode and draw, told from its header: the pixels twice (the image and a
// drawing's copy) for files of 300 x 200 pixels however deep the header lies, more for a
// progressive JPEG, only the read for a header that decodes to nothing, nothing for what is not
// read at all; a FIFO is not waited on.
TEST(ImageDecodingBytes, TheHeaderTellsWhatDecodingAndDrawingHold) {
    testing::ScratchFolder scratch;
    // 240,000 bytes at four per pixel, so twicePixels expects exactly 480,000.
    const std::uint64_t pixels = 300 * 200 * 4;
    // Declared outside the block because the destination fills it and the case table reads it
    // later. The 60,000 byte comment still fits one JPEG segment, whose length field ends at
    // 65,535, and it pushes the frame header far into the file.
    auto withComment = std::make_shared<Data>();
    {
        auto destination = CGImageDestination::createWithData(withComment, kUTTypeJPEG, 1);
        CGImageProperties properties;
        properties.exif = std::map<std::string, std::string>{
            {std::string(kCGImagePropertyExifUserComment), std::string(60000, 'c')}};
        destination->addImage(
            CGImage::fromPremultipliedRGBA(300, 200, std::vector<std::uint8_t>(pixels, 255)),
            properties);
        ASSERT_TRUE(destination->finalize());
    }
    const std::string png = encoded(300, 200, kUTTypePNG);
    struct Case {
        const char* what;
        // Called in the loop, so each file is made just before it is measured.
        std::function<std::filesystem::path()> make;
        // From the file's size.
        std::function<bool(std::uint64_t bytes, std::uint64_t fileBytes)> expected;
    };
    // The name and bytes are captured by value because the maker runs after this call has returned
    // and its parameters are gone. The scratch folder outlives the table, so a reference to it is
    // enough.
    const auto file = [&](const char* name, std::string bytes) {
        return [&scratch, name, bytes] { return scratch.write(name, bytes); };
    };
    const auto twicePixels = [&](std::uint64_t bytes, std::uint64_t) {
        return bytes == 2 * pixels;
    };
    // The read counts twice as well: the text case has 20 bytes and must give 40. So must the PNG
    // cut to 20 bytes, which ends after the width and before the height.
    const auto onlyTheRead = [](std::uint64_t bytes, std::uint64_t fileBytes) {
        return bytes == 2 * fileBytes;
    };
    const auto nothing = [](std::uint64_t bytes, std::uint64_t) { return bytes == 0; };
    const Case cases[] = {
        {"a PNG", file("a.png", png), twicePixels},
        {"a JPEG", file("a.jpg", encoded(300, 200, kUTTypeJPEG)), twicePixels},
        {"a JPEG whose frame follows 60 kB of comment",
         file("c.jpg", std::string(withComment->asStringView())), twicePixels},
        {"a progressive JPEG", file("p.jpg", floxwyn::testing::progressiveJpeg(300, 200)),
         [&](std::uint64_t bytes, std::uint64_t fileBytes) {
             // A lower bound, not an exact sum: the file, 240,000 bytes of pixels and 360,000 for
             // the coefficients that a progressive JPEG holds across its scans, so at least
             // 600,000 plus the file size.
             return bytes >= fileBytes + pixels + 3 * 300 * 200 * 2;
         }},
        {"a PNG claiming 100000 x 100000",
         file("big.png", floxwyn::testing::pngClaiming(png, 100000, 100000)), onlyTheRead},
        {"a JPEG claiming 20000 x 20000",
         file("big.jpg", floxwyn::testing::jpegClaiming(encoded(8, 8, kUTTypeJPEG), 20000, 20000)),
         onlyTheRead},
        {"a PNG cut inside its header", file("cut.png", png.substr(0, 20)), onlyTheRead},
        {"text", file("text.png", "not a picture at all"), onlyTheRead},
        {"no file", [&] { return scratch.path() / "none.png"; }, nothing},
        {"a folder",
         [&] {
             std::filesystem::create_directories(scratch.path() / "folder.png");
             return scratch.path() / "folder.png";
         },
         nothing},
        {"a FIFO",
         [&] {
             ::mkfifo((scratch.path() / "fifo.png").c_str(), 0600);
             // Opening a FIFO for reading normally waits for a writer, and none ever comes here,
             // so the call has to notice the kind of file first.
             return scratch.path() / "fifo.png";
         },
         nothing},
        {"a file past the reader's limit",
         [&] {
             // Starts as a PNG that decodes and is then stretched to one byte past the limit, so
             // its size alone is the reason for the zero.
             const auto path = scratch.write("huge.png", png);
             std::filesystem::resize_file(path, kImageFileMaximumBytes + 1);
             return path;
         },
         nothing},
    };
    for (const auto& c : cases) {
        const auto path = c.make();
        std::error_code error;
        // The error_code overload does not throw for the missing file, and the size is asked only
        // of regular files. The others count as 0.
        const auto size =
            std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path) : 0;
        const auto started = std::chrono::steady_clock::now();
        const auto bytes = imageDecodingBytes(URL::fileURLWithPath(path.string(), false));
        EXPECT_TRUE(c.expected(bytes, size))
            << c.what << ": " << bytes << " for a file of " << size;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what;
    }
}

} // namespace
} // namespace plat
