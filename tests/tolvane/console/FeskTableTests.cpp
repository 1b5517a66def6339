#include "tolvane/console/FeskTable.hpp"

#include "platform/log/Logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using tz::FeskTable;
using Align = FeskTable::ColumnAlignment;
using Strings = std::vector<std::string>;

Strings cellTexts(const FeskTable::RowData& row) {
    Strings texts;
    for (const auto& entry : row.entries)
        texts.push_back(entry.cellString);
    return texts;
}

// The revealed messages of the table's own log lines.
Strings tableLogLines(const plat::LogCapture& capture) {
    Strings lines;
    for (const auto& entry : capture.entries())
        if (entry.category == "FeskTable") {
            EXPECT_EQ(entry.level, plat::LogLevel::error);
            lines.push_back(entry.revealedMessage);
        }
    return lines;
}

// ---- model

TEST(FeskTableModel, InitialValuesAndColumnForms) {
    FeskTable table({FeskTable::Column("Count", Align::right), "Name", 'x'}, "Head");
    EXPECT_EQ(table.noEntriesText, "<no entries>");
    EXPECT_EQ(table.columnFence, "|");
    EXPECT_EQ(table.rowFence, "-");
    EXPECT_EQ(table.cornerFence, "+");
    EXPECT_EQ(table.header, "Head");
    EXPECT_EQ(table.footer, std::nullopt);
    EXPECT_TRUE(table.isEmpty());
    const std::vector<FeskTable::Column> expected = {FeskTable::Column("Count", Align::right),
                                                     FeskTable::Column("Name", Align::left),
                                                     FeskTable::Column("x", Align::left)};
    EXPECT_EQ(table.columns(), expected);

    auto fromTitles = FeskTable::make(Strings{"a", "b"}, std::nullopt, "Foot");
    EXPECT_EQ(fromTitles->columns(), (std::vector<FeskTable::Column>{"a", "b"}));
    EXPECT_EQ(fromTitles->footer, "Foot");
    EXPECT_EQ(FeskTable::Column(U'é').header, "é");
}

TEST(FeskTableModel, CellConversions) {
    const FeskTable::CellContent negative(std::int64_t{-42});
    EXPECT_EQ(negative.cellString, "-42");
    EXPECT_EQ(negative.contentWidth, 3);
    EXPECT_EQ(negative.alignment, std::nullopt);
    EXPECT_EQ(std::any_cast<std::int64_t>(negative.originalValue), -42);

    const FeskTable::CellContent flag(true);
    EXPECT_EQ(flag.cellString, "true");
    EXPECT_TRUE(std::any_cast<bool>(flag.originalValue));
    EXPECT_EQ(FeskTable::CellContent(false).cellString, "false");

    const std::string text = "ab";
    EXPECT_EQ(std::any_cast<std::string>(FeskTable::CellContent(text).originalValue), "ab");
    const std::string whole = "slice of text";
    const FeskTable::CellContent slice(std::string_view(whole).substr(0, 5));
    EXPECT_EQ(slice.cellString, "slice");
    EXPECT_EQ(std::any_cast<std::string>(slice.originalValue), "slice");

    // A family: four people joined by zero-width joiners is one character.
    const FeskTable::CellContent family("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
                                        "\U0001F466");
    EXPECT_EQ(family.contentWidth, 1);

    const FeskTable::CellContent own("x y", Align::center, 7.5);
    EXPECT_EQ(own.contentWidth, 3);
    EXPECT_EQ(own.alignment, Align::center);
    EXPECT_EQ(std::any_cast<double>(own.originalValue), 7.5);
}

struct Pill {
    FeskTable::CellContent cellContent() const { return {"pill", Align::right, 1.0}; }
};

TEST(FeskTableModel, OwnTypesConvertThroughTheirCellContent) {
    FeskTable table({"a"});
    table.addRow(Pill{});
    EXPECT_EQ(table.rows()[0].entries[0].cellString, "pill");
    EXPECT_EQ(table.rows()[0].entries[0].alignment, Align::right);
}

