// The duck canvas in an offscreen window: the model advanced once per frame number, the
// drawing order on the pixels of overlapping sprites, the turning camera, the information line
// and the clamp to the object buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/dispatch/RunLoop.hpp"
#include "platform/log/Logger.hpp"

#include "DuckTestSupport.hpp"

namespace floxwyn {
namespace {

using emojis::testing::colourOf;
using testing::DuckCanvasTest;

class RecordingAnimator final : public DuckAnimator {
public:
    RecordingAnimator()
        : DuckAnimator(true) {}
    void updateModelToFrame(std::int64_t n, DuckRealm&, const DuckCanvasViewSettings&,
                            Transmitter&) override {
        frames.push_back(n);
    }
    std::vector<std::int64_t> frames;
};

// A still duck of the emoji number at the centre, 16 pond units (32 pixels) wide.
DuckInstanceRef stillDuck(std::int16_t emojiNumber, float x = 0) {
    auto duck = std::make_shared<DuckInstance>(emojiNumber, 0, std::nullopt);
    duck->poscroal = DuckPoscroal{{x, 0, 0}, std::nullopt, 16, 0, 1};
    return duck;
}

std::array<std::uint8_t, 3> rgb(std::array<std::uint8_t, 4> c) {
    return {c[0], c[1], c[2]};
}

class DuckCanvas : public DuckCanvasTest {
protected:
    // The colour at a window pixel (rows from the top) after one more frame.
    std::array<std::uint8_t, 3> drawAndRead(DuckCanvasView& canvas, std::size_t x, std::size_t y) {
        canvas.mtkView->draw();
        finish(canvas);
        presenter->present();
        return rgb(presenter->frameImage()->pixel(x, y));
    }
};

TEST_F(DuckCanvas, ANewCanvasHasOneEmptyBucketAndTheModelAdvancesOncePerFrameNumber) {
    auto animator = std::make_shared<RecordingAnimator>();
    auto canvas = makeCanvas(animator);
    EXPECT_EQ(canvas->realm->ducks.size(), 1u);
    EXPECT_FLOAT_EQ(canvas->realm->pond.screenSize.width, 32);
    EXPECT_FLOAT_EQ(canvas->realm->pond.screenSize.height, 24);
    canvas->setFlag_drawRenderingData(true);
    EXPECT_EQ(canvas->cv_getInfoLabelStrings().front(), "DUCKCOUNT 0[0]");
    for (std::int64_t n : {5, 5, 6})
        canvas->mcv_updateModel(n);
    EXPECT_EQ(animator->frames, (std::vector<std::int64_t>{5, 6}));

    canvas->realm->ensureBucketCount(2);
    for (int i = 0; i < 35; ++i)
        canvas->realm->append(stillDuck(0), 0);
    for (int i = 0; i < 2; ++i)
        canvas->realm->append(stillDuck(0), 1);
    EXPECT_EQ(canvas->cv_getInfoLabelStrings().front(), "DUCKCOUNT 37[35,2]");
    canvas->setFlag_drawRenderingData(false);
    EXPECT_TRUE(canvas->cv_getInfoLabelStrings().empty());
}

TEST_F(DuckCanvas, EarlierBucketsAreInFrontAndTheOKeyFlipsTheOrderWithinABucket) {
    auto animator = std::make_shared<RecordingAnimator>();
    auto canvas = makeCanvas(animator);
    window->contentView()->addSubview(canvas);
    // Emoji 0 is 😀 (top colour of U+1F600), emoji 1 is 😁; both cover the centre.
    const auto first = rgb(colourOf(0x1F600));
    const auto second = rgb(colourOf(0x1F601));
    canvas->realm->append(stillDuck(0), 0);
    canvas->realm->append(stillDuck(1), 0);
    // The upper half of the square (rows 8 ... 23 of the window) shows the top colour.
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), first) << "front to back: the first duck in front";
    EXPECT_EQ(canvas->realm->ducks[0][0]->poscroal.position.z, 1);
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
    EXPECT_TRUE(animator->flag_poked);
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), second) << "after o: the last duck in front";
    EXPECT_EQ(canvas->realm->ducks[0][1]->poscroal.position.z, 1);

    // A duck in bucket 1 stays behind whatever the order; one that does not render is not seen.
    canvas->realm->ensureBucketCount(2);
    canvas->realm->append(stillDuck(2), 1);
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), second);
    for (auto& duck : canvas->realm->ducks[0])
        duck->isRendering = false;
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F602)));
    // Outside every square the background stays.
    EXPECT_NE(drawAndRead(*canvas, 2, 2), rgb(colourOf(0x1F602)));
}

