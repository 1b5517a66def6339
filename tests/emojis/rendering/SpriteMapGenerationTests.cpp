// Writing sprite-map sets: planes, their text entries, emoji lists and atlas lists, and the
// ways a generation ends early.

#include "emojis/database/EmojisFile.hpp"
#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/rendering/SpriteMapPersistence.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"
#include "emojis/rendering/TextureAtlasPlistHelper.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unordered_map>

namespace emojis {
namespace {

using namespace emojis::testing;
namespace fs = std::filesystem;
using P = SpriteMapPersistence;

// Images held in memory: identifier → PNG bytes (or none, or any bytes).
class MemorySource final : public AssetSource {
public:
    // Three states matter here. A missing key means no image; a key with nullopt or empty bytes
    // claims an image but cannot deliver it. The tests of early endings use the difference.
    std::unordered_map<EmojiIdentifier, std::optional<plat::Data>> pngs;

    std::string info() const override { return "memory"; }
    std::string code() const override { return "memory"; }
    bool isStoredAsIndividualFiles() const override { return false; }
    // This list and the set beside it stay empty. The generation gets its records as an argument
    // of its own, so the tests fill pngs and nothing else.
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(pngs.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excess_; }
    // Looks at the key alone, so it is true even when pngData then returns nullopt. That is how a
    // record gets past the skipping of imageless ones and reaches the data checks.
    bool hasImage(const EmojiIdentifier& eid) const override { return pngs.contains(eid); }
    plat::NSImageRef image(const EmojiIdentifier&) const override { return nullptr; }
    plat::CGImageRef cgImage(const EmojiIdentifier&) const override { return nullptr; }
    // Agrees with isStoredAsIndividualFiles being false: there is no file to point to.
    plat::URL url(const EmojiIdentifier&) const override {
        throw AssetSourceError::assetsNotStoredAsIndividualFiles();
    }
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override {
        const auto found = pngs.find(eid);
        return found == pngs.end() ? std::nullopt : found->second;
    }

private:
    // The getters return references, so even the empty containers have to be members and not
    // temporaries.
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> set_;
    std::vector<std::string> excess_;
};

// The emoji and its index are what the tests vary; the other values are fixed fillers.
EmojiInfo3 record(const Emoji& emoji, std::int64_t index) {
    return EmojiInfo3(emoji, EmojiInfo3::Status::fullyQualified, "test", index, {}, "g", "s");
}

// Record i stands for the scalar 0x1F600 + i, so names and identifiers can be worked out from the
// index: record 7 is 1f607. With 630 records the last is 0x1F875.
std::vector<EmojiInfo3> records(std::size_t n) {
    std::vector<EmojiInfo3> list;
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(
            record(Emoji::knownToBeNormalizedUint32s({0x1F600 + static_cast<std::uint32_t>(i)}),
                   static_cast<std::int64_t>(i)));
    return list;
}

// A side × side PNG of record i's colour.
plat::Data tilePng(std::size_t i, std::size_t side) {
    // Four bytes per pixel, all set to tileColor(i). A single pixel read back later is enough to
    // tell which record's image a tile holds.
    std::vector<std::uint8_t> pixels(side * side * 4);
    for (std::size_t p = 0; p < side * side; ++p) {
        const auto color = tileColor(i);
        std::copy(color.begin(), color.end(), pixels.begin() + p * 4);
    }
    return *tz::tzPngImageData(plat::CGImage::fromPremultipliedRGBA(side, side, pixels));
}

// The records' images at the side, in a type of the height.
std::shared_ptr<MemorySource> sourceOf(const std::vector<EmojiInfo3>& list, std::size_t side) {
    // Side and type height are separate on purpose: the side is given here, the height in typeOf.
    // Tests can then let the two disagree.
    auto source = std::make_shared<MemorySource>();
    for (std::size_t i = 0; i < list.size(); ++i)
        source->pngs[list[i].emoji().eid()] = tilePng(i, side);
    return source;
}

EmojiType typeOf(const std::shared_ptr<MemorySource>& source, std::int64_t heidth,
                 const Brand& brand = Brand::Apple()) {
    // The height is what the type claims. Nothing here compares it with the images in the source.
    return EmojiType(EmojiType::Code(brand, heidth), AnyAssetSource(source));
}

// Sorted, because a directory is listed in no fixed order and the tests compare whole lists.
// Subfolders appear by name but are not entered, and a missing folder makes the iterator throw.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// The text entries of the PNG's first image. A file without any gives an empty map, and at() then
// throws in the test that asks for a key.
Texts textsOf(const fs::path& png) {
    const auto source = plat::CGImageSource::createWithData(
        plat::Data::fromString(plat::testing::readWholeFile(png)));
    return source ? source->propertiesAtIndex(0)->png.value_or(Texts{}) : Texts{};
}

// For files the test expects to exist and to decode, since neither step is checked here.
plat::CGImageRef imageOf(const fs::path& png) {
    return plat::CGImageSource::createWithURL(fileURL(png))->createImageAtIndex(0);
}

plat::URL folderURL(const fs::path& path) {
    return plat::URL::fileURLWithPath(path.string(), true);
}

TEST(SpriteMapGeneration, SixHundredThirtyRecordsMakeAFullPlaneAndAPlaneOfFive) {
    ScratchFolder scratch;
    const auto list = records(630);
    const auto type = typeOf(sourceOf(list, 8), 8);
    ::testing::internal::CaptureStdout();
    // The grid holds 25 * 25 = 625 tiles of 8 pixels, so 630 records fill plane 0 and leave 5 for
    // plane 1. Of the two flags at the end, the first asks for an atlas list and the second turns
    // interpolation off.
    const auto written = P::generateAndPersistSpriteMapPngs(folderURL(scratch.path() / "out"), type,
                                                            8, list, {25, 25}, false, false);
    const std::string console = ::testing::internal::GetCapturedStdout();
    // The return value lists the planes' file names in order, without the emoji lists that are
    // written beside them.
    EXPECT_EQ(written, (std::vector<std::string>{"MoApple_8.0.png", "MoApple_8.1.png"}));
    EXPECT_EQ(console, "## MoApple_8 Chunk[0]: 625 images\n## MoApple_8 Chunk[1]: 5 images\n");
    const fs::path out = scratch.path() / "out";
    EXPECT_EQ(names(out), (std::vector<std::string>{"MoApple_8.0.emojis", "MoApple_8.0.png",
                                                    "MoApple_8.1.emojis", "MoApple_8.1.png"}));

    const auto plane0 = imageOf(out / "MoApple_8.0.png");
    const auto plane1 = imageOf(out / "MoApple_8.1.png");
    EXPECT_EQ(tz::size(*plane0), tz::IntSize(200, 200));
    // The last plane keeps the full width of 25 tiles but has as many rows as it needs: 5 records
    // take one row, so it is 200 × 8.
    EXPECT_EQ(tz::size(*plane1), tz::IntSize(200, 8));
    const auto texts0 = textsOf(out / "MoApple_8.0.png");
    EXPECT_EQ(texts0.at("Author"), "25x25");
    EXPECT_EQ(texts0.at("Title"), "Apple");
    EXPECT_EQ(texts0.at("Software"), "Floxwyn");
    std::vector<EmojiIdentifier> first;
    for (std::size_t i = 0; i < 625; ++i)
        first.push_back(list[i].emoji().eid());
    EXPECT_EQ(texts0.at("Description"), descriptionOf(first));
    // Author holds the plane's own grid, so the short plane says 25x1 and not the 25x25 that was
    // asked for.
    EXPECT_EQ(textsOf(out / "MoApple_8.1.png").at("Author"), "25x1");
    EXPECT_EQ(EmojisFile::from(fileURL(out / "MoApple_8.0.emojis")).elements().size(), 625u);
    EXPECT_EQ(EmojisFile::from(fileURL(out / "MoApple_8.1.emojis")).eids(),
              (std::vector<EmojiIdentifier>{list[625].emoji().eid(), list[626].emoji().eid(),
                                            list[627].emoji().eid(), list[628].emoji().eid(),
                                            list[629].emoji().eid()}));
    // Tile 26 of plane 0 and tile 4 of plane 1, in place.
    EXPECT_EQ(plane0->pixel(8 + 3, 8 + 3), tileColor(26));
    // Pixel 192 of the top row belongs to column 24, the last tile of the first row. The next
    // tile, 25, starts the second row.
    EXPECT_EQ(plane0->pixel(24 * 8, 0), tileColor(24));
    // Column 39 and row 7 are the last pixel of tile 4, so the tile is filled up to its corner.
    // Counted over both planes, that is record 625 + 4 = 629.
    EXPECT_EQ(plane1->pixel(4 * 8 + 7, 7), tileColor(629));
    // The first pixel after the five tiles. Unused places in a row stay fully transparent.
    EXPECT_EQ(plane1->pixel(5 * 8, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // The reader takes what the writer wrote.
    SpriteMapMruCache cache;
    // The URL names plane 0, but the map must hold the records of both planes: 630 identifiers,
    // with record 629 drawn from plane 1.
    const auto map = cache.spriteMap(fileURL(out / "MoApple_8.0.png"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->eids().size(), 630u);
    EXPECT_EQ(map->code(), "Apple_8");
    EXPECT_EQ(map->cgImageFor(list[629].emoji().eid())->pixel(0, 0), tileColor(629));
}

TEST(SpriteMapGeneration, RecordsWithoutAnImageAreSkippedAndTheRestCloseUp) {
    ScratchFolder scratch;
    auto list = records(6);
    const auto source = sourceOf(list, 4);
    // Records 1 and 4 lose their keys, so hasImage is false for them and they are left out without
    // an error.
    source->pngs.erase(list[1].emoji().eid());
    source->pngs.erase(list[4].emoji().eid());
    // A sequence with a joiner: its identifier has none, its list line keeps it.
    const Emoji couple = Emoji::fromString("\U0001F468\u200D\U0001F469");
    list.push_back(record(couple, 6));
    source->pngs[couple.eid()] = tilePng(6, 4);
    P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), typeOf(source, 4), 4, list,
                                       {3, 3}, false, false);
    const auto texts = textsOf(scratch.path() / "MoApple_4.0.png");
    EXPECT_EQ(texts.at("Description"),
              "\U0001F600 \U0001F602 \U0001F603 \U0001F605 \U0001F468\U0001F469");
    // Records 0, 2, 3 and 5 and the couple make five images; in rows of three they take two rows.
    EXPECT_EQ(texts.at("Author"), "3x2");
    EXPECT_EQ(EmojisFile::from(fileURL(scratch.path() / "MoApple_4.0.emojis")).emojis().back(),
              couple);
    // Pixel 4 is the start of tile 1 at 4 pixels per tile. It shows record 2 because record 1 was
    // skipped and the tiles moved up.
    EXPECT_EQ(imageOf(scratch.path() / "MoApple_4.0.png")->pixel(4, 0), tileColor(2));
}

TEST(SpriteMapGeneration, AtlasListsDescribeEveryPlaneAtTheTypesHeight) {
    ScratchFolder scratch;
    // Together with the couple there are 30 records, which a 5 × 5 grid splits into 25 and 5.
    auto list = records(29);
    const Emoji couple = Emoji::fromString("\U0001F468\u200D\U0001F469");
    list.push_back(record(couple, 29));
    auto source = sourceOf(list, 4);
    // The type claims 10 px; the images and tiles are 4 px.
    P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), typeOf(source, 10), 4, list,
                                       {5, 5}, true, false);
    EXPECT_EQ(
        names(scratch.path()),
        (std::vector<std::string>{"MoApple_4.0.emojis", "MoApple_4.1.emojis", "MoApple_4.atlasc"}));
    // With the atlas flag set, the planes and their list go into this folder, while the emoji
    // lists stay next to it.
    const fs::path atlas = scratch.path() / "MoApple_4.atlasc";
    EXPECT_EQ(names(atlas),
              (std::vector<std::string>{"MoApple_4.0.png", "MoApple_4.1.png", "MoApple_4.plist"}));
    const auto images = TextureAtlasPlistHelper::parsePlist(
        plat::readData(fileURL(atlas / "MoApple_4.plist"), std::uint64_t{1} << 30));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ((*images)[0].path, "MoApple_4.0.png");
    EXPECT_EQ((*images)[0].subimages.size(), 25u);
    // Index 7 in rows of five is column 2, row 1. At the claimed height of 10 that is the
    // rectangle at (20, 10), although the tile in the PNG lies at (8, 4).
    EXPECT_EQ(
        (*images)[0].subimages[7],
        (TextureAtlasSubimageDesc{"1f607", {}, {0, 0}, {10, 10}, {20, 10, 10, 10}, false, false}));
    // The short last plane: the full grid's size, five subimages along its top row.
    const auto& last = (*images)[1];
    EXPECT_EQ(last.size, (plat::CGSize{50, 50}));
    ASSERT_EQ(last.subimages.size(), 5u);
    EXPECT_EQ(last.subimages[4].textureRect, (plat::CGRect{40, 0, 10, 10}));
    EXPECT_EQ(last.subimages[4].name, "1f468-1f469");
    // The picture itself is cut to its one used row of 5 tiles at 4 pixels, 20 × 4, while the list
    // describes the full grid at 5 * 10 = 50.
    EXPECT_EQ(tz::size(*imageOf(atlas / "MoApple_4.1.png")), tz::IntSize(20, 4));
}

TEST(SpriteMapGeneration, TilesAreScaledToTheTileHeightWithOrWithoutInterpolation) {
    // 16 × 16 images of one-pixel black and white columns, drawn into 8 × 8 tiles.
    std::vector<std::uint8_t> stripes(16 * 16 * 4);
    // The width is even, so odd and even p fall into the same columns in each row and the stripes
    // run straight down.
    for (std::size_t p = 0; p < 16 * 16; ++p) {
        const std::uint8_t v = p % 2 ? 255 : 0;
        stripes[p * 4] = stripes[p * 4 + 1] = stripes[p * 4 + 2] = v;
        // Fully opaque, so the premultiplied colours equal the plain ones.
        stripes[p * 4 + 3] = 255;
    }
    const auto list = records(2);
    auto source = std::make_shared<MemorySource>();
    for (const auto& r : list)
        source->pngs[r.emoji().eid()] =
            *tz::tzPngImageData(plat::CGImage::fromPremultipliedRGBA(16, 16, stripes));
    for (const bool disable : {false, true}) {
        ScratchFolder scratch;
        P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), typeOf(source, 16), 8, list,
                                           {2, 1}, false, disable);
        const auto plane = imageOf(scratch.path() / "MoApple_8.0.png");
        EXPECT_EQ(tz::size(*plane), tz::IntSize(16, 8));
        // Pixel 11 is column 3 of the second tile, away from the tile's edges. At half size a
        // target pixel covers one black and one white column: interpolation mixes them into a
        // grey, without it one of the two is taken as it is.
        const auto red = plane->pixel(11, 4)[0];
        if (disable)
            EXPECT_TRUE(red == 0 || red == 255) << int(red);
        else
            EXPECT_TRUE(red > 64 && red < 192) << int(red);
    }
}

