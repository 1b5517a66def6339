// The commercial: its pool and minimum grid, the four choices of a cycle, the pipe with its
// long first flicker, the black first frame, and pictures that do not fit.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../words/ScriptTestSupport.hpp"
#include "emojis/rendering/RenderTask.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/commercial/FloxwynCommercial_RenderScript.hpp"
#include "saver/savers/commercial/FloxwynCommercial_ScreenSaverDescription.hpp"
#include "saver/savers/words/ProductWebAddress.hpp"

namespace floxwyn {
namespace {

using namespace floxwyn::testing;
using Description = FloxwynCommercial_ScreenSaverDescription;
using Script = FloxwynCommercial_RenderScript;

// Sets up a script on a recording renderer. Setup runs in the constructor, so drawingCommands
// already holds a cycle when a test reads it, and a random override must be in force before a
// ScriptRun is made.
struct ScriptRun {
    ScriptRun(std::vector<tz::Matrix<bool>> pool, std::int64_t columns, std::int64_t rows)
        : renderer(std::make_shared<RecordingScriptRenderer>(scriptContext(columns, rows)))
        , script(std::make_shared<Script>(scriptManagers(), true, std::move(pool))) {
        script->setup(renderer);
    }

    std::shared_ptr<RecordingScriptRenderer> renderer;
    std::shared_ptr<Script> script;
};

TEST(Commercial, ThePoolIsTheNameTheHeartAndTheAddressAndTheGridHasRoomForAllOfIt) {
    const auto managers = scriptManagers();
    const auto pool = Description::bitmapPool(managers);
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool[0], managers.am->nameForced("Floxwyn"));
    EXPECT_EQ(pool[1], managers.am->nameForced("HeartSmall"));
    const auto font = managers.fm->codeForcedSetup("basefontbold");
    EXPECT_EQ(pool[2],
              emojis::TextRenderTask::from(productWebAddress(), font, std::nullopt).bitmapped());
    // The grid is the widest picture plus ten columns, by all three heights plus two rows, one for
    // each gap between the pictures.
    const auto widest =
        std::max({pool[0].size().width, pool[1].size().width, pool[2].size().width});
    EXPECT_EQ(Description::minimumGrid(pool),
              tz::MatrixSize(widest + 10, pool[0].size().height + pool[1].size().height +
                                              pool[2].size().height + 2));

    const Description description;
    EXPECT_EQ(description.code, "FloxwynCommercial");
    EXPECT_EQ(description.options, ScreenSaverDescription::Options::excludedFromRandom);
    const auto lines = description.settingsLines(managers);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].lineKey(), "Global_brandName");
}

TEST(Commercial, EachOfTheFourChoicesComesUpAboutAQuarterOfTheTimeWithTheNameOnTop) {
    plat::SeededRandomNumberGenerator seeded(3);
    // Replaces the random source until the end of the scope, so the counts are the same in every
    // run.
    plat::ScopedRandomOverride random(seeded);
    ScriptRun run({block(20, 4), block(9, 3), block(15, 5)}, 40, 30);
    std::map<std::vector<std::size_t>, int> counts;
    const int cycles = 4000;
    for (int i = 0; i < cycles; ++i)
        ++counts[run.script->chooseBitmaps()];
    using Choice = std::vector<std::size_t>;
    // Exactly four different choices may occur. A fifth, such as one without the name, would fail
    // here even if it came up once.
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& choice : {Choice{0, 1, 2}, Choice{0, 1}, Choice{0, 2}, Choice{0}}) {
        // A quarter of 4000 cycles is 1000, so 850 and 1150 are the excluded limits. The standard
        // deviation of such a count is about 27, which leaves ample room for another seed.
        EXPECT_GT(counts[choice], cycles / 4 - 150) << ::testing::PrintToString(choice);
        EXPECT_LT(counts[choice], cycles / 4 + 150) << ::testing::PrintToString(choice);
    }
}

TEST(Commercial, TheFirstFlickerLastsThirtyVueltasLaterOnesTenAndTheNameIsWrittenFirst) {
    // Several seeds are tried because the pictures chosen vary, and the order must hold for each
    // choice.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        ScriptRun run({block(20, 4), block(9, 3), block(15, 5)}, 40, 30);
        // One description per command, so lines[i] always belongs to drawingCommands[i].
        const auto lines = describe(run.script->drawingCommands);
        std::vector<std::string> flickers;
        std::vector<std::int64_t> written;
        for (std::size_t i = 0; i < run.script->drawingCommands.size(); ++i) {
            const auto& line = lines[i];
            if (line.rfind("pixels", 0) != 0)
                continue;
            const auto& command = pixelsCommand(run.script->drawingCommands[i]);
            // The commands carry no label, so they are told apart by their numbers: 20 pixels per
            // vuelta marks a picture being written, and 30 or 10 vueltas mark a flicker. Other
            // commands given these numbers would be counted too.
            if (command.pixelsPerVuelta() == 20)
                written.push_back(static_cast<std::int64_t>(command.coordinatesArray().size()));
            // The text from " at " on is cut off, since the position is drawn at random and would
            // spoil the comparison.
            if (command.vueltas() == 30 || command.vueltas() == 10)
                flickers.push_back(line.substr(0, line.find(" at ")));
        }
        ASSERT_FALSE(written.empty());
        // The three pictures have 20 x 4 = 80, 9 x 3 = 27 and 15 x 5 = 75 pixels, so 80 can only
        // be the name.
        EXPECT_EQ(written.front(), 80) << "the name first";
        // Each picture written has one flicker, so both lists have the same length and only the
        // first flicker is a long one.
        ASSERT_EQ(flickers.size(), written.size());
        EXPECT_EQ(flickers.front(), "pixels 80 per 13 x30");
        for (std::size_t i = 1; i < flickers.size(); ++i)
            EXPECT_NE(flickers[i].find(" x10"), std::string::npos) << flickers[i];
        EXPECT_EQ(lines.front(), "fill 500");
        EXPECT_EQ(lines.back(), "script 1");
    }
}

