// The CoreGraphics renderer painting real Twemoji pictures (the 64 px PNGs of the emoji
// package) into offscreen drawings: cells outside, the placeholder, rotations, clearing; and
// the pictures written for looking under the build folder's test output, checked tile by tile.

#include "LetterFonts.hpp"
#include "RecordingRenderer.hpp"

#include "emojis/feskcode/UniversalPlaceholder.hpp"
#include "emojis/rendering/CoreGraphicsEmojiRenderer.hpp"
#include "emojis/rendering/DrawingCommand.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/rendering/MatrixExtensions.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"
#include "tolvane/values/EndlessSequences.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace emojis {
namespace {

namespace fs = std::filesystem;

// Only the path is put together here; save() creates the folder when the first picture is written.
const fs::path outputFolder = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "renderer";

// The 64 of the type and the 64 of the folder name belong together. A cell of 64 points at scale 1
// has as many pixels as one of these pictures.
EmojiType twemoji64() {
    const fs::path folder =
        fs::path(FLOXWYN_EMOJI_ARTWORK_PACKAGES) / "emoji-datasource-twitter/img/twitter/64";
    return EmojiType(EmojiType::Code(Brand::Twemoji(), 64),
                     AssetSourze::Dir(plat::URL::fileURLWithPath(folder.string(), true)));
}

// The grid starts at the origin and fills the canvas exactly: 48 x 27 cells of 40 points give 1920
// x 1080. The board is black, which the tests on drawPixelCb rely on. The scale goes into the
// context here and once more into the renderer's constructor, and the callers pass the same number
// to both.
EmojiRendererContext context(std::int64_t columns, std::int64_t rows, plat::CGFloat tile,
                             plat::CGFloat scale, BitmapFont font = rendering_test::emptyFont()) {
    const tz::TileMatrixDescription grid{tz::MatrixSize(columns, rows), plat::CGPoint{0, 0},
                                         plat::CGSize{tile, tile}};
    return EmojiRendererContext(plat::CGSize{tile * double(columns), tile * double(rows)}, scale,
                                grid, std::move(font), plat::NSColor::black(), EmojiRotation::none);
}

// Paints with the renderer into a new drawing of the grid's size and gives the picture.
plat::CGImageRef paint(CoreGraphicsEmojiRenderer& er,
                       const std::function<void(CoreGraphicsEmojiRenderer&)>& painting) {
    const auto& ctx = er.emojiRendererContext();
    // The renderer is never handed this drawing: it paints into the one that has been started, so
    // the painting has to happen between startDrawing and endDrawing. As each call makes a new
    // drawing, one renderer can be used for several pictures without anything left over from the
    // last.
    tz::ImageDrawing drawing(ctx.canvasSize, er.backingScaleFactor, false);
    drawing.startDrawing();
    painting(er);
    // The picture is taken while the drawing is still open, and outlives it through the returned
    // reference.
    auto image = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    return image;
}

// The function returns void because ASSERT_TRUE needs that. A failed write marks the test as
// failed but leaves only this function; the calling test goes on.
void save(const plat::CGImageRef& image, const std::string& name) {
    fs::create_directories(outputFolder);
    ASSERT_TRUE(tz::writeAsPng(image, plat::URL::fileURLWithPath((outputFolder / name).string())));
}

// Looks at the alpha byte alone, so even a faint trace of paint at an edge counts as painted.
bool allTransparent(const plat::CGImage& image) {
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)[3] != 0)
                return false;
    return true;
}

const Emoji dog = Emoji::fromString("🐶");
const Emoji cat = Emoji::fromString("🐱");
// Used wherever rotations are compared: the hand looks different in each of them, so a rotation
// that was ignored or mixed up shows in the pixels.
const Emoji pointRight = Emoji::fromString("👉");

// Holds an image cacher for the length of each test. The renderers are not given it, yet they need
// one to exist before they paint an emoji; the death test at the end therefore does not use this
// fixture.
class CoreGraphicsEmojiRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the artwork, the tests would fail with puzzling pixel values. A fatal failure in
        // SetUp skips the test body and leaves only this hint.
        ASSERT_TRUE(twemoji64().source().hasImage(dog.eid())) << "run scripts/setup";
        cacher = EmojiImageCacher::make();
    }
    std::shared_ptr<EmojiImageCacher> cacher;
};

