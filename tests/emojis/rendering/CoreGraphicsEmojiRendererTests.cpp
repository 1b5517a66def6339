// The CoreGraphics renderer painting real Twemoji pictures (the 64 px PNGs of the emoji
// package) into offscreen drawings: cells outside, the placeholder, rotations, clearing; and
// the pictures written for looking under the build folder's test output.

#include "LetterFonts.hpp"
#include "RecordingRenderer.hpp"

#include "emojis/feskcode/UniversalPlaceholder.hpp"
#include "emojis/rendering/CoreGraphicsEmojiRenderer.hpp"
#include "emojis/rendering/DrawingCommand.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/EmojiImageCacher.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "tolvane/graphics/CGImageTolvane.hpp"
#include "tolvane/graphics/ImageDrawing.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace emojis {
namespace {

namespace fs = std::filesystem;

const fs::path outputFolder = fs::path(FLOXWYN_TEST_OUTPUT_DIR) / "renderer";

EmojiType twemoji64() {
    const fs::path folder =
        fs::path(FLOXWYN_EMOJI_ARTWORK_PACKAGES) / "emoji-datasource-twitter/img/twitter/64";
    return EmojiType(EmojiType::Code(Brand::Twemoji(), 64),
                     AssetSourze::Dir(plat::URL::fileURLWithPath(folder.string(), true)));
}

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
    tz::ImageDrawing drawing(ctx.canvasSize, er.backingScaleFactor, false);
    drawing.startDrawing();
    painting(er);
    auto image = drawing.snapshotAsCgImage();
    drawing.endDrawing();
    return image;
}

void save(const plat::CGImageRef& image, const std::string& name) {
    fs::create_directories(outputFolder);
    ASSERT_TRUE(tz::writeAsPng(image, plat::URL::fileURLWithPath((outputFolder / name).string())));
}

bool allTransparent(const plat::CGImage& image) {
    for (std::size_t y = 0; y < image.height(); ++y)
        for (std::size_t x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)[3] != 0)
                return false;
    return true;
}

const Emoji dog = Emoji::fromString("🐶");
const Emoji cat = Emoji::fromString("🐱");
const Emoji pointRight = Emoji::fromString("👉");

class CoreGraphicsEmojiRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(twemoji64().source().hasImage(dog.eid())) << "run scripts/setup";
        cacher = EmojiImageCacher::make();
    }
    std::shared_ptr<EmojiImageCacher> cacher;
};

TEST_F(CoreGraphicsEmojiRendererTest, CellsOutsideTheGridPaintNothing) {
    CoreGraphicsEmojiRenderer er(context(3, 2, 20, 1), twemoji64(), 1);
    const auto image = paint(er, [](CoreGraphicsEmojiRenderer& r) {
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
    CoreGraphicsEmojiRenderer er(context(2, 2, 20, 1), twemoji64(), 1);
    const auto image = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.fillPixel(plat::NSColor::red(), {1, 0});
        r.drawPixel(dog, {0, 1});
    });
    // Top right red, the dog in the bottom left, the rest empty.
    EXPECT_EQ(image->pixel(30, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image->pixel(10, 10)[3], 0);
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
    const auto cleared = paint(er, [](CoreGraphicsEmojiRenderer& r) {
        r.fillPixel(plat::NSColor::red(), {0, 0});
        r.drawPixelCb(dog, {0, 0});
    });
    EXPECT_EQ(over->pixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(cleared->pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(over->pixel(32, 32), cleared->pixel(32, 32));
}

TEST_F(CoreGraphicsEmojiRendererTest, AMissingEmojiIsTheStopSignAskedForRetinaOnlyAtScaleTwo) {
    // A height no other test uses, so that its placeholder keys are this test's.
    const EmojiType none = EmojiType::vospel(41, {});
    const Emoji unknown(std::vector<std::uint32_t>{0x1F9FF, 0x1F9FF});
    auto keys = [] {
        std::vector<std::string> found;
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
    CoreGraphicsEmojiRenderer retina(context(1, 1, 64, 2), none, 2);
    EXPECT_TRUE(retina.isRetina());
    save(paint(retina,
               [&](CoreGraphicsEmojiRenderer& r) {
                   r.drawPixelCb(unknown, {0, 0});
               }),
         "placeholder-scale2.png");
    EXPECT_EQ(keys(), (std::vector<std::string>{"41-", "41-@2x"}));
}

TEST_F(CoreGraphicsEmojiRendererTest, PicturesForLooking) {
    // A row of the eight rotations of the pointing hand, on white.
    {
        CoreGraphicsEmojiRenderer er(context(8, 1, 64, 1), twemoji64(), 1);
        save(paint(er,
                   [](CoreGraphicsEmojiRenderer& r) {
                       r.fill(plat::CGRect(0, 0, 512, 64), plat::NSColor::white());
                       std::int64_t x = 0;
                       for (const auto rotation : tz::allImageRotations)
                           r.drawPixel(pointRight, {x++, 0}, rotation);
                   }),
             "rotations.png");
    }
    // A 1920 x 1080 grid of 48 x 27 cells, one frame after each command of a pipe.
    EmojiFontManager fonts(
        plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/fonts", true));
    const BitmapFont bold = fonts.codeForcedSetup("basefontbold");
    CoreGraphicsEmojiRenderer er(context(48, 27, 40, 1, bold), twemoji64(), 1);
    tz::ImageDrawing drawing(plat::CGSize{1920, 1080}, 1, false);
    drawing.startDrawing();
    std::vector<std::pair<AnyDrawingCommand, std::string>> pipe{
        {FillDrawingCommand(
             {Emoji::fromString("🌊"), Emoji::fromString("🐳"), Emoji::fromString("🐠")},
             tz::ImageRotation::nune, std::nullopt, tz::CoordinateIteratorType2::spiral(true)),
         "grid-1-spiral-fill.png"},
        {TextDrawingCommand("FLOXWYN", {Emoji::fromString("🔥"), Emoji::fromString("⬛")}, bold,
                            std::nullopt),
         "grid-2-text.png"},
        {RandomRectDrawingCommand(1, {Emoji::fromString("⭐")}, {8, 5}, {20, 12}, false),
         "grid-3-random-rect.png"},
    };
    for (auto& [command, name] : pipe) {
        command.reset();
        command.drawCompletely(er);
        save(drawing.snapshotAsCgImage(), name);
    }
    drawing.endDrawing();
}

TEST(CoreGraphicsEmojiRendererDeathTest, PaintingBeforeAnyImageCacherExistsStops) {
    // A fresh process, in which no cacher has been made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CoreGraphicsEmojiRenderer er(context(1, 1, 10, 1), twemoji64(), 1);
    EXPECT_DEATH(er.drawPixel(dog, {0, 0}),
                 "An emoji image was asked for before any EmojiImageCacher exists");
}

} // namespace
} // namespace emojis
