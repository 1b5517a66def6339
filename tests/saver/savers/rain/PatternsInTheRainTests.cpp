// The emoji-rain animator's phases and drops, and what its factory makes of stored values.

#include <gtest/gtest.h>

#include <map>

#include "../grid/GridAnimatorTestSupport.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain_ScreenSaverDescription.hpp"

namespace floxwyn {
namespace {

using Rain = MatrixAnimator_PatternsInTheRain;
using Description = MatrixAnimator_PatternsInTheRain_ScreenSaverDescription;
using testing::GridDriver;

Rain::Settings quickSettings(std::vector<Rain::Pattern> patterns, bool synchronous = false,
                             std::vector<std::int64_t> velocities = {1, 2}) {
    // The leading 3 is the number of cells a pattern phase changes per step, and the 1.0 is the
    // probability of adding a drop.
    return {3, std::move(patterns), {8, 1.0, 3, std::move(velocities), synchronous}};
}

std::shared_ptr<Rain> makeRain(Rain::Settings settings,
                               SaverTiming timing = SaverTiming::sixtyFps) {
    return std::make_shared<Rain>(testing::databaseManagers(), std::move(settings), timing,
                                  std::make_shared<testing::CyclingProvider>());
}

TEST(PatternsInTheRain, EveryPhaseEndsFullOrEmptyAndTheFirstFills) {
    for (const auto& size : testing::testGridSizes()) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            // The random source is replaced before the rain is made and set up, so a seed repeats
            // the whole run, including the choice of the first mode.
            plat::SeededRandomNumberGenerator seeded(seed);
            plat::ScopedRandomOverride random(seeded);
            auto rain = makeRain(quickSettings(Rain::Pattern::allPatterns()));
            GridDriver driver(*rain, size);
            ASSERT_TRUE(rain->mode12 == Rain::Mode::rain_Filling ||
                        rain->mode12 == Rain::Mode::transitioning);
            std::map<Rain::Mode, int> ended;
            // The frame limit only keeps a phase that never ends from hanging the test; the check
            // after the loop then reports the grid size and the seed.
            for (int frame = 0; frame < 20000 && rain->completedPhases() < 8; ++frame) {
                // Read before the frame, because the frame that completes a phase may already have
                // moved on to the next mode.
                const Rain::Mode mode = rain->mode12;
                const auto before = rain->completedPhases();
                driver.frame();
                if (rain->completedPhases() == before)
                    continue;
                ++ended[mode];
                const bool fills =
                    mode == Rain::Mode::rain_Filling || mode == Rain::Mode::transitioning;
                // The two filling modes must leave no empty cell and the other modes no filled
                // one. The grid is looked at in the very frame that raised the count, before the
                // next phase can change it.
                ASSERT_EQ(fills ? driver.grid.isFull() : driver.grid.isEmpty(), true)
                    << size.description() << " seed " << seed << " mode " << static_cast<int>(mode);
            }
            ASSERT_EQ(rain->completedPhases(), 8) << size.description() << " seed " << seed;
        }
    }
}

TEST(PatternsInTheRain, APatternPhaseNoticesItsEndOnlyAtTheStartOfAStep) {
    auto rain = makeRain({5,
                          {Rain::Pattern::iteratorOf(tz::CoordinateIteratorType1::ordered)},
                          {1, 1, 1, {1}, false}});
    GridDriver driver(*rain, {80, 45});
    // With a single iterator pattern and no rain to choose from, the first mode is certain and
    // needs no seed.
    ASSERT_EQ(rain->mode12, Rain::Mode::transitioning);
    for (int step = 1; step <= 719; ++step)
        driver.frame();
    // The grid has 80 * 45 = 3600 cells and a step fills 5, so 719 steps make 3595 and leave
    // exactly one step's work.
    EXPECT_EQ(driver.grid.fillCount(), 3595);
    driver.frame();
    EXPECT_TRUE(driver.grid.isFull());
    // Step 720 fills the last five cells but does not count the phase as complete. Step 721 finds
    // nothing left to do and counts it, so a full grid stays in view for one more step.
    EXPECT_EQ(rain->completedPhases(), 0);
    driver.frame();
    EXPECT_EQ(rain->completedPhases(), 1);
}

