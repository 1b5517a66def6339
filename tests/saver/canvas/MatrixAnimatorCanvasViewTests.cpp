// The matrix canvas with stub animators in an offscreen window: the calling order, the records
// of first and later paintings, the fallback to the keycap brand, turning, keys and the label.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/runtime/Random.hpp"
#include "saver/canvas/MatrixAnimatorCanvasView.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

#include "GridCanvasTestSupport.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using tz::ImageRotation;
using tz::MatrixCoordinate;
using Bundle = MetalCanvasView::Bundle;

// Runs the step a test gives it and records every call with its frame number.
class StubAnimator final : public MatrixAnimator {
public:
    using Step = std::function<void(EmojiMatrix&, std::int64_t)>;
    // Passes the managers and timing to the base class. The step may be empty: animateStep() tests
    // it before calling, so a test that only needs the call log can hand over nullptr.
    StubAnimator(emojis::EmojiManagers managers, SaverTiming timing, Step step)
        : MatrixAnimator(std::move(managers), timing)
        , step(std::move(step)) {}

    // Logs the call, then lets the base class do its real setup on the matrix.
    void setup(EmojiMatrix& matrix) override {
        calls.push_back("setup");
        MatrixAnimator::setup(matrix);
    }
    // Keeps the matrix's transform as it stood on entry, so that a test can tell whether the flip
    // left by an earlier animateStep() was undone before the next frame began.
    void nextUp(EmojiMatrix& matrix, std::int64_t n) override {
        calls.push_back("nextUp " + std::to_string(n));
        transformsAtNextUp.push_back(matrix.transform());
    }
    void animateStep(EmojiMatrix& matrix, std::int64_t n) override {
        calls.push_back("step " + std::to_string(n));
        // A transform of the step's own, which the canvas resets before painting.
        matrix.setTransform(tz::TransformationMatrix::makeDirection(
            tz::TransformationMatrix::Direction::flipHorizontal, matrix.originalSize()));
        // Back to identity while the test's step runs, so that the coordinates it sets address the
        // cells directly and not through the flip.
        matrix.setTransform(tz::TransformationMatrix::identity);
        if (step)
            step(matrix, n);
        // Leaves a flip behind on purpose. Ending on identity would make the checks of the reset
        // pass even if the canvas never reset anything.
        matrix.setTransform(tz::TransformationMatrix::makeDirection(
            tz::TransformationMatrix::Direction::flipHorizontal, matrix.originalSize()));
    }
    // Counts the call without touching any matrix, which is enough to see whether the "n" key
    // reached the animator.
    void advanceToNextBag() override { ++bagChanges; }

    Step step;
    // All calls in the order they came, with setup, nextUp and step in one list so that their
    // interleaving can be compared.
    std::vector<std::string> calls;
    std::vector<tz::TransformationMatrix> transformsAtNextUp;
    int bagChanges = 0;
};

// Joins the stub animator to a real canvas. A test calls openWindow() first, then canvasWith(),
// then frames(), and only after that records().
class MatrixCanvasTest : public GridCanvasTest {
protected:
    // Needs an open window, whose bounds and scale size the canvas. The canvas is also added to
    // that window, without which its frames would have no drawable.
    std::shared_ptr<MatrixAnimatorCanvasView>
    canvasWith(std::shared_ptr<StubAnimator> animator, float tile,
               const emojis::Brand& brand = twemoji,
               CanvasViewType type = CanvasViewType::screenSaverRegular) {
        auto canvas = CanvasView::make<MatrixAnimatorCanvasView>(
            window->contentView()->bounds(), window->backingScaleFactor(), type, "Matrix", managers,
            brand, tile, std::move(animator));
        window->contentView()->addSubview(canvas);
        return canvas;
    }
    // The managers are copied from the fixture, so SetUp() must have filled them before this is
    // called.
    std::shared_ptr<StubAnimator> animator(StubAnimator::Step step,
                                           SaverTiming timing = SaverTiming::sixtyFps) {
        return std::make_shared<StubAnimator>(managers, timing, std::move(step));
    }

    // The records of the last painting, read back from its object buffer.
    static std::vector<PerEmojiQuad> records(const MatrixAnimatorCanvasView& canvas) {
        // Three buffers take turns and the index already points at the next one, so the last one
        // used lies one step back: index 1 gives 0, and index 0 gives 2.
        const std::size_t used = (canvas.currentFlightIndex + 2) % 3;
        const auto& buffer = canvas.objectBuffers[used];
        // Only this many records belong to the last painting. The buffer has room for every cell,
        // so reading its whole length would mix in entries that this painting did not write.
        // frames() has waited for the queue before this is read.
        std::vector<PerEmojiQuad> quads(canvas.recordsOfLastPainting());
        std::memcpy(quads.data(), buffer->contents(), quads.size() * sizeof(PerEmojiQuad));
        return quads;
    }
};