TEST(Commercial, TheFirstFrameIsBlackThenTheBackgroundFillBegins) {
    ScriptRun run({block(20, 4)}, 40, 30);
    run.script->drawInitial(plat::CGRect(0, 0, 400, 300));
    run.script->drawVuelta(plat::CGRect(0, 0, 400, 300));
    // Both calls have been made by now, so a single fill means that drawInitial painted the black
    // and drawVuelta added emoji without clearing the frame again.
    ASSERT_EQ(run.renderer->fills.size(), 1u);
    EXPECT_EQ(run.renderer->fills[0].rect, plat::CGRect(0, 0, 400, 300));
    EXPECT_TRUE(run.renderer->fills[0].black);
    // One vuelta draws 500 emoji, the same number as the "fill 500" command that opens a cycle.
    EXPECT_EQ(run.renderer->draws.size(), 500u);
    for (const auto& draw : run.renderer->draws)
        EXPECT_EQ(draw.emoji, run.script->backgroundEmoji);
}

TEST(Commercial, PicturesLargerThanTheGridAreCutAndEmptyOnesArePassedOver) {
    std::set<std::int64_t> columns;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        // Twelve columns for a name of 15 and rows for none of the gaps.
        ScriptRun run({block(15, 4), tz::Matrix<bool>(9, 3, std::nullopt), block(6, 5)}, 12, 6);
        std::vector<const emojis::CoordinatesArrayDrawingCommand*> writings;
        for (const auto& command : run.script->drawingCommands)
            if (describe(command).find(" per 20 x1") != std::string::npos)
                writings.push_back(&pixelsCommand(command));
        // The middle picture has no pixels and is passed over, so the choices leave either the
        // name alone or the name and the last picture.
        ASSERT_TRUE(writings.size() == 1 || writings.size() == 2) << writings.size();
        const auto name = writings[0]->offsetCoordinate;
        // 15 x 4 = 60: all the name's pixels stay in the command although the grid has only twelve
        // columns. The cut comes from the offset, not from a shortened list.
        EXPECT_EQ(writings[0]->coordinatesArray().size(), 60u);
        // The name is three columns too wide, so its left edge may lie anywhere from -3, which
        // cuts only the left side, to 0, which cuts only the right.
        ASSERT_TRUE(name.x >= -3 && name.x <= 0) << name.x;
        columns.insert(name.x);
        if (writings.size() == 2) {
            // 4 + 1 + 5 rows on 6: no gaps, the second picture cut at the bottom.
            EXPECT_EQ(name.y, 0);
            // Again all 6 x 5 = 30 pixels are kept. The picture starts at row 5, after four rows
            // of name and one gap, so only its first row falls on the six-row grid.
            EXPECT_EQ(writings[1]->coordinatesArray().size(), 30u);
            EXPECT_EQ(writings[1]->offsetCoordinate.y, 5);
        } else {
            // The name alone takes four of six rows, so it can start at row 0, 1 or 2.
            EXPECT_LE(name.y, 2) << "two free rows";
        }
    }
    // Over all the seeds each possible offset has to occur, so a script that always cut the same
    // side would fail.
    EXPECT_EQ(columns, (std::set<std::int64_t>{-3, -2, -1, 0}));
}

TEST(CommercialDeathTest, DrawingBeforeSetupStops) {
    // The block runs in a child process that is expected to end, so each method needs a block and
    // a script of its own. The scripts are built directly and not through ScriptRun, which would
    // call setup.
    EXPECT_DEATH(
        {
            Script script(scriptManagers(), true, {block(3, 3)});
            script.drawInitial(plat::CGRect(0, 0, 1, 1));
        },
        "before its setup");
    EXPECT_DEATH(
        {
            Script script(scriptManagers(), true, {block(3, 3)});
            script.drawVuelta(plat::CGRect(0, 0, 1, 1));
        },
        "before its setup");
}

} // namespace
} // namespace floxwyn
