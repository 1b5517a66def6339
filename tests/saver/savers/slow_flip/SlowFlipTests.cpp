// The slow-flip animator's steps and sack changes, and its factory's timing.

#include <gtest/gtest.h>

#include "../grid/GridAnimatorTestSupport.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip_ScreenSaverDescription.hpp"

namespace floxwyn {
namespace {

using Flip = MatrixAnimator_SlowFlip;
using Description = MatrixAnimator_SlowFlip_ScreenSaverDescription;
using testing::GridDriver;

SaverSettingsLinesData storedFlip(std::int64_t ticks, std::int64_t sackTicks,
                                  std::int64_t flipCount = 3, bool canFlipBack = true) {
    SaverSettingsLinesData data("SlowFlip_");
    // Both intervals are in ticks of a sixtieth of a second: 2 ticks per step is 30 steps a
    // second.
    data.int_values["Global_timerIntervalInTicks"] = ticks;
    data.int_values["Global_setProgressInterval"] = sackTicks;
    data.int_values["SlowFlip_flipCount"] = flipCount;
    data.bool_values["SlowFlip_canFlipBack"] = canFlipBack;
    return data;
}

TEST(SlowFlipFactory, TickIntervalsGiveFrameRatesDrawIntervalsAndSackIntervals) {
    // The sack interval is turned into frames: 600 ticks at 2 per frame are 300. With 120 ticks
    // the rate is 1 frame a second and every second frame is drawn, so 600 ticks are 10 frames.
    // Thirty ticks are less than one frame of 60 and are raised to 1. An interval of 7 becomes 6
    // frames a second, or 10 ticks each, which gives 600 / 10 = 60.
    const struct {
        std::int64_t ticks, sackTicks;
        int fps, drawFrameInterval;
        std::int64_t sackFrames;
        bool logged;
    } cases[] = {
        {2, 600, 30, 1, 300, false},   {120, 600, 1, 2, 10, false}, {60, 30, 1, 1, 1, false},
        {1, 3600, 60, 1, 3600, false}, {90, 600, 1, 1, 10, true},   {0, 600, 60, 1, 600, true},
        {-5, 600, 60, 1, 600, true},   {7, 600, 6, 1, 60, true},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        const auto made = Description::makeSettings(storedFlip(c.ticks, c.sackTicks), false);
        EXPECT_EQ(made.timing, SaverTiming(c.fps, c.drawFrameInterval)) << c.ticks;
        EXPECT_EQ(made.settings.changeSackInterval_in_frames, c.sackFrames) << c.ticks;
        // A message is expected just for the intervals that had to be replaced: 90, 0, -5 and 7.
        EXPECT_EQ(testing::anyMessageContains(capture, "tick interval"), c.logged) << c.ticks;
    }
    plat::LogCapture capture;
    // A negative count becomes 0, which means no flips, and is logged.
    EXPECT_EQ(Description::makeSettings(storedFlip(1, 60, -4), false).settings.flipCount, 0);
    EXPECT_TRUE(testing::anyMessageContains(capture, "flipCount of -4 is raised to 0"));
}

TEST(SlowFlipFactory, TheTwoRandomPresets) {
    int first = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        const auto made = Description::makeSettings(SaverSettingsLinesData("SlowFlip_"), true);
        EXPECT_TRUE(made.settings.canFlipBack);
        // The timing tells which preset was drawn. Both change sacks every five seconds: 5 frames
        // at 1 a second, or 300 at 60.
        if (made.timing == SaverTiming(1, 1)) {
            ++first;
            EXPECT_EQ(made.emojiHeidth, EmojiHeidth::original);
            EXPECT_EQ(made.settings.flipCount, 2);
            EXPECT_EQ(made.settings.changeSackInterval_in_frames, 5);
        } else {
            EXPECT_EQ(made.timing, SaverTiming(60, 1));
            EXPECT_EQ(made.emojiHeidth, EmojiHeidth::tiny);
            EXPECT_EQ(made.settings.flipCount, 50);
            EXPECT_EQ(made.settings.changeSackInterval_in_frames, 300);
        }
    }
    // Loose bounds for 30 seeds, enough to show that neither preset crowds out the other.
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 25);
}