TEST(PatternsInTheRain, SynchronousDropsMoveExactlyOnMultiplesOfTheirVelocity) {
    plat::SeededRandomNumberGenerator seeded(3);
    plat::ScopedRandomOverride random(seeded);
    // Velocity 3 is the only one on offer, so every drop has to keep to the same frames.
    auto rain = makeRain(quickSettings({Rain::Pattern::rain()}, true, {3}));
    GridDriver driver(*rain, {16, 9});
    int moves = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Row by column before the frame. Drops fall straight, so the column is enough to find a
        // drop again afterwards.
        std::map<std::int64_t, std::int64_t> rows;
        for (const auto& drop : rain->rain_runningDrops)
            rows[drop.coordinate.x] = drop.coordinate.y;
        // Taken before the call, since driving a frame moves the number on.
        const auto number = driver.frameNumber;
        const auto before = rain->completedPhases();
        driver.frame();
        // When a phase has just ended, the drops before and after the frame do not belong to the
        // same rain and their rows can't be compared.
        if (rain->completedPhases() != before)
            continue;
        for (const auto& drop : rain->rain_runningDrops) {
            const auto was = rows.find(drop.coordinate.x);
            // A drop added in this frame has no earlier row in its column and is not a move; one
            // that stayed in its row is none either.
            if (was != rows.end() && was->second != drop.coordinate.y) {
                ++moves;
                EXPECT_EQ(number % 3, 0) << "frame " << number;
            }
        }
    }
    // Guards against passing with nothing checked. At velocity 3 the 300 frames hold 100 on which
    // drops may move.
    EXPECT_GT(moves, 20);
}

TEST(PatternsInTheRain, ADropLandingInRowZeroClosesItsColumn) {
    // In a grid one row high every landing is in row 0, so each drop closes its column at once;
    // nine rows cover columns that close only after several landings.
    for (const auto& size : {tz::MatrixSize{16, 1}, tz::MatrixSize{16, 9}}) {
        plat::SeededRandomNumberGenerator seeded(5);
        plat::ScopedRandomOverride random(seeded);
        auto rain = makeRain(quickSettings({Rain::Pattern::rain()}));
        GridDriver driver(*rain, size);
        ASSERT_EQ(rain->mode12, Rain::Mode::rain_Filling);
        while (rain->completedPhases() == 0) {
            // The end of the phase is tested before the fill matrix is dereferenced, as it need
            // not exist once the rain is over.
            driver.frame();
            if (rain->completedPhases() > 0)
                break;
            const auto& fill = *rain->rain_fillMatrix;
            for (std::int64_t x = 0; x < fill.size().width; ++x)
                if (fill.get({x, 0}).value_or(false)) {
                    // A closed column must have left the set of free columns, or a new drop could
                    // start where there is no room to land.
                    ASSERT_FALSE(rain->rain_freeRunningDropColumns.contains(x));
                }
        }
        EXPECT_TRUE(driver.grid.isFull());
    }
}

TEST(PatternsInTheRain, OverAnOldPictureTheCellsBehindADropShowIt) {
    int checkedSteps = 0;
    // A full grid may also begin with a phase that empties it, so seeds are tried until one starts
    // with filling rain; one such run is enough.
    for (std::uint64_t seed = 1; seed <= 40 && checkedSteps == 0; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        auto rain = makeRain(quickSettings({Rain::Pattern::rain()}));
        // Filled with one emoji throughout, so the old picture covers every cell.
        MatrixAnimator::EmojiMatrix grid({16, 9}, testing::eidOf(0x1F431));
        rain->setup(grid);
        if (rain->mode12 != Rain::Mode::rain_Filling)
            continue;
        ASSERT_TRUE(rain->rain_copyOfMatrixAtStartOfTransition.has_value());
        // A copy by value, which later steps can't change and which outlives the animator's own at
        // the end of the phase.
        const auto old = *rain->rain_copyOfMatrixAtStartOfTransition;
        for (std::int64_t frame = 0; rain->completedPhases() == 0; ++frame) {
            rain->animateStep(grid, frame);
            // The step that ends the phase is not compared, because the transform and fill matrix
            // read below may be gone by then.
            if (rain->completedPhases() > 0)
                break;
            // Drops and the fill matrix use the rain's own coordinates. With the same transform on
            // the grid, one (x, y) means the same cell in all three.
            grid.setTransform(*rain->matrixCurrentTransform);
            const auto& fill = *rain->rain_fillMatrix;
            for (std::int64_t y = 0; y < fill.size().height; ++y)
                for (std::int64_t x = 0; x < fill.size().width; ++x) {
                    const tz::MatrixCoordinate c(x, y);
                    const bool dropHere =
                        std::any_of(rain->rain_runningDrops.begin(), rain->rain_runningDrops.end(),
                                    [&](const auto& drop) { return drop.coordinate == c; });
                    // A cell shows a drop, a landed emoji or the old picture. With the first two
                    // ruled out, only the old one is left, even where a drop has just passed.
                    if (!dropHere && !fill.get(c).value_or(false)) {
                        ASSERT_EQ(grid.get(c), old.get(c)) << c.description();
                    }
                }
            // Set back so that the next step gets the grid as the first one did, without a
            // transform left over from the check.
            grid.setTransform(tz::TransformationMatrix::identity);
            ++checkedSteps;
        }
        EXPECT_TRUE(grid.isFull());
    }
    // Fails if none of the 40 seeds began with filling rain, as the loop would then have proved
    // nothing.
    EXPECT_GT(checkedSteps, 0);
}

