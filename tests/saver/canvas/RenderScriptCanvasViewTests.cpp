// The render-script canvas with stub scripts in an offscreen window: where tiles and fills land,
// what the first painting clears, the scale's share in the projection, the orientation table
// on a marked picture, and the stops for renderer calls outside a painting.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "emojis/rendering/BitmapFont.hpp"
#include "saver/canvas/RenderScriptCanvasView.hpp"
#include "saver/metal/Float4x4Extensions.hpp"

#include "GridCanvasTestSupport.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using tz::ImageRotation;
using tz::MatrixCoordinate;

// Paints through the renderer with the steps a test gives it, and records its calls.
class StubScript final : public RenderScriptCanvasView_Script {
public:
    using Step = std::function<void(emojis::EmojiRenderer&, int vuelta)>;

    // The call is recorded even when the test gave no step. A step needs the renderer handed over
    // in setup(), since the pointer is used without a check.
    void drawInitial(const plat::CGRect& rect) override {
        calls.push_back("initial");
        rects.push_back(rect);
        if (initial)
            initial(*emojiRenderer(), vuelta);
    }
    // The script never ends by itself; a test decides by its number of frames how many vueltas
    // run.
    bool hasNextVuelta() override { return true; }
    void drawVuelta(const plat::CGRect& rect) override {
        calls.push_back("vuelta");
        rects.push_back(rect);
        if (step)
            step(*emojiRenderer(), vuelta);
        // Counted after the step, so the first step sees 0. A later drawInitial does not reset it,
        // so numbering goes on after a resize.
        ++vuelta;
    }
    // Keeps a weak reference, so the script does not prolong the life of its renderer.
    void setup(std::weak_ptr<emojis::EmojiRenderer> renderer) override {
        renderer_ = std::move(renderer);
    }
    std::shared_ptr<emojis::EmojiRenderer> emojiRenderer() const override {
        // Null comes back when the renderer is gone, or on demand through forgetRenderer, which
        // lets a test play a script that lost it.
        return forgetRenderer ? nullptr : renderer_.lock();
    }

    Step initial;
    Step step;
    int vuelta = 0;
    bool forgetRenderer = false;
    std::vector<std::string> calls;
    std::vector<plat::CGRect> rects;

private:
    std::weak_ptr<emojis::EmojiRenderer> renderer_;
};

emojis::Emoji emoji(const emojis::EmojiIdentifier& eid) {
    return emojis::Emoji(eid.uint32s());
}

// Puts a canvas with a stub script into a window and reads its picture back. A test calls
// openWindow first, because the context takes its size and scale from that window.
class RenderScriptCanvasTest : public GridCanvasTest {
protected:
    // A context of tiles of that side in points, centred on the window.
    emojis::EmojiRendererContext context(double tile) const {
        // The grid holds as many whole tiles as fit and the rest is split into equal margins: 200
        // by 120 points with tiles of 32 give 6 by 3 tiles from (4, 12). The black background is
        // what the tests expect wherever nothing was painted.
        const auto size = window->contentView()->bounds().size;
        return emojis::EmojiRendererContext(
            size, window->backingScaleFactor(),
            tz::TileMatrixDescription::fromFrameSize(
                size, plat::CGSize{tile, tile}, tz::TileMatrixDescription::TilePlacement::centered),
            emojis::BitmapFont("Plain", 1, 0, 0, false, {}), plat::NSColor::black(),
            emojis::EmojiRotation::none);
    }

    std::shared_ptr<RenderScriptCanvasView> canvasWith(std::shared_ptr<StubScript> script,
                                                       double tile,
                                                       const emojis::Brand& brand = marked) {
        // The canvas receives the script, but the test keeps its own pointer and may change the
        // steps between frames.
        auto canvas = CanvasView::make<RenderScriptCanvasView>(
            window->contentView()->bounds(), CanvasViewType::screenSaverRegular, "Script", managers,
            SaverSettingsLinesData(), std::move(script), context(tile), brand);
        window->contentView()->addSubview(canvas);
        return canvas;
    }

