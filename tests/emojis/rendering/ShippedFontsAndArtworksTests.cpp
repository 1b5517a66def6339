// The fonts and artworks the library ships, their generator, and pictures of them. With
// FLOXWYN_KEEP_PNG set to a folder, the pictures are written there as PNG files.

#include "emojis/database/Emoji.hpp"
#include "emojis/rendering/ArtworkManager.hpp"
#include "emojis/rendering/EmojiDrawing.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/MatrixExtensions.hpp"
#include "emojis/rendering/RenderingTestSupport.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/values/EndlessSequences.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using emojis::ArtworkManager;
using emojis::BitmapFont;
using emojis::EmojiFontManager;
using rendering_test::rowsOf;
using rendering_test::ScratchFolder;

// The folder is fixed at compile time by the macro. The tests below read its "fonts" and
// "artworks" subfolders and write nothing into them.
const fs::path jsonsDir = FLOXWYN_EMOJIS_JSONS_DIR;

// The true marks the URL as a folder, in the same way as ScratchFolder::url() without a name. Both
// managers take such a URL.
plat::URL folderUrl(const char* name) {
    return plat::URL::fileURLWithPath((jsonsDir / name).string(), true);
}

// Binary mode keeps the bytes as they are, so two files can be compared byte for byte. A file that
// cannot be opened gives an empty string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keyed by bare file name, so that two folders in different places can be matched entry by entry.
// The listing does not descend into subfolders, and a missing folder makes the iterator throw,
// which fails the calling test.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path());
    return files;
}