// Ducks that are not shown leave the others' order and depths as they are, whichever end of a
// bucket is in front: the hidden one between two shown ones hides neither.
TEST_F(DuckCanvas, AHiddenDuckBetweenShownOnesKeepsTheirOrder) {
    auto canvas = makeCanvas(std::make_shared<RecordingAnimator>());
    window->contentView()->addSubview(canvas);
    for (std::int16_t number : {0, 1, 2})
        canvas->realm->append(stillDuck(number), 0);
    canvas->realm->ducks[0][1]->isRendering = false;
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F600)));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(canvas->realm->ducks[0][i]->poscroal.position.z, static_cast<float>(i + 1)) << i;
    canvas->cv_canvasKeyPressed(CanvasKey::key_o);
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F602)));
    // The front one hidden too: the one behind the hidden one shows, not the hidden one.
    canvas->realm->ducks[0][2]->isRendering = false;
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F600)));
}

TEST_F(DuckCanvas, TheCameraTurnsAQuarterTurnInNineThousandFramesEitherWay) {
    struct Case {
        std::int64_t rotations;
        std::int64_t frame;
        float sine;
        float cosine;
    };
    for (const auto& c :
         {Case{1, 9000, 1, 0}, Case{-1, 9000, -1, 0}, Case{1, 36000, 0, 1}, Case{2, 4500, 1, 0}}) {
        auto animator = std::make_shared<RecordingAnimator>();
        animator->rotationsPerTenMinutes = c.rotations;
        auto canvas = makeCanvas(animator);
        window->contentView()->addSubview(canvas);
        EXPECT_EQ(canvas->sceneVaryables().cameraMatrix, plat::simd_float4x4{})
            << "the first frame has the identity camera";
        canvas->setFrameCounter77(c.frame);
        canvas->mtkView->draw();
        finish(*canvas);
        const auto& m = canvas->sceneVaryables().cameraMatrix;
        EXPECT_NEAR(m.columns[0].x, c.cosine, 1e-5) << c.rotations << " at " << c.frame;
        EXPECT_NEAR(m.columns[0].y, c.sine, 1e-5) << c.rotations << " at " << c.frame;
        EXPECT_EQ(m.columns[3].z, 100);
        canvas->removeFromSuperview();
    }
}

TEST_F(DuckCanvas, DucksBeyondTheBufferAreNotDrawnAndOneLineSaysSo) {
    auto canvas = makeCanvas(std::make_shared<RecordingAnimator>());
    window->contentView()->addSubview(canvas);
    for (int i = 0; i < 10001; ++i)
        canvas->realm->append(stillDuck(static_cast<std::int16_t>(i % 4), 0), 0);
    plat::LogCapture capture;
    for (int i = 0; i < 2; ++i)
        canvas->mtkView->draw();
    finish(*canvas);
    const auto messages = capture.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "1 ducks beyond the 10000 the buffer holds are not drawn"),
              1);
    // The last duck of the bucket was the one left out.
    EXPECT_EQ(canvas->realm->ducks[0].back()->poscroal.position.z, 0);
    EXPECT_EQ(canvas->realm->ducks[0][9999]->poscroal.position.z, 10000);
}

TEST_F(DuckCanvas, AnUnpausedCanvasDrawsFromItsViewsTimer) {
    auto canvas = makeCanvas(std::make_shared<RecordingAnimator>());
    window->contentView()->addSubview(canvas);
    canvas->unpauseMe();
    for (int i = 0; i < 100 && canvas->frameCounter77() < 3; ++i)
        plat::RunLoop::main()->run(0.02);
    EXPECT_GE(canvas->frameCounter77(), 3);
    canvas->pauseMe();
}

TEST_F(DuckCanvas, ACanvasWithoutSacksManagerStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    managers.sm = nullptr;
    EXPECT_DEATH(makeCanvas(std::make_shared<RecordingAnimator>()), "sacks manager");
}

} // namespace
} // namespace floxwyn
