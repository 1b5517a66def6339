// The goose canvas in an offscreen window on the four-emoji test brand: the realm's groups and
// screen size, one model step per frame number, the information line, the drawing order with
// "o", the neon-green placeholder and a realm with nothing placed; and one small golden frame.

#include <gtest/gtest.h>

#include "saver/savers/goose/GooseAnimator_AllEmojiParade.hpp"
#include "saver/savers/goose/GooseCanvasView.hpp"

#include "../DuckTestSupport.hpp"

namespace floxwyn {
namespace {

using emojis::testing::colourOf;
using testing::DuckCanvasTest;

class RecordingAnimator final : public GooseAnimator {
public:
    RecordingAnimator()
        : GooseAnimator(false) {}
    void setup(GooseRealm& realm) override { setupSize = realm.screenSize; }
    void updateModelToFrame(std::int64_t n, GooseRealm&) override { frames.push_back(n); }
    tz::FloatSize setupSize;
    std::vector<std::int64_t> frames;
};

// A placed, opaque goose of the number at (x, 0), 32 pixels wide.
GooseRef stillGoose(std::int16_t emojiNumber, float x = 0, float y = 0) {
    auto goose = std::make_shared<GooseInstance>(0, 32, std::vector<emojis::EmojiIdentifier>{});
    goose->s.someIntIndex = 0;
    goose->setAlpha(1);
    goose->setGraphic(emojiNumber);
    goose->vi.coordinate_interpolated = {x, y};
    return goose;
}

std::array<std::uint8_t, 3> rgb(std::array<std::uint8_t, 4> c) {
    return {c[0], c[1], c[2]};
}

class GooseCanvas : public DuckCanvasTest {
protected:
    std::shared_ptr<GooseCanvasView> makeGooseCanvas(std::shared_ptr<GooseAnimator> animator,
                                                     plat::CGSize size = {64, 48}) {
        return std::static_pointer_cast<GooseCanvasView>(CanvasView::make<GooseCanvasView>(
            plat::CGRect(plat::CGPoint::zero, size), CanvasViewType::screenSaverRegular, "Test",
            managers, GooseCanvasView::Settings{testing::testBrand}, std::move(animator)));
    }

    std::array<std::uint8_t, 3> drawAndRead(GooseCanvasView& canvas, std::size_t x, std::size_t y) {
        canvas.mtkView->draw();
        finish(canvas);
        presenter->present();
        return rgb(presenter->frameImage()->pixel(x, y));
    }
};

TEST_F(GooseCanvas, TheRealmHasTheBrandsGroupsAndTheModelAdvancesOncePerFrameNumber) {
    auto animator = std::make_shared<RecordingAnimator>();
    auto canvas = makeGooseCanvas(animator);
    EXPECT_EQ(canvas->realm->eidsArrays.size(), 4u);
    EXPECT_FLOAT_EQ(animator->setupSize.width, 64);
    EXPECT_FLOAT_EQ(animator->setupSize.height, 48);
    for (std::int64_t n : {5, 5, 6})
        canvas->mcv_updateModel(n);
    EXPECT_EQ(animator->frames, (std::vector<std::int64_t>{5, 6}));
}

TEST_F(GooseCanvas, TheLabelCountsPlacedGeeseOfAll) {
    GooseAnimator_AllEmojiParade::Settings settings;
    settings.initialPlacementRate = std::nullopt;
    auto canvas =
        makeGooseCanvas(std::make_shared<GooseAnimator_AllEmojiParade>(std::move(settings)));
    canvas->setFlag_drawRenderingData(true);
    EXPECT_EQ(canvas->cv_getInfoLabelStrings().front(), "GEESECOUNT 0[4]");
    canvas->mcv_updateModel(0);
    EXPECT_EQ(canvas->cv_getInfoLabelStrings().front(), "GEESECOUNT 1[4]");
}

TEST_F(GooseCanvas, TheOKeyReversesWhichEndIsInFront) {
    auto animator = std::make_shared<RecordingAnimator>();
    auto canvas = makeGooseCanvas(animator);
    window->contentView()->addSubview(canvas);
    canvas->realm->append(stillGoose(0));
    canvas->realm->append(stillGoose(1));
    // Back to front by default: the last goose of the list is drawn in front.
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F601)));
    EXPECT_TRUE(canvas->cv_canvasKeyPressed(CanvasKey::key_o));
    EXPECT_TRUE(animator->flag_poked);
    EXPECT_TRUE(animator->renderOrderFrontToBack);
    EXPECT_EQ(drawAndRead(*canvas, 32, 16), rgb(colourOf(0x1F600)));
}

