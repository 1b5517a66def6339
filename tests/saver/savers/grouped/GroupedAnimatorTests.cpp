// The grouped animator's cycle on the built-in database, driven as the matrix canvas drives
// it: the title band, blocks and sprinkles, the pause, the erasing and the clearing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../grid/GridAnimatorTestSupport.hpp"
#include "emojis/database/SkinTone.hpp"
#include "emojis/feskcode/KeycapedEmojiIdentifiersTransformer.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/savers/grouped/MatrixAnimator_Grouped.hpp"

namespace floxwyn {
namespace {

using Grouped = MatrixAnimator_Grouped;
using Settings = MatrixAnimator_GroupedSettings;
using Eid = emojis::EmojiIdentifier;
using testing::GridDriver;

const emojis::EmojiInfoManager& eim() {
    return *testing::builtInEim();
}

// The first n emoji of the database that have no skin tones.
std::vector<emojis::Emoji> plainEmojis(std::size_t n) {
    // The emoji come in database order, so plainEmojis(1).front() is also the first element of
    // every longer list, which the block test relies on. If fewer than n emoji qualify, the result
    // is simply shorter.
    std::vector<emojis::Emoji> emojis;
    for (const auto& info : eim().all())
        if (emojis.size() < n && !info.supportsSkinTones() &&
            info.status() == emojis::EmojiInfo3::Status::fullyQualified)
            emojis.push_back(info.emoji());
    return emojis;
}

emojis::Emoji recorded(std::vector<std::uint32_t> scalars) {
    return eim().forced(Eid(std::move(scalars))).emoji();
}

// The defaults give plain blocks and a halt of 60. The epf argument is the number of items drawn
// in a step, so a test passes a large value such as 1000 to have a whole block drawn in one frame,
// or a small one to watch it grow. The sprinkle multiplier and the group order keep the defaults
// of the settings type unless a test sets them afterwards.
Settings settingsOf(std::vector<emojis::EmojiGroup> groups, std::int64_t epf,
                    Settings::Mode mode = Settings::Mode::blocks, std::int64_t halt = 60) {
    Settings settings;
    settings.groups = std::move(groups);
    settings.epf = epf;
    settings.mode = mode;
    settings.presentationHaltTuration = halt;
    settings.skinToneFilterType = Settings::SkinToneFilter::oneEachRandomSkinTone;
    return settings;
}

// Empty cells are skipped, so the result is packed from the left and no longer tells the columns.
// A title can therefore be compared with its letters wherever in the row it starts.
std::vector<Eid> row(const MatrixAnimator::EmojiMatrix& grid, std::int64_t y) {
    std::vector<Eid> cells;
    for (std::int64_t x = 0; x < grid.size().width; ++x)
        if (const auto& cell = grid.get({x, y}))
            cells.push_back(*cell);
    return cells;
}

// The count includes row band itself. A band at or past the grid's height gives 0, because the
// loop does not run.
std::int64_t filledBelow(const MatrixAnimator::EmojiMatrix& grid, std::int64_t band) {
    std::int64_t n = 0;
    for (std::int64_t y = band; y < grid.size().height; ++y)
        n += static_cast<std::int64_t>(row(grid, y).size());
    return n;
}

// The sizes bracket the limit from both sides: at 30 x 18 the title moves to row 1, while one row
// fewer (30 x 17) or one column fewer (29 x 18) keeps it in row 0. The epf of 1 shows that the
// title ignores the draw rate, since all its cells appear in the first frame.
TEST(GroupedAnimator, TheTitleIsWrittenInOneStepInRowZeroOrOne) {
    const struct {
        tz::MatrixSize size;
        std::int64_t titleRow;
    } cases[] = {{{12, 8}, 0}, {{30, 17}, 0}, {{29, 18}, 0}, {{30, 18}, 1}, {{48, 27}, 1}};
    for (const auto& c : cases) {
        plat::SeededRandomNumberGenerator seeded(3);
        plat::ScopedRandomOverride random(seeded);
        Grouped grouped(testing::databaseManagers(),
                        settingsOf({emojis::EmojiGroup("ab cd_e", plainEmojis(5), false)}, 1),
                        SaverTiming::sixtyFps);
        GridDriver driver(grouped, c.size);
        driver.frame();
        EXPECT_EQ(grouped.currentCommandIndex, 1u) << c.size.description();
        // The code "ab cd_e" is shown in capitals, with the space turned into a tab and the
        // underscore into a hyphen.
        EXPECT_EQ(row(driver.grid, c.titleRow),
                  emojis::KeycapedEmojiIdentifiersTransformer::eidsArray("AB\tCD-E"))
            << c.size.description();
        // The seven characters, tab and hyphen included, take one cell each, and no other row
        // holds anything yet.
        EXPECT_EQ(driver.grid.fillCount(), 7) << c.size.description();
    }
}

// The row helper drops column numbers, but five letters in a row of five cells can only start at
// column zero. The last three letters, F to H, are lost rather than wrapped onto row 1.
TEST(GroupedAnimator, ATitleLongerThanTheGridIsCutAndStartsAtColumnZero) {
    Grouped grouped(testing::databaseManagers(),
                    settingsOf({emojis::EmojiGroup("abcdefgh", plainEmojis(2), false)}, 1),
                    SaverTiming::sixtyFps);
    GridDriver driver(grouped, {5, 4});
    driver.frame();
    EXPECT_EQ(row(driver.grid, 0), emojis::KeycapedEmojiIdentifiersTransformer::eidsArray("ABCDE"));
}

TEST(GroupedAnimator, AGroupOfTheAreasSizeFillsItAndOneFewerGivesABlock) {
    // 12 x 7: one title row, an area of 12 x 6.
    for (const std::size_t n : {72u, 71u, 200u}) {
        // An epf of 1000 is more than the 72 cells of the area, so the second frame draws the
        // whole block and the command index moves on to 2. With 200 emoji only the first 72 are
        // shown.
        Grouped grouped(testing::databaseManagers(),
                        settingsOf({emojis::EmojiGroup("x", plainEmojis(n), false)}, 1000),
                        SaverTiming::sixtyFps);
        GridDriver driver(grouped, {12, 7});
        driver.frame();
        driver.frame();
        EXPECT_EQ(grouped.currentCommandIndex, 2u) << n;
        EXPECT_EQ(filledBelow(driver.grid, 1), std::min<std::int64_t>(n, 72)) << n;
        // Row by row: the emoji of the group in its order, the block's last cell left over.
        EXPECT_EQ(driver.grid.get({0, 1}), plainEmojis(1).front().eid()) << n;
        // The bottom right cell is the last one in row order, so it stays empty just for the group
        // of 71.
        EXPECT_EQ(driver.grid.get({11, 6}).has_value(), n != 71) << n;
    }
}

// At 40 x 20 the grid is large enough for the title to sit in row 1, with rows 0 and 2 left empty
// around it. The title band is then three rows high and the area begins at row 3. Each seed gives
// a new block, and its width is measured from the cells that are filled.
TEST(GroupedAnimator, ASmallGroupIsARandomBlockInsideTheArea) {
    std::set<std::int64_t> widths;
    for (std::uint64_t seed = 1; seed <= 80; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        Grouped grouped(testing::databaseManagers(),
                        settingsOf({emojis::EmojiGroup("x", plainEmojis(7), false)}, 1000,
                                   Settings::Mode::blocks_shuffled),
                        SaverTiming::sixtyFps);
        GridDriver driver(grouped, {40, 20});
        driver.frame();
        driver.frame();
        EXPECT_EQ(filledBelow(driver.grid, 3), 7);
        EXPECT_TRUE(row(driver.grid, 0).empty());
        EXPECT_TRUE(row(driver.grid, 2).empty());
        // The bounds start outside the grid, at 40 and -1, so the first filled cell replaces both.
        // Cells filled from column 5 to column 8, for instance, give a width of 8 - 5 + 1 = 4.
        std::int64_t left = 40, right = -1;
        for (std::int64_t y = 3; y < 20; ++y)
            for (std::int64_t x = 0; x < 40; ++x)
                if (driver.grid.get({x, y})) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        widths.insert(right - left + 1);
    }
    // The set is sorted, so rbegin is the widest block. Seven emoji can never span more than seven
    // columns, and at least three different widths among 80 seeds show that the shape is really
    // drawn at random.
    EXPECT_GE(widths.size(), 3u);
    EXPECT_LE(*widths.rbegin(), 7);
}

TEST(GroupedAnimator, ASprinkleThatFillsTheGridEndsItselfAndThePauseAtOnce) {
    plat::SeededRandomNumberGenerator seeded(5);
    plat::ScopedRandomOverride random(seeded);
    auto settings = settingsOf({emojis::EmojiGroup("ab", plainEmojis(5), false)}, 3,
                               Settings::Mode::sprinkle, 600);
    // Five emoji times a multiplier of 10 make 50 items to sprinkle, far more than the 10 cells
    // that the two title letters leave free in a grid of 12.
    settings.modeSprinkleMultiplier = 10;
    Grouped grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps);
    GridDriver driver(grouped, {4, 3});
    plat::LogCapture capture;
    driver.frame();
    ASSERT_EQ(grouped.currentCommandIndex, 1u);
    // 10 free cells, 3 a step: four steps fill them, the fifth finds the grid full.
    for (int step = 0; step < 4; ++step) {
        // The steps place 3, 3, 3 and 1 emoji. The last one fills the grid, yet the index stays at
        // 1, because the command notices a full grid only when its next step begins.
        driver.frame();
        EXPECT_EQ(grouped.currentCommandIndex, 1u) << step;
    }
    EXPECT_TRUE(driver.grid.isFull());
    driver.frame();
    EXPECT_EQ(grouped.currentCommandIndex, 2u);
    // Four steps of 3 have used up items 0 to 11, so the fifth begins at item 12 of 50 and gives
    // up there.
    EXPECT_TRUE(testing::anyMessageContains(capture, "matrix is full: range=12..<50, i=12"));
    // The pause of 3 x 600 items ends at once on the full grid.
    driver.frame();
    EXPECT_EQ(grouped.currentCommandIndex, 3u);
}

// The command indexes seen here hold for the whole cycle: 0 writes the title, 1 draws the block or
// sprinkle, 2 pauses, 3 erases the title and 4 clears the rest, after which the index returns to
// 0.
TEST(GroupedAnimator, ATwelveLetterTitleIsErasedInTwelveStepsThenTheGridEmptiesAndCycles) {
    plat::SeededRandomNumberGenerator seeded(8);
    plat::ScopedRandomOverride random(seeded);
    // An empty group: its block has no cells and ends at once.
    Grouped grouped(
        testing::databaseManagers(),
        settingsOf({emojis::EmojiGroup("abcdefghijkl", {}, false)}, 1, Settings::Mode::blocks, 1),
        SaverTiming::sixtyFps);
    GridDriver driver(grouped, {20, 6});
    driver.frame(); // the title
    driver.frame(); // the empty block
    driver.frame(); // the pause of one step
    ASSERT_EQ(grouped.currentCommandIndex, 3u);
    const auto title = row(driver.grid, 0);
    ASSERT_EQ(title.size(), 12u);
    for (std::size_t step = 1; step <= 12; ++step) {
        driver.frame();
        const auto left = row(driver.grid, 0);
        // The title loses its letters from the end, one in each step, so after step 3 the first
        // nine of the twelve are left.
        EXPECT_EQ(left, std::vector<Eid>(title.begin(), title.end() - static_cast<long>(step)));
        // The step that removes the last letter also ends the command, so no extra frame is spent
        // on index 3.
        EXPECT_EQ(grouped.currentCommandIndex, step < 12 ? 3u : 4u) << step;
    }
    // The clear finds the grid empty and the next cycle writes the title again.
    driver.frame();
    EXPECT_EQ(grouped.currentCommandIndex, 0u);
    // There is only one group, so the new cycle has to bring back the same title.
    driver.frame();
    EXPECT_EQ(row(driver.grid, 0), title);
}

// The grid is 5 x 3 with the title in row 0, which leaves an area of 5 x 2. Ten emoji fill it
// exactly, so the counts do not depend on a random block shape and the test needs no seed.
TEST(GroupedAnimator, ABlockIsClearedInASpiralAfterTheTitleIsGone) {
    Grouped grouped(testing::databaseManagers(),
                    settingsOf({emojis::EmojiGroup("ab", plainEmojis(10), false)}, 4,
                               Settings::Mode::blocks, 1),
                    SaverTiming::sixtyFps);
    GridDriver driver(grouped, {5, 3});
    std::vector<std::int64_t> counts;
    for (int i = 0; i < 12; ++i) {
        driver.frame();
        counts.push_back(driver.grid.fillCount());
    }
    // Title; block 4 + 4 + 2; pause of 4 items; erase 2; clear 4, 4, 2; a step that finds the
    // grid empty and starts the next cycle; its title and block.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 6, 10, 12, 12, 10, 6, 2, 0, 0, 2, 6}));
}

// With 0 or a negative epf no step makes progress, and that includes the title, which otherwise
// appears at once whatever the rate. The animator must stay on command 0 rather than skip ahead or
// run backwards.
TEST(GroupedAnimator, ADrawRateBelowOneFreezesThePicture) {
    for (const std::int64_t epf : {0, -3}) {
        Grouped grouped(testing::databaseManagers(),
                        settingsOf({emojis::EmojiGroup("ab", plainEmojis(4), false)}, epf),
                        SaverTiming::sixtyFps);
        GridDriver driver(grouped, {8, 4});
        for (int i = 0; i < 50; ++i)
            driver.frame();
        EXPECT_TRUE(driver.grid.isEmpty());
        EXPECT_EQ(grouped.currentCommandIndex, 0u);
    }
}

// A height of 1 has room for the title but none for an area, and the other sizes have no cells at
// all. Commands with nothing to draw have to end by themselves, so 200 frames must run through in
// both modes without a stop or an endless loop.
TEST(GroupedAnimator, GridsWithoutAnAreaOrWithoutCellsKeepCycling) {
    for (const tz::MatrixSize size : {tz::MatrixSize{10, 1}, {10, 0}, {0, 5}, {0, 0}}) {
        auto settings = settingsOf({emojis::EmojiGroup("abc", plainEmojis(3), false)}, 2);
        for (const auto mode : {Settings::Mode::blocks, Settings::Mode::sprinkle}) {
            settings.mode = mode;
            Grouped grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps);
            GridDriver driver(grouped, size);
            for (int i = 0; i < 200; ++i)
                driver.frame();
            EXPECT_LE(filledBelow(driver.grid, 1), 0) << size.description();
        }
    }
}

