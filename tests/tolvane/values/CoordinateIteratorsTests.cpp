/*
 * Tests the orders in which a MatrixSize can hand out its cells, and the parsing of the names of
 * those orders. General tests run a list of orders over many sizes and check that each cell comes
 * exactly once; fixed cases then pin exact sequences. Random orders are made repeatable by a
 * ScopedRandomOverride, which makes a seeded or scripted generator the source of the draws while
 * it is in scope. The override has to be in place before the iterator is made and stay until its
 * cells are collected.
 */
#include "platform/runtime/Random.hpp"
#include "tolvane/values/CoordinateIteratorType.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using tz::CoordinateIterator;
using tz::CoordinateIteratorType1;
using tz::CoordinateIteratorType2;
using tz::MatrixCoordinate;
using tz::MatrixSize;
using Cells = std::vector<MatrixCoordinate>;

// Pairs a label for failure messages with a factory, so that one order can be built afresh for
// every size.
struct Order {
    std::string name;
    std::function<CoordinateIterator(const MatrixSize&)> make;
};

// Seven fixed entries and five checkered steps give twelve orders. The array order is left out
// because it takes its cells from the caller.
std::vector<Order> allOrders() {
    std::vector<Order> orders = {
        {"rows", [](const MatrixSize& s) { return s.coordinateIterator(); }},
        {"random", [](const MatrixSize& s) { return s.coordinateIterator_randomPrecalculated(); }},
        {"spiral", [](const MatrixSize& s) { return s.coordinateIterator_spiral(false); }},
        {"spiral ccw", [](const MatrixSize& s) { return s.coordinateIterator_spiral(true); }},
        {"snake", [](const MatrixSize& s) { return s.coordinateIterator_snake(false); }},
        {"snake vertical", [](const MatrixSize& s) { return s.coordinateIterator_snake(true); }},
        {"outer line", [](const MatrixSize& s) { return s.coordinateIterator_randomOuterLine(); }},
    };
    // The step is captured by value, since the lambda is called long after the loop variable is
    // gone. Steps up to 5 also run on sizes narrower than the step.
    for (std::int64_t step = 1; step <= 5; ++step)
        orders.push_back({"checkered " + std::to_string(step), [step](const MatrixSize& s) {
                              return s.coordinateIterator_checkered(step);
                          }});
    return orders;
}

TEST(CoordinateIterators, EveryOrderVisitsEveryCellOnceThenNothing) {
    // A fixed seed makes a failure in one of the random orders repeatable.
    plat::SeededRandomNumberGenerator generator(2024);
    plat::ScopedRandomOverride seeded(generator);
    for (const auto& order : allOrders())
        for (std::int64_t w = 1; w <= 9; ++w)
            for (std::int64_t h = 1; h <= 9; ++h) {
                CoordinateIterator it = order.make(MatrixSize(w, h));
                std::set<std::pair<std::int64_t, std::int64_t>> seen;
                std::int64_t yielded = 0;
                while (auto cell = it.next()) {
                    ASSERT_TRUE(MatrixSize(w, h).contains(*cell))
                        << order.name << " " << w << "x" << h << " " << cell->description();
                    seen.insert({cell->x, cell->y});
                    // Stops an iterator that never ends, which would otherwise hang the test.
                    ASSERT_LE(++yielded, w * h) << order.name << " " << w << "x" << h;
                }
                // Three checks together prove a full visit: all cells lie inside, w * h were
                // yielded, and the set below holds w * h different ones. A repeated cell would
                // leave the set smaller than the count.
                ASSERT_EQ(yielded, w * h) << order.name << " " << w << "x" << h;
                ASSERT_EQ(static_cast<std::int64_t>(seen.size()), w * h);
                // An iterator that has ended must stay ended and not start over.
                ASSERT_EQ(it.next(), std::nullopt);
            }
}

TEST(CoordinateIterators, EmptyAndSingleCellSizes) {
    for (const auto& order : allOrders()) {
        // One side of zero is enough to make the size empty, whatever the other side is.
        for (const MatrixSize empty : {MatrixSize(0, 0), MatrixSize(0, 5), MatrixSize(5, 0)})
            EXPECT_TRUE(order.make(empty).collect().empty()) << order.name << empty.description();
        EXPECT_EQ(order.make(MatrixSize(1, 1)).collect(), (Cells{{0, 0}})) << order.name;
    }
}