TEST(SpriteMapGeneration, ImagesOfAnotherSizeStopThePlaneAndKeepTheOnesBefore) {
    ScratchFolder scratch;
    const auto list = records(6);
    auto source = sourceOf(list, 16);
    // With four tiles per plane, records 0 to 3 form plane 0 and records 4 and 5 plane 1. The odd
    // size therefore turns up when one plane is already finished.
    source->pngs[list[5].emoji().eid()] = tilePng(5, 8);
    try {
        P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), typeOf(source, 16), 16, list,
                                           {2, 2}, false, false);
        ADD_FAILURE() << "no error";
    } catch (const P::Lrror& error) {
        EXPECT_EQ(error.text(),
                  "Not all images have the same size! IntSize(width: 16, height: 16) VS (8x8");
    }
    // Plane 0 and its list stay on disk after the error. Plane 1 leaves no file, not even for
    // record 4, whose image was fine.
    EXPECT_EQ(names(scratch.path()),
              (std::vector<std::string>{"MoApple_16.0.emojis", "MoApple_16.0.png"}));
}

TEST(SpriteMapGeneration, EachEarlyEndHasItsMessage) {
    const auto list = records(3);
    struct Case {
        const char* name;
        // Applied to a fresh source with three good images, so a case has just the one defect it
        // makes here.
        std::function<void(MemorySource&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"no record has an image", [](MemorySource& s) { s.pngs.clear(); },
         "☢️no emojis with images to create spritemap SpriteMapBasename(brand: Brand(Apple), "
         "tileHeidth: 4) (Apple_4)"},
        {"empty data", [&](MemorySource& s) { s.pngs[list[1].emoji().eid()] = plat::Data(); },
         "📮📮📮 Error: data empty for EmojiType(Apple_4) and Emoji(\U0001F601, 1f601)"},
        {"no data", [&](MemorySource& s) { s.pngs[list[1].emoji().eid()] = std::nullopt; },
         "📮📮📮 Error: data empty for EmojiType(Apple_4) and Emoji(\U0001F601, 1f601)"},
        {"data that is no PNG",
         [&](MemorySource& s) { s.pngs[list[2].emoji().eid()] = plat::Data::fromString("GIF89a"); },
         "📮📮📮 Error: data not a PNG for EmojiType(Apple_4) and Emoji(\U0001F602, 1f602)"},
        {"a truncated PNG",
         [&](MemorySource& s) {
             // The first 40 bytes still hold the PNG signature and the header chunk, 33 bytes
             // together, but break off in what follows. Checking the signature alone would let
             // this through.
             const auto png = tilePng(0, 4);
             s.pngs[list[0].emoji().eid()] =
                 plat::Data::fromString(png.asStringView().substr(0, 40));
         },
         "📮📮📮 Error: data not a PNG for EmojiType(Apple_4) and Emoji(\U0001F600, 1f600)"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        auto source = sourceOf(list, 4);
        c.change(*source);
        try {
            // The target is a subfolder that does not exist yet. Listing a missing folder throws,
            // so the last check also needs the generation to have created it before it failed.
            P::generateAndPersistSpriteMapPngs(folderURL(scratch.path() / "out"), typeOf(source, 4),
                                               4, list, {2, 2}, false, false);
            // Reached when no error was thrown; without it such a case could pass unseen.
            ADD_FAILURE() << c.name;
        } catch (const P::Lrror& error) {
            EXPECT_EQ(error.kind(), P::Lrror::Case::error);
            // The messages are compared in full, and the one for an image names the type and the
            // emoji. Empty data and no data share one text.
            EXPECT_EQ(error.text(), c.message) << c.name;
        }
        // Nothing but the folder, and the lists of planes already drawn.
        EXPECT_TRUE(names(scratch.path() / "out").empty()) << c.name;
    }
}

TEST(SpriteMapGeneration, LimitsAreRefusedBeforeAnythingIsWritten) {
    const auto list = records(4);
    const auto source = sourceOf(list, 4);
    struct Case {
        const char* name;
        std::function<void(const plat::URL&)> generate;
    };
    const Case cases[] = {
        {"a grid of no column",
         [&](const plat::URL& out) {
             // Zero columns leave no room for a tile, whatever the number of rows.
             P::generateAndPersistSpriteMapPngs(out, typeOf(source, 4), 4, list, {0, 25}, true,
                                                false);
         }},
        {"a tile height of 0",
         [&](const plat::URL& out) {
             P::generateAndPersistSpriteMapPngs(out, typeOf(source, 4), 0, list, {2, 2}, true,
                                                false);
         }},
        {"planes wider than the reader takes",
         [&](const plat::URL& out) {
             // Four tiles of 5000 pixels would make a plane 20000 pixels wide.
             P::generateAndPersistSpriteMapPngs(out, typeOf(source, 4), 5000, list, {4, 1}, true,
                                                false);
         }},
        {"a pixel size below one tile",
         [&](const plat::URL& out) {
             // A height of 3 pixels holds no row of 4-pixel tiles, though the width of 100 would
             // give 25 columns.
             P::generateAndPersistSpriteMapPngs(out, tz::IntSize(100, 3), typeOf(source, 4), 4,
                                                list, true, false);
         }},
        {"a pixel size with a tile height of 0",
         [&](const plat::URL& out) {
             // The number of cells comes from dividing the pixel size by the tile height, so zero
             // has to be refused before that.
             P::generateAndPersistSpriteMapPngs(out, tz::IntSize(100, 100), typeOf(source, 4), 0,
                                                list, true, false);
         }},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // The folder exists beforehand and must still be empty after the throw: no emoji list,
        // plane or atlas folder may be left from a refused call.
        EXPECT_THROW(c.generate(folderURL(scratch.path())), P::Lrror) << c.name;
        EXPECT_TRUE(names(scratch.path()).empty()) << c.name;
    }
}

TEST(SpriteMapGeneration, APixelSizeGivesTheNearlySquareGridOfItsCells) {
    ScratchFolder scratch;
    // The pixel size holds 40 / 4 = 10 by 20 / 4 = 5 tiles, which are 50 cells, as many as there
    // are records. Their arrangement is chosen anew: 8 columns, as 7 * 7 = 49 is too few, and 7
    // rows, as 6 * 8 = 48 is too few.
    const auto list = records(50);
    // 40 × 20 px of 4 px tiles: 50 cells, an 8 × 7 grid.
    const auto written =
        P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), tz::IntSize(40, 20),
                                           typeOf(sourceOf(list, 4), 4), 4, list, false, false);
    EXPECT_EQ(written, (std::vector<std::string>{"MoApple_4.0.png"}));
    EXPECT_EQ(textsOf(scratch.path() / "MoApple_4.0.png").at("Author"), "8x7");
    // Eight and seven tiles of 4 pixels give 32 × 28, so the plane need not fit into the 40 × 20
    // that was passed in.
    EXPECT_EQ(tz::size(*imageOf(scratch.path() / "MoApple_4.0.png")), tz::IntSize(32, 28));
}