// The PNG bytes, also kept under FLOXWYN_KEEP_PNG when that names a folder.
void keep(const plat::Data& png, const std::string& name) {
    // A PNG starts with an eight-byte signature, so anything that short holds no picture. A failed
    // ASSERT returns from this function alone: the calling test is marked as failed but runs on.
    ASSERT_GT(png.size(), 8u) << name;
    // With the variable unset nothing is written, and the size check above is all that keep does.
    // The folder is made if needed, and an earlier picture of the same name is overwritten.
    if (const char* dir = std::getenv("FLOXWYN_KEEP_PNG")) {
        fs::create_directories(dir);
        std::ofstream(fs::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

// One square of 12 pixels per cell: lit cells dark blue, unlit ones light grey, empty ones
// white, with a one-pixel gap so the cells can be counted.
plat::Data gridPicture(const tz::Matrix<bool>& grid) {
    // The test of the artwork pictures repeats this 12 and the margin of 2 as plain numbers. A
    // change here must be made there too.
    constexpr double cell = 12;
    // Two pixels are added to each side length for the border. A grid of 9 × 8 cells gives 9 * 12
    // + 2 = 110 by 8 * 12 + 2 = 98 pixels.
    const tz::MatrixSize size = grid.size();
    tz::ImageDrawing drawing({double(size.width) * cell + 2, double(size.height) * cell + 2}, 1,
                             true);
    drawing.startDrawing();
    drawing.draw([&](plat::CGContext& ctx, const plat::CGRect& all, plat::CGFloat) {
        // The white ground has to come first: the loop skips empty cells, so they show whatever
        // was painted before, as do the gaps between squares.
        ctx.setFillColor(plat::CGColor::rgb(1, 1, 1));
        ctx.fill(all);
        for (std::int64_t y = 0; y < size.height; ++y)
            for (std::int64_t x = 0; x < size.width; ++x) {
                // A cell has three states: no value, false and true. The first test asks whether
                // there is a value, the later *value asks which one it is.
                const auto& value = grid.get({x, y});
                if (!value)
                    continue;
                // A square is 11 pixels wide in its 12-pixel step. In a picture 98 high, row 0
                // starts at 98 - 1 - 12 = 85 from the bottom and ends at 96, which is image rows 2
                // to 12 counted from the top; column 0 covers pixels 1 to 11. The middle of cell
                // (0, 0) is therefore pixel (6, 7).
                ctx.setFillColor(*value ? plat::CGColor::rgb(0.1, 0.2, 0.6)
                                        : plat::CGColor::rgb(0.85, 0.85, 0.85));
                // Row 0 at the top of a y-up drawing.
                ctx.fill({1 + double(x) * cell, all.size.height - 1 - double(y + 1) * cell,
                          cell - 1, cell - 1});
            }
    });
    // The PNG is taken while the drawing is still open, between startDrawing and endDrawing.
    auto png = drawing.snapshotAsPngData();
    drawing.endDrawing();
    return png;
}

// Runs the generator into a scratch folder and compares its output with the shipped files byte for
// byte. A change to the generator or to a shipped file has to come with the matching change to the
// other.
TEST(ShippedFonts, GeneratorReproducesTheCommittedFiles) {
    ScratchFolder out;
    const std::string command = std::string("/usr/bin/python3 ") + FLOXWYN_BITMAP_FONT_GENERATOR +
                                " --out " + out.path().string();
    // A non-zero status means that the script failed or could not be started. The test stops
    // there, since the comparison would have nothing complete to work on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* kind : {"fonts", "artworks"}) {
        SCOPED_TRACE(kind);
        const auto committed = filesIn(jsonsDir / kind);
        const auto generated = filesIn(out.path() / kind);
        // An empty folder would let the loop below pass without comparing anything.
        ASSERT_FALSE(committed.empty());
        // Equal counts, together with finding each shipped name among the generated ones, mean
        // that both sides hold the same set of names. A file that is generated but not shipped
        // shows up here, not in the loop.
        EXPECT_EQ(committed.size(), generated.size());
        for (const auto& [name, text] : committed) {
            const auto again = generated.find(name);
            ASSERT_NE(again, generated.end()) << name;
            // Comparing inside EXPECT_TRUE keeps the failure message to the file's name; EXPECT_EQ
            // would print both texts in full.
            EXPECT_TRUE(again->second == text)
                << "tools/gen_bitmap_fonts.py no longer reproduces " << kind << "/" << name;
        }
    }
}

TEST(ShippedFonts, EveryFontParsesAsAMonospacedCellFont) {
    EmojiFontManager manager(folderUrl("fonts"));
    ASSERT_GE(manager.all.size(), 2u) << "the font line offers a choice";
    // The letters are loaded before the loop, which reads heights, widths and bitmaps of the fonts
    // in place.
    manager.loadFontDataAll();
    for (const BitmapFont& font : manager.all) {
        SCOPED_TRACE(font.description());
        EXPECT_GT(font.height, 0);
        EXPECT_EQ(font.letterSpacing, 0);
        EXPECT_EQ(font.lineSpacing, 1);
        EXPECT_TRUE(font.hasLowercaseLetters);
        EXPECT_TRUE(font.hasLettersAtoZinLowercase());
        // Equal smallest and largest width is what makes a font monospaced. BaseFontBoldPictures
        // relies on it when it finds a letter's column by multiplying with maxWidth().
        EXPECT_EQ(font.minWidth(), font.maxWidth());
        for (const auto& [letter, bitmap] : font.letters2Bitmaps)
            EXPECT_EQ(bitmap.size().height, font.height) << letter;
        // No row is blank in every letter: the generator trimmed them.
        for (std::int64_t row : {std::int64_t{0}, font.height - 1}) {
            // Row 0 and the last row are looked at, the two ends where trimming takes effect. One
            // lit cell in some letter is enough; value_or(false) counts an empty cell as unlit,
            // like a false one.
            bool lit = false;
            for (const auto& [letter, bitmap] : font.letters2Bitmaps)
                for (std::int64_t x = 0; x < bitmap.size().width; ++x)
                    lit = lit || bitmap.get({x, row}).value_or(false);
            EXPECT_TRUE(lit) << "row " << row;
        }
    }
}

TEST(ShippedFonts, BaseFontBoldLettersTheSaversTexts) {
    EmojiFontManager manager(folderUrl("fonts"));
    // The font is asked for by a lower-case code and answers with its mixed-case name, as the next
    // check shows.
    const BitmapFont font = manager.codeForcedSetup("basefontbold");
    EXPECT_EQ(font.name(), "BaseFontBold");
    std::string needed = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:/-_?=&#%~@!,";
    // Each char of the text becomes one letter, which is right because the text is plain ASCII.
    std::vector<std::uint32_t> letters(needed.begin(), needed.end());
    // These letters are given by number. A value such as 0xC4 takes two bytes in UTF-8 and would
    // be split into two wrong letters if it stood in the string above.
    for (std::uint32_t extra : {0x1Au, 0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu, 0x2010u})
        letters.push_back(extra);
    for (std::uint32_t letter : letters) {
        const auto bitmap = font[letter];
        // The lookup gives an optional, and the bitmap is dereferenced below, so a missing letter
        // has to end the test here. The message shows its number in hexadecimal.
        ASSERT_TRUE(bitmap) << std::hex << letter;
        // Every letter but the space lights some cell.
        if (letter != ' ') {
            // The optional holding true matches lit cells and neither false nor empty ones. A
            // bitmap that exists but shows nothing therefore fails.
            EXPECT_GT(std::count(bitmap->begin(), bitmap->end(), std::optional<bool>(true)), 0)
                << std::hex << letter;
        }
    }
}

// Texts in the lettering font, one square per cell.
TEST(ShippedFonts, BaseFontBoldPictures) {
    EmojiFontManager manager(folderUrl("fonts"));
    const BitmapFont font = manager.codeForcedSetup("basefontbold");
    const struct {
        const char* text;
        const char* file;
    } texts[] = {{"FLOXWYN.NET", "basefontbold-floxwyn-net.png"},
                 {"SCREEN SAVER", "basefontbold-screen-saver.png"},
                 {"\xC3\x84\xC3\x96\xC3\x9C 0123", "basefontbold-umlauts-digits.png"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        // Letters are counted as Unicode scalars, not bytes. The third text has 11 bytes but 8
        // scalars: three umlauts of two bytes, a space and four digits. Counting bytes would make
        // the grid too wide and put the last-letter check beyond the text.
        const auto count = std::int64_t(plat::unicode::scalars(t.text).size());
        tz::Matrix<bool> grid(count * font.maxWidth(), font.height, std::nullopt);
        // Standard output is captured around render to show that it prints nothing for these
        // texts. The capture has to be ended by GetCapturedStdout before another can start, which
        // the next turn of the loop does.
        testing::internal::CaptureStdout();
        emojis::render(grid, t.text, font, {0, 0}, tz::ConstantSequence<bool>(true));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The last letter (a capital or digit) reached its cell.
        bool lastLit = false;
        // The scan covers the last letter's columns. For "FLOXWYN.NET", with 11 letters, it starts
        // at 10 * maxWidth(). The grid starts out empty, so a value found there was put in by
        // render.
        for (std::int64_t x = (count - 1) * font.maxWidth(); x < grid.size().width; ++x)
            for (std::int64_t y = 0; y < grid.size().height; ++y)
                lastLit = lastLit || grid.get({x, y}).has_value();
        EXPECT_TRUE(lastLit);
        keep(gridPicture(grid), t.file);
    }
}

TEST(ShippedArtworks, EveryArtworkReadsBackToItsGrid) {
    const ArtworkManager manager(folderUrl("artworks"));
    // A superset check lets further artworks be added without touching this test; the loop below
    // then covers them as well.
    EXPECT_THAT(manager.availableArtworkNames(),
                testing::IsSupersetOf({"Floxwyn", "HeartSmall", "Heart"}));
    for (const std::string& name : manager.availableArtworkNames()) {
        SCOPED_TRACE(name);
        const auto grid = manager.name(name);
        ASSERT_TRUE(grid);
        // Written again, the grid gives the file's members.
        const auto file =
            nlohmann::ordered_json::parse(readFile(jsonsDir / "artworks" / (name + ".json")));
        // An ordered_json keeps the members in the file's order, so the comparison covers their
        // order as well as their values. Whitespace in the file does not matter.
        EXPECT_EQ(emojis::jsonRepresentation(*grid), file);
        // Lit cells and empty ones only: every non-empty cell is painted.
        EXPECT_EQ(std::count(grid->begin(), grid->end(), std::optional<bool>(false)), 0);
        EXPECT_GT(grid->fillCount(), 0);
    }
    // Names in capitals find "HeartSmall" and "Heart", so the lookup must not depend on case. The
    // sizes are width by height and pin the shipped drawings.
    EXPECT_EQ(manager.nameForced("HEARTSMALL").size(), tz::MatrixSize(9, 8));
    EXPECT_EQ(manager.nameForced("HEART").size(), tz::MatrixSize(17, 15));
    EXPECT_EQ(manager.nameForced("Floxwyn").size().height, 10);
}

// The picture of each artwork shows its grid: the size of its cells, and at each cell's middle
// the colour of its value.
TEST(ShippedArtworks, Pictures) {
    const ArtworkManager manager(folderUrl("artworks"));
    for (const char* name : {"Floxwyn", "HeartSmall", "Heart"}) {
        SCOPED_TRACE(name);
        const auto grid = manager.nameForced(name);
        const plat::Data png = gridPicture(grid);
        keep(png, std::string("artwork-") + name + ".png");
        // The PNG is decoded again, so the test checks what a viewer would see, not what was sent
        // to the drawing.
        const auto source = plat::CGImageSource::createWithData(png);
        ASSERT_TRUE(source);
        const auto image = source->createImageAtIndex(0);
        ASSERT_TRUE(image);
        const tz::MatrixSize size = grid.size();
        // The size is asserted before any pixel is read, which keeps the coordinates computed
        // below inside the image. HeartSmall, 9 × 8 cells, must give 110 × 98 pixels.
        ASSERT_EQ(image->width(), std::size_t(size.width * 12 + 2));
        ASSERT_EQ(image->height(), std::size_t(size.height * 12 + 2));
        std::int64_t lit = 0;
        for (std::int64_t y = 0; y < size.height; ++y)
            for (std::int64_t x = 0; x < size.width; ++x) {
                const auto& value = grid.get({x, y});
                // These are gridPicture's colours in bytes: 0.1, 0.2 and 0.6 times 255 are 25.5,
                // 51 and 153, and 0.85 times 255 is 216.75, rounded to 217.
                const std::array<int, 3> expected = !value   ? std::array<int, 3>{255, 255, 255}
                                                    : *value ? std::array<int, 3>{26, 51, 153}
                                                             : std::array<int, 3>{217, 217, 217};
                lit += value.value_or(false) ? 1 : 0;
                // The middle of the cell's square, away from its edges and gaps. Image rows count
                // from the top like grid rows, so a picture drawn upside down would fail on an
                // artwork that is not symmetric.
                const auto pixel = image->pixel(std::size_t(x * 12 + 6), std::size_t(y * 12 + 7));
                // Red, green and blue are compared, alpha is not. The tolerance of 2 allows for
                // rounding, such as 25.5 becoming 25 or 26.
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(pixel[c], expected[c], 2) << "cell " << x << "," << y;
            }
        // Without this, a grid of nothing but empty cells would match its white picture and pass.
        EXPECT_GT(lit, 0);
    }
}

// Non-transparent pixels of an image: their count and bounding box.
struct Ink {
    std::size_t count = 0;
    // The start values are the wrong way round so that the first pixel found replaces them all. An
    // image without ink keeps left above right, so count must be checked before the box is used.
    std::size_t left = SIZE_MAX, right = 0, top = SIZE_MAX, bottom = 0;
    bool coloured = false;
};

// Goes over the whole image once and widens the box with each pixel that counts. The edges are
// inclusive, so the width is right - left + 1.
Ink inkOf(const plat::CGImage& image) {
    Ink ink;
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x) {
            const auto p = image.pixel(x, y);
            // Pixels less than half opaque are left out, so soft edges of the glyph do not widen
            // the box.
            if (p[3] < 128)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            // The face is yellow: red and green well above blue.
            ink.coloured = ink.coloured || (p[0] > 180 && p[1] > 120 && p[2] < 90);
        }
    return ink;
}

TEST(EmojiDrawing, DrawsTheEmojiCentredInA160Square) {
    const auto grinning = emojis::Emoji::fromString("\xF0\x9F\x98\x80");
    // With no font size given, inHeidth decides the glyph's size: the ratio checked below takes 40
    // as the size of this image.
    const auto small = emojis::EmojiDrawing::draw(grinning, 40, std::nullopt);
    const auto large = emojis::EmojiDrawing::draw(grinning, 40, 100.0);
    const auto sameLarge = emojis::EmojiDrawing::draw(grinning, 7, 100.0);
    // Both results are checked before they are dereferenced. The canvas stays 160 × 160 whatever
    // the glyph's size.
    for (const auto& image : {small, large}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 160u);
        EXPECT_EQ(image->height(), 160u);
    }
    const Ink a = inkOf(*small), b = inkOf(*large);
    // Without ink, the widths and centres below would be computed from the start values of Ink and
    // mean nothing, so the test stops here. The message names the font package to install.
    ASSERT_GT(a.count, 0u) << "no colour emoji face (fonts-noto-color-emoji)";
    EXPECT_TRUE(a.coloured);
    EXPECT_TRUE(b.coloured);
    // The glyph grows with the font size, and inHeidth does not matter once a size is given.
    const auto widthOf = [](const Ink& ink) { return double(ink.right - ink.left + 1); };
    // The ratio of the widths should be 100 / 40 = 2.5; anything from 2.15 to 2.85 passes, since
    // the box is measured in whole pixels.
    EXPECT_NEAR(widthOf(b) / widthOf(a), 100.0 / 40.0, 0.35);
    EXPECT_EQ(inkOf(*sameLarge).count, b.count);
    // The middle of the box may be 6 pixels off across and 12 down: from 74 to 86 and from 68 to
    // 92 in the 160 square.
    for (const Ink& ink : {a, b}) {
        EXPECT_NEAR((double(ink.left) + double(ink.right)) / 2, 80, 6);
        EXPECT_NEAR((double(ink.top) + double(ink.bottom)) / 2, 80, 12);
    }
    keep(*tz::tzPngImageData(small), "emoji-drawing-inheidth40.png");
    keep(*tz::tzPngImageData(large), "emoji-drawing-fontsize100.png");
}

} // namespace
