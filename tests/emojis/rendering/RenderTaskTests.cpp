// Laying texts out in a bitmap font, and writing render tasks into grids.

#include "LetterFonts.hpp"
#include "RenderingTestSupport.hpp"

#include "emojis/rendering/RenderTask.hpp"
#include "platform/log/Logger.hpp"

#include <gtest/gtest.h>

namespace emojis {
namespace {

using rendering_test::boxFont;
using rendering_test::rowsOf;

// Checked while compiling: a task type that stops meeting the concept breaks the build here,
// before a test runs.
static_assert(RenderTask<TextRenderTask>);
static_assert(RenderTask<RectRenderTask>);

// Where each letter landed, in the order of the task's render infos.
std::vector<std::pair<std::int64_t, std::int64_t>> placed(const TextRenderTask& task) {
    std::vector<std::pair<std::int64_t, std::int64_t>> where;
    for (const auto& info : task.renderInfos())
        where.emplace_back(info.coordinate.x, info.coordinate.y);
    return where;
}

TEST(TextRenderTask, LaysLettersOutAndWrapsAtTheLimit) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> limit;
        std::vector<std::pair<std::int64_t, std::int64_t>> where;
        tz::MatrixSize size;
    };
    // The letters are 5 x 7 cells, with one free column between letters and two free rows between
    // lines. B therefore starts at column 6 and "AB" is 6 + 5 = 11 wide; a second line starts at
    // row 9 and ends the text at height 9 + 7 = 16. With limit 5, A ends at column 4 and still
    // fits; with limit 4 it wraps, and the empty first line counts towards the height. Empty text
    // measures 1 x 1, not 0 x 0.
    const Case cases[] = {
        {"AB", std::nullopt, {{0, 0}, {6, 0}}, {11, 7}},
        // C would end at column 16 >= 12.
        {"ABC", 12, {{0, 0}, {6, 0}, {0, 9}}, {11, 16}},
        {"A", 5, {{0, 0}}, {5, 7}},
        // Even the first letter of a line wraps when it reaches the limit.
        {"A", 4, {{0, 9}}, {5, 16}},
        {"", std::nullopt, {}, {1, 1}},
    };
    const BitmapFont font = boxFont("ABC");
    for (const auto& c : cases) {
        const auto task = TextRenderTask::from(c.text, font, c.limit);
        EXPECT_EQ(placed(task), c.where) << c.text;
        EXPECT_EQ(task.size(), c.size) << c.text;
        // Measuring alone must agree with the size of the task that is laid out.
        EXPECT_EQ(TextRenderTask::matrixSize(c.text, font, c.limit), c.size) << c.text;
    }
    EXPECT_EQ(TextRenderTask::from("AB", font, std::nullopt).description(),
              "RenderTask(size=MatrixSize(11, 7))");
}

TEST(TextRenderTask, AMissingLetterIsLoggedAndReplacedByLetter26) {
    // The capture has to exist before the layout runs, since the messages are logged during it.
    plat::LogCapture capture;
    const auto task = TextRenderTask::from("AzB", boxFont("AB"), std::nullopt);
    ASSERT_EQ(task.renderInfos().size(), 3U);
    EXPECT_EQ(task.renderInfos()[1].letter, 26U);
    // The replacement's own width: B follows 3 + 1 columns later.
    EXPECT_EQ(placed(task)[2], std::make_pair(std::int64_t(10), std::int64_t(0)));
    // The replacement is 3 wide and starts at column 6, so B starts at 10 and the text ends up 10
    // + 5 = 15 wide, as in the logged size.
    EXPECT_EQ(task.renderInfos()[1].rect.size(), tz::MatrixSize(3, 7));
    const auto messages = capture.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Can't find letter with code 0x7A"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "🛐 \"AzB\" needs MatrixSize(15, 7)"),
              1);
}

TEST(TextRenderTask, WithoutLetter26AMissingLetterIsLeftOut) {
    plat::LogCapture capture;
    // The emoji is looked up as one code point, 0x1F600, not byte by byte. Left out, it takes up
    // no columns: B stands at 6, just as in "AB".
    const auto task = TextRenderTask::from("A😀B", boxFont("AB", 5, 7, false), std::nullopt);
    EXPECT_EQ(placed(task), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {6, 0}}));
    const auto messages = capture.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Can't find letter with code 0x1F600"),
              messages.end());
}

TEST(TextRenderTask, BitmappedStacksLinesFromTheBottom) {
    // With 2 x 2 letters, B starts at column 3 and would end at column 4, so limit 3 wraps it. The
    // two lines and the two free rows between them make 6 rows.
    const BitmapFont font = boxFont("AB", 2, 2);
    // A single line keeps its rows; cells the letters do not set stay without a value.
    EXPECT_EQ(rowsOf(TextRenderTask::from("AB", font, std::nullopt).bitmapped()),
              (std::vector<std::string>{"XX XX", "X  X "}));
    // Two lines: the first gets the highest rows, the second starts at row 0.
    EXPECT_EQ(rowsOf(TextRenderTask::from("AB", font, 3).bitmapped()),
              (std::vector<std::string>{"XX", "X ", "  ", "  ", "XX", "X "}));
    // Empty text still gives a grid of one cell, and that cell has no value.
    const auto empty = TextRenderTask::from("", font, std::nullopt).bitmapped();
    EXPECT_EQ(empty.size(), tz::MatrixSize(1, 1));
    EXPECT_FALSE(empty.get({0, 0}).has_value());
}

TEST(RenderTasks, APositionShiftsTheTaskAndCellsOutsideAreSkipped) {
    const BitmapFont font = boxFont("A", 2, 2);
    tz::Matrix<bool> grid(4, 3, std::nullopt);
    TextRenderTask::from("A", font, std::nullopt).render(true, grid, {1, 1});
    EXPECT_EQ(rowsOf(grid), (std::vector<std::string>{"    ", " XX ", " X  "}));

    // Shifted by one column, the 3 x 3 outline covers columns 1 to 3. Column 3 lies outside the
    // grid, so the right edge is dropped and does not wrap round to column 0.
    tz::Matrix<bool> small(3, 3, std::nullopt);
    RectRenderTask::from(tz::MatrixRect::fromXYWidthHeight(0, 0, 3, 3)).render(true, small, {1, 0});
    EXPECT_EQ(rowsOf(small), (std::vector<std::string>{" XX", " X ", " XX"}));

    const auto rect = RectRenderTask::from(tz::MatrixRect::fromXYWidthHeight(0, 0, 4, 3));
    EXPECT_EQ(rect.size(), tz::MatrixSize(4, 3));
    // Only the outline is set; the cells inside keep no value.
    EXPECT_EQ(rowsOf(rect.bitmapped()), (std::vector<std::string>{"XXXX", "X  X", "XXXX"}));
}

} // namespace
} // namespace emojis