// The group holds one emoji without tones and two hands recorded with the medium tone, U+1F3FD.
// The filter decides how the hands are replaced, while the smile passes through unchanged under
// all three filters.
TEST(GroupedAnimator, SkinToneFilters) {
    const auto smile = recorded({0x1F600});
    const auto wave = recorded({0x1F44B, 0x1F3FD});
    const auto thumbs = recorded({0x1F44D, 0x1F3FD});
    const emojis::EmojiGroup group("hands", {smile, wave, thumbs}, true);
    auto shown = [&](Settings::SkinToneFilter filter) {
        auto settings = settingsOf({group}, 1000);
        settings.skinToneFilterType = filter;
        Grouped grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps);
        MatrixAnimator::EmojiMatrix grid({20, 10}, std::nullopt);
        // Building the commands is enough here: the block's elements are read straight from
        // commands[1], and no frame is drawn.
        grouped.setupCommandsArray(grid);
        const auto block =
            std::dynamic_pointer_cast<MatrixDrawingCommand_FillRectArray<Eid>>(grouped.commands[1]);
        return block->elements;
    };
    // A hand without a tone modifier has no first skin tone, so it is counted as neutral.
    auto toneOf = [](const Eid& eid) {
        return emojis::Emoji(eid).firstSkinTone().value_or(emojis::SkinTone::neutral);
    };

    const auto expanded = shown(Settings::SkinToneFilter::expanded);
    // The smile gives one element and each hand six, so 1 + 6 + 6 = 13. The waving hands are at 1
    // to 6 and the thumbs at 7 to 12, both in the order of allCases, which starts with neutral.
    ASSERT_EQ(expanded.size(), 13u);
    EXPECT_EQ(expanded[0], smile.eid());
    EXPECT_EQ(expanded[1], recorded({0x1F44B}).eid());
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(toneOf(expanded[1 + i]), emojis::SkinToneInfo::allCases()[i]);
        EXPECT_EQ(toneOf(expanded[7 + i]), emojis::SkinToneInfo::allCases()[i]);
    }

    // One seed proves little, as two hands may get the same tone by chance. The tones are
    // therefore collected over 30 seeds: at least four of the six must turn up under each filter,
    // and the two hands must differ at least once when each draws its own.
    std::set<emojis::SkinTone> sameTones, ownTones;
    bool everDiffer = false;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        plat::SeededRandomNumberGenerator seeded(seed);
        plat::ScopedRandomOverride random(seeded);
        const auto same = shown(Settings::SkinToneFilter::oneEachAllSameRandomSkinTone);
        ASSERT_EQ(same.size(), 3u);
        EXPECT_EQ(same[0], smile.eid());
        EXPECT_EQ(toneOf(same[1]), toneOf(same[2]));
        sameTones.insert(toneOf(same[1]));
        // This call goes on with the generator where the one above left it, so the two filters do
        // not see the same random numbers.
        const auto own = shown(Settings::SkinToneFilter::oneEachRandomSkinTone);
        ASSERT_EQ(own.size(), 3u);
        everDiffer |= toneOf(own[1]) != toneOf(own[2]);
        ownTones.insert(toneOf(own[1]));
    }
    EXPECT_GE(sameTones.size(), 4u);
    EXPECT_GE(ownTones.size(), 4u);
    EXPECT_TRUE(everDiffer);
}

