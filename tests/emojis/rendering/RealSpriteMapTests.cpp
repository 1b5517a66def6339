// A sprite-map set written from real artwork, the 64 px Twemoji PNGs of the emoji package,
// and read back through the cache and the sprite-map source.

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/database/EmojisFile.hpp"
#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/rendering/SpriteMapPersistence.hpp"
#include "emojis/rendering/TextureAtlasPlistHelper.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/AssetSourzeSpriteMap.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace emojis {
namespace {

namespace fs = std::filesystem;

// The largest difference of any channel between two images of one size.
int largestDifference(const plat::CGImage& a, const plat::CGImage& b) {
    // Both loops run over a's size, so b must be at least as large; the test below asserts equal
    // sizes first. An image without pixels gives 0.
    int largest = 0;
    for (std::size_t y = 0; y < a.height(); ++y)
        for (std::size_t x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(int(p[c]) - int(q[c])));
        }
    return largest;
}

// Writes the set to disk, checks the PNG planes, the plist and the .emojis file, then loads the
// set again and compares it with the source PNGs. Later stages read what earlier ones wrote, so
// their order matters.
TEST(RealSpriteMap, TwemojiAt64PixelsMakesTwoPlanesThatReadBackTileForTile) {
    const fs::path folder =
        fs::path(FLOXWYN_EMOJI_ARTWORK_PACKAGES) / "emoji-datasource-twitter/img/twitter/64";
    ASSERT_TRUE(fs::is_directory(folder)) << folder << ": run scripts/setup";
    const AssetSourze::Dir dir(plat::URL::fileURLWithPath(folder.string(), true));
    const EmojiType twemoji(EmojiType::Code(Brand::Twemoji(), 64), dir);

    const EmojiInfoManager database(builtInEmojiInfos());
    std::vector<EmojiInfo3> first;
    // The size check comes first, so no image is looked up once 630 are found. A 25 x 25 plane
    // holds 625 tiles, which leaves 5 for a second plane.
    for (const auto& info : database.all())
        if (first.size() < 630 && dir.hasImage(info.emoji().eid()))
            first.push_back(info);
    ASSERT_EQ(first.size(), 630u);

    const fs::path out = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "sprite-maps" / "Twemoji_64";
    // Files of an earlier run would otherwise stay in the folder and could pass for ones written
    // now.
    fs::remove_all(out);
    ::testing::internal::CaptureStdout();
    const auto written = SpriteMapPersistence::generateAndPersistSpriteMapPngs(
        plat::URL::fileURLWithPath(out.string(), true), twemoji, 64, first, {25, 25}, true, false);
    // Fetching the text also ends the capture, so stdout works normally again from here.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "## MoTwemoji_64 Chunk[0]: 625 images\n## MoTwemoji_64 Chunk[1]: 5 images\n");
    EXPECT_EQ(written, (std::vector<std::string>{"MoTwemoji_64.0.png", "MoTwemoji_64.1.png"}));

    const fs::path atlas = out / "MoTwemoji_64.atlasc";
    struct Plane {
        const char* name;
        std::size_t width, height;
        const char* author;
    };
    // 25 tiles of 64 pixels make 1600. The 5 tiles of the second plane need a single row, so its
    // PNG is only 64 pixels high but keeps the full width, and its Author text counts that row as
    // 25x1.
    for (const Plane p : {Plane{"MoTwemoji_64.0.png", 1600, 1600, "25x25"},
                          Plane{"MoTwemoji_64.1.png", 1600, 64, "25x1"}}) {
        const auto source = plat::CGImageSource::createWithURL(
            plat::URL::fileURLWithPath((atlas / p.name).string()));
        ASSERT_TRUE(source) << p.name;
        const auto properties = source->propertiesAtIndex(0);
        EXPECT_EQ(properties->pixelWidth, p.width) << p.name;
        EXPECT_EQ(properties->pixelHeight, p.height) << p.name;
        EXPECT_EQ(properties->png->at("Author"), p.author) << p.name;
        EXPECT_EQ(properties->png->at("Title"), "Twemoji") << p.name;
    }
    const auto images = TextureAtlasPlistHelper::parsePlist(
        plat::readData(plat::URL::fileURLWithPath((atlas / "MoTwemoji_64.plist").string()),
                       std::uint64_t{1} << 30));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    // The plist gives the size of the full grid even for the second plane, whose PNG is only 64
    // pixels high.
    EXPECT_EQ((*images)[1].size, (plat::CGSize{1600, 1600}));
    EXPECT_EQ((*images)[1].subimages.size(), 5u);
    EXPECT_EQ((*images)[0].subimages[0].name, first[0].emoji().eid().filename());
    // The .emojis file lies beside the .atlasc folder, not in it. Its last entry is the 630th
    // emoji, so the input order carries through to the end of the second chunk.
    EXPECT_EQ(EmojisFile::from(plat::URL::fileURLWithPath((out / "MoTwemoji_64.1.emojis").string()))
                  .emojis()
                  .back(),
              first.back().emoji());

    // Read back: through the cache, then as an image source.
    const auto plane0 = plat::URL::fileURLWithPath((atlas / "MoTwemoji_64.0.png").string());
    SpriteMapMruCache cache;
    // The URL of plane 0 is enough to reach the whole set: the map reports 630 emojis in 2
    // textures, not just the 625 of that plane.
    const auto map = cache.spriteMap(plane0);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->code(), "Twemoji_64");
    EXPECT_EQ(map->description(), "SpriteMap(brand=Twemoji, emojis.count=630, textures.count=2)");
    const AssetSourze::SpriteMap sprites(plane0);
    EXPECT_EQ(sprites.count(), 630);
    int largest = 0;
    std::size_t compared = 0;
    for (const auto& info : first) {
        const auto& eid = info.emoji().eid();
        const auto tile = sprites.cgImage(eid);
        const auto original = dir.cgImage(eid);
        ASSERT_TRUE(tile && original) << eid.description();
        ASSERT_EQ(tz::size(*tile), tz::size(*original)) << eid.description();
        largest = std::max(largest, largestDifference(*tile, *original));
        ++compared;
    }
    EXPECT_EQ(compared, 630u);
    // Tiles may differ from their originals by one step per channel, not more. Tiles shifted by
    // one cell would show up as a far larger number.
    EXPECT_LE(largest, 1);
    EXPECT_EQ(sprites.image(first[3].emoji().eid())->size(), (plat::CGSize{64, 64}));
}

} // namespace
} // namespace emojis
