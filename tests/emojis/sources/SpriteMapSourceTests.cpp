// The sprite-map image source over the shared cache.

#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"
#include "emojis/sources/AssetSourzeSpriteMap.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/graphics/NSImage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace emojis {
namespace {

using namespace emojis::testing;
namespace fs = std::filesystem;

// Asking for the file of a single emoji must throw this one kind of error, since the images share
// a sheet. Returning normally reaches ADD_FAILURE, and an exception of another type leaves the
// function and fails the test.
void expectNoURL(const AssetSource& source, const EmojiIdentifier& eid) {
    try {
        (void)source.url(eid);
        ADD_FAILURE() << "a url for " << eid.description();
    } catch (const AssetSourceError& error) {
        EXPECT_EQ(error.kind(), AssetSourceError::Case::assetsNotStoredAsIndividualFiles);
    }
}

TEST(SpriteMapSource, ItsTextsAndFixedAnswersNeedNoFile) {
    // No file is ever written at this address, so an answer that needed the sprite map would show
    // up as a log line or a changed cache.
    ScratchFolder scratch;
    const auto url = fileURL(scratch.path() / "MoApple_72.0.png");
    // The cache is shared by the whole process and may already hold sets from other tests, so its
    // state is compared before and after instead of being expected empty.
    const auto cachedBefore = SpriteMapMruCache::si().cachedURLs();
    plat::LogCapture capture;
    const AssetSourze::SpriteMap source(url);
    EXPECT_EQ(source.code(), "sm_MoApple_72.0.png");
    EXPECT_EQ(source.info(), "SpriteMap " + url.path());
    EXPECT_EQ(source.url(), url);
    EXPECT_FALSE(source.isStoredAsIndividualFiles());
    EXPECT_TRUE(source.excessFilenames().empty());
    // The empty identifier has to fail in the same way as a real one.
    for (const auto& eid : {EmojiIdentifier({0x1F600}), EmojiIdentifier()})
        expectNoURL(source, eid);
    EXPECT_TRUE(capture.entries().empty());
    EXPECT_EQ(SpriteMapMruCache::si().cachedURLs(), cachedBefore);
}

TEST(SpriteMapSource, AnswersFromTheCachedSetsTiles) {
    ScratchFolder scratch;
    // Three tiles in one row, each 6 wide and 5 high. The unequal sides would reveal swapped width
    // and height.
    const auto url = writePlane(scratch, "MoApple_72.0.png", planeImage(3, 1, 6, 5),
                                planeTexts("3x1", someEids(3)));
    const AssetSourze::SpriteMap source(url);
    EXPECT_EQ(source.eids(), someEids(3));
    EXPECT_EQ(source.eids_set().size(), 3u);
    EXPECT_EQ(source.count(), 3);
    // 1F601 is the second of the three identifiers, so its tile must have the colour of index 1.
    const EmojiIdentifier second({0x1F601}), absent({0x1F4A9});
    EXPECT_TRUE(source.hasImage(second));
    EXPECT_FALSE(source.hasImage(absent));

    const auto image = source.image(second);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (plat::CGSize{6, 5}));
    const auto tile = source.cgImage(second);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 6u);
    // The last pixel of the 6 × 5 tile; the decoded PNG is checked at its first. A cut shifted
    // towards a neighbouring tile would give another colour at one of them.
    EXPECT_EQ(tile->pixel(5, 4), tileColor(1));
    const auto png = source.pngData(second);
    ASSERT_TRUE(png);
    const auto decoded = plat::NSImage::fromData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cgImage()->pixel(0, 0), tileColor(1));
    expectNoURL(source, second);

    // Started after the successful lookups, so just the three misses below are counted.
    plat::LogCapture capture;
    EXPECT_FALSE(source.image(absent));
    EXPECT_FALSE(source.cgImage(absent));
    EXPECT_FALSE(source.pngData(absent));
    EXPECT_EQ(revealed(capture).size(), 3u); // the map logs each miss

    // Through the eraser and an emoji type.
    const AnyAssetSource any(source);
    // The wrapper takes its count and info text from the source inside it.
    EXPECT_EQ(any.description(), "AnyAssetSource(3 eids, SpriteMap " + url.path() + ")");
    const EmojiType type(EmojiType::Code(Brand::Apple(), 72), source);
    EXPECT_EQ(type.source().count(), 3);
    EXPECT_EQ(type.source().cgImage(second)->pixel(0, 0), tileColor(1));
}