TEST(PatternsInTheRain, AGridWithoutCellsEndsEveryPhaseAtOnce) {
    auto rain = makeRain(quickSettings(Rain::Pattern::allPatterns()));
    GridDriver driver(*rain, {0, 0});
    for (int i = 0; i < 5; ++i)
        driver.frame();
    // A grid of no cells is full and empty at the same time, so each of the five frames completes
    // a phase and none waits for a drop.
    EXPECT_EQ(rain->completedPhases(), 5);
}

SaverSettingsLinesData storedRain(std::int64_t rate, std::vector<std::string> velocities,
                                  std::vector<std::string> patterns) {
    SaverSettingsLinesData data("PatternsInTheRain_");
    data.int_values["PatternsInTheRain_patterns_emojisPerSecond"] = rate;
    data.stringArray_values["PatternsInTheRain_rain_dropVelocities"] = std::move(velocities);
    data.stringArray_values["PatternsInTheRain_patterns"] = std::move(patterns);
    // Stored as a percentage: 50 becomes a probability of 0.5 in the settings.
    data.double_values["PatternsInTheRain_rain_addProbability"] = 50;
    data.int_values["PatternsInTheRain_rain_maxSimultaneousAdds"] = 3;
    data.int_values["PatternsInTheRain_rain_maxRunningDrops"] = 10;
    data.bool_values["PatternsInTheRain_rain_synchronous"] = true;
    return data;
}

TEST(PatternsInTheRainFactory, RatesGiveFrameRatesAndCellsPerStep) {
    // Up to 60 the listed divisors of 60 become the frame rate, with one cell per step. Above that
    // the frame rate stays at 60 and the step grows: 300 / 60 = 5 and 180000 / 60 = 3000. The
    // rates 7, 0 and -12 fit neither way and give 60 frames with 5 cells.
    const struct {
        std::int64_t rate;
        int fps;
        std::int64_t epf;
    } cases[] = {{12, 12, 1},    {1, 1, 1},          {30, 30, 1}, {60, 60, 1}, {300, 60, 5},
                 {1200, 60, 20}, {180000, 60, 3000}, {7, 60, 5},  {0, 60, 5},  {-12, 60, 5}};
    for (const auto& c : cases) {
        const auto made = Description::makeSettings(storedRain(c.rate, {}, {}), false);
        EXPECT_EQ(made.timing, SaverTiming(c.fps, 1)) << c.rate;
        EXPECT_EQ(made.settings.epf, c.epf) << c.rate;
    }
}

TEST(PatternsInTheRainFactory, VelocityAndPatternCodesMapToTheirTablesWithFallbacks) {
    using T = tz::CoordinateIteratorType1;
    // Known codes keep their stored order. In the second case two codes give a single 1200, so an
    // unknown one is dropped without adding a fallback; an empty list gives 15.
    const struct {
        std::vector<std::string> velocities;
        std::vector<std::int64_t> expected;
    } velocityCases[] = {
        {{"2 fields per Second", "1 field per Second"}, {30, 60}},
        {{"The unhasty snake", "no such speed"}, {1200}},
        {{"fast"}, {15}},
        {{}, {15}},
    };
    for (const auto& c : velocityCases) {
        EXPECT_EQ(Description::makeSettings(storedRain(12, c.velocities, {}), false)
                      .settings.rain.velocities,
                  c.expected);
    }
    // One known code is enough to keep the choice: the second case comes down to random alone.
    // Only when no code is known, or none is stored, do all patterns come back.
    const struct {
        std::vector<std::string> patterns;
        std::vector<Rain::Pattern> expected;
    } patternCases[] = {
        {{"rain", "iterator_spiral"},
         {Rain::Pattern::rain(), Rain::Pattern::iteratorOf(T::spiral)}},
        {{"iterator_random", "iterator_nothing", "checkered"},
         {Rain::Pattern::iteratorOf(T::random)}},
        {{"snow", "iterator_"}, Rain::Pattern::allPatterns()},
        {{}, Rain::Pattern::allPatterns()},
    };
    for (const auto& c : patternCases) {
        EXPECT_EQ(
            Description::makeSettings(storedRain(12, {}, c.patterns), false).settings.patterns,
            c.expected);
    }
}

