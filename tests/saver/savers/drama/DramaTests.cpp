// The drama animator's draws, steps and moves, and what its factory makes of stored values and
// of a catalogue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "../grid/GridAnimatorTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama_ScreenSaverDescription.hpp"

namespace floxwyn {
namespace {

using emojis::EmojiDrama;
using Speed = EmojiDrama::Speed;
using Direction = tz::MatrixCoordinate::Direction;
using Description = MatrixAnimator_Drama_ScreenSaverDescription;
using testing::GridDriver;

// The tests work at three levels: draws taken straight from the animator, single running dramas
// stepped by hand on a bare matrix, and whole animators run frame by frame through a grid driver.
// The factory tests feed stored values or a catalogue into makeSettings and check the dramas, the
// settings and the logged lines that come out. Where an outcome depends on chance, a seeded
// generator is put in place before the animator is built. The catalogue is one shared object, so a
// test that changes dramas works on its own copy of the list.
const std::string grin = "\U0001F600";
const std::string duck = "\U0001F986";

// The actors are one comma-separated string that mixes emoji with move commands such as "r" or
// "l". With the defaults each actor counts 60 ticks, so two emoji make a drama of 120 ticks.
EmojiDrama drama(const std::string& code, const std::string& actors, Speed speed = Speed::every1,
                 std::optional<std::int64_t> repetitions = std::nullopt, double spanFactor = 1) {
    return EmojiDrama(code, actors, speed, repetitions, spanFactor);
}

// Two actors are parsed and the list is then cut to the first, so the single-actor state is made
// after construction instead of coming from a one-actor string. The erase needs at least one
// parsed actor, since begin() + 1 must be a valid position.
EmojiDrama oneActor(const std::string& code, Speed speed) {
    auto d = drama(code, grin + "," + grin, speed);
    d.actors.erase(d.actors.begin() + 1, d.actors.end());
    return d;
}

// The manager is built on the first call and kept for the rest of the process, so the dramas are
// loaded once for all tests that share it and the returned reference stays valid.
const emojis::EmojiDramaManager& catalogue() {
    static const emojis::EmojiDramaManager manager(
        plat::URL::fileURLWithPath(std::string(FLOXWYN_EMOJIS_JSONS_DIR) + "/dramas", true));
    return manager;
}

// The short drama lasts half as long as the long one, so it should be drawn twice as often: about
// 20000 of the 30000 draws against 10000, a ratio of 2.
TEST(Drama, DramasAreDrawnInInverseProportionToTheirLength) {
    plat::SeededRandomNumberGenerator seeded(11);
    // The override lasts until the end of the scope. The generator is declared before it and so is
    // destroyed after it.
    plat::ScopedRandomOverride random(seeded);
    // 60 and 120 ticks.
    MatrixAnimator_Drama animator(
        testing::databaseManagers(),
        {oneActor("short", Speed::every1), drama("long", grin + "," + duck)}, {10, 1, false});
    int shortCount = 0;
    const int draws = 30000;
    // The comparison adds 1 for each short drama and 0 for each long one, so the long count is the
    // remainder of the draws.
    for (int i = 0; i < draws; ++i)
        shortCount += animator._provideDrama().code.rawValue == "short";
    // The standard deviation of the ratio over 30000 draws is about 0.025, so the tolerance of 0.1
    // is roughly four deviations wide. Fewer draws would need a wider tolerance.
    EXPECT_NEAR(static_cast<double>(shortCount) / (draws - shortCount), 2.0, 0.1);
}

TEST(Drama, LengthsWithoutEmojiCountAsOneTickAndNegativeWeightsAsNone) {
    const auto managers = testing::databaseManagers();
    // "walker" has no emoji actor, "never" repeats 0 times: both count as one tick.
    MatrixAnimator_Drama animator(managers,
                                  {drama("walker", "l,r"),
                                   drama("never", grin + ",_", Speed::every1, 0),
                                   drama("minus", grin + "," + duck, Speed::every1, 1, -2)},
                                  {10, 1, false});
    // This is an assertion and not an expectation because the next lines index into the entries.
    ASSERT_EQ(animator.weightedEntries.size(), 3u);
    EXPECT_EQ(animator.weightedEntries[0].weight, 1);
    EXPECT_EQ(animator.weightedEntries[1].weight, 1);
    // Equal neighbouring totals leave the third drama an interval of zero width, so no draw can
    // land on it.
    EXPECT_EQ(animator.cumulatedWeightDoubles[2], animator.cumulatedWeightDoubles[1]);
    // No seed is set here: the result has to hold for whatever numbers come up.
    for (int i = 0; i < 2000; ++i) {
        EXPECT_NE(animator._provideDrama().code.rawValue, "minus");
    }

    // Factors of -1 and 0 both give a weight of zero, so the total is 0 and there is no range to
    // draw from. The draw then has to settle on the first entry each time.
    MatrixAnimator_Drama allZero(managers,
                                 {drama("a", grin + "," + duck, Speed::every1, 1, -1),
                                  drama("b", grin + "," + duck, Speed::every1, 1, 0)},
                                 {10, 1, false});
    EXPECT_EQ(allZero.currentCumWeight, 0);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(allZero._provideDrama().code.rawValue, "a");
    }
}

// The limit of one drama and the add rate of 1000 keep a second drama from starting during the few
// frames of this test, so the list stays empty once the first has ended. Synchronous mode gives a
// timer offset of 0, which makes the frame of the ending exact.
TEST(Drama, AOneActorDramaShowsForOneDurationAndIsGoneInItsSecondStep) {
    MatrixAnimator_Drama animator(testing::databaseManagers(),
                                  {oneActor("one", Speed::every2Ticks)}, {1, 1000, true});
    GridDriver driver(animator, {3, 3});
    driver.frame();
    // Painted in the step that started it.
    ASSERT_EQ(animator.runningDramas.size(), 1u);
    // The coordinate is copied, because the running drama it comes from is removed before the last
    // checks.
    const auto cell = animator.runningDramas[0].coordinate;
    EXPECT_EQ(driver.grid.get(cell), testing::eidOf(0x1F600));
    // Counting the first frame as 0, the emoji stands in frames 0 to 3 and is gone in frame 4.
    for (int frame = 1; frame <= 3; ++frame) {
        driver.frame();
        EXPECT_EQ(driver.grid.get(cell), testing::eidOf(0x1F600)) << frame;
    }
    driver.frame();
    EXPECT_TRUE(animator.runningDramas.empty());
    EXPECT_TRUE(driver.grid.isEmpty());
}

// This runs the real catalogue for 400 frames with each of six seeds on each test grid. An ASSERT
// ends the whole test at the first broken frame, so later frames never report follow-up errors.
TEST(Drama, MovesNeverEnterOccupiedCellsOrLeaveTheGrid) {
    for (const auto& size : testing::testGridSizes()) {
        for (std::uint64_t seed = 1; seed <= 6; ++seed) {
            plat::SeededRandomNumberGenerator seeded(seed);
            plat::ScopedRandomOverride random(seeded);
            auto dramas = catalogue().all();
            // The fastest speed makes dramas step as often as possible, which packs more moves and
            // collisions into the 400 frames.
            for (auto& d : dramas)
                d.speed = Speed::everyTick;
            MatrixAnimator_Drama animator(testing::databaseManagers(), dramas, {40, 1, false});
            GridDriver driver(animator, size);
            for (int frame = 0; frame < 400; ++frame) {
                driver.frame();
                // The set is rebuilt for each frame. Inserting a coordinate that is already there
                // returns false in second, and that is how two dramas in one cell are found.
                std::set<std::pair<std::int64_t, std::int64_t>> cells;
                for (const auto& running : animator.runningDramas) {
                    ASSERT_TRUE(size.contains(running.coordinate));
                    ASSERT_TRUE(cells.insert({running.coordinate.x, running.coordinate.y}).second)
                        << "two dramas in one cell";
                    ASSERT_TRUE(driver.grid.get(running.coordinate).has_value());
                }
                // The dramas stand in distinct, filled cells at this point, so equal counts mean
                // that no other cell is filled. An emoji left behind by a move or by an ended
                // drama would make the fill count larger.
                ASSERT_EQ(driver.grid.fillCount(),
                          static_cast<std::int64_t>(animator.runningDramas.size()));
            }
        }
    }
}

// Three dramas are stepped by hand on one 3 x 1 grid: one stopped by the edge, one stopped by an
// occupied cell, and one that may leave the grid. A move takes no step of its own, so each second
// step handles the move and the emoji after it together.
TEST(Drama, AMoveThatCannotHappenLeavesTheDramaAndGoesOnWithTheNextActor) {
    MatrixAnimator::EmojiMatrix grid({3, 1}, std::nullopt);
    // Column 2 is the last one, so "r" would lead to column 3. The coordinate stays at (2, 0) and
    // the index runs on from 0 over the move at 1 to the duck at 2.
    RunningDrama running(drama("right", grin + ",r," + duck), {2, 0});
    running.animateDrama(grid); // the grin
    running.animateDrama(grid); // "r" off the grid, then the duck in the same step
    EXPECT_EQ(running.coordinate, tz::MatrixCoordinate(2, 0));
    EXPECT_EQ(running.index, 2);
    EXPECT_EQ(running.currentEmoji.eid(), testing::eidOf(0x1F986));

    // The emoji placed at (0, 0) is what blocks "l" from (1, 0). The failed move is the last
    // actor, so the list wraps and the index is back at 0 with one pass completed.
    grid.set({0, 0}, testing::eidOf(0x1F431));
    RunningDrama blocked(drama("left", grin + ",l"), {1, 0});
    blocked.animateDrama(grid);
    blocked.animateDrama(grid);
    EXPECT_EQ(blocked.coordinate, tz::MatrixCoordinate(1, 0));
    EXPECT_EQ(blocked.index, 0);
    EXPECT_TRUE(blocked.animatedAtLeastOnce);
    EXPECT_EQ(blocked.distance, 1);

    // The zero repetitions alone do not end the drama after its first step. The move past column 2
    // empties the repetition value, and from then on the drama reports itself finished.
    auto leaving = drama("off", grin + ",r");
    leaving.finishWhenMovedOffOfScreen = true;
    leaving.averageNumberOfRepetitions = 0;
    RunningDrama offScreen(leaving, {2, 0});
    offScreen.animateDrama(grid);
    EXPECT_FALSE(offScreen.isFinished());
    offScreen.animateDrama(grid);
    EXPECT_FALSE(offScreen.averageNumberOfRepetitions.has_value());
    EXPECT_TRUE(offScreen.isFinished());
}

// A turning command tries the current direction first and turns only when that cell cannot be
// entered. The tests set the direction themselves because the outcome depends on it, and the first
// of the two steps only shows the emoji.
TEST(Drama, ClockwiseAlongAWallTurnsAndMovesInOneStepAndABoxedInDramaStays) {
    MatrixAnimator::EmojiMatrix grid({3, 3}, std::nullopt);
    RunningDrama walker(drama("cw", grin + ",\u21BB"), {0, 0});
    walker.currentDirection = Direction::left;
    walker.animateDrama(grid);
    walker.animateDrama(grid);
    // Left leaves the grid; clockwise, "up" (row + 1) is free.
    EXPECT_EQ(walker.coordinate, tz::MatrixCoordinate(0, 1));
    EXPECT_EQ(walker.currentDirection, Direction::up);

    RunningDrama counter(drama("ccw", grin + ",\u21BA"), {0, 0});
    counter.currentDirection = Direction::down;
    counter.animateDrama(grid);
    counter.animateDrama(grid);
    // Down (row - 1) leaves the grid; counter-clockwise, "right" is free.
    EXPECT_EQ(counter.coordinate, tz::MatrixCoordinate(1, 0));
    EXPECT_EQ(counter.currentDirection, Direction::right);

    MatrixAnimator::EmojiMatrix full({3, 3}, testing::eidOf(0x1F431));
    // The centre is cleared for the drama itself, so its four neighbours are the only obstacles.
    // No direction leads to a free cell, and the drama must then keep both its cell and the
    // direction it started with.
    full.set({1, 1}, std::nullopt);
    RunningDrama boxed(drama("box", grin + ",\u21BB"), {1, 1});
    boxed.currentDirection = Direction::right;
    boxed.animateDrama(full);
    boxed.animateDrama(full);
    EXPECT_EQ(boxed.coordinate, tz::MatrixCoordinate(1, 1));
    EXPECT_EQ(boxed.currentDirection, Direction::right);
}

// Moves are carried out until an emoji is reached. The first step goes from (0, 0) to (2, 0) and
// shows the duck. The second reaches (3, 0) with its first "r", drops the other at the edge and
// shows the duck again, so the index is 2 both times.
TEST(Drama, ACommandFirstStartsWithTheFirstEmojiAndAChainEndsAfterOnePass) {
    MatrixAnimator::EmojiMatrix grid({4, 4}, std::nullopt);
    RunningDrama commandFirst(drama("cmd", "r,r," + duck), {0, 0});
    EXPECT_EQ(commandFirst.currentEmoji.eid(), testing::eidOf(0x1F986));
    // Moves, then the duck: one step; the next step moves twice and shows the duck again.
    commandFirst.animateDrama(grid);
    EXPECT_EQ(commandFirst.coordinate, tz::MatrixCoordinate(2, 0));
    EXPECT_EQ(commandFirst.index, 2);
    commandFirst.animateDrama(grid);
    EXPECT_EQ(commandFirst.coordinate, tz::MatrixCoordinate(3, 0));
    EXPECT_EQ(commandFirst.index, 2);
    EXPECT_EQ(commandFirst.distance, 1);
}

// The constructor itself ends the process, which the death test observes in a child process by
// matching the text on its error output. Without an emoji, a run of moves would have nothing to
// stop at.
TEST(DramaDeathTest, ADramaWithoutAnEmojiActorCannotStart) {
    EXPECT_DEATH(RunningDrama(drama("moves", "r,l"), {0, 0}), "has no emoji actor");
}

TEST(Drama, AFullGridStartsNothingAndAnAddRateOf60StartsOnlyOnItsMultiples) {
    MatrixAnimator_Drama onFull(testing::databaseManagers(), {oneActor("one", Speed::every1)},
                                {10, 1, false});
    MatrixAnimator::EmojiMatrix full({4, 2}, testing::eidOf(0x1F431));
    // Frame 0 is a multiple of the add rate of 1, so a start is due and only the lack of a free
    // cell prevents it. The 0 x 0 grid below tests the same with no cells at all.
    onFull.animateStep(full, 0);
    EXPECT_TRUE(onFull.runningDramas.empty());

    MatrixAnimator_Drama none(testing::databaseManagers(), {oneActor("one", Speed::every1)},
                              {10, 1, false});
    GridDriver empty(none, {0, 0});
    empty.frame();
    EXPECT_TRUE(none.runningDramas.empty());

    // A start is noticed only as growth of the running list, so one that fell together with an
    // ending would be missed. Fifty slow repetitions keep the dramas running, and 16 x 9 cells
    // leave ample room for eleven of them.
    MatrixAnimator_Drama animator(testing::databaseManagers(),
                                  {drama("long", grin + "," + duck, Speed::every10, 50)},
                                  {250, 60, false});
    GridDriver driver(animator, {16, 9});
    std::vector<std::int64_t> starts;
    for (int frame = 0; frame <= 600; ++frame) {
        const auto before = animator.runningDramas.size();
        // The number is read before the frame runs, so it names the frame in which the start
        // happened. The loop includes frame 600, which gives eleven starts.
        const auto number = driver.frameNumber;
        driver.frame();
        if (animator.runningDramas.size() > before)
            starts.push_back(number);
    }
    EXPECT_EQ(starts,
              (std::vector<std::int64_t>{0, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600}));
}

// A half-second actor lasts 30 ticks, which bounds the offset in both modes. Synchronous dramas
// all have offset 0 and so change together, while the others must spread over more than five
// offsets.
TEST(Drama, SynchronousDramasStepWithTheFrameCounter) {
    for (const bool synchronous : {true, false}) {
        plat::SeededRandomNumberGenerator seeded(2);
        plat::ScopedRandomOverride random(seeded);
        MatrixAnimator_Drama animator(testing::databaseManagers(),
                                      {drama("pair", grin + "," + duck, Speed::everyHalf, 0)},
                                      {20, 1, synchronous});
        GridDriver driver(animator, {8, 8});
        for (int frame = 0; frame < 20; ++frame)
            driver.frame();
        std::set<std::int64_t> offsets;
        for (const auto& running : animator.runningDramas) {
            offsets.insert(running.timerOffset);
            EXPECT_LE(running.timerOffset, 30);
        }
        if (synchronous) {
            EXPECT_EQ(offsets, std::set<std::int64_t>{0});
        } else {
            EXPECT_GT(offsets.size(), 5u);
        }
    }
}

// The stored order, snake before bomb, is the reverse of their catalogue order, so this also shows
// that the result is not sorted again. The unknown code between them is dropped without disturbing
// its neighbours.
TEST(DramaFactory, StoredCodesPickCatalogueDramasInStoredOrderAndFallBackToAll) {
    SaverSettingsLinesData data("Drama_");
    data.stringArray_values["Global_emojiActors"] = {"snake", "nothing", "bomb"};
    data.int_values["Drama_addRate"] = 0;
    data.int_values["Drama_maximumSimultaneously"] = 7;
    data.bool_values["Drama_synchronous"] = true;
    plat::LogCapture capture;
    auto made = Description::makeSettings(catalogue(), data, false);
    ASSERT_EQ(made.dramas.size(), 2u);
    EXPECT_EQ(made.dramas[0].code.rawValue, "snake");
    EXPECT_EQ(made.dramas[1].code.rawValue, "bomb");
    EXPECT_EQ(made.settings.addRate, 1);
    EXPECT_TRUE(testing::anyMessageContains(capture, "addRate of 0 is raised to 1"));
    EXPECT_EQ(made.settings.maximumDramasSimultaneously, 7);
    EXPECT_TRUE(made.settings.synchronous);

    data.stringArray_values["Global_emojiActors"] = {"nothing"};
    made = Description::makeSettings(catalogue(), data, false);
    // When no stored code is known, the whole catalogue is used. The sizes can match only while
    // each catalogue drama has an emoji actor, since makeSettings leaves out dramas that have
    // none.
    EXPECT_EQ(made.dramas.size(), catalogue().all().size());
}

// Stored counts the sheet cannot store: each is raised to 1 with a line, and a drama starts.
TEST(DramaFactory, StoredCountsBelowOneAreRaisedWithALineAndDramasStillStart) {
    struct Case {
        std::int64_t maximumSimultaneously;
        std::int64_t addRate;
        std::int64_t wantedMaximum;
        std::int64_t wantedRate;
        std::vector<std::string> logged;
    };
    // The two values are corrected independently, so one case expects two lines. For the smallest
    // 64-bit number only the start of the line is compared, and the last case has nothing to
    // correct.
    const std::vector<Case> cases{
        {0, 60, 1, 60, {"maximumSimultaneously of 0 is raised to 1"}},
        {-7, 60, 1, 60, {"maximumSimultaneously of -7 is raised to 1"}},
        {std::numeric_limits<std::int64_t>::min(), 5, 1, 5, {"maximumSimultaneously of"}},
        {3, 0, 3, 1, {"addRate of 0 is raised to 1"}},
        {0,
         -2,
         1,
         1,
         {"maximumSimultaneously of 0 is raised to 1", "addRate of -2 is raised to 1"}},
        {250, 600, 250, 600, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.maximumSimultaneously << " at once, every " << c.addRate);
        SaverSettingsLinesData data("Drama_");
        data.stringArray_values["Global_emojiActors"] = {"bomb"};
        data.int_values["Drama_maximumSimultaneously"] = c.maximumSimultaneously;
        data.int_values["Drama_addRate"] = c.addRate;
        plat::LogCapture capture;
        auto made = Description::makeSettings(catalogue(), data, false);
        EXPECT_EQ(made.settings.maximumDramasSimultaneously, c.wantedMaximum);
        EXPECT_EQ(made.settings.addRate, c.wantedRate);
        for (const auto& line : c.logged) {
            EXPECT_TRUE(testing::anyMessageContains(capture, line)) << line;
        }
        // Without this check a needless line for values already in range would go unnoticed,
        // because the loop above does nothing for an empty list.
        if (c.logged.empty()) {
            EXPECT_FALSE(testing::anyMessageContains(capture, "raised to"));
        }

        // The corrected settings are also put to use. Frame 0 is a multiple of any add rate, so
        // exactly one drama has to start there, which a maximum of 0 would prevent.
        MatrixAnimator_Drama animator(testing::databaseManagers(), made.dramas, made.settings);
        GridDriver driver(animator, {16, 9});
        driver.frame();
        EXPECT_EQ(animator.runningDramas.size(), 1u) << "the first frame starts a drama";
    }
}

// The random flag picks one of two presets, told apart by their add rate of 10 or 2. Each fixes
// its own subset of dramas and its own emoji size. The stored data is empty, so the values come
// from the preset.
TEST(DramaFactory, TheRandomPresetsTakeTheCatalogueSubsetInCatalogueOrder) {
    const std::vector<std::string> first{
        "bomb",        "cats",    "earth", "grrrr", "happy",         "magic",  "mailbox",
        "moon_phases", "speaker", "spock", "suits", "three_monkeys", "thunder"};
    const std::vector<std::string> other{
        "animalrow", "falling_stars", "right_snail", "roaming", "roaming_counterclockwise",
        "savanna",   "snake"};
    std::set<bool> seen;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        const auto made =
            Description::makeSettings(catalogue(), SaverSettingsLinesData("Drama_"), true);
        std::vector<std::string> codes;
        for (const auto& d : made.dramas)
            codes.push_back(d.code.rawValue);
        EXPECT_EQ(made.settings.maximumDramasSimultaneously, 100);
        EXPECT_FALSE(made.settings.synchronous);
        const bool isFirst = made.settings.addRate == 10;
        seen.insert(isFirst);
        EXPECT_EQ(codes, isFirst ? first : other);
        EXPECT_EQ(made.emojiHeidth, isFirst ? EmojiHeidth::original : EmojiHeidth::smaller);
        if (!isFirst) {
            EXPECT_EQ(made.settings.addRate, 2);
        }
    }
    // Both presets must turn up within the 20 seeds. Otherwise the loop could pass while checking
    // just one of them.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(DramaFactory, MoveOnlyDramasAreLeftOutAndAMoveOnlyCatalogueGivesThunder) {
    plat::testing::ScratchFolder scratch;
    // The stream is a temporary, so it is closed at the end of the statement and the file is
    // complete before the manager reads the folder.
    std::ofstream(scratch.path() / "walker.json")
        << R"({"code": "walker", "actors": "l,r,u", "speed": "every1"})";
    std::ofstream(scratch.path() / "runner.json")
        << R"({"code": "runner", "actors": "x,x", "speed": "everyTick"})";
    const emojis::EmojiDramaManager movesOnly(
        plat::URL::fileURLWithPath(scratch.path().string(), true));
    // The manager itself keeps dramas that only move. Leaving them out is the work of
    // makeSettings.
    ASSERT_EQ(movesOnly.all().size(), 2u);
    for (const bool random : {false, true}) {
        plat::LogCapture capture;
        SaverSettingsLinesData data("Drama_");
        data.stringArray_values["Global_emojiActors"] = {"walker"};
        const auto made = Description::makeSettings(movesOnly, data, random);
        ASSERT_EQ(made.dramas.size(), 1u);
        EXPECT_EQ(made.dramas[0].code.rawValue, "thunder");
        // Only walker is stored, yet runner is logged too, so the check covers the catalogue and
        // not just the chosen codes. The thunder drama cannot come from this folder, which holds
        // just the two files.
        EXPECT_TRUE(testing::anyMessageContains(capture, "walker has no emoji actor"));
        EXPECT_TRUE(testing::anyMessageContains(capture, "runner has no emoji actor"));
    }
}

} // namespace
} // namespace floxwyn
