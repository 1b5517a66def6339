// The keycap-letter source, the text-to-keycap transformer and the universal placeholder; the
// contact sheets of every keycap in every theme and of the placeholder, for looking at.

#include "emojis/feskcode/FeskCodeAssetsSource.hpp"
#include "emojis/feskcode/KeycapedEmojiIdentifiersTransformer.hpp"
#include "emojis/feskcode/UniversalPlaceholder.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <unordered_set>

namespace emojis {
namespace {

namespace fs = std::filesystem;

// Builds the identifier of a keycap from the character's code and U+20E3, the combining enclosing
// keycap. keycap('#') is {0x23, 0x20E3}, so expected values are spelled out without going through
// the text parser.
EmojiIdentifier keycap(std::uint32_t v) {
    return EmojiIdentifier({v, 0x20E3});
}

TEST(FeskCodeSource, HoldsTheTableInIdentifierOrder) {
    const FeskCodeAssetsSource source(160, "blue");
    // The table is the tab, the 95 characters from space to "~" and thirteen letters beyond ASCII:
    // 1 + 95 + 13 = 109. The check is fatal because front() and back() below need a list that is
    // not empty.
    ASSERT_EQ(source.count(), 109);
    EXPECT_EQ(source.eids().front(), keycap(0x09));
    EXPECT_EQ(source.eids().back(), keycap(0xFC));
    EXPECT_TRUE(std::is_sorted(source.eids().begin(), source.eids().end()));
    // A set as large as the list shows that no identifier occurs twice in the table.
    EXPECT_EQ(source.eids_set().size(), 109u);
    EXPECT_EQ(source.info(), "FeskCode blue 160");
    EXPECT_EQ(source.code(), "fc_blue_160");
    EXPECT_FALSE(source.isStoredAsIndividualFiles());
    EXPECT_TRUE(source.excessFilenames().empty());
    // The keycap emoji of "#" shares the identifier: U+FE0F is never part of one.
    EXPECT_TRUE(source.hasImage(Emoji::fromString("#️⃣").eid()));
    EXPECT_TRUE(source.hasImage(keycap('#')));
    // a and A show the same capital under different identifiers.
    EXPECT_EQ(source.eid2keycapEntry().at(keycap('a')).letter, "A");
    EXPECT_EQ(source.eid2keycapEntry().at(keycap('A')).letter, "A");
    EXPECT_NE(keycap('a'), keycap('A'));
    // Letters of the accepted range the table lacks.
    EXPECT_FALSE(source.hasImage(keycap(0xE8)));
    // For an identifier the table lacks, the picture lookups give null or an empty result and do
    // not throw.
    EXPECT_EQ(source.cgImage(keycap(0xE8)), nullptr);
    EXPECT_EQ(source.image(keycap(0xE8)), nullptr);
    EXPECT_FALSE(source.pngData(keycap(0xE8)));
    // The bare letter without U+20E3 is another identifier, so it finds no keycap.
    EXPECT_FALSE(source.hasImage(EmojiIdentifier({'A'})));
}

TEST(FeskCodeSource, TheOffsetsOfTheTable) {
    // Pairs of a character and the offset its table entry must carry. "ô" with 0 beside "ö" with 3
    // shows that an accent alone does not bring an offset.
    const std::vector<std::pair<std::string, double>> offsets{
        {"(", -9},  {")", -9},  {"*", 18},  {"+", -12}, {",", -3},  {".", -3},
        {"?", -3},  {"-", -11}, {":", -11}, {";", -11}, {"<", -11}, {"=", -11},
        {">", -11}, {"[", -8},  {"]", -8},  {"{", -8},  {"|", -8},  {"}", -8},
        {"Ä", 3},   {"ö", 3},   {"A", 0},   {"ß", 0},   {"ô", 0}};
    const FeskCodeAssetsSource source(40, "red");
    for (const auto& [character, offset] : offsets) {
        // Here the identifier comes from text: "(" followed by U+20E3 parses to {0x28, 0x20E3},
        // the same value as keycap('(').
        const auto eid = EmojiIdentifier::fromString(character + "\u20E3");
        // Fatal, because at() on the next line needs the entry to exist.
        ASSERT_TRUE(source.eid2keycapEntry().contains(eid)) << character;
        EXPECT_EQ(source.eid2keycapEntry().at(eid).offset, offset) << character;
    }
    // "ö" keeps its lower-case form on the key, while "a" is shown as a capital.
    EXPECT_EQ(source.eid2keycapEntry().at(keycap(0xF6)).letter, "ö");
}

TEST(FeskCodeSource, SourcesAreEqualByHeightAndTheme) {
    const FeskCodeAssetsSource blue(160, "blue"), red(160, "red"), blueSmall(72, "blue");
    EXPECT_EQ(blue, FeskCodeAssetsSource(160, "blue"));
    EXPECT_NE(blue, red);
    EXPECT_NE(blue, blueSmall);
    // Four sources go in and the last equals the first, so three remain. That needs hash and
    // equality to agree, which the comparison of the two hashes below checks apart from the set.
    std::unordered_set<FeskCodeAssetsSource> set{blue, red, blueSmall,
                                                 FeskCodeAssetsSource(160, "blue")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(std::hash<FeskCodeAssetsSource>{}(blue),
              std::hash<FeskCodeAssetsSource>{}(FeskCodeAssetsSource(160, "blue")));
}

TEST(FeskCodeSource, PicturesHaveTheHeightAndNoIdentifierHasAFile) {
    const FeskCodeAssetsSource source(72, "pink");
    const auto cg = source.cgImage(keycap('Q'));
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->width(), 72u);
    EXPECT_EQ(cg->height(), 72u);
    // Component 3 is the alpha: the middle of the key must be opaque.
    EXPECT_EQ(cg->pixel(36, 36)[3], 255);
    const auto image = source.image(keycap('Q'));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (plat::CGSize{72, 72}));
    const auto png = source.pngData(keycap('Q'));
    ASSERT_TRUE(png);
    // Decoding the PNG again proves that the data is a readable picture of the right width, not
    // merely present.
    const auto decoded = plat::NSImage::fromData(*png);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->cgImage()->width(), 72u);
    // The tab: an empty image, but a bitmap with its key.
    const auto tab = source.image(keycap(0x09))->cgImage();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->pixel(36, 36)[3], 0);
    EXPECT_EQ(source.cgImage(keycap(0x09))->pixel(36, 36)[3], 255);
    // "Q" is in the table and U+2603 is not. Both must be refused with the same kind of error, so
    // the refusal does not depend on whether the source knows the identifier.
    for (const auto& eid : {keycap('Q'), keycap(0x2603)}) {
        try {
            (void)source.url(eid);
            // Reached only when url() returns. The failure is recorded without leaving the loop,
            // so the second identifier is still tried; an exception of another type is not caught
            // here and fails the test.
            ADD_FAILURE() << "a url for " << eid.description();
        } catch (const AssetSourceError& error) {
            EXPECT_EQ(error.kind(), AssetSourceError::Case::assetsNotStoredAsIndividualFiles);
        }
    }
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each statement runs in a
// child process, whose error output must match the given text as a regular expression.
TEST(FeskCodeSourceDeathTest, AnUnknownThemeOrAHeightBelowOneStops) {
    EXPECT_DEATH(FeskCodeAssetsSource(160, "green"), "Theme with code green not found.");
    EXPECT_DEATH(FeskCodeAssetsSource(0, "blue"), "Keycap height must be at least 1");
}

