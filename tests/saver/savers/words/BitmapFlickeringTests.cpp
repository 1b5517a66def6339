// The bitmap-flicker script with a recording renderer: the pipe of a cycle, the stepping rule,
// which pictures are chosen and where they go, and the passes of small pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ScriptTestSupport.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/words/RenderScript_BitmapFlickering.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using Script = RenderScript_BitmapFlickering;

// Holds a script that is already set up, so the pipe of its first cycle can be read straight after
// construction. That pipe is drawn from the random source during construction, so a test that
// needs a fixed seed must put its override in place before it creates a run.
struct ScriptRun {
    ScriptRun(std::vector<tz::Matrix<bool>> bitmaps, std::int64_t columns, std::int64_t rows,
              bool endless = true)
        : renderer(std::make_shared<RecordingScriptRenderer>(scriptContext(columns, rows)))
        , script(std::make_shared<Script>(scriptManagers(), endless, std::move(bitmaps))) {
        script->setup(renderer);
    }
    void vuelta() { script->drawVuelta(plat::CGRect(0, 0, 1, 1)); }

    std::shared_ptr<RecordingScriptRenderer> renderer;
    std::shared_ptr<Script> script;
};

std::string at(const tz::MatrixCoordinate& offset) {
    return " at " + std::to_string(offset.x) + "," + std::to_string(offset.y);
}