TEST(CoordinateIterators, WorkedExamples) {
    struct Case {
        std::string name;
        CoordinateIterator iterator;
        Cells expected;
    };
    // In pass p, the checkered order takes from row y the cells whose x equals p + y modulo the
    // step. On 3x3, step 7 acts as step 3: in pass 1, row 2 starts at (1 + 2) mod 3 = 0, where a
    // step of 7 would give 3, outside the row. The spiral on 4x3 walks the outer ring of 10 cells
    // and then (1, 1), (2, 1), in both directions. The sizes one cell wide or high check that a
    // spiral doesn't walk back over its only line. The array order stops after the size's four
    // cells, although six were given.
    const std::vector<Case> cases = {
        {"rows 3x2",
         MatrixSize(3, 2).coordinateIterator(),
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"checkered 4x3 step 2",
         MatrixSize(4, 3).coordinateIterator_checkered(2),
         {{0, 0},
          {2, 0},
          {1, 1},
          {3, 1},
          {0, 2},
          {2, 2},
          {1, 0},
          {3, 0},
          {0, 1},
          {2, 1},
          {1, 2},
          {3, 2}}},
        {"checkered 3x3 step 7",
         MatrixSize(3, 3).coordinateIterator_checkered(7),
         {{0, 0}, {1, 1}, {2, 2}, {1, 0}, {2, 1}, {0, 2}, {2, 0}, {0, 1}, {1, 2}}},
        {"spiral 4x3 clockwise",
         MatrixSize(4, 3).coordinateIterator_spiral(false),
         {{0, 0},
          {1, 0},
          {2, 0},
          {3, 0},
          {3, 1},
          {3, 2},
          {2, 2},
          {1, 2},
          {0, 2},
          {0, 1},
          {1, 1},
          {2, 1}}},
        {"spiral 4x3 counter-clockwise",
         MatrixSize(4, 3).coordinateIterator_spiral(true),
         {{0, 0},
          {0, 1},
          {0, 2},
          {1, 2},
          {2, 2},
          {3, 2},
          {3, 1},
          {3, 0},
          {2, 0},
          {1, 0},
          {1, 1},
          {2, 1}}},
        {"spiral 1x3 cw",
         MatrixSize(1, 3).coordinateIterator_spiral(false),
         {{0, 0}, {0, 1}, {0, 2}}},
        {"spiral 1x3 ccw",
         MatrixSize(1, 3).coordinateIterator_spiral(true),
         {{0, 0}, {0, 1}, {0, 2}}},
        {"spiral 3x1 cw",
         MatrixSize(3, 1).coordinateIterator_spiral(false),
         {{0, 0}, {1, 0}, {2, 0}}},
        {"spiral 3x1 ccw",
         MatrixSize(3, 1).coordinateIterator_spiral(true),
         {{0, 0}, {1, 0}, {2, 0}}},
        {"spiral 2x2 cw",
         MatrixSize(2, 2).coordinateIterator_spiral(false),
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"snake 3x2",
         MatrixSize(3, 2).coordinateIterator_snake(false),
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"snake 3x2 vertical",
         MatrixSize(3, 2).coordinateIterator_snake(true),
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
        {"snake 1x3", MatrixSize(1, 3).coordinateIterator_snake(false), {{0, 0}, {0, 1}, {0, 2}}},
        {"snake 3x1 vertical",
         MatrixSize(3, 1).coordinateIterator_snake(true),
         {{0, 0}, {1, 0}, {2, 0}}},
        {"array 2x2 of six",
         MatrixSize(2, 2).coordinateIterator_array(
             {{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}),
         {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
    };
    // Each case is copied, so running its iterator leaves the const list as it was.
    for (auto c : cases)
        EXPECT_EQ(c.iterator.collect(), c.expected) << c.name;
}

TEST(CoordinateIterators, CopiesAreIndependent) {
    CoordinateIterator a = MatrixSize(3, 1).coordinateIterator();
    EXPECT_EQ(a.next(), MatrixCoordinate(0, 0));
    // The copy is taken after one step and must carry that position along: both go on with (1, 0),
    // and neither is moved by the other.
    CoordinateIterator b = a;
    EXPECT_EQ(a.next(), MatrixCoordinate(1, 0));
    EXPECT_EQ(b.next(), MatrixCoordinate(1, 0));
    EXPECT_EQ(a.collect(), (Cells{{2, 0}}));
    EXPECT_EQ(b.collect(), (Cells{{2, 0}}));
}

// Whether the cells from position `at` on can be cut into lines, each a whole outer row or
// column of the area still remaining, starting at one of its corners.
bool isOuterLines(const Cells& cells, std::size_t at, std::int64_t minX, std::int64_t maxX,
                  std::int64_t minY, std::int64_t maxY) {
    // The area is used up, so the split is valid only if no cells are left over.
    if (minX > maxX || minY > maxY)
        return at == cells.size();
    // Area remains but no cells do. This also guards the access to cells[at] below.
    if (at >= cells.size())
        return false;
    const MatrixCoordinate start = cells[at];
    const bool cornerX = start.x == minX || start.x == maxX;
    const bool cornerY = start.y == minY || start.y == maxY;
    if (!cornerX || !cornerY)
        return false;
    // Compares `length` cells from `at` on with a straight line from the start corner. The length
    // is checked first, so no index goes past the end.
    auto runs = [&](std::int64_t dx, std::int64_t dy, std::int64_t length) {
        if (at + static_cast<std::size_t>(length) > cells.size())
            return false;
        for (std::int64_t k = 0; k < length; ++k)
            if (cells[at + static_cast<std::size_t>(k)] !=
                MatrixCoordinate(start.x + k * dx, start.y + k * dy))
                return false;
        return true;
    };
    const std::int64_t width = maxX - minX + 1;
    const std::int64_t height = maxY - minY + 1;
    // A line runs from its corner towards the opposite side, so the corner alone fixes both
    // directions.
    const std::int64_t dx = start.x == minX ? 1 : -1;
    const std::int64_t dy = start.y == minY ? 1 : -1;
    const auto next = at + static_cast<std::size_t>(width);
    // The row reading is tried first, and the column reading if the row or anything after it
    // fails. Both are needed where one side is a single cell: on 3x1, the cells (0, 0), (2, 0),
    // (1, 0) are no row, but they are a one-cell column followed by a row of two. After a match
    // the area loses the side on which the line lay.
    if (runs(dx, 0, width) &&
        isOuterLines(cells, next, minX, maxX, start.y == minY ? minY + 1 : minY,
                     start.y == minY ? maxY : maxY - 1))
        return true;
    const auto below = at + static_cast<std::size_t>(height);
    return runs(0, dy, height) && isOuterLines(cells, below, start.x == minX ? minX + 1 : minX,
                                               start.x == minX ? maxX : maxX - 1, minY, maxY);
}

TEST(CoordinateIterators, RandomOuterLineRunsWholeLinesOfTheRemainingArea) {
    plat::SeededRandomNumberGenerator generator(99);
    plat::ScopedRandomOverride seeded(generator);
    // 6x1 is a single row from the start, where a column is just one cell. The forty runs draw
    // different corners, since the generator is seeded once for the whole test.
    for (const MatrixSize size : {MatrixSize(5, 4), MatrixSize(2, 7), MatrixSize(6, 1)})
        for (int run = 0; run < 40; ++run) {
            const Cells cells = size.coordinateIterator_randomOuterLine().collect();
            ASSERT_TRUE(isOuterLines(cells, 0, 0, size.width - 1, 0, size.height - 1))
                << size.description() << " run " << run;
        }
}

// Plays back fixed words, so each draw of an order can be chosen.
class ScriptedGenerator final : public plat::RandomNumberGenerator {
public:
    explicit ScriptedGenerator(std::vector<std::uint64_t> words)
        : words_(std::move(words)) {}
    // at() throws once the words run out, so an order that draws more often than the script allows
    // fails instead of reading past the end.
    std::uint64_t next() override { return words_.at(position_++); }
    // Lets a test check that no draw was left out either.
    std::size_t used() const { return position_; }

private:
    std::vector<std::uint64_t> words_;
    std::size_t position_ = 0;
};

TEST(CoordinateIterators, RandomOuterLineWorkedExample) {
    constexpr std::uint64_t no = std::uint64_t{1} << 17; // a Boolean draw of false
    constexpr std::uint64_t topRight = 0;                // corner index 0 of 4
    // The top two bits of the word pick one of the four corners: 3 in those bits gives index 3.
    constexpr std::uint64_t bottomRight = std::uint64_t{3} << 62;
    // The first word is the preference for the whole walk; after it, each line takes a corner and
    // then a Boolean.
    ScriptedGenerator script({no, topRight, no, bottomRight, no, topRight, no});
    Cells cells;
    {
        plat::ScopedRandomOverride scripted(script);
        cells = MatrixSize(4, 3).coordinateIterator_randomOuterLine().collect();
    }
    // Top means the largest y, so the first line is row 2, read leftwards from x = 3. The second
    // line takes row 0 from the bottom right, and row 1 is all that remains for the third.
    EXPECT_EQ(cells, (Cells{{3, 2},
                            {2, 2},
                            {1, 2},
                            {0, 2},
                            {3, 0},
                            {2, 0},
                            {1, 0},
                            {0, 0},
                            {3, 1},
                            {2, 1},
                            {1, 1},
                            {0, 1}}));
    // One preference and two draws for each of three lines: 1 + 3 * 2 = 7.
    EXPECT_EQ(script.used(), 7u);
}

TEST(CoordinateIterators, RandomOuterLinePreferenceKeepsRightCornersOnRows) {
    constexpr std::uint64_t yes = 0;
    constexpr std::uint64_t topRight = 0;
    constexpr std::uint64_t topLeft = std::uint64_t{1} << 62;
    // The preference is set, so topRight runs along its row although b is true; then topLeft
    // with b true runs down its column.
    ScriptedGenerator script({yes, topRight, yes, topLeft, yes, topRight, yes});
    Cells cells;
    {
        plat::ScopedRandomOverride scripted(script);
        cells = MatrixSize(3, 2).coordinateIterator_randomOuterLine().collect();
    }
    // Row 1 goes first, which leaves row 0 alone. The column from the top left is then the single
    // cell (0, 0), and the last row runs from (2, 0) to (1, 0).
    EXPECT_EQ(cells, (Cells{{2, 1}, {1, 1}, {0, 1}, {0, 0}, {2, 0}, {1, 0}}));
}

TEST(CoordinateIterators, RandomPrecalculatedIsTheFrontFisherYatesShuffle) {
    // Two generators with the same seed give the same draws: one feeds the iterator and the other
    // a plain shuffle of the indices, so the results match only if both use the draws in the same
    // way.
    plat::SeededRandomNumberGenerator a(5), b(5);
    Cells drawn;
    {
        plat::ScopedRandomOverride seeded(a);
        drawn = MatrixSize(4, 3).coordinateIterator_randomPrecalculated().collect();
    }
    std::vector<std::int64_t> indices(12);
    for (std::int64_t i = 0; i < 12; ++i)
        indices[static_cast<std::size_t>(i)] = i;
    plat::shuffle(indices, b);
    Cells expected;
    // An index counts cells row by row in a width of 4: 7 becomes x = 7 % 4 = 3 and y = 7 / 4 = 1.
    for (const auto v : indices)
        expected.emplace_back(v % 4, v / 4);
    EXPECT_EQ(drawn, expected);
}

// Each statement must end the process with a message containing the given text. The last size
// would have 2^80 cells, more than 64 bits can count, although each side alone is valid.
TEST(CoordinateIteratorsDeathTest, CallerErrorsStop) {
    EXPECT_DEATH(MatrixSize(3, 3).coordinateIterator_checkered(0), "step of at least 1");
    EXPECT_DEATH(MatrixSize(2, 2).coordinateIterator_array({{0, 0}}).collect(), "fewer");
    EXPECT_DEATH(MatrixSize(-1, 2).coordinateIterator(), "negative");
    EXPECT_DEATH(MatrixSize(std::int64_t{1} << 40, std::int64_t{1} << 40).coordinateIterator(),
                 "overflow");
}

TEST(CoordinateIteratorType1, FromText) {
    struct Case {
        std::string text;
        std::optional<CoordinateIteratorType1> expected;
    };
    // Case is ignored, but the text is not trimmed: "random " with its trailing space is unknown.
    const std::vector<Case> cases = {
        {"ordered", CoordinateIteratorType1::ordered},
        {"CHECKERED", CoordinateIteratorType1::checkered},
        {"Spiral", CoordinateIteratorType1::spiral},
        {"RandomOuterLine", CoordinateIteratorType1::randomOuterLine},
        {"random", CoordinateIteratorType1::random},
        {"rows", std::nullopt},
        {"random ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tz::coordinateIteratorType1From(c.text), c.expected) << c.text;
    EXPECT_EQ(tz::allCoordinateIteratorType1.size(), 5u);
    // Pins the position in the list as well, which the size alone would not.
    EXPECT_EQ(tz::allCoordinateIteratorType1[3], CoordinateIteratorType1::randomOuterLine);
}

TEST(CoordinateIteratorType2, FromText) {
    using Kind = CoordinateIteratorType2::Kind;
    struct Case {
        std::string text;
        std::optional<Kind> kind;
        // Kinds that have no step report 0, and kinds that have no direction report false.
        std::int64_t step = 0;
        bool clockwise = false;
    };
    // Plain names ignore case, but the prefix "checkered-" does not: "RANDOM" is read and
    // "Checkered-3" is not. Everything after the prefix must be one whole number with an optional
    // sign, so "checkered--2" gives -2, while an empty rest or a trailing space gives nothing.
    const std::vector<Case> cases = {
        {"ordered", Kind::ordered},
        {"Spiral", Kind::spiral, 0, true},
        {"SpiralCounterClockwise", Kind::spiral, 0, false},
        {"randomouterline", Kind::randomOuterLine},
        {"RANDOM", Kind::random},
        {"checkered-3", Kind::checkered, 3},
        {"checkered-+5", Kind::checkered, 5},
        {"checkered--2", Kind::checkered, -2}, // read as given; callers reject steps below 1
        {"Checkered-3", std::nullopt},
        {"checkered-", std::nullopt},
        {"checkered-x", std::nullopt},
        {"checkered-3 ", std::nullopt},
        {"checkered", std::nullopt},
        {"snake", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = CoordinateIteratorType2::from(c.text);
        // Ends the test on a mismatch. Past the check below, both optionals are known to hold a
        // value, so reading c.kind is valid.
        ASSERT_EQ(parsed.has_value(), c.kind.has_value()) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->kind(), *c.kind) << c.text;
        EXPECT_EQ(parsed->stepSize(), c.step) << c.text;
        EXPECT_EQ(parsed->clockwise(), c.clockwise) << c.text;
    }
}

TEST(CoordinateIteratorType2, SomeListsTwelveOrders) {
    using Kind = CoordinateIteratorType2::Kind;
    const auto& some = tz::someCoordinateIteratorType2;
    // One ordered, seven checkered, two spirals, one outer line and one random make 12. An
    // assertion that ends the test is needed here, because the indices below rely on the size.
    ASSERT_EQ(some.size(), 12u);
    EXPECT_EQ(some[0].kind(), Kind::ordered);
    // In this stretch the position in the list equals the step size.
    for (std::size_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(some[i].kind(), Kind::checkered);
        EXPECT_EQ(some[i].stepSize(), static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(some[8].kind(), Kind::spiral);
    EXPECT_TRUE(some[8].clockwise());
    EXPECT_EQ(some[9].kind(), Kind::spiral);
    EXPECT_FALSE(some[9].clockwise());
    EXPECT_EQ(some[10].kind(), Kind::randomOuterLine);
    EXPECT_EQ(some[11].kind(), Kind::random);
}

} // namespace
