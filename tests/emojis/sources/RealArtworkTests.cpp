// The artwork the build lays out into the saver bundle, read through the image-directory source.

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/graphics/CGContext.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace emojis {
namespace {

using AssetSourze::Dir;
namespace fs = std::filesystem;

// Both paths are compiled in by the build, so these tests need the laid-out assets and the
// installed packages to exist on disk.
const fs::path assets = FLOXWYN_EMOJI_ASSETS;
const fs::path packages = FLOXWYN_EMOJI_ARTWORK_PACKAGES;

// Built on the first call and then shared, so the references its callers take stay valid until the
// program ends.
const EmojiInfoManager& database() {
    static const EmojiInfoManager manager(builtInEmojiInfos());
    return manager;
}

plat::URL folder(const fs::path& path) {
    return plat::URL::fileURLWithPath(path.string(), true);
}

// The identifiers whose image does not decode to a square of the side, on all cores.
std::vector<std::string> notDecodingTo(const AssetSource& source, std::size_t side) {
    const auto& eids = source.eids();
    // One slot per identifier, created before the threads start. A thread writes just the slot
    // whose index it claimed, so the vector needs no lock and must not be resized while they run.
    std::vector<std::string> bad(eids.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the number is not known; max then still starts one
    // thread.
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        pool.emplace_back([&] {
            // The shared counter hands each index to a single thread. With three identifiers the
            // threads claim 0, 1 and 2 between them, and a thread that draws 3 or more stops.
            for (std::size_t i = next++; i < eids.size(); i = next++) {
                const auto image = source.cgImage(eids[i]);
                if (!image || image->width() != side || image->height() != side)
                    bad[i] = eids[i].description();
            }
        });
    // The threads hold references to the local variables, so all must have finished before bad is
    // read and the function returns.
    for (auto& thread : pool)
        thread.join();
    // An empty slot stands for an image that passed. Removing these leaves the failures in the
    // order of eids(), whichever thread found them.
    std::erase(bad, std::string());
    return bad;
}

TEST(RealArtwork, EveryBrandFolderHoldsEveryDatabaseEmojiAtItsHeight) {
    struct Case {
        const char* brand;
        int heidth;
    };
    for (const Case c : {Case{"Twemoji", 160}, Case{"NotoEmoji", 64}}) {
        const fs::path brandFolder = assets / c.brand;
        const Dir dir(folder(brandFolder / std::to_string(c.heidth)));
        EXPECT_EQ(dir.count(), 3360) << c.brand;
        // The two lists are compared element by element, so a copy of the database's identifiers
        // is sorted first to match the ascending order expected from the folder.
        EXPECT_EQ(dir.eids(), [] {
            auto all = database().eids();
            std::sort(all.begin(), all.end());
            return all;
        }()) << c.brand;
        EXPECT_EQ(dir.parsingData().filenameHandler.constructionRule,
                  Dir::FilenameConstructionRule::regular);
        // Every row spelled with a selector or joiner is laid out under that spelling.
        const auto spelled =
            std::count_if(database().all().begin(), database().all().end(),
                          [](const EmojiInfo3& row) { return !row.emoji().isNormalized(); });
        // The text splits the total in two: rows whose identifier is already normalized, and rows
        // that need their own spelling kept beside it. The two numbers must add up to 3360.
        EXPECT_EQ(dir.parsingData().description(),
                  "DirSourceParsingData(" + std::to_string(3360 - spelled) + " eids + " +
                      std::to_string(spelled) + " eid2uintStructs = 3360 total)")
            << c.brand;
        EXPECT_TRUE(dir.excessFilenames().empty()) << c.brand;
        EXPECT_TRUE(fs::is_regular_file(brandFolder / "LICENSE.txt")) << c.brand;
        // Comparing with an empty list, instead of checking a count, makes a failure print the
        // identifiers concerned.
        EXPECT_EQ(notDecodingTo(dir, static_cast<std::size_t>(c.heidth)),
                  std::vector<std::string>())
            << c.brand;
    }
}

// Compares the laid-out Noto folder with the package it came from. The walk follows the laid-out
// identifiers, so further images in the package do not matter.
TEST(RealArtwork, ThePackagesOwnPaddedNamesFindEveryImageUnchanged) {
    const Dir laidOut(folder(assets / "NotoEmoji/64"));
    const Dir package(folder(packages / "emoji-datasource-google/img/google/64"));
    EXPECT_EQ(package.parsingData().filenameHandler.constructionRule,
              Dir::FilenameConstructionRule::regular);
    std::vector<std::string> missing, changed;
    for (const auto& eid : laidOut.eids()) {
        if (!package.hasImage(eid)) {
            missing.push_back(eid.description());
            // Without an image in the package there are no bytes to compare, so the identifier is
            // reported as missing and not as changed too.
            continue;
        }
        if (package.pngData(eid) != laidOut.pngData(eid))
            changed.push_back(eid.description());
    }
    EXPECT_EQ(missing, std::vector<std::string>());
    EXPECT_EQ(changed, std::vector<std::string>());
    // The lookup uses the bare value A9, yet the path must carry the package's own spelling, with
    // leading zeros and the selector.
    EXPECT_EQ(fs::path(package.url(EmojiIdentifier({0xA9})).path()).filename(), "00a9-fe0f.png");
}

TEST(RealArtwork, RenderedTilesHaveTransparentCornersAndAreCentred) {
    const Dir twemoji(folder(assets / "Twemoji/160"));
    // Drawings that are symmetric in their SVG: a face, a keycap, a flag, a red circle.
    for (const std::vector<std::uint32_t>& values :
         {std::vector<std::uint32_t>{0x1F600}, {0x23, 0x20E3}, {0x1F1E9, 0x1F1EA}, {0x1F534}}) {
        // The values are given without selectors. The keycap is just 23 20E3, for example, and
        // still has to find its image.
        const EmojiIdentifier eid(values);
        const auto tile = twemoji.cgImage(eid);
        ASSERT_TRUE(tile) << eid.description();
        for (auto [x, y] :
             {std::pair<std::size_t, std::size_t>{0, 0}, {159, 0}, {0, 159}, {159, 159}})
            EXPECT_EQ(tile->pixel(x, y)[3], 0) << eid.description() << " at " << x << "," << y;
        EXPECT_EQ(tile->pixel(80, 80)[3], 255) << eid.description();
        // The drawn extent lies in the square with equal margins each way.
        std::size_t left = 160, right = 0, top = 160, bottom = 0;
        // left and top start past the last pixel and right and bottom at 0, so the first drawn
        // pixel sets all four. Alpha of 128 or less is skipped, which keeps faint smoothed edges
        // out of the extent.
        for (std::size_t y = 0; y < 160; ++y)
            for (std::size_t x = 0; x < 160; ++x)
                if (tile->pixel(x, y)[3] > 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Columns 5 to 154, for example, give margins of 5 and 159 - 154 = 5. An empty tile would
        // compare 160 with 159 and stay within the tolerance, so the check of the centre pixel
        // above is needed as well.
        EXPECT_NEAR(double(left), double(159 - right), 3.0) << eid.description();
        EXPECT_NEAR(double(top), double(159 - bottom), 3.0) << eid.description();
    }
}

// Draws the ten built-in placeholders from each source, one row each, for a person to look at.
TEST(RealArtwork, WritesTheFallbackEmojisFromEverySource) {
    const EmojiType twemoji(EmojiType::Code(Brand::Twemoji(), 160),
                            Dir(folder(assets / "Twemoji/160")));
    const EmojiType noto(EmojiType::Code(Brand::NotoEmoji(), 64),
                         Dir(folder(assets / "NotoEmoji/64")));
    // The placeholder source decides the columns: its identifiers are looked up in all three
    // sources.
    const EmojiType& vospel = EmojiType::Fallback_160();
    const auto& eids = vospel.source().eids();
    const double cell = 160;
    const auto sheet = tz::cgImage::createImage(
        plat::CGSize{cell * eids.size(), cell * 3}, [&](plat::CGContext& ctx, const plat::CGRect&) {
            ctx.setFillColor(plat::CGColor::rgb(0.93, 0.93, 0.93));
            ctx.fill(plat::CGRect(0, 0, cell * eids.size(), cell * 3));
            const EmojiType* rows[] = {&twemoji, &noto, &vospel};
            for (std::size_t row = 0; row < 3; ++row)
                for (std::size_t i = 0; i < eids.size(); ++i) {
                    const auto image = rows[row]->source().cgImage(eids[i]);
                    // The assertion returns from the drawing function alone. The test itself goes
                    // on, already marked as failed, and still writes the sheet as far as it was
                    // drawn.
                    ASSERT_TRUE(image) << rows[row]->description() << " " << eids[i].description();
                    // y falls as the row number grows: 320 for Twemoji, 160 for Noto and 0 for the
                    // placeholders. The cell size is the same for all, so the 64-pixel Noto images
                    // are scaled up to 160.
                    ctx.draw(*image, plat::CGRect(cell * i, cell * (2 - row), cell, cell));
                }
        });
    const fs::path out = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "fallback-emojis.png";
    fs::create_directories(out.parent_path());
    ASSERT_TRUE(tz::writeAsPng(sheet, plat::URL::fileURLWithPath(out.string())));
    // Ten placeholders of 160 pixels make the width, three rows of 160 the height.
    EXPECT_EQ(sheet->width(), 1600u);
    EXPECT_EQ(sheet->height(), 480u);
}

} // namespace
} // namespace emojis