TEST(SpriteMapSource, ABrokenSetIsLoggedOnceAndAnswersAsAnEmptySource) {
    ScratchFolder scratch;
    const auto url = fileURL(scratch.path() / "MoApple_72.0.png");
    const AssetSourze::SpriteMap source(url);
    // Copied before the first question, so the checks below also show that a copy shares the
    // outcome of the one attempt to load.
    const AnyAssetSource copy(source);
    plat::LogCapture capture;
    const EmojiIdentifier eid({0x1F600});
    // Seven questions in three rounds, split between the source and its copy, make 21 calls, yet
    // the log may hold just two messages at the end.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(source.eids().empty());
        EXPECT_TRUE(copy.eids_set().empty());
        EXPECT_EQ(source.count(), 0);
        EXPECT_FALSE(copy.hasImage(eid));
        EXPECT_FALSE(source.image(eid));
        EXPECT_FALSE(copy.cgImage(eid));
        EXPECT_FALSE(source.pngData(eid));
    }
    // The set written now is not read: the source gave up on it.
    writeOnePlaneSet(scratch, "MoApple_72", someEids(3));
    // A valid set is now on disk, but neither this source nor its copy tries again; the last line
    // of the test needs a new source to see it.
    EXPECT_EQ(source.count(), 0);
    // The whole log is compared, so a second attempt to load, in the rounds or after the files
    // were written, would add lines and fail here.
    EXPECT_EQ(revealed(capture),
              (std::vector<std::string>{"texturesCount == 0",
                                        "Cannot create SpriteMap from " + url.description()}));
    EXPECT_EQ(capture.entries().back().level, plat::LogLevel::error);
    // A new source of the same URL finds it.
    EXPECT_EQ(AssetSourze::SpriteMap(url).count(), 3);
}

TEST(SpriteMapSource, ListsHandedOutStayValidWhenTheSetIsReloaded) {
    ScratchFolder scratch;
    const auto url = writeOnePlaneSet(scratch, "MoApple_72", someEids(3));
    const auto other = writeOnePlaneSet(scratch, "MoOther_72", someEids(2));
    const AssetSourze::SpriteMap source(url);
    // References, not copies: they point into the lists the source handed out, and the test reads
    // them again after the source has moved on to other lists.
    const auto& before = source.eids();
    const auto& beforeSet = source.eids_set();
    // Evicted (the shared cache keeps one set here) and rewritten with other identifiers.
    const auto threshold = SpriteMapMruCache::si().maximumNumberOfCachedSpriteMaps();
    // The limit belongs to the shared cache, so the old value is kept in threshold and put back at
    // the end for the tests that follow.
    SpriteMapMruCache::si().setMaximumNumberOfCachedSpriteMaps(1);
    // Earlier users of the shared cache may have left several sets; each load evicts one.
    const auto cached = SpriteMapMruCache::si().cachedURLs().size();
    // With three sets cached, for example, three filler loads push them out. Each filler has its
    // own name, because a set already in the cache would be answered without a load.
    for (std::size_t i = 0; i < cached; ++i)
        ASSERT_TRUE(SpriteMapMruCache::si().spriteMap(
            writeOnePlaneSet(scratch, "MoFiller" + std::to_string(i) + "_72", someEids(2))));
    // The last load before the rewrite makes sure the cache holds the other set and not the one
    // under test.
    ASSERT_TRUE(SpriteMapMruCache::si().spriteMap(other));
    writeOnePlaneSet(scratch, "MoApple_72", someEids(4, 0x1F900));
    // The next question loads the set again and finds four new identifiers, so the source has to
    // replace its lists.
    EXPECT_EQ(source.eids(), someEids(4, 0x1F900));
    EXPECT_EQ(source.eids_set().size(), 4u);
    // The old lists must still be readable with their old contents, although the source now
    // answers with new ones.
    EXPECT_EQ(before, someEids(3));
    EXPECT_EQ(beforeSet.size(), 3u);
    // Reloaded with the same identifiers, the lists are kept.
    const auto& now = source.eids();
    // Pushes the set out once more, this time without changing its files.
    ASSERT_TRUE(SpriteMapMruCache::si().spriteMap(other));
    // Compares addresses, not contents: after a reload with equal identifiers the source has to
    // hand out the very same list, so lists do not pile up with each reload.
    EXPECT_EQ(&source.eids(), &now);
    SpriteMapMruCache::si().setMaximumNumberOfCachedSpriteMaps(threshold);
}

} // namespace
} // namespace emojis
