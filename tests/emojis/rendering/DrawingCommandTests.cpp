// The ten drawing commands on a recording renderer: what one vuelta paints, when each is
// finished, what a reset keeps, and the stops of their guards and of bad arguments.

#include "LetterFonts.hpp"
#include "RecordingRenderer.hpp"

#include "emojis/rendering/DrawingCommand.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

#include <set>

namespace emojis {
namespace {

using rendering_test::gridContext;
using rendering_test::RecordingRenderer;
using Calls = std::vector<std::string>;

// Three different emojis, so that the cycling through a list can be followed in the recorded
// calls.
const Emoji A = Emoji::fromString("🐶");
const Emoji B = Emoji::fromString("🐱");
const Emoji C = Emoji::fromString("🐭");

// The names map makes the recorded calls readable: the dog is written as "draw A 0,0 left". An
// emoji without an entry appears as its own string, which the test of the combined command relies
// on.
RecordingRenderer recorder(std::int64_t columns, std::int64_t rows) {
    RecordingRenderer er(gridContext(columns, rows));
    er.names = {{A.string(), "A"}, {B.string(), "B"}, {C.string(), "C"}};
    return er;
}

// The painted cells of each vuelta until the command is finished (at most 100 vueltas).
std::vector<std::size_t> drawsPerVuelta(DrawingCommand& command, RecordingRenderer& er) {
    // The calls are cleared before each vuelta, so afterwards the recorder still holds those of
    // the last one, and a test may go on to look at them. A command that is already finished gives
    // an empty list. The limit of 100 keeps a command that never finishes from hanging the test.
    std::vector<std::size_t> counts;
    while (!command.isFinished() && counts.size() < 100) {
        er.calls.clear();
        command.draw(er);
        counts.push_back(er.only("draw").size());
    }
    return counts;
}

// "draw A 1,2 left" -> "A".
std::string emojiOf(const std::string& call) {
    // The emoji starts after the five characters of "draw " and runs to the next blank. This also
    // works for calls without a rotation, such as "draw A 1,2".
    return call.substr(5, call.find(' ', 5) - 5);
}

TEST(FillDrawingCommand, PaintsTheGridInVueltasOfEmojisPerVuelta) {
    struct Case {
        std::optional<std::int64_t> perVuelta;
        std::vector<std::size_t> counts;
    };
    // The grid has 100 cells. In vueltas of 30 the fourth finds only 10 left and finishes in doing
    // so. In vueltas of 25 the fourth is still full, so the end is noticed only in a fifth that
    // paints nothing. Without a number, one vuelta paints everything and is finished at once.
    const Case cases[] = {
        {30, {30, 30, 30, 10}},
        // A multiple of the count needs one more vuelta, which only finishes.
        {25, {25, 25, 25, 25, 0}},
        {std::nullopt, {100}},
    };
    for (const auto& c : cases) {
        auto er = recorder(10, 10);
        FillDrawingCommand fill({A}, tz::ImageRotation::nune, c.perVuelta,
                                tz::CoordinateIteratorType2::random());
        EXPECT_EQ(drawsPerVuelta(fill, er), c.counts);
    }
}

TEST(FillDrawingCommand, CyclesTheEmojisAcrossResetsAndClearsEveryCell) {
    auto er = recorder(2, 2);
    // Three emojis on four cells: the run paints A, B, C and A again. Before each emoji the cell
    // is filled with the board colour, so nothing of an earlier picture can show through.
    FillDrawingCommand fill({A, B, C}, tz::ImageRotation::left, std::nullopt,
                            tz::CoordinateIteratorType2::ordered());
    fill.draw(er);
    EXPECT_EQ(er.calls, (Calls{"fillPixel board 0,0", "draw A 0,0 left", "fillPixel board 1,0",
                               "draw B 1,0 left", "fillPixel board 0,1", "draw C 0,1 left",
                               "fillPixel board 1,1", "draw A 1,1 left"}));
    EXPECT_TRUE(fill.isFinished());
    // The reset starts the cells from the beginning but leaves the place in the list of emojis
    // alone. As the first run ended with A, the second begins with B.
    fill.reset();
    EXPECT_FALSE(fill.isFinished());
    er.calls.clear();
    fill.draw(er);
    // The next run goes on with the emoji after the last one painted.
    EXPECT_EQ(er.only("draw"),
              (Calls{"draw B 0,0 left", "draw C 1,0 left", "draw A 0,1 left", "draw B 1,1 left"}));
}

TEST(FillDrawingCommand, WalksTheOrderItIsGiven) {
    const tz::MatrixSize grid(3, 3);
    struct Case {
        tz::CoordinateIteratorType2 type;
        std::vector<tz::MatrixCoordinate> cells;
    };
    // The two flags have opposite meanings: true is clockwise for the command's order type, while
    // the grid's own iterator takes true for counter-clockwise. That is why the pairs look
    // crossed.
    const Case cases[] = {
        {tz::CoordinateIteratorType2::spiral(true),
         grid.coordinateIterator_spiral(false).collect()},
        {tz::CoordinateIteratorType2::spiral(false),
         grid.coordinateIterator_spiral(true).collect()},
        {tz::CoordinateIteratorType2::checkered(2), grid.coordinateIterator_checkered(2).collect()},
        {tz::CoordinateIteratorType2::ordered(), grid.coordinateIterator().collect()},
    };
    for (const auto& c : cases) {
        auto er = recorder(3, 3);
        FillDrawingCommand fill({A}, tz::ImageRotation::nune, std::nullopt, c.type);
        fill.draw(er);
        Calls expected;
        for (const auto& cell : c.cells)
            expected.push_back("draw A " + std::to_string(cell.x) + "," + std::to_string(cell.y) +
                               " nune");
        EXPECT_EQ(er.only("draw"), expected);
    }
    // Clockwise goes right first, counter-clockwise down.
    EXPECT_EQ(grid.coordinateIterator_spiral(false).collect()[1], tz::MatrixCoordinate(1, 0));
    // The loop only compares the command with the grid's iterators. These last two checks fix the
    // directions themselves, so a wrong direction in both would not go unnoticed.
    EXPECT_EQ(grid.coordinateIterator_spiral(true).collect()[1], tz::MatrixCoordinate(0, 1));
}

TEST(FillDrawingCommand, WithoutARotationEachCellGetsARandomOne) {
    // 400 cells make it practically certain that all eight rotations occur: if they are equally
    // likely, a given one is missing with a chance of (7/8)^400, less than one in 10^22.
    auto er = recorder(20, 20);
    FillDrawingCommand fill({A}, std::nullopt, std::nullopt, tz::CoordinateIteratorType2::random());
    fill.draw(er);
    std::set<std::string> rotations;
    std::set<std::string> cells;
    for (const auto& call : er.only("draw")) {
        // The rotation is the last word of the call. What stands before it is the emoji and the
        // cell, so 400 different beginnings mean that no cell was painted twice or left out.
        rotations.insert(call.substr(call.rfind(' ') + 1));
        cells.insert(call.substr(0, call.rfind(' ')));
    }
    EXPECT_EQ(rotations.size(), 8U);
    EXPECT_EQ(cells.size(), 400U);
}

TEST(FillDrawingCommand, ACopyCarriesItsProgress) {
    auto er = recorder(4, 4);
    FillDrawingCommand fill({A}, tz::ImageRotation::nune, 5,
                            tz::CoordinateIteratorType2::ordered());
    // Five of the 16 cells are painted before copying, which leaves 11: two vueltas of 5 and one
    // of 1.
    fill.draw(er);
    FillDrawingCommand copy = fill;
    AnyDrawingCommand boxed = fill;
    EXPECT_EQ(drawsPerVuelta(copy, er), (std::vector<std::size_t>{5, 5, 1}));
    // The copy has run to its end by now, yet the original still has its own 11 cells to go: they
    // share no progress.
    EXPECT_EQ(drawsPerVuelta(fill, er), (std::vector<std::size_t>{5, 5, 1}));
    // The same holds for the boxed form. Copying the box copies the command inside, so finishing
    // one leaves the other unfinished.
    AnyDrawingCommand again = boxed;
    again.drawCompletely(er);
    EXPECT_TRUE(again.isFinished());
    EXPECT_FALSE(boxed.isFinished());
}

TEST(RandomPixelDrawingCommand, PaintsItsCountForEachVuelta) {
    auto er = recorder(5, 5);
    // No cells a vuelta is allowed here and stays 0, unlike in the fill and the coordinate list,
    // where it becomes 1. The three vueltas still have to pass before the command is finished.
    RandomPixelDrawingCommand none({A}, 3, 0);
    EXPECT_EQ(drawsPerVuelta(none, er), (std::vector<std::size_t>{0, 0, 0}));
    RandomPixelDrawingCommand some({A, B}, 2, 7);
    EXPECT_EQ(drawsPerVuelta(some, er), (std::vector<std::size_t>{7, 7}));
    // The recorder holds only the last vuelta, in which each of the 7 emojis had its cell filled
    // first.
    EXPECT_EQ(er.only("fillPixel").size(), 7U);
    some.reset();
    EXPECT_FALSE(some.isFinished());
}

TEST(CoordinatesArrayDrawingCommand, PaintsTheListVueltasTimesInTheSameOrder) {
    auto er = recorder(10, 10);
    const std::vector<tz::MatrixCoordinate> list{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    // The arguments after the emoji are 2 cells a vuelta, the offset {0, 3}, 2 passes through the
    // list and no shuffling. Five cells twice over make 10, so there are five vueltas; the third
    // paints the last cell of the first pass and the first cell of the second.
    CoordinatesArrayDrawingCommand command(
        list, [] { return A; }, 2, {0, 3}, 2, false);
    std::vector<Calls> vueltas;
    while (!command.isFinished()) {
        er.calls.clear();
        command.draw(er);
        vueltas.push_back(er.only("draw"));
    }
    // The offset moves every cell; a pass runs on into the next within one vuelta.
    EXPECT_EQ(vueltas, (std::vector<Calls>{{"draw A 0,3", "draw A 1,3"},
                                           {"draw A 2,3", "draw A 3,3"},
                                           {"draw A 4,3", "draw A 0,3"},
                                           {"draw A 1,3", "draw A 2,3"},
                                           {"draw A 3,3", "draw A 4,3"}}));
    command.reset();
    EXPECT_EQ(command.currentPixelDrawnCount, 0);
}

TEST(BitmapDrawingCommand, PaintsEveryCellWithAValueInAShuffledOrder) {
    auto er = recorder(10, 10);
    // Both X and _ stand for a cell with a value, a blank for a cell without one. The value itself
    // does not matter to this command, so four cells are painted.
    const auto bitmap = rendering_test::gridFromRows({"X_ ", " XX"});
    BitmapDrawingCommand command(
        bitmap, [] { return B; }, 10, {0, 0}, 1, true);
    using Cells = std::set<std::pair<std::int64_t, std::int64_t>>;
    // Collected as a set because the order is shuffled and differs from run to run.
    Cells cells;
    for (const auto& cell : command.coordinateArray())
        cells.insert({cell.x, cell.y});
    EXPECT_EQ(cells, (Cells{{0, 0}, {1, 0}, {1, 1}, {2, 1}}));
    // With room for 10 cells a vuelta, the 4 cells are done in one, which also finishes the
    // command.
    EXPECT_EQ(drawsPerVuelta(command, er), (std::vector<std::size_t>{4}));
    // Nothing to paint: finished from the start.
    BitmapDrawingCommand empty(
        tz::Matrix<bool>(3, 3, std::nullopt), [] { return B; }, 1, {0, 0}, 1, false);
    EXPECT_TRUE(empty.isFinished());
}

TEST(TextDrawingCommand, DrawsOneLetterAVueltaWithTheSecondEmojiBehind) {
    const BitmapFont font = rendering_test::boxFont("HI", 2, 2);
    auto er = recorder(10, 10);
    TextDrawingCommand text("hi", {A, B}, font, tz::MatrixCoordinate(4, 5));
    // The text is turned into capitals when the command is created, so the lower case "hi" finds
    // the letters of a font that was made for "HI".
    EXPECT_EQ(text.text, "HI");
    EXPECT_EQ(text.textLength, 2);
    std::vector<Calls> vueltas;
    while (!text.isFinished()) {
        er.calls.clear();
        text.draw(er);
        vueltas.push_back(er.only("draw"));
    }
    // A box letter: the top row and left column set, the rest unset; I three columns on.
    EXPECT_EQ(vueltas,
              (std::vector<Calls>{{"draw A 4,5", "draw A 5,5", "draw A 4,6", "draw B 5,6"},
                                  {"draw A 7,5", "draw A 8,5", "draw A 7,6", "draw B 8,6"}}));
    // The reset drops the offset even though it was given at creation. The next run then has none,
    // the same state as after creation with std::nullopt.
    text.reset();
    EXPECT_FALSE(text.offsetCoordinate.has_value());
}

TEST(TextDrawingCommand, ARandomOffsetKeepsTheTextInsideAndIsDrawnAgainAfterAReset) {
    const BitmapFont font = rendering_test::boxFont("HI", 2, 2);
    std::set<std::pair<std::int64_t, std::int64_t>> offsets;
    TextDrawingCommand text("HI", {A}, font, std::nullopt);
    // The command outlives the loop while the recorder is new in each round, so the offset can
    // only vary because the reset clears it.
    for (int run = 0; run < 40; ++run) {
        auto er = recorder(8, 6);
        text.drawCompletely(er);
        // The offset is filled in while drawing. On the 8 x 6 grid the greatest values are 8 - 5 =
        // 3 and 6 - 2 = 4, at which the text just touches the right and lower edges.
        ASSERT_TRUE(text.offsetCoordinate.has_value());
        // "HI" needs 5 x 2 cells.
        EXPECT_LE(text.offsetCoordinate->x, 3);
        EXPECT_LE(text.offsetCoordinate->y, 4);
        offsets.insert({text.offsetCoordinate->x, text.offsetCoordinate->y});
        text.reset();
    }
    // There are 4 * 5 = 20 possible places, so 40 runs that all hit the same one are practically
    // ruled out.
    EXPECT_GT(offsets.size(), 1U);
    // Larger than the grid: 0 on both axes, cells outside handed to the renderer.
    auto tiny = recorder(3, 1);
    // The last round of the loop ended with a reset, so the offset is chosen afresh for this
    // smaller grid.
    text.drawCompletely(tiny);
    EXPECT_EQ(text.offsetCoordinate, tz::MatrixCoordinate(0, 0));
}

TEST(RandomRectDrawingCommand, TakesTheEmojisFromTheCounterDown) {
    auto er = recorder(10, 10);
    // Least and greatest size are both 1 x 1, so each vuelta records exactly two calls: the fill
    // of the rectangle and one emoji.
    RandomRectDrawingCommand rects(3, {A, B}, {1, 1}, {1, 1}, true);
    Calls emojis;
    while (!rects.isFinished()) {
        er.calls.clear();
        rects.draw(er);
        // Filled with a board fill first, then the one cell.
        ASSERT_EQ(er.calls.size(), 2U);
        EXPECT_EQ(er.calls[0].substr(0, 10), "fill board");
        emojis.push_back(emojiOf(er.calls[1]));
    }
    // The counter starts at 3 and goes down, and taken modulo the two emojis it picks the one to
    // paint: 3 gives B, 2 gives A and 1 gives B.
    EXPECT_EQ(emojis, (Calls{"B", "A", "B"}));
    rects.reset();
    EXPECT_EQ(rects.currentCounter, 3);
}

TEST(RandomRectDrawingCommand, SizesAreCutToTheGrid) {
    auto er = recorder(3, 2);
    // Even the least size of 4 x 4 is larger than the grid, so both sizes become 3 x 2 and leave
    // only one place. In a rectangle two rows high the outline is already every cell, so it makes
    // no difference that it is not filled.
    RandomRectDrawingCommand rects(20, {A}, {4, 4}, {6, 6}, false);
    std::set<std::string> cells;
    while (!rects.isFinished()) {
        rects.draw(er);
    }
    // The calls were not cleared between vueltas. The set folds the 20 equal rectangles into their
    // six cells.
    for (const auto& call : er.only("draw"))
        cells.insert(call);
    // The whole 3 x 2 grid is the only rectangle there is.
    EXPECT_EQ(cells, (std::set<std::string>{"draw A 0,0", "draw A 1,0", "draw A 2,0", "draw A 0,1",
                                            "draw A 1,1", "draw A 2,1"}));
}

TEST(SleepAndScriptDrawingCommands, LastTheirFramesAtLeastOne) {
    auto er = recorder(2, 2);
    struct Case {
        std::int64_t frames;
        std::size_t vueltas;
    };
    // A count of 0 or below still lasts one vuelta, so such a command is not finished before it
    // was drawn.
    for (const Case c : {Case{60, 60}, Case{1, 1}, Case{0, 1}, Case{-5, 1}}) {
        SleepDrawingCommand sleep(c.frames);
        // Sleeping paints nothing, so it is the number of vueltas that is compared here, not what
        // each of them painted.
        EXPECT_EQ(drawsPerVuelta(sleep, er).size(), c.vueltas) << c.frames;
        int runs = 0;
        // The script is called once in every vuelta and paints one cell each time, hence as many
        // ones as there are vueltas. The counter is captured by reference and has to outlive the
        // command.
        ScriptDrawingCommand script(c.frames, [&](EmojiRenderer& r) {
            ++runs;
            r.drawPixel(A, {0, 0});
        });
        EXPECT_EQ(drawsPerVuelta(script, er), std::vector<std::size_t>(c.vueltas, 1)) << c.frames;
        EXPECT_EQ(runs, int(c.vueltas));
        script.reset();
        EXPECT_EQ(script.currentRelativeFrame, 0);
        EXPECT_FALSE(script.isFinished());
    }
}

TEST(CombinedDrawingCommand, DrawsEverythingInOneVueltaAndResetsItsCommands) {
    auto er = recorder(3, 2);
    // Drawn on its own, the sleep would take two vueltas. Inside the combined command it is drawn
    // to its end together with the text, in a single vuelta.
    CombinedDrawingCommand combined({SleepDrawingCommand(2), TextInEmojisDrawingCommand("ab")});
    combined.draw(er);
    EXPECT_TRUE(combined.isFinished());
    // The text's regional indicators A and B over the 3 x 2 grid in the clockwise spiral.
    const Emoji ra = Emoji::fromString("🇦"), rb = Emoji::fromString("🇧");
    // The two letters alternate along the spiral: the top row from left to right, then the lower
    // row back. The recorder has no names for them and writes the emojis themselves.
    EXPECT_EQ(er.only("draw"),
              (Calls{"draw " + ra.string() + " 0,0", "draw " + rb.string() + " 1,0",
                     "draw " + ra.string() + " 2,0", "draw " + rb.string() + " 2,1",
                     "draw " + ra.string() + " 1,1", "draw " + rb.string() + " 0,1"}));
    combined.reset();
    EXPECT_FALSE(combined.isFinished());
    // The reset has to reach each command inside; otherwise the next run would have nothing left
    // to draw.
    for (const auto& command : combined.commands)
        EXPECT_FALSE(command.isFinished());
    // A finished command draws nothing when drawn completely.
    combined.drawCompletely(er);
    // The calls of the first complete run are cleared, so whatever is recorded after this comes
    // from the second. Calling draw on a finished command would stop the program; drawCompletely
    // returns without painting.
    er.calls.clear();
    combined.drawCompletely(er);
    EXPECT_TRUE(er.calls.empty());
}

TEST(DrawingCommands, ZeroCellsAVueltaBecomeOneWithAnErrorLine) {
    // Has to exist before the commands do, because the lines are logged while they are created.
    plat::LogCapture capture;
    FillDrawingCommand fill({A}, tz::ImageRotation::nune, 0,
                            tz::CoordinateIteratorType2::ordered());
    EXPECT_EQ(fill.emojisPerVuelta(), 1);
    CoordinatesArrayDrawingCommand list(
        {{0, 0}}, [] { return A; }, 0, {0, 0}, 1, false);
    EXPECT_EQ(list.pixelsPerVuelta(), 1);
    const auto messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "FillDrawingCommand with emojisPerVuelta 0 paints 1 cell a vuelta"),
              messages.end());
    EXPECT_NE(
        std::find(messages.begin(), messages.end(),
                  "CoordinatesArrayDrawingCommand with pixelsPerVuelta 0 paints 1 cell a vuelta"),
        messages.end());
    auto er = recorder(2, 1);
    // The corrected value is really used: two cells at one a vuelta, and a third vuelta that only
    // notices the end. A negative number is not corrected but stops, as the last test shows.
    EXPECT_EQ(drawsPerVuelta(fill, er), (std::vector<std::size_t>{1, 1, 0}));
}

TEST(DrawingCommandsDeathTest, DrawingAFinishedCommandStopsWithItsMessage) {
    const BitmapFont font = rendering_test::boxFont("A", 2, 2);
    struct Case {
        // A function and not a finished object, so that each case builds its command only when its
        // turn comes.
        std::function<AnyDrawingCommand()> make;
        int extraVueltas; // drawn after it reports itself finished, before the stop
        const char* message;
    };
    // The expected texts are parts of the messages, matched anywhere in the output; "current
    // vuelta " leaves out the number that follows. The random rectangles are the one case that
    // takes a further vuelta: their guard stops only once the counter has gone below zero, while
    // they are already finished before that.
    const Case cases[] = {
        {[] { return RandomPixelDrawingCommand({A}, 1, 1); }, 0, "current vuelta "},
        {[] {
             return FillDrawingCommand({A}, std::nullopt, std::nullopt,
                                       tz::CoordinateIteratorType2::ordered());
         },
         0, "already rendered"},
        {[] { return TextInEmojisDrawingCommand("a"); }, 0, "already rendered"},
        {[] {
             return BitmapDrawingCommand(
                 rendering_test::gridFromRows({"X"}), [] { return A; }, 1, {0, 0}, 1, false);
         },
         0, "currentBitmapIndex out of bounds"},
        {[] {
             return CoordinatesArrayDrawingCommand(
                 {{0, 0}}, [] { return A; }, 1, {0, 0}, 1, false);
         },
         0, "currentBitmapIndex out of bounds"},
        {[&] { return TextDrawingCommand("A", {A}, font, std::nullopt); }, 0,
         "currentLetterIndex out of bounds"},
        {[] {
             return RandomRectDrawingCommand(1, {A}, {1, 1}, {1, 1}, false);
         },
         1, "restCounter negative"},
        {[] { return SleepDrawingCommand(1); }, 0, "already rendered"},
        {[] { return ScriptDrawingCommand(1, [](EmojiRenderer&) {}); }, 0, "already rendered"},
        {[] { return CombinedDrawingCommand({SleepDrawingCommand(1)}); }, 0, "already rendered"},
    };
    for (const auto& c : cases) {
        auto er = recorder(4, 4);
        AnyDrawingCommand command = c.make();
        command.drawCompletely(er);
        ASSERT_TRUE(command.isFinished()) << c.message;
        for (int i = 0; i < c.extraVueltas; ++i)
            command.draw(er);
        // The statement runs in a child process, so the stop ends only that one and the loop goes
        // on to the next case.
        EXPECT_DEATH(command.draw(er), c.message);
    }
}

TEST(DrawingCommandsDeathTest, BadArgumentsStopAtCreation) {
    const BitmapFont font = rendering_test::boxFont("A");
    const auto some = [] { return A; };
    // The arguments other than the one under test are valid, so that it is the expected guard that
    // stops.
    EXPECT_DEATH(RandomPixelDrawingCommand({}, 1, 1),
                 "RandomPixelDrawingCommand: needs at least one emoji");
    EXPECT_DEATH(RandomPixelDrawingCommand({A}, -1, 1),
                 "RandomPixelDrawingCommand: numberOfVueltas must not be negative");
    EXPECT_DEATH(RandomPixelDrawingCommand({A}, 1, -1),
                 "RandomPixelDrawingCommand: emojisPerVuelta must not be negative");
    EXPECT_DEATH(FillDrawingCommand({}, std::nullopt, 1, tz::CoordinateIteratorType2::random()),
                 "FillDrawingCommand: needs at least one emoji");
    EXPECT_DEATH(FillDrawingCommand({A}, std::nullopt, -2, tz::CoordinateIteratorType2::random()),
                 "FillDrawingCommand: emojisPerVuelta must not be negative");
    // A checkered order moves on by its step, so a step of 0 is refused at creation and not first
    // met while painting.
    EXPECT_DEATH(
        FillDrawingCommand({A}, std::nullopt, 1, tz::CoordinateIteratorType2::checkered(0)),
        "FillDrawingCommand: a checkered order needs a step of at least 1");
    EXPECT_DEATH(TextInEmojisDrawingCommand(""), "TextInEmojisDrawingCommand: needs a text");
    // An empty list stops here, whereas a bitmap without any set cell is accepted and is simply
    // finished from the start.
    EXPECT_DEATH(CoordinatesArrayDrawingCommand({}, some, 1, {0, 0}, 1, false),
                 "CoordinatesArrayDrawingCommand: needs at least one coordinate");
    EXPECT_DEATH(CoordinatesArrayDrawingCommand({{0, 0}}, some, -1, {0, 0}, 1, false),
                 "CoordinatesArrayDrawingCommand: pixelsPerVuelta must not be negative");
    EXPECT_DEATH(
        BitmapDrawingCommand(rendering_test::gridFromRows({"X"}), some, 1, {0, 0}, -1, false),
        "BitmapDrawingCommand: vueltas must not be negative");
    EXPECT_DEATH(TextDrawingCommand("A", {}, font, std::nullopt),
                 "TextDrawingCommand: needs at least one emoji");
    EXPECT_DEATH(RandomRectDrawingCommand(1, {}, {1, 1}, {1, 1}, true),
                 "RandomRectDrawingCommand: needs at least one emoji");
    EXPECT_DEATH(RandomRectDrawingCommand(-1, {A}, {1, 1}, {1, 1}, true),
                 "RandomRectDrawingCommand: count must not be negative");
    // The greatest width of 3 would be fine; the height of 1 is below the least height of 2. One
    // axis in the wrong order is enough to stop.
    EXPECT_DEATH(RandomRectDrawingCommand(1, {A}, {2, 2}, {3, 1}, true),
                 "RandomRectDrawingCommand: maxSize must not be smaller than minSize");
}

} // namespace
} // namespace emojis
