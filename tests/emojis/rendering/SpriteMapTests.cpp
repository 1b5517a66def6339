// Sprite maps in memory: the naming scheme, planes and their tiles, combined maps.

#include "emojis/rendering/SpriteMap.hpp"
#include "emojis/rendering/SpriteMapBasename.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"
#include "tolvane/console/StringRegex.hpp"

#include <gtest/gtest.h>

namespace emojis {
namespace {

using namespace emojis::testing;

// Builds textures and maps straight from images in memory, without files or a cache, and checks
// them from the naming scheme through single planes to combined maps. Each tile has its own
// colour, so reading one pixel tells which tile was cut. Broken preconditions, such as a map
// without planes, end the program and are checked as death tests, while a failed lookup only logs
// a notice and returns nothing.
TEST(SpriteMapBasename, NamesAndThePlaneZeroPattern) {
    const SpriteMapBasename apple(Brand::Apple(), 160);
    EXPECT_EQ(apple.value(), "MoApple_160");
    EXPECT_EQ(apple.description(), "SpriteMapBasename(brand: Brand(Apple), tileHeidth: 160)");
    EXPECT_EQ(SpriteMapBasename::SuffixFirstPlane, ".0.png");
    EXPECT_EQ(SpriteMapBasename::RegEx.size(), 23u);

    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> groups;
    };
    // The brand may itself contain an underscore: Noto_Emoji_72 splits at the last one. The
    // refused names show that the plane must be 0, the dots are literal and the underscore before
    // the size is required.
    const Case cases[] = {
        {"MoApple_160.0.png", std::vector<std::string>{"Apple", "160"}},
        {"MoTwemoji_64.0.png", std::vector<std::string>{"Twemoji", "64"}},
        {"MoNoto_Emoji_72.0.png", std::vector<std::string>{"Noto_Emoji", "72"}},
        {"MoApple_160.1.png", std::nullopt},
        {"MoApple_160x0xpng", std::nullopt},
        {"MoApple-160.0.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::tzMatch(c.name, SpriteMapBasename::RegEx, 2), c.groups) << c.name;
}

TEST(SpriteMapTexture, TileSizesDropTheRemainder) {
    struct Case {
        std::size_t extraWidth;
        plat::CGSize emojiSize;
    };
    // With 10 extra columns the width is 4010, and 4010 / 25 drops to 160. The image keeps its
    // full width; only the tile size ignores the rest.
    for (const Case c : {Case{0, {160, 160}}, Case{10, {160, 160}}}) {
        const SpriteMapTexture plane(planeImage(25, 25, 160, 160, c.extraWidth), {25, 25},
                                     someEids(625), "Apple");
        EXPECT_EQ(plane.emojiSize(), c.emojiSize) << c.extraWidth;
        EXPECT_EQ(plane.image()->width(), 4000 + c.extraWidth);
    }
}

TEST(SpriteMapTexture, TilesAreCutRowByRowFromTheTopLeftAndSharePixels) {
    // Red alone would repeat after 256 tiles. Green tells them apart: tile 624 has red 112 and
    // green 2.
    const auto image = planeImage(25, 25, 160, 160);
    const SpriteMapTexture plane(image, {25, 25}, someEids(625), "Apple");
    struct Case {
        std::int64_t tile;
        std::size_t x, y; // the tile's top-left pixel in the plane
    };
    // Index 26 is one full row of 25 plus 1, so row 1, column 1, at pixel 160, 160. Index 624 is
    // the last cell, at 24 * 160 = 3840 both ways.
    for (const Case c :
         {Case{0, 0, 0}, Case{24, 3840, 0}, Case{26, 160, 160}, Case{624, 3840, 3840}}) {
        const auto tile = plane.cg(plane.matrixSize().coordinateForIndex(c.tile));
        ASSERT_TRUE(tile) << c.tile;
        EXPECT_EQ(tile->width(), 160u);
        EXPECT_EQ(tile->height(), 160u);
        EXPECT_EQ(tile->pixel(0, 0), tileColor(static_cast<std::size_t>(c.tile))) << c.tile;
        EXPECT_EQ(tile->pixel(159, 159), tileColor(static_cast<std::size_t>(c.tile)));
        // No copy: the tile's rows are the plane's own.
        EXPECT_EQ(tile->row(0), image->row(c.y) + c.x * 4) << c.tile;
    }
    // Valid coordinates run from 0 to 24, so both of these give no tile.
    EXPECT_FALSE(plane.cg({0, 25}));
    EXPECT_FALSE(plane.cg({-1, 0}));
}

TEST(SpriteMapTexture, IdentifiersThatAreNotNormalisedStopTheProgram) {
    // The banned code point is the second one of the second identifier, so a check of only the
    // first identifier, or only the first code point, would miss it.
    for (const std::uint32_t banned : {0xFE0Eu, 0xFE0Fu, 0x200Du})
        EXPECT_DEATH(SpriteMapTexture(
                         planeImage(2, 1, 4, 4), {2, 1},
                         {EmojiIdentifier({0x1F600}), EmojiIdentifier({0x2764, banned})}, "Apple"),
                     "not all are normalized");
}

TEST(SpriteMap, AMapOfNoPlaneOrAPlaneOfNoCellStopsTheProgram) {
    EXPECT_DEATH(SpriteMap({}), "at least one plane");
    EXPECT_DEATH(SpriteMapTexture(planeImage(2, 1, 4, 4), {0, 1}, {}, "Apple"), "at least 1 x 1");
}

TEST(SpriteMap, PlanesCombineWithTheLastOccurrenceWinning) {
    // Plane 0: 625 identifiers; plane 1: 10, its third also in plane 0.
    auto second = someEids(10, 0x1F900);
    // Becomes U+1F607, the eighth identifier of plane 0. The ranges do not otherwise meet, as
    // plane 0 ends at U+1F870, so this is the single duplicate.
    second[2] = EmojiIdentifier({0x1F600 + 7});
    const SpriteMap map(
        {SpriteMapTexture(planeImage(25, 25, 8, 8), {25, 25}, someEids(625), "Apple"),
         SpriteMapTexture(planeImage(25, 1, 8, 8), {25, 1}, second, "Other")});
    // The list keeps duplicates: 625 + 10. The tables are keyed by identifier and hold 634, the
    // count given in the description.
    EXPECT_EQ(map.eids().size(), 635u);
    EXPECT_EQ(map.eids()[625], EmojiIdentifier({0x1F900}));
    EXPECT_EQ(map.eid2textureIndexPaths().at(EmojiIdentifier({0x1F900})),
              (SpriteMap::TextureIndexPath{1, 0}));
    // An absolute position counts on across planes: 625 from plane 0, plus index 0 in plane 1.
    EXPECT_EQ(map.eid2absolutePosition().at(EmojiIdentifier({0x1F900})), 625);
    EXPECT_EQ(map.eid2absolutePosition().at(EmojiIdentifier({0x1F600 + 624})), 624);

    const EmojiIdentifier twice({0x1F600 + 7});
    EXPECT_EQ(std::count(map.eids().begin(), map.eids().end(), twice), 2);
    // The identifier is at index 7 of plane 0 and index 2 of plane 1. The later one replaces the
    // earlier in both tables, so its position is 625 + 2 = 627.
    EXPECT_EQ(map.eid2textureIndexPaths().at(twice), (SpriteMap::TextureIndexPath{1, 2}));
    EXPECT_EQ(map.eid2absolutePosition().at(twice), 627);
    EXPECT_EQ(map.cgImageFor(twice)->pixel(0, 0), tileColor(2)); // plane 1's tile
    EXPECT_EQ(map.description(), "SpriteMap(brand=Apple, emojis.count=634, textures.count=2)");
    EXPECT_EQ(map.brandName(), "Apple");
    EXPECT_EQ(map.code(), "Apple_8");
    EXPECT_EQ(map.emojiSize(), (plat::CGSize{8, 8}));
}

TEST(SpriteMap, TheCodeTakesPlaneZerosTileWidth) {
    // Tiles of 160 x 2 make width and height impossible to confuse in the code.
    const SpriteMap map(
        {SpriteMapTexture(planeImage(25, 1, 160, 2), {25, 1}, someEids(1), "Apple")});
    EXPECT_EQ(map.code(), "Apple_160");
    EXPECT_EQ(map.emojiSize(), (plat::CGSize{160, 2}));
}

TEST(SpriteMap, LookupsMissingOrOutsideThePlaneLogAndGiveNothing) {
    // 4 identifiers on a 2 x 1 grid: the last two have no tile in the image.
    const SpriteMap map({SpriteMapTexture(planeImage(2, 1, 4, 4), {2, 1}, someEids(4), "Apple")});
    // A plane without identifiers is valid; each lookup in it fails.
    const SpriteMap empty({SpriteMapTexture(planeImage(2, 2, 4, 4), {2, 2}, {}, "Apple")});
    // Started after both maps are built, so it records the lookups alone.
    plat::LogCapture capture;
    EXPECT_TRUE(map.cgImageFor(EmojiIdentifier({0x1F601})));
    // Index 2 on a grid of 2 columns falls in row 1, but the image has only row 0. The identifier
    // is still in the tables, so contains() says yes although there is no tile.
    EXPECT_FALSE(map.cgImageFor(EmojiIdentifier({0x1F602})));
    EXPECT_TRUE(map.contains(EmojiIdentifier({0x1F602})));
    EXPECT_FALSE(empty.cgImageFor(EmojiIdentifier({0x1F600})));
    EXPECT_FALSE(empty.nsImageFor(EmojiIdentifier({0x1F600})));
    EXPECT_FALSE(empty.contains(EmojiIdentifier({0x1F600})));
    EXPECT_TRUE(empty.eid2textureIndexPaths().empty());
    // Three lines from three failed lookups: nsImageFor() logs the same line as cgImageFor(), and
    // contains() logs nothing.
    EXPECT_EQ(revealed(capture),
              (std::vector<std::string>{
                  "Eid [1F602] lies outside its plane in spritemap SpriteMap(brand=Apple, "
                  "emojis.count=4, textures.count=1)",
                  "Eid [1F600] not found in spritemap SpriteMap(brand=Apple, emojis.count=0, "
                  "textures.count=1)",
                  "Eid [1F600] not found in spritemap SpriteMap(brand=Apple, emojis.count=0, "
                  "textures.count=1)"}));
    for (const auto& entry : capture.entries()) {
        EXPECT_EQ(entry.level, plat::LogLevel::notice);
        EXPECT_EQ(entry.category, "SpriteMap");
    }
}

TEST(SpriteMap, AnImageOfATileMeasuresItsPixelsInPoints) {
    const SpriteMap map({SpriteMapTexture(planeImage(3, 2, 6, 5), {3, 2}, someEids(6), "Apple")});
    // U+1F604 is tile 4, in row 1, column 1 of the 3 x 2 grid. One pixel counts as one point, so
    // the size is 6 x 5.
    const auto image = map.nsImageFor(EmojiIdentifier({0x1F604}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (plat::CGSize{6, 5}));
    EXPECT_EQ(image->cgImage()->pixel(2, 2), tileColor(4));
}

TEST(SpriteMap, CopiesShareTheirTables) {
    const SpriteMap map({SpriteMapTexture(planeImage(2, 1, 4, 4), {2, 1}, someEids(2), "Apple")});
    const SpriteMap copy = map;
    // Equal addresses mean that a copy refers to the same lists and tables instead of duplicating
    // them.
    EXPECT_EQ(&copy.eids(), &map.eids());
    EXPECT_EQ(&copy.textures(), &map.textures());
    EXPECT_EQ(&copy.eid2textureIndexPaths(), &map.eid2textureIndexPaths());
}

} // namespace
} // namespace emojis