TEST_F(MatrixCanvasTest, StepsOnPaintedFramesResetsTheTransformAndRepeatsNoDroppedFrame) {
    openWindow(160, 80, 1);
    // With 3 as the second argument, steps fall on frames 0, 3 and 6, while nextUp comes on every
    // frame.
    auto stub = animator(nullptr, SaverTiming(60, 3));
    // Built by hand because canvasWith() would put the canvas in the window at once, and this test
    // has to draw before that.
    auto canvas = CanvasView::make<MatrixAnimatorCanvasView>(
        window->contentView()->bounds(), 1.0, CanvasViewType::screenSaverRegular, "Matrix",
        managers, twemoji, 40.0f, stub);
    // Setup has run by the time make() returns, before any frame is drawn.
    EXPECT_EQ(stub->calls, (std::vector<std::string>{"setup"}));
    // Outside a window: no drawable, frame 0 comes again without a second step.
    canvas->mtkView->draw();
    canvas->mtkView->draw();
    window->contentView()->addSubview(canvas);
    frames(*canvas, 7);
    // Seven frames in the window end at number 6, so the two draws outside it used up no frame
    // number, and "nextUp 0" and "step 0" still appear only once.
    EXPECT_EQ(stub->calls, (std::vector<std::string>{"setup", "nextUp 0", "step 0", "nextUp 1",
                                                     "nextUp 2", "nextUp 3", "step 3", "nextUp 4",
                                                     "nextUp 5", "nextUp 6", "step 6"}));
    for (const auto& transform : stub->transformsAtNextUp)
        EXPECT_EQ(transform, tz::TransformationMatrix::identity);
    // Frame 6 was a step frame and left a flip, so finding identity here shows that the reset
    // happens within the same frame and does not wait for the next one.
    EXPECT_EQ(canvas->matrix.transform(), tz::TransformationMatrix::identity);
}

TEST_F(MatrixCanvasTest, TheFirstPaintingWritesEveryCellLaterOnesOnlyTheChangedOnes) {
    openWindow(200, 120, 1);
    // The step reads this list by reference, so the test can refill it between frames to decide
    // what the next one changes.
    std::vector<std::pair<MatrixCoordinate, std::optional<emojis::EmojiIdentifier>>> changes{
        {{0, 0}, grinning}, {{4, 2}, duck}};
    auto canvas = canvasWith(animator([&](MatrixAnimator::EmojiMatrix& m, std::int64_t) {
                                 for (const auto& [at, value] : changes)
                                     m.set(at, value);
                                 // Emptied after use, so that a later frame sets nothing unless
                                 // the test gives it new changes.
                                 changes.clear();
                             }),
                             40);
    ASSERT_EQ(canvas->matrix.size(), (tz::MatrixSize{5, 3}));
    // Room for one record per cell, 5 x 3 = 15, which is what a first painting needs.
    ASSERT_EQ(canvas->objectBuffers[0]->length(), 15 * sizeof(PerEmojiQuad));
    frames(*canvas, 1);
    auto quads = records(*canvas);
    ASSERT_EQ(quads.size(), 15u) << "one record per cell, the empty ones blank";
    const auto bundle = canvas->brandEmojiTextureBundle();
    EXPECT_EQ(quads[0].emojiNumber, *bundle->emojiNumber(grinning));
    EXPECT_EQ(quads[0].textureNumber, 0);
    // Records run row by row, so cell (4, 2) in a matrix five wide is number 2 * 5 + 4 = 14, the
    // last one.
    EXPECT_EQ(quads[14].emojiNumber, *bundle->emojiNumber(duck));
    for (std::size_t i = 1; i < 14; ++i) {
        EXPECT_EQ(quads[i].emojiNumber, PerEmojiQuad::noImage) << i;
        EXPECT_EQ(quads[i].textureNumber, PerEmojiQuad::noImage) << i;
        EXPECT_EQ(quads[i].backgroundColor, (plat::simd_float4{0, 0, 0, 0})) << i;
    }
    // Row 0 is the top row: cell (0, 0) sits at row R − 1 = 2 of the tile space.
    EXPECT_EQ(quads[1].viewMatrix.columns[3], (plat::simd_float4{40, 80, 0, 1}));

    // Nothing changed: no record, no draw.
    frames(*canvas, 1);
    EXPECT_EQ(canvas->recordsOfLastPainting(), 0u);
    // One cell changed, one emptied: two records.
    changes = {{{1, 1}, rocket}, {{0, 0}, std::nullopt}};
    frames(*canvas, 1);
    quads = records(*canvas);
    ASSERT_EQ(quads.size(), 2u);
    // The records follow the cell order, not the order of the set() calls: (0, 0) is cell 0 and
    // (1, 1) is cell 6, though the rocket was set first.
    EXPECT_EQ(quads[0].textureNumber, PerEmojiQuad::noImage) << "the emptied cell, first in order";
    EXPECT_EQ(quads[1].emojiNumber, *bundle->emojiNumber(rocket));
}