TEST(PatternsInTheRainFactory, OutOfBoundsDropValuesAreRaisedOrClampedAndLogged) {
    // The probability is brought into 0.001 to 1.0 and each count is raised to at least 1. With a
    // zero in either place no drop could be added.
    const struct {
        double probability;
        std::int64_t counts;
        double expectedProbability;
        std::int64_t expectedCounts;
    } cases[] = {{50, 3, 0.5, 3}, {0, 0, 0.001, 1}, {-5, -7, 0.001, 1}, {250, 1, 1.0, 1}};
    for (const auto& c : cases) {
        plat::LogCapture capture;
        auto data = storedRain(12, {}, {});
        data.double_values["PatternsInTheRain_rain_addProbability"] = c.probability;
        data.int_values["PatternsInTheRain_rain_maxSimultaneousAdds"] = c.counts;
        data.int_values["PatternsInTheRain_rain_maxRunningDrops"] = c.counts;
        const auto rain = Description::makeSettings(data, false).settings.rain;
        EXPECT_DOUBLE_EQ(rain.addProbability, c.expectedProbability);
        EXPECT_EQ(rain.maxSimultaneousAdds, c.expectedCounts);
        EXPECT_EQ(rain.maxRunningDrops, c.expectedCounts);
        // The last case has a count of 1 and only its probability out of bounds, so it must not
        // log a message about the count.
        EXPECT_EQ(testing::anyMessageContains(capture, "rain_maxRunningDrops"), c.counts < 1);
    }
    // Nothing stored at all still makes a running rain.
    const auto bare =
        Description::makeSettings(SaverSettingsLinesData("PatternsInTheRain_"), false);
    EXPECT_EQ(bare.timing, SaverTiming(60, 1));
    EXPECT_EQ(bare.settings.rain.velocities, std::vector<std::int64_t>{15});
    EXPECT_EQ(bare.settings.patterns, Rain::Pattern::allPatterns());
    EXPECT_EQ(bare.emojiHeidth, EmojiHeidth::original);
}

TEST(PatternsInTheRainFactory, TheTwoRandomPresets) {
    int rainOnly = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        // The data is empty and the flag asks for a random preset, so the values below come from
        // the preset and not from storage.
        const auto made =
            Description::makeSettings(SaverSettingsLinesData("PatternsInTheRain_"), true);
        EXPECT_EQ(made.timing, SaverTiming(60, 1));
        EXPECT_EQ(made.settings.epf, 60);
        EXPECT_EQ(made.emojiHeidth, EmojiHeidth::medium);
        EXPECT_EQ(made.settings.rain.velocities, (std::vector<std::int64_t>{2, 1}));
        EXPECT_EQ(made.settings.rain.maxSimultaneousAdds, 4);
        EXPECT_EQ(made.settings.rain.maxRunningDrops, 15);
        EXPECT_DOUBLE_EQ(made.settings.rain.addProbability, 0.4);
        EXPECT_FALSE(made.settings.rain.synchronous);
        // The checks above hold for both presets; the pattern list is what tells them apart.
        if (made.settings.patterns == std::vector<Rain::Pattern>{Rain::Pattern::rain()}) {
            ++rainOnly;
        } else {
            EXPECT_EQ(made.settings.patterns, Rain::Pattern::allPatterns());
        }
    }
    // Wide bounds around half of the 40 seeds: they show that both presets turn up without fixing
    // the exact split.
    EXPECT_GT(rainOnly, 8);
    EXPECT_LT(rainOnly, 32);
}

} // namespace
} // namespace floxwyn
