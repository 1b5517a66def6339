/*
 * Checks the source of placeholder tiles through its lists, texts, images and PNG data, and the
 * drawing of a single tile through its pixels. A source is built from emojis and a tile height;
 * its images are drawn, so no identifier has a file behind it. An identifier listed twice is kept
 * once and logged, while a height below one ends the process. The drawing tests find the lowest
 * row of yellow text, which shows how many lines of which size the code took up.
 */
#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace emojis {
namespace {

std::vector<Emoji> emojisOf(const char* text) {
    return makeEmojis(text);
}

TEST(VospelSource, ListsItsEmojisInOrderAndNamesTheFirstFive) {
    const AssetSourze::Vospel three(emojisOf("🍅,🐳,😀"), 40);
    EXPECT_EQ(three.count(), 3);
    EXPECT_EQ(three.eids(),
              (std::vector<EmojiIdentifier>{EmojiIdentifier({0x1F345}), EmojiIdentifier({0x1F433}),
                                            EmojiIdentifier({0x1F600})}));
    EXPECT_EQ(three.eids_set().size(), 3u);
    EXPECT_EQ(three.info(), "Vospel 3 emojis: 🍅, 🐳, 😀");
    EXPECT_EQ(three.code(), "vospel_3_🍅, 🐳, 😀");
    EXPECT_TRUE(three.excessFilenames().empty());

    // Both texts name at most five emojis, while the number in them counts all seven.
    const AssetSourze::Vospel seven(
        emojisOf("1️⃣,2️⃣,3️⃣,4️⃣,5️⃣,6️⃣,7️⃣"), 40);
    EXPECT_EQ(seven.count(), 7);
    EXPECT_EQ(seven.info(), "Vospel 7 emojis: 1️⃣, 2️⃣, 3️⃣, 4️⃣, 5️⃣");
    EXPECT_EQ(seven.code(), "vospel_7_1️⃣, 2️⃣, 3️⃣, 4️⃣, 5️⃣");
}

TEST(VospelSource, UnknownIdentifiersGiveNothingAndNoIdentifierHasAFile) {
    const AssetSourze::Vospel source(emojisOf("🍅"), 32);
    const EmojiIdentifier tomato({0x1F345}), whale({0x1F433});
    EXPECT_TRUE(source.hasImage(tomato));
    EXPECT_FALSE(source.hasImage(whale));
    EXPECT_EQ(source.image(whale), nullptr);
    EXPECT_EQ(source.cgImage(whale), nullptr);
    EXPECT_FALSE(source.pngData(whale));
    // The known identifier is asked for as well: url throws for it just as for the unknown one,
    // since tiles are not stored as single files.
    for (const auto& eid : {tomato, whale}) {
        try {
            (void)source.url(eid);
            // Reached only when url returns. An exception of another type is not caught here and
            // fails the test too.
            ADD_FAILURE() << "a url for " << eid.description();
        } catch (const AssetSourceError& error) {
            EXPECT_EQ(error.kind(), AssetSourceError::Case::assetsNotStoredAsIndividualFiles);
        }
    }
    const auto image = source.image(tomato);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (plat::CGSize{32, 32}));
    const auto png = source.pngData(tomato);
    ASSERT_TRUE(png);
    // Decoding the data again shows that it is a readable PNG, 32 pixels wide like the height the
    // source was given.
    const auto decoded = plat::NSImage::fromData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cgImage()->width(), 32u);
}

TEST(VospelSource, ATwiceListedIdentifierKeepsTheFirstWithOneLine) {
    plat::LogCapture capture;
    // U+2764 with and without its selector share one identifier.
    const AssetSourze::Vospel source(
        {Emoji::fromString("❤️"), Emoji::fromString("🍅"), Emoji::fromString("❤")}, 40);
    EXPECT_EQ(source.count(), 2);
    // The heart is shown with its selector, the form listed first. The bare heart at the end of
    // the list is the one dropped.
    EXPECT_EQ(source.info(), "Vospel 2 emojis: ❤️, 🍅");
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, plat::LogLevel::error);
    EXPECT_EQ(entries[0].category, "AssetSourze.Vospel");
    EXPECT_EQ(entries[0].message,
              "☢️ EID[2764] is listed twice for placeholder tiles. Keeping the first.");
}