TEST_F(GooseCanvas, ThePlaceholderIsNeonGreenAndUnplacedGeeseAreNotDrawn) {
    auto canvas = makeGooseCanvas(std::make_shared<RecordingAnimator>());
    window->contentView()->addSubview(canvas);
    const auto background = drawAndRead(*canvas, 32, 24);
    auto hidden = stillGoose(2);
    hidden->s.someIntIndex.reset();
    canvas->realm->append(hidden);
    EXPECT_EQ(drawAndRead(*canvas, 32, 24), background);
    auto green = stillGoose(0);
    green->setGraphicNeonGreen();
    canvas->realm->append(green);
    EXPECT_EQ(drawAndRead(*canvas, 32, 24), (std::array<std::uint8_t, 3>{57, 255, 20}));
}

// A 320 x 180 frame: four geese at known places, one pair of them overlapping, and the
// placeholder. Each test emoji is two-toned (its own colour above, the next number's below), so
// a goose upside down or off its place shows at once.
TEST_F(GooseCanvas, GoldenFrameOfFourGeeseAndThePlaceholder) {
    window->setFrame(plat::CGRect(0, 0, 320, 180));
    auto canvas = makeGooseCanvas(std::make_shared<RecordingAnimator>(), {320, 180});
    window->contentView()->addSubview(canvas);
    canvas->realm->append(stillGoose(0, -100, 40));
    canvas->realm->append(stillGoose(1, 100, 40));
    canvas->realm->append(stillGoose(2, -100, -40));
    // Half over the goose before it: drawn later, so in front.
    canvas->realm->append(stillGoose(3, -84, -40));
    auto green = stillGoose(0, 100, -40);
    green->setGraphicNeonGreen();
    canvas->realm->append(green);
    const auto background = drawAndRead(*canvas, 160, 90);
    const auto frame = presenter->frameImage();
    ASSERT_EQ(frame->width(), 320u);
    ASSERT_EQ(frame->height(), 180u);
    const auto at = [&](std::size_t x, std::size_t y) { return rgb(frame->pixel(x, y)); };
    const auto tone = [](std::uint32_t n) { return rgb(colourOf(n)); };
    const std::array<std::uint8_t, 3> neonGreen{57, 255, 20};
    struct Probe {
        std::size_t x, y;
        std::array<std::uint8_t, 3> colour;
    };
    // Centres at (160 + x, 90 - y): the canvas's y axis points up.
    for (const auto& probe : std::vector<Probe>{
             {60, 42, tone(0x1F600)},
             {60, 58, tone(0x1F601)}, // upper left, right way up
             {260, 42, tone(0x1F601)},
             {260, 58, tone(0x1F602)}, // upper right
             {50, 122, tone(0x1F602)},
             {50, 138, tone(0x1F603)}, // lower left, left of the overlap
             {68, 122, tone(0x1F603)},
             {68, 138, tone(0x1F604)}, // the overlap: the later goose
             {86, 122, tone(0x1F603)}, // its right half, alone
             {260, 130, neonGreen},
             {248, 118, neonGreen},
             {272, 142, neonGreen},
             {160, 90, background},
             {60, 20, background},
             {40, 130, background},
             {300, 90, background},
         }) {
        EXPECT_EQ(at(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
    }
}

} // namespace
} // namespace floxwyn