TEST(GroupedAnimator, GroupsGoInOrderFromARandomStartOrAtRandom) {
    std::vector<emojis::EmojiGroup> groups;
    for (const char* code : {"a", "b", "c", "d"})
        groups.emplace_back(code, plainEmojis(1), false);
    plat::SeededRandomNumberGenerator seeded(2);
    plat::ScopedRandomOverride random(seeded);
    // Each call of setupCommandsArray picks the next group, so twelve calls give twelve titles
    // with no drawing at all.
    auto titles = [&](bool inOrder) {
        auto settings = settingsOf(groups, 1000);
        settings.groupsInAToZOrder = inOrder;
        Grouped grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps);
        std::string seen;
        MatrixAnimator::EmojiMatrix grid({6, 3}, std::nullopt);
        for (int i = 0; i < 12; ++i) {
            grouped.setupCommandsArray(grid);
            const auto line =
                std::dynamic_pointer_cast<MatrixDrawingCommand_Line<Eid>>(grouped.commands[0]);
            // The title is in capital keycaps whose first scalar is the letter itself, so 'C' -
            // 'A' + 'a' gives back the group code 'c'.
            seen += static_cast<char>(line->elements.front().uint32s().front() - 'A' + 'a');
        }
        return seen;
    };
    const auto ordered = titles(true);
    // Sixteen letters hold each twelve-letter run of the cycle, whichever group comes first: a
    // start at "d" covers positions 3 to 14.
    const std::string abcd = "abcdabcdabcdabcd";
    EXPECT_NE(abcd.find(ordered), std::string::npos) << ordered;
    const auto drawn = titles(false);
    // A random order could by luck equal the cycle, and the fixed seed keeps the outcome the same
    // in every run.
    EXPECT_EQ(abcd.find(drawn), std::string::npos) << drawn;
}