// One text with the identifiers it must give and the exact output it must print; an empty printed
// demands silence. The text is a std::string so that it can hold a NUL.
struct TransformCase {
    const char* name;
    std::string text;
    std::vector<EmojiIdentifier> expected;
    std::string printed;
    // GoogleTest finds this friend through argument-dependent lookup and shows a case by its name
    // instead of dumping its members.
    friend void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }
};

class KeycapTransformerTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(KeycapTransformerTest, EveryCharacterBecomesOneKeycap) {
    const auto& c = GetParam();
    ::testing::internal::CaptureStdout();
    // Rejected characters are reported on standard output, so the call sits between starting and
    // reading the capture. The capture has ended before either comparison is made, which keeps
    // GoogleTest's own failure messages out of it.
    const auto eids = KeycapedEmojiIdentifiersTransformer::eidsArray(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(eids, c.expected);
}

// A rejected character becomes the space keycap, so "a" with U+00A0 still gives two keycaps.
// U+00FF is accepted although the table ends at U+00FC: the transformer can yield identifiers the
// source has no picture for. The last case passes the length 5 to keep the NUL inside the string;
// the letters behind it give nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeycapTransformerTest,
    ::testing::Values(
        TransformCase{"Hi5", "Hi 5", {keycap('H'), keycap('i'), keycap(' '), keycap('5')}, ""},
        TransformCase{"Empty", "", {}, ""},
        TransformCase{"TabAndLatin1", "\t¡ÿ", {keycap(0x09), keycap(0xA1), keycap(0xFF)}, ""},
        TransformCase{"Emoji",
                      "😀",
                      {spaceKeycapped()},
                      "❌ ❌  _emojiRaw returns nil for: 128512 / 0x1f600\n"
                      "❌ ❌  Invalid letter 128512 in 😀\n"},
        TransformCase{"NoBreakSpace",
                      "a\u00A0",
                      {keycap('a'), spaceKeycapped()},
                      "❌ ❌  _emojiRaw returns nil for: 160 / 0xa0\n"
                      "❌ ❌  Invalid letter 160 in a\u00A0\n"},
        TransformCase{"StopsAtNul", std::string("AB\0CD", 5), {keycap('A'), keycap('B')}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UniversalPlaceholder, IsCachedPerHeightAndRetinaHint) {
    const auto type72 = EmojiType::vospel(72, {Emoji::fromString("😀")});
    const auto a = universalPlaceholderImage(Emoji::fromString("😀"), type72, false);
    const auto b = universalPlaceholderImage(Emoji::fromString("🐳"), type72, false);
    EXPECT_EQ(a, b) << "the emoji plays no part";
    const auto retina = universalPlaceholderImage(Emoji::fromString("😀"), type72, true);
    EXPECT_NE(retina, a);
    const auto cached = universalPlaceholderImages();
    // The key is the height, a dash and, with the retina hint, "@2x". Membership is asked for
    // rather than the size, because other tests here put a further height into the same cache.
    EXPECT_TRUE(cached.contains("72-"));
    EXPECT_TRUE(cached.contains("72-@2x"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), (plat::CGSize{72, 72}));
    EXPECT_EQ(retina->cgImage()->width(), 72u) << "the hint changes the key, not the picture";
}

TEST(UniversalPlaceholder, IsAWhiteStopSignOnTransparency) {
    const auto type = EmojiType::Fallback_160();
    const auto image = universalPlaceholderImage(Emoji(), type, false)->cgImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 160u);
    // The bar (77 to 83), the ring (40 to 120) and the frame (16 to 144) are centred in the 160
    // square, so the probes hold whether y counts up or down. The limit of 240 leaves a margin
    // below full white.
    const auto white = [&](std::size_t x, std::size_t y) {
        const auto p = image->pixel(x, y);
        return p[0] >= 240 && p[1] >= 240 && p[2] >= 240 && p[3] >= 240;
    };
    // The bar, 38 × 6 at (61, 77), y up.
    EXPECT_TRUE(white(80, 80));
    // The bar runs from x 61 to 99, so 63 and 97 lie just inside its two ends.
    EXPECT_TRUE(white(63, 80));
    EXPECT_TRUE(white(97, 80));
    // The ring, 80 × 80 at (40, 40), 4.8 wide.
    EXPECT_TRUE(white(40, 80));
    // 40 + 80 = 120, so column 119 is the last one within the ring's square.
    EXPECT_TRUE(white(119, 80));
    EXPECT_TRUE(white(80, 40));
    // The frame, 128 × 128 at (16, 16), 1.6 wide.
    EXPECT_GT(image->pixel(16, 80)[3], 100);
    EXPECT_GT(image->pixel(80, 143)[3], 100);
    // Nothing else.
    for (const auto& [x, y] : std::vector<std::pair<std::size_t, std::size_t>>{
             {2, 2}, {157, 157}, {80, 60}, {80, 100}, {30, 80}, {60, 50}, {8, 80}})
        EXPECT_EQ(image->pixel(x, y)[3], 0) << x << "," << y;
}

TEST(UniversalPlaceholder, ASourceImageWinsOverThePlaceholder) {
    const auto type = EmojiType::Fallback_160();
    // Made by the type manager in the saver; the placeholder type's pictures come through it.
    const auto cacher = EmojiImageCacher::make();
    // Taken from the type's own list, so that the source has a picture for it.
    const Emoji known = Emoji(type.source().eids().front());
    const auto picture = imageOrUnniversalPlaceholderImage(known, type, false);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture, universalPlaceholderImage(known, type, false));
    // The placeholder does not depend on the emoji, so the one requested for the known emoji
    // serves as the expected value for the one without a picture.
    EXPECT_EQ(imageOrUnniversalPlaceholderImage(Emoji::fromString("🦖"), type, false),
              universalPlaceholderImage(known, type, false));
}