TEST_F(CoreGraphicsEmojiRendererTest, CellsOutsideTheGridPaintNothing) {
    CoreGraphicsEmojiRenderer er(context(3, 2, 20, 1), twemoji64(), 1);
    const auto image = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        // One cell beyond each edge of the 3 x 2 grid: left, right, below and above. The valid
        // columns are 0 to 2 and the valid rows 0 to 1, so 3 and 2 are the first ones too large.
        for (const tz::MatrixCoordinate at :
             {tz::MatrixCoordinate(-1, 0), tz::MatrixCoordinate(3, 0), tz::MatrixCoordinate(0, 2),
              tz::MatrixCoordinate(0, -1)}) {
            r.drawPixel(dog, at);
            r.drawPixel(dog, at, tz::ImageRotation::left);
            r.drawPixelCb(dog, at);
            r.fillPixel(plat::NSColor::red(), at);
        }
    });
    EXPECT_TRUE(allTransparent(*image));
    EXPECT_TRUE(er.isRetina() == false);
}

TEST_F(CoreGraphicsEmojiRendererTest, PaintsIntoTheCellWithRowZeroAtTheTop) {
    // With cells of 20 pixels, cell {1, 0} has its centre at pixel (30, 10) and cell {0, 1} at
    // (10, 30). If the rows were counted from the bottom, the red would turn up at (30, 30)
    // instead.
    CoreGraphicsEmojiRenderer er(context(2, 2, 20, 1), twemoji64(), 1);
    const auto image = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.fillPixel(plat::NSColor::red(), {1, 0});
        r.drawPixel(dog, {0, 1});
    });
    // Top right red, the dog in the bottom left, the rest empty.
    EXPECT_EQ(image->pixel(30, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(10, 10)[3], 0);
    // The dog is scaled from 64 down to 20 pixels, so its alpha is checked against a lower limit
    // and not for an exact value.
    EXPECT_GT(image->pixel(10, 30)[3], 200);
    EXPECT_EQ(image->pixel(30, 30)[3], 0);
}

TEST_F(CoreGraphicsEmojiRendererTest, PlainAndNuneRotationPaintTheSame) {
    CoreGraphicsEmojiRenderer er(context(1, 1, 40, 2), twemoji64(), 2);
    const auto plain = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.drawPixel(pointRight, {0, 0});
    });
    const auto nune = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.drawPixel(pointRight, {0, 0}, tz::ImageRotation::nune);
    });
    // The turned hand is the counter-check: a renderer that ignored the rotation altogether would
    // also make the first two pictures equal.
    const auto turned = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.drawPixel(pointRight, {0, 0}, tz::ImageRotation::leftLeft);
    });
    EXPECT_EQ(plain->premultipliedRGBA(), nune->premultipliedRGBA());
    EXPECT_NE(plain->premultipliedRGBA(), turned->premultipliedRGBA());
}

