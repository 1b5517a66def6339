// The calling order the grid savers rely on, driven as the matrix canvas drives it.

#include <gtest/gtest.h>

#include "GridAnimatorTestSupport.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama.hpp"
#include "saver/savers/grid/GridSaverFactory.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip.hpp"
#include "saver/settings/EmojiHeidth.hpp"

namespace floxwyn {
namespace {

using testing::GridDriver;

// Drives animators through a 4 by 3 grid in the canvas's calling order and checks what they
// receive, then checks bag changes and tile heights. The recorder notes the frame numbers it is
// handed and leaves a moved transform after a step, so the next nextUp shows whether the driver
// reset it. The other tests build real savers around one shared provider and read heights from
// settings data.
class RecordingAnimator final : public MatrixAnimator {
public:
    using MatrixAnimator::MatrixAnimator;
    std::vector<std::int64_t> nextUps, steps;
    bool transformWasIdentityAtEveryNextUp = true;

    void nextUp(EmojiMatrix& matrix, std::int64_t frameNumber) override {
        nextUps.push_back(frameNumber);
        // The &= latches: one moved transform turns the flag false for the rest of the run.
        transformWasIdentityAtEveryNextUp &=
            matrix.transform() == tz::TransformationMatrix::identity;
    }
    void animateStep(EmojiMatrix& matrix, std::int64_t frameNumber) override {
        steps.push_back(frameNumber);
        matrix.setTransform(tz::TransformationMatrix::makeDirection(
            tz::TransformationMatrix::Direction::left, matrix.originalSize()));
    }
};

TEST(GridAnimatorBase, NextUpRunsEveryFrameAndTheStepOnlyOnDrawnFramesWithTheTransformReset) {
    RecordingAnimator animator(testing::databaseManagers(), SaverTiming(20, 3));
    GridDriver driver(animator, {4, 3});
    for (int i = 0; i < 10; ++i)
        driver.frame();
    EXPECT_EQ(animator.nextUps, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Frame n is drawn when n % 3 is 0, so ten frames give four steps. The resets after frames 0,
    // 3 and 6 are seen by nextUp at 1, 4 and 7.
    EXPECT_EQ(animator.steps, (std::vector<std::int64_t>{0, 3, 6, 9}));
    EXPECT_TRUE(animator.transformWasIdentityAtEveryNextUp);
}

TEST(GridAnimatorBase, OnlyTheRainAndSlowFlipLetTheCanvasChangeBags) {
    const auto managers = testing::databaseManagers();
    auto provider = std::make_shared<testing::CyclingProvider>();
    MatrixAnimator_PatternsInTheRain rain(
        managers,
        {1, MatrixAnimator_PatternsInTheRain::Pattern::allPatterns(), {1, 1, 1, {1}, false}},
        SaverTiming::sixtyFps, provider);
    MatrixAnimator_SlowFlip flip(managers, {1, true, 60}, SaverTiming::sixtyFps, provider);
    MatrixAnimator_Drama drama(
        managers,
        {emojis::EmojiDrama("one", "\U0001F600,\U0001F986", emojis::EmojiDrama::Speed::every1)},
        {10, 60, false});
    EXPECT_TRUE(rain.canAdvanceToNextBag());
    EXPECT_TRUE(flip.canAdvanceToNextBag());
    EXPECT_FALSE(drama.canAdvanceToNextBag());
    rain.advanceToNextBag();
    flip.advanceToNextBag();
    // Both savers hold the same provider, so one advance from each adds up to 2.
    EXPECT_EQ(provider->sackChanges, 2);
}

TEST(GridSaverFactory, StoredEmojiHeightsGiveTheirClassesTiles) {
    const struct {
        std::optional<std::string> stored;
        float pixels;
    } cases[] = {{"75", 80},   {"40", 40},          {"160", 160},
                 {"big", 160}, {std::nullopt, 160}, {"", 160}};
    for (const auto& c : cases) {
        SaverSettingsLinesData data("Drama_");
        // With nullopt the key stays absent, which tests the fallback to 160 separately from
        // unreadable text such as "big".
        if (c.stored)
            data.string_values["Global_emojiHeidth"] = *c.stored;
        EXPECT_EQ(gridSaver::pixels(gridSaver::storedEmojiHeidth(data)), c.pixels)
            << c.stored.value_or("(none)");
    }
}

} // namespace
} // namespace floxwyn