TEST(SlowFlip, StepsOnDrawnFramesAndChangesSacksOnItsInterval) {
    // Gives 1 frame a second, drawing on every second frame, and a sack change every 10 frames.
    const auto made = Description::makeSettings(storedFlip(120, 600, 1), false);
    auto provider = std::make_shared<testing::CyclingProvider>();
    Flip flip(testing::databaseManagers(), made.settings, made.timing, provider);
    GridDriver driver(flip, {16, 9});
    std::vector<std::int64_t> drawn;
    for (int frame = 0; frame < 30; ++frame) {
        // Kept before the call, which advances the number.
        const auto number = driver.frameNumber;
        if (driver.frame())
            drawn.push_back(number);
    }
    // Half of the 30 frames are drawn, and the loop below pins them to the even numbers.
    EXPECT_EQ(drawn.size(), 15u);
    for (const auto number : drawn) {
        EXPECT_EQ(number % 2, 0);
    }
    // Frames 0, 10 and 20.
    EXPECT_EQ(provider->sackChanges, 3);

    auto everyFrame = std::make_shared<testing::CyclingProvider>();
    // The sack interval of half a frame was raised to 1, so each of the seven frames changes the
    // sack.
    const auto quick = Description::makeSettings(storedFlip(60, 30, 1), false);
    Flip quickFlip(testing::databaseManagers(), quick.settings, quick.timing, everyFrame);
    GridDriver quickDriver(quickFlip, {4, 4});
    for (int frame = 0; frame < 7; ++frame)
        quickDriver.frame();
    EXPECT_EQ(everyFrame->sackChanges, 7);
}

TEST(SlowFlip, WithoutFlippingBackTheGridOnlyFills) {
    for (const auto& size : testing::testGridSizes()) {
        plat::SeededRandomNumberGenerator seeded(9);
        plat::ScopedRandomOverride random(seeded);
        Flip flip(testing::databaseManagers(), {3, false, 100}, SaverTiming::sixtyFps,
                  std::make_shared<testing::CyclingProvider>());
        GridDriver driver(flip, size);
        std::int64_t filled = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            // A copy from before the step, to compare cell by cell. The count alone would miss a
            // step that empties one cell and fills another.
            const auto before = driver.grid;
            driver.frame();
            for (std::size_t i = 0; i < before.array().size(); ++i)
                if (before.array()[i]) {
                    // Only being filled is required; the emoji in the cell may change.
                    ASSERT_TRUE(driver.grid.array()[i].has_value());
                }
            ASSERT_GE(driver.grid.fillCount(), filled);
            filled = driver.grid.fillCount();
        }
        // Three draws in each of 1000 steps are 3000 random hits, enough with this seed to reach
        // every cell of the test sizes.
        EXPECT_TRUE(driver.grid.isFull()) << size.description();
    }
}

TEST(SlowFlip, ACellDrawnTwiceInOneStepFlipsTwice) {
    // On one cell every draw hits it: empty becomes filled then empty, filled the reverse.
    Flip flip(testing::databaseManagers(), {2, true, 100}, SaverTiming::sixtyFps,
              std::make_shared<testing::CyclingProvider>());
    MatrixAnimator::EmojiMatrix empty({1, 1}, std::nullopt);
    flip.animateStep(empty, 0);
    EXPECT_TRUE(empty.isEmpty());
    MatrixAnimator::EmojiMatrix full({1, 1}, testing::eidOf(0x1F431));
    flip.animateStep(full, 0);
    EXPECT_TRUE(full.isFull());

    Flip once(testing::databaseManagers(), {1, true, 100}, SaverTiming::sixtyFps,
              std::make_shared<testing::CyclingProvider>());
    // Continues with the grid the two flips left full: a single flip per step empties it.
    once.animateStep(full, 0);
    EXPECT_TRUE(full.isEmpty());
}

TEST(SlowFlip, AGridWithoutCellsChangesNothing) {
    // Five flips and a sack change are due in each step, but there is no cell to pick, so the step
    // has to finish without choosing one.
    Flip flip(testing::databaseManagers(), {5, true, 1}, SaverTiming::sixtyFps,
              std::make_shared<testing::CyclingProvider>());
    GridDriver driver(flip, {0, 0});
    driver.frame();
    EXPECT_TRUE(driver.grid.array().empty());
}

} // namespace
} // namespace floxwyn