// The last argument of makeSettings selects a preset. When it is empty the stored values count,
// with 0 it gives the sprinkle preset and with 1 the blocks preset.
TEST(GroupedAnimator, SettingsFromTheStoredLinesAndTheRandomPresets) {
    auto stored = [](std::int64_t mode, std::int64_t multiplier) {
        SaverSettingsLinesData data("Alphabet_");
        data.int_values["Global_timerIntervalInTicks"] = 120;
        data.int_values["Global_presentationHaltTuration"] = 300;
        data.int_values["Alphabet_mode"] = mode;
        data.int_values["Alphabet_modeSprinkleMultiplier"] = multiplier;
        data.int_values["Alphabet_drawPerVuelta"] = 4;
        data.bool_values["Alphabet_groupsInAToZOrder"] = false;
        return data;
    };
    // Stored modes 0, 1 and 2 are valid. Others, such as 7 and -1, fall back to blocks, and a
    // multiplier of 0 is raised to 1. A null text means that the row makes no claim about the log.
    const struct {
        std::int64_t mode, multiplier;
        Settings::Mode expected;
        std::int64_t expectedMultiplier;
        const char* logged;
    } cases[] = {
        {2, 7, Settings::Mode::sprinkle, 7, nullptr},
        {1, 30, Settings::Mode::blocks_shuffled, 30, nullptr},
        {7, 1, Settings::Mode::blocks, 1, "A mode of 7 is taken as blocks"},
        {-1, 0, Settings::Mode::blocks, 1, "modeSprinkleMultiplier of 0 is taken as 1"},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        const auto made = Grouped::makeSettings(stored(c.mode, c.multiplier), {}, {}, {});
        EXPECT_EQ(made.settings.mode, c.expected) << c.mode;
        EXPECT_EQ(made.settings.modeSprinkleMultiplier, c.expectedMultiplier) << c.mode;
        EXPECT_EQ(made.settings.epf, 4);
        EXPECT_EQ(made.settings.presentationHaltTuration, 300);
        EXPECT_FALSE(made.settings.groupsInAToZOrder);
        // The stored interval of 120 ticks becomes one frame a second, which is 60 ticks, with
        // every second frame drawn: 60 x 2 = 120.
        EXPECT_EQ(made.timing, SaverTiming(1, 2));
        if (c.logged) {
            EXPECT_TRUE(testing::anyMessageContains(capture, c.logged)) << c.mode;
        }
    }
    // The preset overrides what is stored: mode 1, a multiplier of 1, an epf of 4 and a halt of
    // 300 are all replaced.
    const auto sprinkle = Grouped::makeSettings(stored(1, 1), {}, {}, 0).settings;
    EXPECT_EQ(sprinkle.mode, Settings::Mode::sprinkle);
    EXPECT_EQ(sprinkle.epf, 100);
    EXPECT_EQ(sprinkle.modeSprinkleMultiplier, 100);
    EXPECT_EQ(sprinkle.presentationHaltTuration, 600);
    const auto blocks = Grouped::makeSettings(stored(2, 9), {}, {}, 1).settings;
    EXPECT_EQ(blocks.mode, Settings::Mode::blocks);
    EXPECT_EQ(blocks.epf, 1);
    EXPECT_EQ(blocks.modeSprinkleMultiplier, 1);
    EXPECT_EQ(blocks.presentationHaltTuration, 600);

    // The pause: epf x halt ticks, in frames of 60 ticks of which every other one is drawn.
    Grouped grouped(
        testing::databaseManagers(),
        settingsOf({emojis::EmojiGroup("ab", {}, false)}, 4, Settings::Mode::blocks, 300),
        SaverTiming(1, 2));
    MatrixAnimator::EmojiMatrix grid({6, 3}, std::nullopt);
    grouped.setupCommandsArray(grid);
    // Worked through, 4 x 300 = 1200 ticks, divided by 60 is 20 frames, and half of them are
    // drawn, so the pause has 10 items.
    EXPECT_EQ(grouped.commands[2]->totalCount, 4 * 300 / 60 / 2);
}

using GroupedAnimatorDeathTest = ::testing::Test;

// Where an empty list is caught depends on the order setting. As settingsOf leaves it, the
// constructor already stops; with groupsInAToZOrder off, construction succeeds and the stop comes
// when setup has to pick a group.
TEST_F(GroupedAnimatorDeathTest, AnEmptyGroupListStops) {
    auto settings = settingsOf({}, 1);
    EXPECT_DEATH(Grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps),
                 "at least one group");
    settings.groupsInAToZOrder = false;
    Grouped grouped(testing::databaseManagers(), settings, SaverTiming::sixtyFps);
    MatrixAnimator::EmojiMatrix grid({6, 3}, std::nullopt);
    EXPECT_DEATH(grouped.setup(grid), "at least one group");
}

} // namespace
} // namespace floxwyn