// The pictures on a dark grey sheet, in rows of the given count, top row first.
plat::CGImageRef sheet(const std::vector<plat::CGImageRef>& pictures, std::size_t cell,
                       std::size_t perRow) {
    // Division rounded up: 109 pictures at 11 per row give 119 / 11 = 10 rows. perRow must not be
    // 0.
    const std::size_t rows = (pictures.size() + perRow - 1) / perRow;
    // Each cell brings a gap of 8 and one more closes the far edge: 11 cells of 160 give 11 × 168
    // + 8 = 1856.
    const std::size_t width = perRow * (cell + 8) + 8, height = rows * (cell + 8) + 8;
    auto context = plat::CGContext::bitmap(width, height, 8, 0, plat::CGColorSpace::deviceRGB(),
                                           plat::kCGImageAlphaPremultipliedLast);
    context->setFillColor(plat::CGColor::rgb(0.25, 0.25, 0.25));
    context->fill(plat::CGRect(0, 0, double(width), double(height)));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::size_t col = i % perRow, row = i / perRow;
        const double x = 8 + double(col) * double(cell + 8);
        // The context has y pointing up, so row 0 needs the largest y. With ten rows the height is
        // 1688 and the first row starts at 1520, which leaves 8 above its cells.
        const double y = double(height) - double((row + 1) * (cell + 8));
        // Pictures are drawn at their own size, not scaled to the cell: a smaller one sits in the
        // cell's lower left corner. The pointers are dereferenced unchecked, so none may be null.
        context->draw(*pictures[i], plat::CGRect(x, y, double(pictures[i]->width()),
                                                 double(pictures[i]->height())));
    }
    return context->makeImage();
}