TEST(FeskTableModel, RowsOfTheWrongLengthAreRepaired) {
    struct Case {
        std::vector<FeskTable::CellContent> values;
        std::optional<std::string> filler;
        Strings cells;
        Strings log;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, std::nullopt, {"a", "b", "c"}, {}},
        {{"a", "b"},
         std::nullopt,
         {"a", "b", "_"},
         {"📮📮📮 Error: 2 row values VS. 3 columns in table."}},
        {{"a", "b"}, "-", {"a", "b", "-"}, {}},
        {{"a"}, "-", {"a", "-", "-"}, {}},
        {{"a", "b", "c", "d"},
         std::nullopt,
         {"a", "b", "c"},
         {"📮📮📮 Error: 4 row values VS. 3 columns in table."}},
        {{"a", "b", "c", "d"},
         "-",
         {"a", "b", "c"},
         {"📮📮📮 Error: 4 row values VS. 3 columns in table."}},
        {{}, std::nullopt, {"_", "_", "_"}, {"📮📮📮 Error: 0 row values VS. 3 columns in table."}},
    };
    for (const auto& c : cases) {
        plat::LogCapture capture;
        FeskTable table({"x", "y", "z"});
        table.addRow(c.values, c.filler);
        ASSERT_EQ(table.rows().size(), 1u);
        EXPECT_EQ(cellTexts(table.rows()[0]), c.cells);
        EXPECT_EQ(tableLogLines(capture), c.log);
    }
}

TEST(FeskTableModel, ChangesInTheHintsAreLoggedAndTheRowsKept) {
    plat::LogCapture capture;
    FeskTable table({"x", "y"});
    table.addRow({"a", "1"}, std::nullopt, "h");
    table.addRow({"b", "2"}, std::nullopt, "other");
    EXPECT_TRUE(tableLogLines(capture).empty());

    FeskTable second({"x", "y"});
    second.addRow({"a", 1});
    second.addRow({"b", 2}, std::nullopt, "h");
    second.addRow({"c", 3});
    second.addRow({"d", 4});
    EXPECT_EQ(second.rows().size(), 4u);
    EXPECT_EQ(tableLogLines(capture),
              (Strings{"📮📮📮 Error: Row with values [b, 2] has a separator hint, but the "
                       "previous one hasn't.",
                       "📮📮📮 Error: Row with values [c, 3] has no separator hint, but the "
                       "previous one has."}));
    // The values stay private in the shown form.
    EXPECT_THAT(capture.messages().back(), testing::HasSubstr("<private>"));
}

TEST(FeskTableModel, RowsKeepTheirHintColourAndDebugText) {
    FeskTable table({"x", "y"});
    table.addRow({"a", true}, std::nullopt, "g", tz::ConsoleColor::red);
    table.addRow("b", std::int64_t{5});
    EXPECT_EQ(table.rows()[0].separatorHint, "g");
    EXPECT_EQ(table.rows()[0].rowColor, tz::ConsoleColor::red);
    EXPECT_EQ(table.rows()[0].description_debug(), "a,true");
    EXPECT_EQ(table.rows()[1].separatorHint, std::nullopt);
    EXPECT_EQ(table.rows()[1].rowColor, std::nullopt);
    EXPECT_FALSE(table.isEmpty());
    table.addRow(Strings{"c", "d"});
    EXPECT_EQ(table.rows()[2].description_debug(), "c,d");
}

TEST(FeskTableModel, ColumnWidthIsTheWidestOfTitleAndCells) {
    FeskTable table({"Name", "b"});
    EXPECT_EQ(table.columnWidth(0), 4);
    table.addRow("ab", "x");
    table.addRow("abcdefghijk", "\U0001F1E9\U0001F1EA"); // a flag is one character
    EXPECT_EQ(table.columnWidth(0), 11);
    EXPECT_EQ(table.columnWidth(1), 1);
}

TEST(FeskTableModel, ColumnsAddedAndRealigned) {
    FeskTable table(std::vector<FeskTable::Column>{});
    table.addColumn({"a", Align::center});
    table.addColumns({"b", FeskTable::Column("c", Align::right)});
    table.setAlignmentOfColumn(0, Align::right);
    ASSERT_EQ(table.columns().size(), 3u);
    EXPECT_EQ(table.columns()[0].align, Align::right);
    EXPECT_EQ(table.columns()[2].align, Align::right);
    // A column added after a row: the earlier row counts as empty there.
    table.addRow("x", "y", "z");
    table.addColumn("longer");
    EXPECT_EQ(table.columnWidth(3), 6);
}