TEST(SpriteMapGeneration, APlaneThatCannotBeWrittenEndsTheGeneration) {
    ScratchFolder scratch;
    const auto list = records(2);
    // A folder with the plane's name stands in the way, so no file can be written there.
    fs::create_directories(scratch.path() / "MoApple_4.0.png");
    try {
        P::generateAndPersistSpriteMapPngs(folderURL(scratch.path()), typeOf(sourceOf(list, 4), 4),
                                           4, list, {2, 2}, false, false);
        ADD_FAILURE() << "no error";
    } catch (const P::Lrror& error) {
        // The error carries the full URL of the plane, so the expected text is built from the
        // scratch folder's path.
        EXPECT_EQ(error.text(), "Cant create image destination " +
                                    fileURL(scratch.path() / "MoApple_4.0.png").description());
    }
    // The write's own errors pass through: an emoji list, an atlas list in the way.
    for (const char* blocked : {"MoApple_4.0.emojis", "MoApple_4.atlasc/MoApple_4.plist"}) {
        ScratchFolder other;
        // A folder is put where a file should go. For the plist this also creates the .atlasc
        // folder around it, which does not hinder the generation; the folder named like the list
        // does.
        fs::create_directories(other.path() / blocked);
        // The atlas flag is on, or the plist would not be written and the second case would not
        // fail. Here plat::FileError is expected, not the generation's own error type as for a
        // plane.
        EXPECT_THROW(P::generateAndPersistSpriteMapPngs(folderURL(other.path()),
                                                        typeOf(sourceOf(list, 4), 4), 4, list,
                                                        {2, 2}, true, false),
                     plat::FileError)
            << blocked;
    }
}

} // namespace
} // namespace emojis
