#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Graphics.hpp"
#include "support/DamagedImages.hpp"

namespace plat {
namespace {

std::string encoded(std::size_t width, std::size_t height, std::string_view type) {
    auto image = CGImage::fromPremultipliedRGBA(width, height,
                                                std::vector<std::uint8_t>(width * height * 4, 255));
    auto data = std::make_shared<Data>();
    auto destination = CGImageDestination::createWithData(data, type, 1);
    destination->addImage(image);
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
    return {source && source->createImageAtIndex(0), NSBitmapImageRep::fromData(data) != nullptr,
            NSImage::fromData(data) != nullptr};
}

TEST(ImageDecodingLimit, RealImagesAtTheLimitDecodeAndPastItNot) {
    struct Case {
        std::size_t width, height;
        bool decodes;
    };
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
        ASSERT_TRUE(properties) << c.claimedWidth;
        EXPECT_EQ(properties->pixelWidth, c.claimedWidth);
    }
}

} // namespace
} // namespace plat
