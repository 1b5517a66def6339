/*
 * Checks the source that offers one strike, that is one pixel size, of an emoji font. The tests
 * build sources over a bridge made from a fixture font and compare pictures, bytes and identifiers
 * with it, directly and through AnyAssetSource. The identifier list comes from the bridge and is
 * the same for every size, so a listed emoji may have no picture in a given strike. Fonts with
 * damaged records show which failures are logged and which emojis drop out.
 */
#include "emojis/sources/AssetSourzeAppleColorEmoji.hpp"
#include "emojis/sources/FontTestSupport.hpp"

#include <gtest/gtest.h>

namespace emojis {
namespace {

using namespace emojis::testing;

// True only for this one kind of AssetSourceError. A normal return gives false, and an exception
// of another type is not caught and fails the calling test.
bool throwsNotStoredAsFiles(const AssetSource& source, const EmojiIdentifier& e) {
    try {
        (void)source.url(e);
    } catch (const AssetSourceError& error) {
        return error.kind() == AssetSourceError::Case::assetsNotStoredAsIndividualFiles;
    }
    return false;
}

TEST(AppleColorEmojiSource, OneSourcePerStrike) {
    const auto bridge = bridgeOf("fixture.ttf");
    const AssetSourze::AppleColorEmoji small(bridge, 20);
    const AssetSourze::AppleColorEmoji large(bridge, 64);
    EXPECT_EQ(small.info(), "AppleColorEmoji 20");
    EXPECT_EQ(large.code(), "ace_64");
    EXPECT_FALSE(small.isStoredAsIndividualFiles());
    // Equal although the 64-pixel strike lacks the heart: the list does not depend on the strike,
    // so callers must ask hasImage.
    EXPECT_EQ(small.eids(), large.eids());
    EXPECT_EQ(small.eids(), bridge.eids());
    EXPECT_EQ(small.eids_set(), large.eids_set());
    EXPECT_EQ(small.count(), 21);
    EXPECT_EQ(small.excessFilenames(), bridge.unhandledNames());
    EXPECT_EQ(&small.bridge().ace().sbixData(), &large.bridge().ace().sbixData())
        << "copies of the bridge share the font's bytes";

    const auto grinning = eid({0x1F600});
    EXPECT_NE(small.pngData(grinning), large.pngData(grinning));
    for (const auto* source : {&small, &large}) {
        const int ppem = static_cast<int>(source->ppem());
        const auto image = source->cgImage(grinning);
        ASSERT_TRUE(image);
        // The fixture's pictures measure a tenth of the strike size, rounded down: 2 pixels for
        // strike 20 and 6 for strike 64.
        EXPECT_EQ(image->width(), static_cast<std::size_t>(ppem / 10));
        // The fixture's colour depends on strike and glyph, so one pixel is enough to tell that
        // the right record was decoded.
        const auto p = image->pixel(0, 0);
        EXPECT_EQ((GlyphColour{p[0], p[1], p[2]}), glyphColour(ppem, fixtureGlyph("uni1F600")));
        // The division is done in integers before the conversion, so 64 gives 6.0 and not 6.4,
        // matching the pixel width.
        const double side = ppem / 10;
        EXPECT_EQ(source->image(grinning)->size(), (plat::CGSize{side, side}));
    }
    // The last strike lacks the heart.
    EXPECT_TRUE(small.hasImage(eid({0x2764})));
    EXPECT_FALSE(large.hasImage(eid({0x2764})));
    EXPECT_FALSE(large.pngData(eid({0x2764})));
    EXPECT_FALSE(large.image(eid({0x2764})));
}

TEST(AppleColorEmojiSource, ASizeTheFontLacksAnswersNoPicture) {
    // A size without a strike is accepted by the constructor. All 21 identifiers stay listed, and
    // each question about a picture gets an empty answer.
    const AssetSourze::AppleColorEmoji source(bridgeOf("fixture.ttf"), 30);
    EXPECT_EQ(source.count(), 21);
    for (const auto& e : source.eids()) {
        EXPECT_FALSE(source.hasImage(e));
        EXPECT_FALSE(source.pngData(e));
        EXPECT_FALSE(source.image(e));
        EXPECT_FALSE(source.cgImage(e));
    }
}

TEST(AppleColorEmojiSource, NoFileForAnyIdentifierThroughTheEraserToo) {
    const AssetSourze::AppleColorEmoji source(bridgeOf("fixture.ttf"), 40);
    const AnyAssetSource erased(source);
    EXPECT_EQ(erased.description(), "AnyAssetSource(21 eids, AppleColorEmoji 40)");
    // The first has a picture and the second has none; url must throw the same error for both,
    // before any question of a picture arises.
    for (const auto& e : {eid({0x1F600}), eid({0x1F9E1})}) {
        EXPECT_TRUE(throwsNotStoredAsFiles(source, e));
        EXPECT_TRUE(throwsNotStoredAsFiles(erased, e));
        EXPECT_EQ(erased.hasImage(e), source.hasImage(e));
        EXPECT_EQ(erased.pngData(e), source.pngData(e));
    }
    EXPECT_FALSE(erased.hasImage(eid({0x1F9E1})));
    EXPECT_FALSE(erased.cgImage(eid({0x1F9E1})));
}

TEST(AppleColorEmojiSource, DamagedRecords) {
    plat::LogCapture capture;
    // The record after the one that runs backwards starts four bytes early: its bytes are no
    // PNG.
    const AssetSourze::AppleColorEmoji early(bridgeOf("sbix-decreasing-offsets.ttf"), 20);
    const auto shifted = eid({0x1F44B, 0x1F3FC, 0x1F3FB});
    // The bytes are handed out as stored, without decoding, so the damage appears only when a
    // picture is asked for.
    ASSERT_TRUE(early.pngData(shifted));
    EXPECT_FALSE(early.image(shifted));
    EXPECT_FALSE(early.cgImage(shifted));
    const auto lines =
        linesOf(capture, "AssetSourze.AppleColorEmoji", plat::LogLevel::error, false);
    // One line for image and one for cgImage: the failure is logged at each request. The assertion
    // stops the test before lines[0] is read from an empty list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "☢️ The 20-pixel image of EID[1F44B 1F3FC 1F3FB] in the emoji font does "
              "not decode (" +
                  std::to_string(early.pngData(shifted)->count()) + " bytes).");
    // The dropped record was in the first strike, so its emoji is not offered at all.
    EXPECT_FALSE(early.eids_set().contains(eid({0x1F44B, 0x1F3FD})));

    // A record dropped from a later strike leaves that strike without the emoji.
    const auto bridge = bridgeOf("sbix-record-past-end.ttf");
    // Still has its record in the 40-pixel strike, so the loss stays within the 64-pixel one.
    const auto family = eid({0x1F468, 0x1F469, 0x1F467, 0x1F466});
    EXPECT_TRUE(AssetSourze::AppleColorEmoji(bridge, 40).hasImage(family));
    EXPECT_FALSE(AssetSourze::AppleColorEmoji(bridge, 64).hasImage(family));
}

TEST(AppleColorEmojiSourceDeathTest, ASizeOutsideSixteenBitsStops) {
    const auto bridge = bridgeOf("fixture.ttf");
    // 65536 is one more than sixteen bits can hold, and -1 lies below the range. Each constructor
    // runs in a child process, so the test itself goes on after the stop.
    EXPECT_DEATH(AssetSourze::AppleColorEmoji(bridge, 65536), "no strike can have 65536 pixels");
    EXPECT_DEATH(AssetSourze::AppleColorEmoji(bridge, -1), "no strike can have -1 pixels");
}

} // namespace
} // namespace emojis