// Tries seeds until both flicker modes have turned up and checks the whole pipe of each run on the
// way. Offsets and mode are read back from the pipe itself, and the expected lines are then built
// around them.
TEST(BitmapFlickering, TheFirstPipeWritesFlickersErasesAndTurnsTheBackground) {
    bool seen[2] = {false, false};
    for (std::uint64_t seed = 1; seed < 200 && !(seen[0] && seen[1]); ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        // 15 and 8 pixels on a grid of 40 x 30: 24 free rows.
        ScriptRun run({block(5, 3), block(4, 2)}, 40, 30);
        const auto& pipe = run.script->drawingCommands;
        // The pictures are written by commands 2 and 4, behind the fill and the sleeps, so a
        // shorter pipe must end the test before they are read.
        ASSERT_GT(pipe.size(), 4u);
        const auto a = pixelsCommand(pipe[2]).offsetCoordinate;
        const auto b = pixelsCommand(pipe[4]).offsetCoordinate;
        // Command 6 is the first flicker pass of the upper picture. Whether it turns its pixels
        // tells which of the two modes this seed chose.
        const bool rotating = pixelsCommand(pipe[6]).randomizeRotation();
        seen[rotating] = true;
        std::vector<std::string> expected{"fill 500",
                                          "sleep 60",
                                          "pixels 15 per 20 x1" + at(a),
                                          "sleep 60",
                                          "pixels 8 per 20 x1" + at(b),
                                          "sleep 60"};
        if (rotating) {
            expected.insert(expected.end(), {"pixels 15 per 2 x12" + at(a) + " turning",
                                             "pixels 15 per 1 x1" + at(a), "sleep 60",
                                             "pixels 8 per 1 x12" + at(b) + " turning",
                                             "pixels 8 per 1 x1" + at(b), "sleep 60"});
        } else {
            // The upright mode splits the flicker into four commands of 3 vueltas, the same 12 as
            // the single turning command. Only the rates differ between the pictures: 2 pixels a
            // vuelta for the 15, 1 for the 8.
            for (int i = 0; i < 4; ++i)
                expected.push_back("pixels 15 per 2 x3" + at(a));
            expected.insert(expected.end(), {"pixels 15 per 1 x1" + at(a), "sleep 60"});
            for (int i = 0; i < 4; ++i)
                expected.push_back("pixels 8 per 1 x3" + at(b));
            expected.insert(expected.end(), {"pixels 8 per 1 x1" + at(b), "sleep 60"});
        }
        // The lower picture is erased before the upper one. A rate of 200 is above both 15 and 8
        // pixels, so one vuelta is enough for each.
        expected.insert(expected.end(), {"sleep 240", "pixels 8 per 200 x1" + at(b) + " turning",
                                         "sleep 30", "pixels 15 per 200 x1" + at(a) + " turning",
                                         "sleep 30", "fill 500", "sleep 120", "script 1"});
        EXPECT_EQ(describe(pipe), expected) << "seed " << seed;

        // Start row 0 to 2, then the gaps: never above the last row + 2, never overlapping.
        EXPECT_GE(a.y, 0);
        // The upper picture is 3 rows high and one row stays empty below it: with a.y = 2 the
        // lower picture starts at row 6 or later.
        EXPECT_GE(b.y, a.y + 3 + 1);
        // The worst case adds up to start row 2, 24 rows of gaps, heights 3 and 2 and the one row
        // between them, which is 32. The lower picture can thus hang over the bottom edge by two
        // rows.
        EXPECT_LE(b.y + 2, 30 + 2);
        // A picture 5 wide on 40 columns can start at column 35 at the latest, and one 4 wide at
        // column 36.
        EXPECT_TRUE(a.x >= 0 && a.x <= 35) << a.x;
        EXPECT_TRUE(b.x >= 0 && b.x <= 36) << b.x;

        // Written in storage order, flickered in one shuffled order, erased backwards.
        const auto ordered = renderScriptPipe::setPixels(block(5, 3));
        EXPECT_EQ(pixelsCommand(pipe[2]).coordinatesArray(), ordered);
        auto flicker = pixelsCommand(pipe[6]).coordinatesArray();
        // Orders cells by row and then by column. Sorting both lists this way compares them as
        // sets, so the shuffle may change the order of the cells but may not lose or repeat one.
        const auto byRow = [](const tz::MatrixCoordinate& l, const tz::MatrixCoordinate& r) {
            return std::pair(l.y, l.x) < std::pair(r.y, r.x);
        };
        std::sort(flicker.begin(), flicker.end(), byRow);
        auto sorted = ordered;
        std::sort(sorted.begin(), sorted.end(), byRow);
        EXPECT_EQ(flicker, sorted);
        // Counted from the end, the upper picture's erasing is followed by a sleep, the fill, a
        // sleep and the script command, hence 5. Counting from the front would not work, because
        // the two flicker modes give pipes of different lengths.
        const auto& erase = pixelsCommand(pipe[pipe.size() - 5]).coordinatesArray();
        EXPECT_TRUE(std::equal(erase.begin(), erase.end(), ordered.rbegin()));
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both flicker modes";
}

TEST(BitmapFlickering, TheSameSeedGivesTheSamePipe) {
    // Reading the catalogues draws too: done before either seeded run.
    scriptManagers();
    // Each call starts a new generator from the seed and drops the override on return, so the
    // second pipe does not continue the random sequence of the first.
    auto pipeOf = [](std::uint64_t seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        ScriptRun run({block(5, 3), block(4, 2), block(7, 4)}, 20, 40);
        return describe(run.script->drawingCommands);
    };
    EXPECT_EQ(pipeOf(7), pipeOf(7));
}

TEST(BitmapFlickering, AFinishedCommandHandsOverInTheSameFrameAndAPipeThatIsNotEndlessStops) {
    // No picture: fill (60 cells, one vuelta), sleep 60, sleep 240, fill, sleep 120, script.
    ScriptRun run({}, 10, 6, false);
    // Both emojis are copied before the first frame, because the last vuelta changes the script's
    // background. With no pictures the pipe is fill, sleep, sleep, fill, so command 3 is the fill
    // that brings the next background.
    const auto background = run.script->backgroundEmoji;
    const auto next =
        dynamic_cast<const emojis::FillDrawingCommand&>(run.script->drawingCommands[3].command())
            .emojis()
            .front();
    std::vector<std::size_t> drawsPerFrame;
    // The frames add up as 1 for the fill, 60 and 240 for the sleeps, 1 for the second fill, 120
    // for the last sleep and 1 for the script command: 423.
    for (int frame = 1; frame <= 423; ++frame) {
        EXPECT_TRUE(run.script->hasNextVuelta()) << frame;
        const auto before = run.renderer->draws.size();
        EXPECT_EQ(run.script->backgroundEmoji, background) << frame;
        run.vuelta();
        drawsPerFrame.push_back(run.renderer->draws.size() - before);
    }
    // Frame 302 finds the long sleep over and draws the whole second fill.
    for (std::size_t frame = 1; frame <= drawsPerFrame.size(); ++frame)
        EXPECT_EQ(drawsPerFrame[frame - 1], frame == 1 || frame == 302 ? 60u : 0u) << frame;
    EXPECT_EQ(run.script->backgroundEmoji, next) << "switched in the last vuelta";
    EXPECT_FALSE(run.script->hasNextVuelta());
    // Running out of vueltas and being finished are two separate states. The flag is set only by
    // the next draw after the last vuelta, and a further draw paints nothing, so the total stays
    // at two fills of 60 cells.
    EXPECT_FALSE(run.script->finished);
    run.vuelta();
    EXPECT_TRUE(run.script->finished);
    run.vuelta();
    EXPECT_EQ(run.renderer->draws.size(), 120u);
    EXPECT_FALSE(run.script->hasNextVuelta());
}

TEST(BitmapFlickering, OnlyTheFirstCycleStartsWithTheBackgroundFill) {
    ScriptRun run({block(3, 3)}, 10, 10);
    // Reads the pipe anew on each call, because the script replaces its commands when a cycle
    // ends.
    const auto fills = [&] {
        const auto lines = describe(run.script->drawingCommands);
        return std::count(lines.begin(), lines.end(), "fill 500");
    };
    EXPECT_EQ(describe(run.script->drawingCommands.front()), "fill 500");
    EXPECT_EQ(describe(run.script->drawingCommands[1]), "sleep 60");
    EXPECT_EQ(fills(), 2);
    // The first command stops being a fill once the second cycle's pipe is in place. The limit of
    // 5000 frames makes a script that never starts that cycle fail the checks below instead of
    // looping for ever.
    for (int frame = 0; frame < 5000 && describe(run.script->drawingCommands.front()) == "fill 500";
         ++frame)
        run.vuelta();
    // The second cycle starts with the writing; its only fill is the new background.
    EXPECT_EQ(describe(run.script->drawingCommands.front()).rfind("pixels 9 per 20 x1", 0), 0u);
    EXPECT_EQ(fills(), 1);
    EXPECT_FALSE(run.script->Flag_initialSetup);
    EXPECT_TRUE(run.script->hasNextVuelta());
}

// Each case lists picture heights in the order they are offered. All pictures are 4 wide on 12
// columns, so only the rows decide how many are shown.
TEST(BitmapFlickering, TheChoiceStopsAtTheFirstPictureThatDoesNotFit) {
    const struct {
        std::vector<std::int64_t> heights;
        std::int64_t rows;
        std::size_t shown;
    } cases[] = {
        {{3, 8, 2}, 10, 1}, // the 2 would fit below the 3, but the 8 ends the choice
        {{3, 5}, 10, 2},    // 3 + 1 + 5 = 9 rows of 10
        {{3, 6}, 10, 1},    // 3 + 1 + 6 = 10: not below the last row
        {{10, 2}, 10, 0},   // as tall as the grid
        {{}, 10, 0},
    };
    for (const auto& c : cases) {
        std::vector<tz::Matrix<bool>> bitmaps;
        for (const auto height : c.heights)
            bitmaps.push_back(block(4, height));
        ScriptRun run(bitmaps, 12, c.rows);
        std::size_t writings = 0;
        // Only the writing runs at 20 pixels a vuelta. The erasing's \" per 200 x1\" does not
        // match, because the search text has a space right after the 20.
        for (const auto& line : describe(run.script->drawingCommands))
            writings += line.find(" per 20 x1") != std::string::npos;
        EXPECT_EQ(writings, c.shown) << ::testing::PrintToString(c.heights);
    }
}

TEST(BitmapFlickering, PicturesOneCellWideOrHighOrWithoutASetCellAreLeftOut) {
    // The 3 x 3 matrix is large enough but has no set cell, so it tests a different rule from the
    // two thin blocks. Only the 2 x 2 block passes both.
    ScriptRun run({block(1, 5), block(5, 1), tz::Matrix<bool>(3, 3, std::nullopt), block(2, 2)}, 10,
                  10);
    ASSERT_EQ(run.script->bitmaps.size(), 1u);
    EXPECT_EQ(run.script->bitmaps.front().size(), tz::MatrixSize(2, 2));
}

// Three pixels are fewer than the number of vueltas a flicker pass is spread over, so a plain
// division would give a rate of 0. The rate must be at least 1 for a pass to move on.
TEST(BitmapFlickering, APictureOfThreePixelsFinishesEveryPass) {
    ScriptRun run({bitmapOf({"XX", "X "})}, 10, 10, false);
    const auto lines = describe(run.script->drawingCommands);
    for (const auto& line : lines) {
        if (line.rfind("pixels", 0) == 0) {
            EXPECT_EQ(line.find(" per 0 "), std::string::npos) << line;
        }
    }
    int frames = 0;
    // The cap only ends a run that would never stop. The real limit is the 2000 frames checked
    // after the loop.
    while (run.script->hasNextVuelta() && frames < 10000) {
        run.vuelta();
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_FALSE(run.script->hasNextVuelta());
}

TEST(BitmapFlickering, APictureWiderThanTheGridIsCutAtARandomColumn) {
    std::set<std::int64_t> columns;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        // The picture is 15 wide on 10 columns, so its offset runs from 10 - 15 = -5, which shows
        // its right end, to 0, which shows its left end. The 300 seeds must reach all six columns.
        ScriptRun run({block(15, 3)}, 10, 8);
        const auto x = pixelsCommand(run.script->drawingCommands[2]).offsetCoordinate.x;
        ASSERT_TRUE(x >= -5 && x <= 0) << x;
        columns.insert(x);
    }
    EXPECT_EQ(columns, (std::set<std::int64_t>{-5, -4, -3, -2, -1, 0}));
}

TEST(BitmapFlickering, ErasingPaintsTheCycleBackgroundAndTheWritingItsForeground) {
    ScriptRun run({block(4, 3)}, 10, 10);
    const auto background = run.script->backgroundEmoji;
    const auto& pipe = run.script->drawingCommands;
    // Up to the vuelta of the erasing pass.
    std::size_t eraseStart = 0;
    // Command size - 5 is the erasing pass of the only picture. It draws in the same vuelta that
    // ends the long sleep before it, so the draw count is noted before every step and the last
    // note marks where the erasing begins.
    while (run.script->currentDrawingCommandIndex < pipe.size() - 5) {
        eraseStart = run.renderer->draws.size();
        run.vuelta();
    }
    const auto& draws = run.renderer->draws;
    ASSERT_EQ(draws.size() - eraseStart, 12u) << "12 pixels erased in one vuelta";
    for (std::size_t i = eraseStart; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].emoji, background);
        EXPECT_TRUE(draws[i].rotation.has_value());
    }
    // The writing (after the first fill) is one foreground emoji, upright.
    const auto firstWritten = draws[100];
    for (std::size_t i = 100; i < 112; ++i) {
        EXPECT_EQ(draws[i].emoji, firstWritten.emoji);
        EXPECT_FALSE(draws[i].rotation.has_value());
    }
}

// The script is built without a renderer and drawn at once. It must stop the process with a
// message that contains the given text.
TEST(BitmapFlickeringDeathTest, DrawingBeforeSetupStops) {
    EXPECT_DEATH(
        {
            Script script(scriptManagers(), true, {});
            script.drawVuelta(plat::CGRect(0, 0, 1, 1));
        },
        "before its setup");
}

} // namespace
} // namespace floxwyn