TEST_F(MatrixCanvasTest, MissingEmojiComeFromTheKeycapBrandElseTheTileIsBlank) {
    openWindow(200, 40, 1);
    // One cell for each outcome: in the brand, configured but only in the fallback, only in the
    // fallback and not configured, in neither, and in both.
    const std::vector<emojis::EmojiIdentifier> row{grinning, keycapA, keycapB, nowhere, keycapHash};
    auto canvas = canvasWith(animator([&](MatrixAnimator::EmojiMatrix& m, std::int64_t) {
                                 for (std::size_t i = 0; i < row.size(); ++i)
                                     m.set({static_cast<std::int64_t>(i), 0}, row[i]);
                             }),
                             40);
    const auto fallback = canvas->feskCodeBrandEmojiTextureBundle_fallback;
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->brand(), emojis::Brand::FeskCodeBlue());
    const auto bundle = canvas->brandEmojiTextureBundle();
    // A precondition of the test: if Twemoji had this keycap, cell 1 would no longer exercise the
    // fallback.
    ASSERT_TRUE(bundle->eids_missing().contains(keycapA)) << "Twemoji has no keycap A";
    const auto image = frames(*canvas, 1);
    keep("matrix-fallback-row.png");
    const auto quads = records(*canvas);
    ASSERT_EQ(quads.size(), 5u);
    // Texture number 0 selects the brand's textures and 1 the fallback's. The emoji number counts
    // within the selected bundle, so the two have to be read together.
    EXPECT_EQ(quads[0].textureNumber, 0);
    EXPECT_EQ(quads[1].textureNumber, 1);
    EXPECT_EQ(quads[1].emojiNumber, *fallback->emojiNumber(keycapA));
    EXPECT_EQ(quads[2].textureNumber, 1);
    EXPECT_EQ(quads[2].emojiNumber, *fallback->emojiNumber(keycapB));
    EXPECT_EQ(quads[3].textureNumber, PerEmojiQuad::noImage);
    EXPECT_EQ(quads[4].textureNumber, 0) << "the brand's own keycap comes first";
    // The keycap tiles show the blue theme; the blank tile is black.
    int blueish = 0;
    // Tile 1 covers x from 40 to 79. Leaving 5 pixels at each edge gives 30 x 30 = 900 samples, of
    // which more than 200 must have blue exceeding red by over 40.
    for (std::size_t y = 5; y < 35; ++y)
        for (std::size_t x = 45; x < 75; ++x) {
            const auto p = image->pixel(x, y);
            blueish += p[2] > p[0] + 40 ? 1 : 0;
        }
    EXPECT_GT(blueish, 200);
    // Tile 3 starts at x = 120. A grid of 8 x 8 samples inside it must be opaque black exactly,
    // with no tolerance.
    for (std::size_t y = 2; y < 38; y += 5)
        for (std::size_t x = 122; x < 158; x += 5)
            EXPECT_EQ(image->pixel(x, y), (Pixel{0, 0, 0, 255})) << x << "," << y;
}