TEST_F(CoreGraphicsEmojiRendererTest, OnlyDrawPixelCbHidesWhatTheCellShowed) {
    CoreGraphicsEmojiRenderer er(context(1, 1, 64, 1), twemoji64(), 1);
    // The dog's corner is transparent: the red below shows through, the board does not.
    const auto over = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.fillPixel(plat::NSColor::red(), {0, 0});
        r.drawPixel(dog, {0, 0});
    });
    // The same two steps as above, except that drawPixelCb first covers the cell with the board
    // colour. The red is then gone, and the black of the context shows in the corner.
    const auto cleared = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.fillPixel(plat::NSColor::red(), {0, 0});
        r.drawPixelCb(dog, {0, 0});
    });
    EXPECT_EQ(over->pixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(cleared->pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    // In the middle the dog is opaque, so what was painted below it makes no difference there.
    EXPECT_EQ(over->pixel(32, 32), cleared->pixel(32, 32));
}

TEST_F(CoreGraphicsEmojiRendererTest, AMissingEmojiIsTheStopSignAskedForRetinaOnlyAtScaleTwo) {
    // A height no other test uses, so that its placeholder keys are this test's.
    const EmojiType none = EmojiType::vospel(41, {});
    // The same code point twice is no standard emoji sequence, so the renderer has to fall back to
    // the placeholder.
    const Emoji unknown(std::vector<std::uint32_t>{0x1F9FF, 0x1F9FF});
    // Reads the placeholder images shared by the whole process, so what it finds grows over the
    // test: a key made in an earlier step is still there in a later one. The comparisons below
    // also depend on the order in which the keys are iterated.
    auto keys = [] {
        std::vector<std::string> found;
        // rfind with position 0 can match only at the start of the key, which makes it a test for
        // the prefix.
        for (const auto& [key, image] : universalPlaceholderImages())
            if (key.rfind("41-", 0) == 0)
                found.push_back(key);
        return found;
    };
    // On the black board, the white sign shows.
    auto whitePixels = [](const plat::CGImage& image) {
        std::size_t count = 0;
        for (std::size_t y = 0; y < image.height(); ++y)
            for (std::size_t x = 0; x < image.width(); ++x)
                count += image.pixel(x, y)[0] > 60;
        return count;
    };
    // Scale 3 is in the list to show that retina does not mean "more than 1": it uses the plain
    // key again and adds none of its own.
    for (const plat::CGFloat scale : {1.0, 3.0}) {
        CoreGraphicsEmojiRenderer er(context(1, 1, 64, scale), none, scale);
        const auto image = paint(er, [&](CoreGraphicsEmojiRenderer& r) {
            r.drawPixelCb(unknown, {0, 0});
        });
        EXPECT_GT(whitePixels(*image), 20U);
        EXPECT_EQ(keys(), (std::vector<std::string>{"41-"})) << scale;
        if (scale == 1.0)
            save(image, "placeholder-scale1.png");
    }
    // This has to come after the loop. Once the scale 2 placeholder exists, its key stays in the
    // list, and the loop's expectation of "41-" alone would no longer hold.
    CoreGraphicsEmojiRenderer retina(context(1, 1, 64, 2), none, 2);
    EXPECT_TRUE(retina.isRetina());
    save(paint(retina,
               [&](CoreGraphicsEmojiRenderer& r) {
                   r.drawPixelCb(unknown, {0, 0});
               }),
         "placeholder-scale2.png");
    EXPECT_EQ(keys(), (std::vector<std::string>{"41-", "41-@2x"}));
}

// The tile of a cell: its pixels, rows top first.
using Tile = std::vector<std::uint8_t>;

// Expects rows packed without gaps, four bytes a pixel, and does not check that the cell lies
// inside. For column 2, row 1 and side 40 in a picture 1920 wide, the first line starts at (40 *
// 1920 + 2 * 40) * 4 = 307520. Each line adds side * 4 bytes, so a tile of side 40 has 6400 bytes.
Tile tileOf(const std::vector<std::uint8_t>& rgba, std::size_t width, std::int64_t column,
            std::int64_t row, std::size_t side) {
    Tile tile;
    tile.reserve(side * side * 4);
    for (std::size_t y = 0; y < side; ++y) {
        const std::size_t start = ((static_cast<std::size_t>(row) * side + y) * width +
                                   static_cast<std::size_t>(column) * side) *
                                  4;
        tile.insert(tile.end(), rgba.begin() + std::ptrdiff_t(start),
                    rgba.begin() + std::ptrdiff_t(start + side * 4));
    }
    return tile;
}

// Asks the image for its whole buffer at every call, which is fine for a single tile. For all the
// tiles of a grid, tilesOf asks once and cuts from that buffer.
Tile tileOf(const plat::CGImage& image, std::int64_t column, std::int64_t row, std::size_t side) {
    return tileOf(image.premultipliedRGBA(), image.width(), column, row, side);
}

// Every tile of a grid picture.
std::vector<std::vector<Tile>> tilesOf(const plat::CGImage& image, std::int64_t columns,
                                       std::int64_t rows, std::size_t side) {
    const std::vector<std::uint8_t> rgba = image.premultipliedRGBA();
    // The result is indexed by row first, tiles[y][x], while the cell keys in changedCells and
    // shapeOf are pairs of x and y.
    std::vector<std::vector<Tile>> tiles(static_cast<std::size_t>(rows));
    for (std::int64_t y = 0; y < rows; ++y)
        for (std::int64_t x = 0; x < columns; ++x)
            tiles[static_cast<std::size_t>(y)].push_back(tileOf(rgba, image.width(), x, y, side));
    return tiles;
}

// Gives the largest difference of any one byte, not a sum, so many tiny rounding differences do
// not add up to a failure: 200 against 197 counts as 3 however often it occurs. The loop runs over
// the length of a, so b must be at least as long.
int largestDifference(const Tile& a, const Tile& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The cells at which a picture differs from an earlier one, each with the name of the
// reference tile it shows ("?" for none of them).
std::map<std::pair<std::int64_t, std::int64_t>, std::string>
changedCells(const std::vector<std::vector<Tile>>& before,
             const std::vector<std::vector<Tile>>& after,
             const std::map<std::string, Tile>& references) {
    std::map<std::pair<std::int64_t, std::int64_t>, std::string> changed;
    for (std::size_t y = 0; y < after.size(); ++y)
        for (std::size_t x = 0; x < after[y].size(); ++x) {
            // With no earlier picture, every cell counts as changed. Otherwise the comparison is
            // exact, since both tiles come from the same place of the same drawing. A cell painted
            // again with the picture it already showed is therefore not reported.
            if (!before.empty() && before[y][x] == after[y][x])
                continue;
            // Painted at another place of the drawing, a picture may differ in the rounding.
            std::string shown = "?";
            // If several references were close enough, the last one in the order of their names
            // would win; the pictures used here have to differ by more than 3 in some byte.
            for (const auto& [name, tile] : references)
                if (largestDifference(tile, after[y][x]) <= 3)
                    shown = name;
            changed[{std::int64_t(x), std::int64_t(y)}] = shown;
        }
    return changed;
}

// The cells relative to the top left corner of their bounding box.
std::set<std::pair<std::int64_t, std::int64_t>>
shapeOf(const std::set<std::pair<std::int64_t, std::int64_t>>& cells) {
    // The first pass finds the corner, the second moves the cells: {4, 5} and {5, 6} become {0, 0}
    // and {1, 1}. This lets figures be compared whose place was chosen at random. For an empty set
    // neither loop runs, so the starting values are never subtracted and the result is empty.
    std::int64_t left = INT64_MAX, top = INT64_MAX;
    for (const auto& [x, y] : cells) {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    std::set<std::pair<std::int64_t, std::int64_t>> shape;
    for (const auto& [x, y] : cells)
        shape.insert({x - left, y - top});
    return shape;
}

// The pictures are written to the test output for looking; each shows what it should, tile by
// tile: every tile is the picture of its emoji painted alone in a grid of one cell (the row of
// rotations exactly, the grid within the rounding of the place it is painted at).
TEST_F(CoreGraphicsEmojiRendererTest, PicturesForLooking) {
    // A row of the eight rotations of the pointing hand, on white.
    {
        CoreGraphicsEmojiRenderer er(context(8, 1, 64, 1), twemoji64(), 1);
        const auto row = paint(er, [](CoreGraphicsEmojiRenderer& r) {
            // The white covers all eight cells of 64 points. The single cells below get the same
            // background, without which the transparent parts would differ.
            r.fill(plat::CGRect(0, 0, 512, 64), plat::NSColor::white());
            std::int64_t x = 0;
            for (const auto rotation : tz::allImageRotations)
                r.drawPixel(pointRight, {x++, 0}, rotation);
        });
        save(row, "rotations.png");
        ASSERT_EQ(row->width(), 512u);
        ASSERT_EQ(row->height(), 64u);
        CoreGraphicsEmojiRenderer alone(context(1, 1, 64, 1), twemoji64(), 1);
        // A list, not a set: GCC 12 at -O3 takes the set's ordering of byte vectors for an
        // overread.
        std::vector<Tile> distinct;
        std::int64_t x = 0;
        // Goes through the rotations in the same order as the row was painted, so column x holds
        // the rotation of this round.
        for (const auto rotation : tz::allImageRotations) {
            const auto one = paint(alone, [&](CoreGraphicsEmojiRenderer& r) {
                r.fill(plat::CGRect(0, 0, 64, 64), plat::NSColor::white());
                r.drawPixel(pointRight, {0, 0}, rotation);
            });
            const Tile tile = tileOf(*row, x++, 0, 64);
            // x was already advanced when the tile was cut, hence x - 1 in the message.
            EXPECT_EQ(tile, tileOf(*one, 0, 0, 64)) << "rotation " << x - 1;
            if (std::find(distinct.begin(), distinct.end(), tile) == distinct.end())
                distinct.push_back(tile);
        }
        EXPECT_EQ(distinct.size(), 8u) << "the eight rotations look different";
    }
    // A 1920 x 1080 grid of 48 x 27 cells, one frame after each command of a pipe.
    EmojiFontManager fonts(
        plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/fonts", true));
    // The same font goes to the context, to the text command and to the lettering rendered for
    // comparison further down; the shapes can only agree if it is one font.
    const BitmapFont bold = fonts.codeForcedSetup("basefontbold");
    const Emoji wave = Emoji::fromString("🌊"), whale = Emoji::fromString("🐳"),
                fish = Emoji::fromString("🐠"), fire = Emoji::fromString("🔥"),
                black = Emoji::fromString("⬛"), star = Emoji::fromString("⭐");
    // The names are the keys that cellsShowing is asked for below. The pictures are painted with
    // drawPixelCb so that the black board stands behind their transparent parts, as it does in the
    // frames.
    std::map<std::string, Tile> references;
    {
        CoreGraphicsEmojiRenderer alone(context(1, 1, 40, 1), twemoji64(), 1);
        for (const auto& [name, emoji] :
             std::vector<std::pair<std::string, Emoji>>{{"wave", wave},
                                                        {"whale", whale},
                                                        {"fish", fish},
                                                        {"fire", fire},
                                                        {"black", black},
                                                        {"star", star}})
            references[name] = tileOf(*paint(alone,
                                             [&](CoreGraphicsEmojiRenderer& r) {
                                                 r.drawPixelCb(emoji, {0, 0});
                                             }),
                                      0, 0, 40);
    }
    CoreGraphicsEmojiRenderer er(context(48, 27, 40, 1, bold), twemoji64(), 1);
    // paint() is of no use here, because all three commands have to paint into one drawing, with a
    // snapshot after each. The size is written out and must agree with the context: 48 * 40 = 1920
    // and 27 * 40 = 1080.
    tz::ImageDrawing drawing(plat::CGSize{1920, 1080}, 1, false);
    drawing.startDrawing();
    // The order matters: the fill covers every cell first, and the text and the rectangle then
    // show up as changes against the frame before them. The list changes[i] below belongs to the
    // command at index i.
    std::vector<std::pair<AnyDrawingCommand, std::string>> pipe{
        {FillDrawingCommand({wave, whale, fish}, tz::ImageRotation::nune, std::nullopt,
                            tz::CoordinateIteratorType2::spiral(true)),
         "grid-1-spiral-fill.png"},
        {TextDrawingCommand("FLOXWYN", {fire, black}, bold, std::nullopt), "grid-2-text.png"},
        {RandomRectDrawingCommand(1, {star}, {8, 5}, {20, 12}, false), "grid-3-random-rect.png"},
    };
    std::vector<std::map<std::pair<std::int64_t, std::int64_t>, std::string>> changes;
    std::vector<std::vector<Tile>> before;
    for (auto& [command, name] : pipe) {
        command.reset();
        command.drawCompletely(er);
        const auto frame = drawing.snapshotAsCgImage();
        save(frame, name);
        // These stop the test before tilesOf, which would read past the end of the pixels if the
        // frame were smaller than 48 x 27 tiles.
        ASSERT_EQ(frame->width(), 1920u);
        ASSERT_EQ(frame->height(), 1080u);
        auto tiles = tilesOf(*frame, 48, 27, 40);
        // Compares with the previous frame before that one is replaced. In the first round it is
        // still empty, so all 1296 cells are reported.
        changes.push_back(changedCells(before, tiles, references));
        before = std::move(tiles);
    }
    drawing.endDrawing();

    const auto cellsShowing = [](const auto& change, const std::string& name) {
        std::set<std::pair<std::int64_t, std::int64_t>> cells;
        for (const auto& [cell, shown] : change)
            if (shown == name)
                cells.insert(cell);
        return cells;
    };
    // The fill: every cell is the wave, the whale or the fish, and each of them shows.
    ASSERT_EQ(changes[0].size(), 48u * 27u);
    // Each cell carries exactly one name, so the three counts can only add up to 1296 if no cell
    // is left as "?".
    std::size_t filled = 0;
    for (const char* name : {"wave", "whale", "fish"}) {
        const auto cells = cellsShowing(changes[0], name);
        EXPECT_FALSE(cells.empty()) << name;
        filled += cells.size();
    }
    EXPECT_EQ(filled, 48u * 27u);
    // The text: fire where the lettering lights a cell, black squares around it.
    tz::Matrix<bool> lettering(7 * bold.maxWidth(), bold.height, std::nullopt);
    // The lettering is rendered a second time, at {0, 0} and apart from the command, as the shape
    // to expect. Anything render prints meanwhile is captured and dropped. The matrix has room for
    // seven letters of the greatest width.
    testing::internal::CaptureStdout();
    render(lettering, "FLOXWYN", bold, {0, 0}, tz::ConstantSequence<bool>(true));
    (void)testing::internal::GetCapturedStdout();
    std::set<std::pair<std::int64_t, std::int64_t>> lit;
    // Unset cells and cells set to false both count as dark; only a true cell is expected to show
    // fire.
    for (std::int64_t y = 0; y < lettering.size().height; ++y)
        for (std::int64_t x = 0; x < lettering.size().width; ++x)
            if (lettering.get({x, y}).value_or(false))
                lit.insert({x, y});
    // Two empty shapes would be equal, so an empty lettering must not get as far as the
    // comparison. The command chose its offset at random, which is why only the shapes are
    // compared.
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(shapeOf(cellsShowing(changes[1], "fire")), shapeOf(lit));
    EXPECT_EQ(cellsShowing(changes[1], "fire").size() + cellsShowing(changes[1], "black").size(),
              changes[1].size())
        << "the text painted only fire and black squares";
    // The rectangle: the outline of 8 to 20 by 5 to 12 cells, in stars.
    const auto stars = cellsShowing(changes[2], "star");
    // A cell showing anything but a star would be in changes[2] but not in stars, and the two
    // sizes would differ.
    EXPECT_EQ(stars.size(), changes[2].size()) << "the rectangle painted only stars";
    // shapeOf moves the figure to start at 0, so the largest coordinate plus one is the extent.
    std::int64_t width = 0, height = 0;
    for (const auto& [x, y] : shapeOf(stars)) {
        width = std::max(width, x + 1);
        height = std::max(height, y + 1);
    }
    // Both limits belong to the range, and the grid of 48 x 27 is large enough that no size is
    // cut.
    EXPECT_GE(width, 8);
    EXPECT_LE(width, 20);
    EXPECT_GE(height, 5);
    EXPECT_LE(height, 12);
    // The command was created with false for filling, so the inside must be untouched. A rectangle
    // of 8 x 5, for example, has 2 * 8 + 2 * 3 = 22 outline cells out of 40.
    std::set<std::pair<std::int64_t, std::int64_t>> outline;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                outline.insert({x, y});
    EXPECT_EQ(shapeOf(stars), outline);
}

// Does not use the fixture, whose SetUp would make a cacher. The threadsafe style starts the test
// program anew for the child process and runs only this test there, so cachers made by other tests
// do not matter.
TEST(CoreGraphicsEmojiRendererDeathTest, PaintingBeforeAnyImageCacherExistsStops) {
    // A fresh process, in which no cacher has been made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Creating the renderer works without a cacher; the stop comes only when an emoji is painted.
    CoreGraphicsEmojiRenderer er(context(1, 1, 10, 1), twemoji64(), 1);
    EXPECT_DEATH(er.drawPixel(dog, {0, 0}),
                 "An emoji image was asked for before any EmojiImageCacher exists");
}

} // namespace
} // namespace emojis