TEST(FeskCodeSheets, EveryKeycapInEveryThemeAndThePlaceholder) {
    const fs::path out = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "keycaps";
    fs::create_directories(out);
    for (const auto& [code, theme] : keycapThemes()) {
        const FeskCodeAssetsSource source(160, code);
        std::vector<plat::CGImageRef> pictures;
        // In table order: tab, space to "~", then the thirteen letters.
        for (const auto& entry : KeycapEntries()) {
            auto picture = source.cgImage(keycap(entry.code));
            // Fatal, because sheet() dereferences the pictures.
            ASSERT_NE(picture, nullptr) << entry.code;
            pictures.push_back(std::move(picture));
        }
        ASSERT_EQ(pictures.size(), 109u);
        const auto file = out / ("keycaps-" + code + "-160.png");
        ASSERT_TRUE(tz::writeAsPng(sheet(pictures, 160, 11),
                                   plat::URL::fileURLWithPath(file.string(), false)));
        std::cout << "Wrote " << file.string() << "\n";
    }
    const auto p160 = universalPlaceholderImage(Emoji(), EmojiType::Fallback_160(), false);
    const auto p72 =
        universalPlaceholderImage(Emoji(), EmojiType::vospel(72, {Emoji::fromString("😀")}), false);
    const auto file = out / "placeholder-160-72.png";
    // The sheet is 2 × 168 + 8 = 344 wide and 176 high. The placeholder of height 72 fills only
    // part of its cell, so the two sizes can be compared by eye.
    ASSERT_TRUE(tz::writeAsPng(sheet({p160->cgImage(), p72->cgImage()}, 160, 2),
                               plat::URL::fileURLWithPath(file.string(), false)));
    std::cout << "Wrote " << file.string() << "\n";
}

} // namespace
} // namespace emojis