TEST_F(MatrixCanvasTest, BrandNumbersPastTheBoundArraysCountAsMissing) {
    // Bundles without textures: only the numbering matters here.
    std::vector<emojis::EmojiIdentifier> many;
    // An emoji's number is its position in this list, so 5700 entries give numbers on both sides
    // of the limit, which lies between 5624 and 5625.
    for (std::uint32_t i = 0; i < 5700; ++i)
        many.push_back(emojis::EmojiIdentifier({0x100000 + i}));
    // many[3] is declared missing although its number is small, which separates "the brand lacks
    // it" from "its number is too high".
    const auto wide = std::make_shared<const emojis::MtlEmojiBrandTextureBundle>(
        std::vector<std::shared_ptr<plat::MTLTexture>>{}, emojis::Brand("Wide"), many,
        std::unordered_set<emojis::EmojiIdentifier>{many[3]});
    // many[5624] is in here too, at position 0, so the expected {5624, 0} proves that the brand
    // wins while its number is still within the limit.
    const auto fallback = std::make_shared<const emojis::MtlEmojiBrandTextureBundle>(
        std::vector<std::shared_ptr<plat::MTLTexture>>{}, emojis::Brand::FeskCodeBlue(),
        std::vector<emojis::EmojiIdentifier>{many[5624], many[5625], many[3]},
        std::unordered_set<emojis::EmojiIdentifier>{});
    using CellImage = MatrixAnimatorCanvasView::CellImage;
    struct Case {
        emojis::EmojiIdentifier eid;
        CellImage expected;
    };
    // The third value is true just for the two identifiers whose brand number is past the limit,
    // whether or not the fallback has them. many[5625] is found there at position 1, many[5699]
    // nowhere.
    for (const Case& c : {
             Case{many[0], {0, 0, false}},
             Case{many[5624], {5624, 0, false}},
             Case{many[5625], {1, 1, true}},
             Case{many[5699], {PerEmojiQuad::noImage, PerEmojiQuad::noImage, true}},
             Case{many[3], {2, 1, false}},
             Case{nowhere, {PerEmojiQuad::noImage, PerEmojiQuad::noImage, false}},
         })
        EXPECT_EQ(MatrixAnimatorCanvasView::cellImage(c.eid, wide, fallback), c.expected)
            << c.eid.description();
    // A fallback is required as soon as the brand cannot supply the emoji; without one the call
    // ends the process, so it is checked in a death test.
    EXPECT_DEATH(MatrixAnimatorCanvasView::cellImage(nowhere, wide, nullptr), "no fallback");
}

TEST_F(MatrixCanvasTest, KeycapsAreNeverTurnedAndNoRotationDrawsPlainOrMirroredPerPainting) {
    openWindow(80, 40, 1);
    std::int64_t painting = 0;
    auto canvas = canvasWith(animator([&](MatrixAnimator::EmojiMatrix& m, std::int64_t) {
                                 // Both cells change on every painting.
                                 m.set({0, 0}, painting % 2 ? keycapHash : keycapA);
                                 // The pictures alternate because an unchanged cell gets no
                                 // record, and the test needs both records from every painting.
                                 m.set({1, 0}, painting % 2 ? grinning : duck);
                                 ++painting;
                             }),
                             40);
    // The expected matrix comes from the canvas's own factory. The two zeros stand in for the
    // image numbers, as only the view matrix is compared.
    const auto at = [&](std::int64_t x, ImageRotation r) {
        return canvas->quad_factory({x, 0}, r, 0, 0).viewMatrix;
    };
    // The two rounds also cover both kinds of keycap: painting 0 shows keycap A from the fallback,
    // painting 1 the "#" from Twemoji.
    for (const auto rotation : {ImageRotation::left, ImageRotation::flippedRight}) {
        canvas->imageRotation = rotation;
        frames(*canvas, 1);
        const auto quads = records(*canvas);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].viewMatrix, at(0, ImageRotation::nune)) << "keycap";
        EXPECT_EQ(quads[1].viewMatrix, at(1, rotation));
    }
    // With no rotation set, each painting picks between plain and mirrored by itself.
    canvas->imageRotation.reset();
    plat::SeededRandomNumberGenerator seeded(7);
    // Replaces the random source until the end of the test, so that the 24 paintings below come
    // out the same on every run.
    plat::ScopedRandomOverride random(seeded);
    std::set<std::string> seen;
    for (int i = 0; i < 24; ++i) {
        frames(*canvas, 1);
        const auto quads = records(*canvas);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[0].viewMatrix, at(0, ImageRotation::nune));
        if (quads[1].viewMatrix == at(1, ImageRotation::nune))
            seen.insert("nune");
        else if (quads[1].viewMatrix == at(1, ImageRotation::flipped))
            seen.insert("flipped");
        else
            seen.insert("other");
    }
    // Both outcomes must occur at least once, and a single "other" would make the set differ.
    EXPECT_EQ(seen, (std::set<std::string>{"flipped", "nune"}));
}