// Each statement runs in a child process whose error output must contain the text. The zero goes
// in through the source and the -1 straight to the drawing, and each has its own message.
TEST(VospelSourceDeathTest, AHeightBelowOneStops) {
    EXPECT_DEATH(AssetSourze::Vospel(emojisOf("🍅"), 0), "no placeholder tiles of height 0");
    EXPECT_DEATH(VospelDrawing::draw(Emoji::fromString("🍅"), -1), "no tile of height -1");
}

// The channels are red, green, blue and alpha. The limits shut out the blue background, whose
// alpha is only about 204, and the blended edges of the letters.
bool isPureYellow(const std::array<std::uint8_t, 4>& p) {
    return p[0] > 235 && p[1] > 235 && p[2] < 40 && p[3] > 235;
}

// The lowest row of the top band that holds text-yellow pixels, or -1.
int lowestYellowRow(const plat::CGImage& tile) {
    // Rows are visited from the top down, so the last match is the lowest. The whole tile is
    // scanned: a test emoji must hold no such yellow of its own below the text.
    int lowest = -1;
    for (std::size_t y = 0; y < tile.height(); ++y)
        for (std::size_t x = 0; x < tile.width(); ++x)
            if (isPureYellow(tile.pixel(x, y)))
                lowest = static_cast<int>(y);
    return lowest;
}

TEST(VospelDrawing, TileIsBlueWithTheCodeInYellowFromTheTop) {
    const Emoji partying = Emoji::fromString("🥳");
    // A single scalar is still sized as four lines: 160 / 4 = 40.
    EXPECT_EQ(VospelDrawing::codeFontSize(partying, 160), 40);
    const auto tile = VospelDrawing::draw(partying, 160);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 160u);
    EXPECT_EQ(tile->height(), 160u);
    // Blue at 0.8 alpha, premultiplied, where neither the emoji nor the text reaches.
    const auto corner = tile->pixel(159, 159);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    // Full blue at 0.8 alpha is 255 * 0.8 = 204 in both channels. The tolerance of 2 leaves room
    // for rounding.
    EXPECT_NEAR(corner[2], 204, 2);
    EXPECT_NEAR(corner[3], 204, 2);
    // One line of code text at size 40: yellow only in the top 40 rows, well inside them.
    const int lowest = lowestYellowRow(*tile);
    EXPECT_GT(lowest, 20);
    EXPECT_LT(lowest, 40);
    // The emoji itself is drawn in the middle: colourful pixels, neither blue nor yellow.
    const auto middle = tile->pixel(80, 100);
    // The bare background has no red and much blue, so more red than blue means that the emoji
    // covers this pixel.
    EXPECT_GT(int(middle[0]), int(middle[2]));
}

TEST(VospelDrawing, SevenScalarsGiveSevenLinesOfSize22) {
    // A family of four: seven scalars with the joiners.
    const Emoji family = Emoji::fromString("👨‍👩‍👧‍👦");
    ASSERT_EQ(family.uint32s().size(), 7u);
    // Above four scalars the number of scalars sets the size: 160 / 7 is 22.86, cut down to 22.
    EXPECT_EQ(VospelDrawing::codeFontSize(family, 160), 22);
    const auto tile = VospelDrawing::draw(family, 160);
    const int lowest = lowestYellowRow(*tile);
    // The seventh line covers rows 132 to 153. A lowest yellow row above 142 shows that this line
    // was drawn, and one below 154 that no eighth follows.
    EXPECT_GT(lowest, 6 * 22 + 10);
    EXPECT_LT(lowest, 7 * 22);
    // Two scalars still give four-line sizing.
    EXPECT_EQ(VospelDrawing::codeFontSize(Emoji::fromString("❤️"), 160), 40);
    // 7 / 4 is cut down to 1, so a very small tile still has a usable font size.
    EXPECT_EQ(VospelDrawing::codeFontSize(Emoji::fromString("❤️"), 7), 1);
}

} // namespace
} // namespace emojis