    // The pixel at the centre of a grid cell (row 0 at the top), in window pixels.
    Pixel cellCentre(const plat::CGImage& image, const tz::TileMatrixDescription& tiles,
                     MatrixCoordinate cell, double dx = 0.5, double dy = 0.5) const {
        const double scale = window->backingScaleFactor();
        const double height = window->contentView()->bounds().size.height;
        // The rectangle counts y from the bottom while the image counts rows from the top, so y is
        // flipped; dy then runs downwards. For cell (0, 0) of the 200 by 120 window, y is 76 and
        // the row is 120 - 76 - 32 + 16 = 28.
        const auto rect = tiles.rect(cell);
        const double x = (rect.origin.x + rect.size.width * dx) * scale;
        const double yTop =
            (height - rect.origin.y - rect.size.height + rect.size.height * dy) * scale;
        return image.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(yTop));
    }
};

TEST_F(RenderScriptCanvasTest, RowZeroIsTheTopRowAndCellsOutsideTheGridPaintNothing) {
    openWindow(200, 120, 1);
    auto script = std::make_shared<StubScript>();
    script->step = [](emojis::EmojiRenderer& r, int) {
        const auto rows = r.emojiRendererContext().tileMatrixDescription.matrixSize.height;
        r.drawPixel(emoji(greenPicture), MatrixCoordinate{0, 0});
        r.fillPixel(plat::NSColor::colorWithRed(1, 1, 0), MatrixCoordinate{0, rows - 1});
        // Outside: left of, below and right of the grid.
        r.fillPixel(plat::NSColor::white(), MatrixCoordinate{-1, 0});
        r.fillPixel(plat::NSColor::white(), MatrixCoordinate{0, rows});
        r.fillPixel(plat::NSColor::white(), MatrixCoordinate{1000, 1});
        // Tiles that would land in the margins: left, below, right of and above the grid.
        for (const MatrixCoordinate cell : {MatrixCoordinate{-1, 1}, MatrixCoordinate{3, rows},
                                            MatrixCoordinate{6, 1}, MatrixCoordinate{0, -1}})
            r.drawPixel(emoji(greenPicture), cell);
    };
    auto canvas = canvasWith(script, 32);
    const auto tiles = canvas->emojiRendererContext().tileMatrixDescription;
    ASSERT_EQ(tiles.matrixSize, (tz::MatrixSize{6, 3}));
    // Six tiles take 192 of 200 points and three take 96 of 120, which leaves margins of 4 at the
    // sides and 12 above and below.
    ASSERT_EQ(tiles.origin, (plat::CGPoint{4, 12}));
    const auto image = frames(*canvas, 1);
    EXPECT_TRUE(near(cellCentre(*image, tiles, {0, 0}), green)) << "top-left tile";
    EXPECT_TRUE(near(cellCentre(*image, tiles, {0, 2}), Pixel{255, 255, 0, 255}))
        << "bottom-left tile";
    // Everything else, the margins included, is the cleared background.
    EXPECT_EQ(cellCentre(*image, tiles, {0, 1}), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(cellCentre(*image, tiles, {5, 1}), (Pixel{0, 0, 0, 255}));
    // Each margin pixel read from here on lies inside one of the outside tiles requested above.
    // The tile at (3, 3), for instance, would cover x from 100 and y from 108, so it would show at
    // (100, 118).
    EXPECT_EQ(image->pixel(1, 60), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixel(100, 118), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixel(198, 60), (Pixel{0, 0, 0, 255}));
    // The tiles end where the grid says: the margin above row 0 stays black.
    EXPECT_EQ(image->pixel(10, 10), (Pixel{0, 0, 0, 255}));
    // Row 0 begins at y = 12, so 13 is already inside the tile while 10 is still in the margin.
    EXPECT_TRUE(near(image->pixel(10, 13), green));
}

TEST_F(RenderScriptCanvasTest, AFillOfTheWholeCanvasCoversItWhateverTheTileOrigin) {
    openWindow(230, 130, 1);
    // These sizes put the grid origin at (3, 1), (19, 17) and (15, 15). A fill that was shifted by
    // the origin would leave a strip bare at an edge.
    for (const double tile : {32.0, 48.0, 100.0}) {
        auto script = std::make_shared<StubScript>();
        script->step = [](emojis::EmojiRenderer& r, int) {
            const auto size = r.emojiRendererContext().canvasSize;
            r.fill(plat::CGRect(0, 0, size.width, size.height),
                   plat::NSColor::colorWithRed(0, 0, 1));
            // A band across the top tenth, origin top left.
            r.fill(plat::CGRect(0, 0, size.width, 13), plat::NSColor::colorWithRed(1, 0, 0));
        };
        auto canvas = canvasWith(script, tile);
        const auto image = frames(*canvas, 1);
        SCOPED_TRACE(tile);
        for (const auto& [x, y] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {0, 20}, {229, 20}, {0, 129}, {229, 129}, {115, 70}})
            EXPECT_EQ(image->pixel(x, y), (Pixel{0, 0, 255, 255})) << x << "," << y;
        EXPECT_EQ(image->pixel(0, 0), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(image->pixel(229, 12), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(image->pixel(229, 13), (Pixel{0, 0, 255, 255}));
        // Takes the canvas out so the window holds just the canvas of the next round.
        canvas->removeFromSuperview();
    }
}

TEST_F(RenderScriptCanvasTest, TheFirstPaintingClearsAndRunsDrawInitialLaterOnesKeepThePicture) {
    openWindow(128, 64, 1);
    auto script = std::make_shared<StubScript>();
    // Red instead of the black background, so a pixel that stays red proves that later frames did
    // not clear the easel.
    script->initial = [](emojis::EmojiRenderer& r, int) {
        r.fill(plat::CGRect(0, 0, 128, 64), plat::NSColor::colorWithRed(1, 0, 0));
    };
    // Vuelta k paints tile k of the top row.
    script->step = [](emojis::EmojiRenderer& r, int vuelta) {
        r.drawPixel(emoji(greenPicture), MatrixCoordinate{vuelta, 0});
    };
    auto canvas = canvasWith(script, 32);
    const auto tiles = canvas->emojiRendererContext().tileMatrixDescription;
    auto image = frames(*canvas, 3);
    // Three frames make four calls: the first painting runs drawInitial and then a vuelta in the
    // same frame.
    EXPECT_EQ(script->calls, (std::vector<std::string>{"initial", "vuelta", "vuelta", "vuelta"}));
    EXPECT_EQ(script->rects.front(), plat::CGRect(0, 0, 128, 64));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(near(cellCentre(*image, tiles, {k, 0}), green)) << k;
    EXPECT_EQ(cellCentre(*image, tiles, {3, 0}), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(cellCentre(*image, tiles, {0, 1}), (Pixel{255, 0, 0, 255}));

    // A new size is a new, empty easel: cleared again, drawInitial again.
    canvas->setFrameSize(plat::CGSize{96, 64});
    // Without the red fill the second drawInitial paints nothing, so black in the picture can come
    // from the clearing alone.
    script->initial = nullptr;
    image = frames(*canvas, 1);
    EXPECT_EQ(script->calls.back(), "vuelta");
    EXPECT_EQ(script->calls[script->calls.size() - 2], "initial");
    EXPECT_EQ(script->rects.back(), plat::CGRect(0, 0, 96, 64));
    // This pixel lies in the bottom row, which the steps never paint. Before the resize that row
    // was red.
    EXPECT_EQ(image->pixel(5, 60), (Pixel{0, 0, 0, 255})) << "cleared to the background";
}

TEST_F(RenderScriptCanvasTest, AFrameWithoutDrawableComesAgainWithoutASecondStep) {
    openWindow(128, 64, 1);
    auto script = std::make_shared<StubScript>();
    // Built by hand because canvasWith would put the canvas into the window at once.
    auto canvas = CanvasView::make<RenderScriptCanvasView>(
        window->contentView()->bounds(), CanvasViewType::screenSaverRegular, "Script", managers,
        SaverSettingsLinesData(), script, context(32), marked);
    // Outside a window there is no drawable.
    canvas->mtkView->draw();
    canvas->mtkView->draw();
    finish(*canvas);
    EXPECT_EQ(canvas->frameCounter77(), 0);
    // The script painted once for two tries: its work goes into the easel before a drawable is
    // needed, and the repeated frame must not advance the script again.
    EXPECT_EQ(script->calls, (std::vector<std::string>{"initial", "vuelta"}));
    window->contentView()->addSubview(canvas);
    frames(*canvas, 1);
    EXPECT_EQ(canvas->frameCounter77(), 1);
}

TEST_F(RenderScriptCanvasTest, AtScaleTwoTheProjectionTakesTheEaselInPoints) {
    openWindow(160, 96, 2);
    auto script = std::make_shared<StubScript>();
    script->step = [](emojis::EmojiRenderer& r, int) {
        r.fillPixel(plat::NSColor::colorWithRed(1, 1, 0), MatrixCoordinate{1, 0});
    };
    auto canvas = canvasWith(script, 32);
    const auto tiles = canvas->emojiRendererContext().tileMatrixDescription;
    ASSERT_EQ(canvas->theEaselCanvasTexture()->width(), 320u);
    // The easel is 320 by 192 pixels, but tiles are laid out in points, so the size is halved to
    // 160 by 96. With pixels in the projection the tiles would come out at half their size.
    EXPECT_EQ(canvas->projectionForEasel(320, 192), tileQuads::projection(160, 96, tiles.origin));
    const auto image = frames(*canvas, 1);
    // Tile (1, 0) is 32 points = 64 pixels wide, from x = 2 × (origin + 32).
    const auto x0 = static_cast<std::size_t>(2 * (tiles.origin.x + 32));
    // The three rows are 96 points high and fill the window, so y0 is 0 and x0 is 64. The tile
    // covers x from 64 to 127, and the pixels on either side must stay black.
    const auto y0 = static_cast<std::size_t>(2 * (96 - tiles.origin.y - 32 * 3));
    EXPECT_EQ(image->pixel(x0, y0), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(image->pixel(x0 + 63, y0 + 63), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(image->pixel(x0 + 64, y0 + 10), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image->pixel(x0 - 1, y0 + 10), (Pixel{0, 0, 0, 255}));

    // On scale 1 the pixel size is taken unchanged.
    openWindow(160, 96, 1);
    auto flat = canvasWith(std::make_shared<StubScript>(), 32);
    // The grid of the first window still serves here, because both windows measure 160 by 96
    // points.
    EXPECT_EQ(flat->projectionForEasel(160, 96), tileQuads::projection(160, 96, tiles.origin));
}

// Where the red quarter of the marked picture (its top-left corner) lands in each orientation.
TEST_F(RenderScriptCanvasTest, TheEightOrientationsTurnTheMarkedCornerInPlace) {
    // The order must match the list of quarters below, since the check compares a quarter's index
    // with the enumerator.
    enum Corner { topLeft, topRight, bottomLeft, bottomRight };
    // A left turn runs counterclockwise, and a flip mirrors left and right before the turn. For
    // flippedLeft the corner goes from top left to top right by the flip, and the left turn brings
    // it back to top left.
    const std::vector<std::pair<ImageRotation, Corner>> table{
        {ImageRotation::nune, topLeft},
        {ImageRotation::left, bottomLeft},
        {ImageRotation::leftLeft, bottomRight},
        {ImageRotation::right, topRight},
        {ImageRotation::flipped, topRight},
        {ImageRotation::flippedLeft, topLeft},
        {ImageRotation::flippedLeftLeft, bottomLeft},
        {ImageRotation::flippedRight, bottomRight},
    };
    // Eight tiles of 64 fill 512 points, so each orientation has its own column and there are no
    // margins.
    openWindow(512, 64, 1);
    auto script = std::make_shared<StubScript>();
    script->step = [&](emojis::EmojiRenderer& r, int) {
        for (std::size_t i = 0; i < table.size(); ++i)
            r.drawPixel(emoji(markedPicture), MatrixCoordinate{static_cast<std::int64_t>(i), 0},
                        table[i].first);
    };
    auto canvas = canvasWith(script, 64);
    const auto tiles = canvas->emojiRendererContext().tileMatrixDescription;
    const auto image = frames(*canvas, 1);
    keep("render-script-orientations.png");
    const std::vector<std::pair<double, double>> quarters{
        {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (int q = 0; q < 4; ++q) {
            const auto p = cellCentre(*image, tiles, {static_cast<std::int64_t>(i), 0},
                                      quarters[q].first, quarters[q].second);
            // All four quarters are checked, so the red must be in the expected corner and nowhere
            // else.
            EXPECT_TRUE(near(p, q == table[i].second ? markRed : markBlue, 12))
                << "rotation " << i << ", quarter " << q;
        }
    }
}

TEST_F(RenderScriptCanvasTest, TheLabelNamesTheGridTheBrandAndTheTiles) {
    openWindow(200, 120, 1);
    auto script = std::make_shared<StubScript>();
    auto canvas = canvasWith(script, 32, twemoji);
    // No text is produced until rendering data is switched on.
    EXPECT_TRUE(canvas->cv_getInfoLabelStrings().empty());
    canvas->setFlag_drawRenderingData(true);
    const auto strings = canvas->cv_getInfoLabelStrings();
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0], "(6x3) with Twemoji, tiles 32.0x32.0");
    // Tests for the start of the line only, as the measured times that follow differ from run to
    // run.
    EXPECT_EQ(strings[1].rfind("AVG CPU ", 0), 0u);
    // An emoji the brand has no number for paints a tile without image, not a stop.
    script->step = [](emojis::EmojiRenderer& r, int) {
        r.drawPixel(emoji(nowhere), MatrixCoordinate{0, 0});
    };
    const auto image = frames(*canvas, 1);
    // Inside tile (0, 0), which covers x from 4 to 35 and y from 12 to 43, so black here means the
    // tile itself painted nothing.
    EXPECT_EQ(image->pixel(20, 30), (Pixel{0, 0, 0, 255}));
}

using RenderScriptCanvasDeathTest = RenderScriptCanvasTest;

// The suite name ends in DeathTest, which makes googletest run it ahead of the ordinary suites.
TEST_F(RenderScriptCanvasDeathTest,
       StopsForCallsOutsideAPaintingAScriptWithoutRendererAndWideNumbers) {
    openWindow(200, 120, 1);
    auto script = std::make_shared<StubScript>();
    auto canvas = canvasWith(script, 32);
    // The statement runs in a child process, so the stop does not end the test and the canvas is
    // unchanged for the checks that follow.
    EXPECT_DEATH(canvas->drawPixel(emoji(greenPicture), MatrixCoordinate{0, 0}),
                 "outside its painting");
    EXPECT_DEATH(canvas->fill(plat::CGRect(0, 0, 4, 4), plat::NSColor::white()),
                 "outside its painting");
    // This cell is outside the grid of 6 by 3, where a painting would ignore it. The stop shows
    // that being outside a painting is checked before the cell is.
    EXPECT_DEATH(canvas->fillPixel(plat::NSColor::white(), MatrixCoordinate{9, 9}),
                 "outside its painting");
    // 40000 would fit an unsigned 16-bit number but exceeds 32767, the largest signed one.
    EXPECT_DEATH(canvas->quad_factory(MatrixCoordinate{0, 0}, ImageRotation::nune, 0, 40000),
                 "outside 16 bits");
    // Needed for the last check: with the flag off the label strings are empty, as the test before
    // this one shows.
    canvas->setFlag_drawRenderingData(true);
    script->forgetRenderer = true;
    EXPECT_DEATH(canvas->cv_getInfoLabelStrings(), "without a renderer");
}

} // namespace
} // namespace floxwyn