TEST_F(MatrixCanvasTest, KeysTurnTheTilesAndGiveNToTheAnimatorOnlyWhenItCanChangeBags) {
    openWindow(80, 40, 1);
    auto stub = animator(nullptr);
    auto canvas = canvasWith(stub, 40);
    ASSERT_EQ(canvas->imageRotation, ImageRotation::nune);
    std::vector<ImageRotation> passed;
    // Eight presses go once through all eight rotations and end at the starting one.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
        passed.push_back(*canvas->imageRotation);
    }
    EXPECT_EQ(passed, (std::vector<ImageRotation>{
                          ImageRotation::left, ImageRotation::leftLeft, ImageRotation::right,
                          ImageRotation::flipped, ImageRotation::flippedLeft,
                          ImageRotation::flippedLeftLeft, ImageRotation::flippedRight,
                          ImageRotation::nune}));
    // An unset rotation is treated like the plain one, so the next press gives the first turn,
    // left.
    canvas->imageRotation.reset();
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
    EXPECT_EQ(canvas->imageRotation, ImageRotation::left);

    // "n": the canvas's provider while the animator cannot change bags, else the animator.
    canvas->transmitter->current = Transmitter::Taken{grinning, 0};
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_n));
    EXPECT_EQ(stub->bagChanges, 0);
    EXPECT_FALSE(canvas->transmitter->current) << "the provider moved on";
    stub->setCanAdvanceToNextBag(true);
    // Filled again because the press before emptied it; only then does a value still present
    // afterwards show that the provider was left alone.
    canvas->transmitter->current = Transmitter::Taken{grinning, 0};
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_n));
    EXPECT_EQ(stub->bagChanges, 1);
    EXPECT_TRUE(canvas->transmitter->current) << "the provider stays";
    // A key that nobody handles is reported as not consumed.
    EXPECT_FALSE(canvas->cv_canvasKeyPressed(CanvasKey::key_1));
}

TEST_F(MatrixCanvasTest, ThePreviewHasTwentyPixelTilesAndTheLabelShowsTheMatrixSize) {
    openWindow(100, 60, 2);
    // The requested tile size of 160 has no effect in a preview: 200 x 120 pixels at 20 per tile
    // give 10 x 6.
    auto preview = canvasWith(animator(nullptr), 160, twemoji, CanvasViewType::screenSaverPreview);
    EXPECT_EQ(preview->tileMatrixDescription.tileSize, (plat::CGSize{20, 20}));
    EXPECT_EQ(preview->matrix.size(), (tz::MatrixSize{10, 6})) << "200 x 120 pixels";
    // The same 200 x 120 pixels divide evenly by 40, so no margin remains and the origin is zero.
    auto regular = canvasWith(animator(nullptr), 40);
    EXPECT_EQ(regular->tileMatrixDescription.matrixSize, (tz::MatrixSize{5, 3}));
    EXPECT_EQ(regular->tileMatrixDescription.origin, (plat::CGPoint{0, 0}));
    // The label stays empty until the rendering-data flag is set.
    EXPECT_TRUE(regular->cv_getInfoLabelStrings().empty());
    regular->setFlag_drawRenderingData(true);
    EXPECT_EQ(regular->cv_getInfoLabelStrings(),
              (std::vector<std::string>{tz::MatrixSize{5, 3}.description()}));
}

TEST_F(MatrixCanvasTest, ANewBrandPaintsTheCellsThatChangeAfterIt) {
    openWindow(120, 40, 1);
    std::vector<std::pair<MatrixCoordinate, emojis::EmojiIdentifier>> changes{
        {{0, 0}, greenPicture}};
    auto canvas = canvasWith(animator([&](MatrixAnimator::EmojiMatrix& m, std::int64_t) {
                                 for (const auto& [at, value] : changes)
                                     m.set(at, value);
                                 changes.clear();
                             }),
                             40);
    auto image = frames(*canvas, 1);
    // Pixel (20, 20) is the middle of cell (0, 0). The keycap fallback has no such picture either,
    // so the tile is blank.
    EXPECT_EQ(image->pixel(20, 20), (Pixel{0, 0, 0, 255})) << "Twemoji has no green picture";
    // The brands in name order: Marked, then Twemoji; "b" wraps to Marked.
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_b));
    ASSERT_EQ(canvas->brandEmojiTextureBundle()->brand(), marked);
    changes = {{{1, 0}, greenPicture}};
    image = frames(*canvas, 1);
    // Cell (0, 0) still holds the green picture, which Marked does have, so a full repaint after
    // the brand change would have turned it green.
    EXPECT_EQ(image->pixel(20, 20), (Pixel{0, 0, 0, 255})) << "an unchanged cell keeps its art";
    // x = 60 is the middle of cell (1, 0), the only one changed since the switch.
    EXPECT_TRUE(near(image->pixel(60, 20), green));
}

} // namespace
} // namespace floxwyn