TEST(FeskTableModelDeathTest, ColumnIndexOutsideTheColumnsStops) {
    FeskTable table({"a"});
    EXPECT_DEATH(table.columnWidth(1), "column 1 is outside the 1 columns");
    EXPECT_DEATH(table.setAlignmentOfColumn(3, Align::left), "column 3 is outside the 1 columns");
}

} // namespace

namespace {

// ---- rendering

std::shared_ptr<FeskTable> fruitTable() {
    auto table = FeskTable::make({"Name", FeskTable::Column("Count", Align::right)}, "Fruit");
    table->addRow("apple", 3);
    table->addRow("fig", 12);
    return table;
}

TEST(FeskTableRendering, BoxedLinesWithHeaderTitlesRowsAndCount) {
    const Strings expected = {
        "+---------------+", "| Fruit         |", "+---------------+", "| Name  | Count |",
        "|-------+-------|", "| apple |     3 |", "| fig   |    12 |", "+---------------+2 fruits",
    };
    const auto table = fruitTable();
    EXPECT_EQ(table->render_lines(false, "fruits"), expected);
    std::string joined;
    for (const auto& line : expected)
        joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(table->render(false, "fruits"), joined);

    EXPECT_EQ(table->render_lines().back(), "+---------------+2");
    EXPECT_EQ(table->render_lines(true, "fruits").back(), "+---------------+");
}

TEST(FeskTableRendering, FooterFromTheArgumentOrTheTable) {
    auto table = fruitTable();
    table->header.reset();
    table->footer = "kept";
    auto lines = table->render_lines(true);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], "| kept          |");
    EXPECT_EQ(lines[7], "+---------------+");
    lines = table->render_lines(true, std::nullopt, "given");
    EXPECT_EQ(lines[6], "| given         |");
    // A long text widens its own line only.
    lines = table->render_lines(true, std::nullopt, "a footer wider than the table");
    EXPECT_EQ(lines[6], "| a footer wider than the table |");
    EXPECT_EQ(lines[7], "+---------------+");
}

TEST(FeskTableRendering, EmptyTableShowsTheCentredTextAndEndsThere) {
    auto table = FeskTable::make({"Name", FeskTable::Column("Count", Align::right)});
    table->footer = "never";
    EXPECT_EQ(table->render_lines(false, "fruits", "never either"),
              (Strings{"+--------------+", "| Name | Count |", "|------+-------|",
                       "| <no entries> |", "+--------------+"}));
    // An odd number of blanks puts the extra one on the right; a long text is not cut.
    table->noEntriesText = "none";
    EXPECT_EQ(table->render_lines()[3], "|     none     |");
    table->noEntriesText = "nothing at all to show";
    EXPECT_EQ(table->render_lines()[3], "|nothing at all to show|");
}

TEST(FeskTableRendering, CellAlignments) {
    struct Case {
        Align column;
        std::optional<Align> own;
        std::string line;
    };
    const std::vector<Case> cases = {
        {Align::left, std::nullopt, "| ab     |"},   {Align::right, std::nullopt, "|     ab |"},
        {Align::center, std::nullopt, "|   ab   |"}, {Align::left, Align::right, "|     ab |"},
        {Align::right, Align::left, "| ab     |"},   {Align::left, Align::center, "|   ab   |"},
    };
    for (const auto& c : cases) {
        FeskTable table({FeskTable::Column("Header", c.column)});
        table.addRow(FeskTable::CellContent("ab", c.own, {}));
        EXPECT_EQ(table.render_lines()[3], c.line);
    }
    // Three blanks to add around a centred cell: one before, two after.
    FeskTable odd({FeskTable::Column("Title", Align::center)});
    odd.addRow("ab");
    EXPECT_EQ(odd.render_lines()[3], "|  ab   |");
    // Titles stay left-aligned whatever the column's alignment.
    EXPECT_EQ(odd.render_lines()[1], "| Title |");
}

