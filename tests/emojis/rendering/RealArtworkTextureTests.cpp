// The bundle's real artwork through the texture manager: slices of the laid-out Twemoji and
// Noto folders, built and read back from the disk cache. With FLOXWYN_IMAGE_SAMPLES=<folder>
// the slices are also left there as one sheet per brand, to look at.

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include "TextureTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace emojis {
namespace {

using testing::sameBundle;
using testing::slicesOf;
namespace fs = std::filesystem;

// Every 28th fully-qualified identifier of the database: 120 from every group.
std::vector<EmojiIdentifier> spreadOfTheDatabase() {
    std::vector<EmojiIdentifier> all;
    for (const auto& info : builtInEmojiInfos())
        if (info.status() == EmojiInfo3::Status::fullyQualified)
            all.push_back(info.emoji().eid());
    std::vector<EmojiIdentifier> spread;
    for (std::size_t i = 0; i < all.size(); i += 28)
        spread.push_back(all[i]);
    return spread;
}

// The slices side by side, twelve a row.
void writeSheet(const std::vector<std::vector<std::uint8_t>>& slices, const std::string& name) {
    const char* dir = std::getenv("FLOXWYN_IMAGE_SAMPLES");
    if (!dir)
        return;
    fs::create_directories(dir);
    const std::size_t columns = 12, rows = (slices.size() + columns - 1) / columns;
    const std::size_t width = columns * 160;
    std::vector<std::uint8_t> sheet(width * rows * 160 * 4, 0);
    for (std::size_t i = 0; i < slices.size(); ++i)
        for (std::size_t y = 0; y < 160; ++y)
            std::copy_n(slices[i].data() + y * 640, 640,
                        sheet.data() + ((i / columns) * 160 + y) * width * 4 + (i % columns) * 640);
    const auto image = plat::CGImage::fromPremultipliedRGBA(width, rows * 160, std::move(sheet));
    const auto png = tz::tzPngImageData(image);
    ASSERT_TRUE(png);
    std::ofstream(fs::path(dir) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
}

std::uint8_t alphaAt(const std::vector<std::uint8_t>& slice, std::size_t x, std::size_t y) {
    return slice[(y * 160 + x) * 4 + 3];
}

class RealArtworkTextures : public testing::TextureCacheFixture {};

TEST_F(RealArtworkTextures, EveryBrandFolderFillsItsSlicesAndComesBackFromTheCache) {
    const auto list = spreadOfTheDatabase();
    ASSERT_EQ(list.size(), 120u);
    for (const std::string brandName : {"Twemoji", "NotoEmoji"}) {
        const Brand brand(brandName);
        const int heidth = brandName == "Twemoji" ? 160 : 64;
        const AnyAssetSource source(AssetSourze::Dir(plat::URL::fileURLWithPath(
            std::string(FLOXWYN_EMOJI_ASSETS) + "/" + brandName + "/" + std::to_string(heidth),
            true)));
        const auto built = manager(configuration(list), {{brand, source}})->textureBundle(brand);
        EXPECT_TRUE(built->eids_missing().empty()) << brandName;
        const auto slices = slicesOf(built->metalTextures());
        ASSERT_EQ(slices.size(), list.size());
        std::size_t clearCorners = 0;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            std::size_t opaque = 0;
            for (std::size_t y = 0; y < 160; ++y)
                for (std::size_t x = 0; x < 160; ++x)
                    opaque += alphaAt(slices[i], x, y) == 255;
            EXPECT_GT(opaque, 100u) << brandName << " " << list[i].description();
            clearCorners += alphaAt(slices[i], 0, 0) == 0 && alphaAt(slices[i], 159, 159) == 0;
        }
        // Round artwork leaves the corners clear, nearly always.
        EXPECT_GT(clearCorners, 100u) << brandName;
        // The face of the first slice reaches close to every edge: the image fills the slice
        // whatever its own size.
        std::size_t left = 160, right = 0, top = 160, bottom = 0;
        for (std::size_t y = 0; y < 160; ++y)
            for (std::size_t x = 0; x < 160; ++x)
                if (alphaAt(slices[0], x, y) == 255) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_LE(left, 20u) << brandName;
        EXPECT_GE(right, 140u) << brandName;
        EXPECT_LE(top, 20u) << brandName;
        EXPECT_GE(bottom, 140u) << brandName;
        const auto read = manager(configuration(list), {{brand, source}})->textureBundle(brand);
        EXPECT_TRUE(sameBundle(*built, *read)) << brandName;
        writeSheet(slices, "textures-" + brandName + ".png");
    }
}

} // namespace
} // namespace emojis