TEST(FeskTableRendering, WidthsCountCharactersNotBytes) {
    FeskTable table({"E", "n"});
    table.addRow("\U0001F1E9\U0001F1EA", "é");
    table.addRow("xy", "ab");
    EXPECT_EQ(table.render_lines(true),
              (Strings{"+---------+", "| E  | n  |", "|----+----|",
                       "| \U0001F1E9\U0001F1EA  | é  |", "| xy | ab |", "+---------+"}));
}

TEST(FeskTableRendering, RowColourWrapsCellsButNotFences) {
    FeskTable table({"a", "b"});
    table.addRow({"x", "y"}, std::nullopt, std::nullopt, tz::ConsoleColor::red);
    EXPECT_EQ(table.render_lines()[3], "|\x1b[0;31m x \x1b[0m|\x1b[0;31m y \x1b[0m|");
}

TEST(FeskTableRendering, SeparatorsWhereTheHintsChange) {
    FeskTable table({"v"});
    for (const char* hint : {"a", "a", "b", "b"})
        table.addRow({hint}, std::nullopt, hint);
    EXPECT_EQ(
        table.render_separated_lines(true, true),
        (Strings{"+---+", "| v |", "|---|", "| a |", "| a |", "|---|", "| b |", "| b |", "+---+"}));
    EXPECT_EQ(table.render_separated_lines(false, true),
              (Strings{"+---+", "| v |", "|---|", "| a |", "| a |", "| b |", "| b |", "+---+"}));
    EXPECT_EQ(table.render_separated(true, true),
              table.render(true, std::nullopt, std::nullopt,
                           [](const std::string& a, const std::string& b) { return a != b; }));

    // A row without a hint counts as the empty hint.
    FeskTable mixed({"v"});
    mixed.addRow({"a"}, std::nullopt, "");
    mixed.addRow("b");
    EXPECT_EQ(mixed.render_separated_lines(true, true).size(), 6u);
}

TEST(FeskTableRendering, FencesChangeTheRulesButNotTheTitleSeparator) {
    auto table = fruitTable();
    table->rowFence = "=";
    table->cornerFence = "#";
    table->columnFence = "!";
    const auto lines = table->render_lines(true);
    EXPECT_EQ(lines[0], "#===============#");
    EXPECT_EQ(lines[1], "! Fruit         !");
    EXPECT_EQ(lines[3], "! Name  ! Count !");
    EXPECT_EQ(lines[4], "!-------+-------!");
    EXPECT_EQ(lines[5], "! apple !     3 !");
    EXPECT_EQ(lines.back(), "#===============#");
}

TEST(FeskTableRendering, HeaderWiderThanTheTableWidensItsLineOnly) {
    FeskTable table({"a"}, "a long header");
    table.addRow("x");
    const auto lines = table.render_lines(true);
    EXPECT_EQ(lines[0], "+---+");
    EXPECT_EQ(lines[1], "| a long header |");
    EXPECT_EQ(lines[2], "+---+");
}

TEST(FeskTableRendering, OddTablesRenderWithoutReadingPastTheirCells) {
    FeskTable none(std::vector<FeskTable::Column>{});
    EXPECT_EQ(none.render_lines(), (Strings{"++", "||", "||", "|<no entries>|", "++"}));
    FeskTable late({"a"});
    late.addRow("x");
    late.addColumn("b");
    EXPECT_EQ(late.render_lines(true)[3], "| x |   |");
}

TEST(FeskTableRendering, PrintAndCrintWriteTheText) {
    auto table = fruitTable();
    testing::internal::CaptureStdout();
    table->print(false, "fruits");
    table->print_separated(false, true);
    table->crint(true);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, table->render(false, "fruits") + "\n" + table->render(true) + "\n" +
                          table->render(true) + "\n");
}

TEST(FeskTableRendering, CsvMatrixHoldsTheCellTextsUnfilled) {
    using Matrix = std::vector<Strings>;
    FeskTable table({"Name", "Count"});
    EXPECT_EQ(table.render_csvMatrix(true), (Matrix{{" Name ", " Count "}}));
    EXPECT_TRUE(table.render_csvMatrix(false).empty());
    table.addRow("apple", 3);
    EXPECT_EQ(table.render_csvMatrix(true), (Matrix{{" Name ", " Count "}, {"apple", "3"}}));
    EXPECT_EQ(table.render_csvMatrix(false), (Matrix{{"apple", "3"}}));
}

} // namespace
