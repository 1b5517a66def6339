/*
 * Tests FeskTable, a text table with a header, titled columns, aligned and coloured cells, and a
 * footer. The first part covers the model: converting values to cells, repairing rows of the wrong
 * length, logging changes in separator hints and measuring columns. The second compares rendered
 * lines exactly, and the third covers sorting and the builders that make tables from lists and
 * maps. Cells keep both a text, used for output and text sorting, and an original value, used by
 * the typed sorts.
 */
#include "tolvane/console/FeskTable.hpp"

#include "platform/log/Logger.hpp"
#include "support/HiddenPrivateValues.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using tz::FeskTable;
using Align = FeskTable::ColumnAlignment;
using Strings = std::vector<std::string>;

// Gives the stored texts, before rendering adds padding or colour.
Strings cellTexts(const FeskTable::RowData& row) {
    Strings texts;
    for (const auto& entry : row.entries)
        texts.push_back(entry.cellString);
    return texts;
}

// The revealed messages of the table's own log lines.
Strings tableLogLines(const plat::LogCapture& capture) {
    Strings lines;
    // Other categories are skipped, so unrelated entries in the same capture can't upset a
    // comparison.
    for (const auto& entry : capture.entries())
        if (entry.category == "FeskTable") {
            EXPECT_EQ(entry.level, plat::LogLevel::error);
            lines.push_back(entry.revealedMessage);
        }
    return lines;
}

// ---- model

TEST(FeskTableModel, InitialValuesAndColumnForms) {
    // A column can be given as a Column, a text or a single character; the last two are aligned
    // left.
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

    // After the columns come the header and then the footer, so the header has to be passed as
    // absent to reach the footer.
    auto fromTitles = FeskTable::make(Strings{"a", "b"}, std::nullopt, "Foot");
    EXPECT_EQ(fromTitles->columns(), (std::vector<FeskTable::Column>{"a", "b"}));
    EXPECT_EQ(fromTitles->footer, "Foot");
    EXPECT_EQ(FeskTable::Column(U'é').header, "é");
}

TEST(FeskTableModel, CellConversions) {
    const FeskTable::CellContent negative(std::int64_t{-42});
    EXPECT_EQ(negative.cellString, "-42");
    // The width counts the minus sign as well.
    EXPECT_EQ(negative.contentWidth, 3);
    EXPECT_EQ(negative.alignment, std::nullopt);
    // any_cast needs the exact stored type, so this also shows that the number is kept as a 64-bit
    // integer and not as its text.
    EXPECT_EQ(std::any_cast<std::int64_t>(negative.originalValue), -42);

    const FeskTable::CellContent flag(true);
    EXPECT_EQ(flag.cellString, "true");
    EXPECT_TRUE(std::any_cast<bool>(flag.originalValue));
    EXPECT_EQ(FeskTable::CellContent(false).cellString, "false");

    const std::string text = "ab";
    EXPECT_EQ(std::any_cast<std::string>(FeskTable::CellContent(text).originalValue), "ab");
    const std::string whole = "slice of text";
    // The view covers only part of a longer text, yet the original value is a string of its own,
    // so the cell doesn't depend on the viewed text.
    const FeskTable::CellContent slice(std::string_view(whole).substr(0, 5));
    EXPECT_EQ(slice.cellString, "slice");
    EXPECT_EQ(std::any_cast<std::string>(slice.originalValue), "slice");

    // A family: four people joined by zero-width joiners is one character.
    const FeskTable::CellContent family("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
                                        "\U0001F466");
    EXPECT_EQ(family.contentWidth, 1);

    // Text, alignment and original value can be given separately, so a cell may show "x y" and
    // still sort as 7.5.
    const FeskTable::CellContent own("x y", Align::center, 7.5);
    EXPECT_EQ(own.contentWidth, 3);
    EXPECT_EQ(own.alignment, Align::center);
    EXPECT_EQ(std::any_cast<double>(own.originalValue), 7.5);
}

// A type of the caller's with a cellContent method can be passed to addRow like a built-in value;
// the method sets text, alignment and original value together.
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
    // A short row is filled up with the filler. Without one it gets "_" and an error is logged,
    // since the missing values weren't announced. A row that is too long is cut to the columns and
    // logged even with a filler, because values are lost.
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
        // A new capture for each case keeps the log lines of earlier cases out of the comparison.
        plat::LogCapture capture;
        FeskTable table({"x", "y", "z"});
        table.addRow(c.values, c.filler);
        ASSERT_EQ(table.rows().size(), 1u);
        EXPECT_EQ(cellTexts(table.rows()[0]), c.cells);
        EXPECT_EQ(tableLogLines(capture), c.log);
    }
}

TEST(FeskTableModel, ChangesInTheHintsAreLoggedAndTheRowsKept) {
    plat::testing::HiddenPrivateValues hidden;
    plat::LogCapture capture;
    FeskTable table({"x", "y"});
    // Going from hint "h" to "other" is an ordinary group change and isn't logged; only gaining or
    // losing a hint is.
    table.addRow({"a", "1"}, std::nullopt, "h");
    table.addRow({"b", "2"}, std::nullopt, "other");
    EXPECT_TRUE(tableLogLines(capture).empty());

    // The hints run absent, "h", absent, absent. That makes two changes and so two log lines,
    // while the last row agrees with the one before it.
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
    // The values are private: hidden when the log hides private values.
    EXPECT_THAT(capture.messages().back(), testing::HasSubstr("<private>"));
}

TEST(FeskTableModel, RowsKeepTheirHintColourAndDebugText) {
    FeskTable table({"x", "y"});
    table.addRow({"a", true}, std::nullopt, "g", tz::ConsoleColor::red);
    // Values can also be passed one by one, which leaves hint and colour unset.
    table.addRow("b", std::int64_t{5});
    EXPECT_EQ(table.rows()[0].separatorHint, "g");
    EXPECT_EQ(table.rows()[0].rowColor, tz::ConsoleColor::red);
    EXPECT_EQ(table.rows()[0].description_debug(), "a,true");
    EXPECT_EQ(table.rows()[1].separatorHint, std::nullopt);
    EXPECT_EQ(table.rows()[1].rowColor, std::nullopt);
    EXPECT_FALSE(table.isEmpty());
    // A vector of strings is taken as one whole row, one cell for each element.
    table.addRow(Strings{"c", "d"});
    EXPECT_EQ(table.rows()[2].description_debug(), "c,d");
}

TEST(FeskTableModel, ColumnWidthIsTheWidestOfTitleAndCells) {
    FeskTable table({"Name", "b"});
    // With no rows the title alone sets the width.
    EXPECT_EQ(table.columnWidth(0), 4);
    table.addRow("ab", "x");
    table.addRow("abcdefghijk", "\U0001F1E9\U0001F1EA"); // a flag is one character
    EXPECT_EQ(table.columnWidth(0), 11);
    // The title, "x" and the flag each count as one character, although the flag consists of two
    // code points.
    EXPECT_EQ(table.columnWidth(1), 1);
}

TEST(FeskTableModel, ColumnsAddedAndRealigned) {
    // The vector type is spelled out so that the braces mean an empty list of columns.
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
    // The row stored before has no fourth cell, so the width comes from the title: "longer" has
    // six characters.
    EXPECT_EQ(table.columnWidth(3), 6);
}

TEST(FeskTableModelDeathTest, ColumnIndexOutsideTheColumnsStops) {
    FeskTable table({"a"});
    // Valid indexes run from 0 to one less than the number of columns, so 1 is already outside a
    // table with one column.
    EXPECT_DEATH(table.columnWidth(1), "column 1 is outside the 1 columns");
    EXPECT_DEATH(table.setAlignmentOfColumn(3, Align::left), "column 3 is outside the 1 columns");
}

} // namespace

namespace {

// ---- rendering

std::shared_ptr<FeskTable> fruitTable() {
    // Shared by several rendering tests. Both columns are five characters wide, one through
    // "apple" and the other through its title "Count".
    auto table = FeskTable::make({"Name", FeskTable::Column("Count", Align::right)}, "Fruit");
    table->addRow("apple", 3);
    table->addRow("fig", 12);
    return table;
}

TEST(FeskTableRendering, BoxedLinesWithHeaderTitlesRowsAndCount) {
    // The inner width is 15: each column takes 5 characters plus a blank on both sides, 7 + 7, and
    // one fence stands between them. The last rule carries the row count and the given noun.
    const Strings expected = {
        "+---------------+", "| Fruit         |", "+---------------+", "| Name  | Count |",
        "|-------+-------|", "| apple |     3 |", "| fig   |    12 |", "+---------------+2 fruits",
    };
    const auto table = fruitTable();
    EXPECT_EQ(table->render_lines(false, "fruits"), expected);
    std::string joined;
    // The newline goes between lines only, so render ends without one.
    for (const auto& line : expected)
        joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(table->render(false, "fruits"), joined);

    // Without a noun the count stands alone; true as first argument leaves out both.
    EXPECT_EQ(table->render_lines().back(), "+---------------+2");
    EXPECT_EQ(table->render_lines(true, "fruits").back(), "+---------------+");
}

TEST(FeskTableRendering, FooterFromTheArgumentOrTheTable) {
    auto table = fruitTable();
    table->header.reset();
    table->footer = "kept";
    auto lines = table->render_lines(true);
    // Without a header the lines are a rule, the titles, the separator, two rows, a rule, the
    // footer and the closing rule, which puts the footer at index 6.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], "| kept          |");
    EXPECT_EQ(lines[7], "+---------------+");
    // A footer passed in takes precedence over the table's own, which stays as it is.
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
    // For an empty table both footers and the count are left out. The inner width is 6 + 1 + 7 =
    // 14, so the 12 characters of the text get one blank on each side.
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
    // The cell's own alignment, where present, wins over the column's. "Header" makes the column
    // six wide, so "ab" has four blanks to place beside the two of the padding; centred, that is
    // three on each side.
    const std::vector<Case> cases = {
        {Align::left, std::nullopt, "| ab     |"},   {Align::right, std::nullopt, "|     ab |"},
        {Align::center, std::nullopt, "|   ab   |"}, {Align::left, Align::right, "|     ab |"},
        {Align::right, Align::left, "| ab     |"},   {Align::left, Align::center, "|   ab   |"},
    };
    for (const auto& c : cases) {
        FeskTable table({FeskTable::Column("Header", c.column)});
        table.addRow(FeskTable::CellContent("ab", c.own, {}));
        // Without a header, index 3 is the first row, after the rule, the titles and the
        // separator.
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
    // The flag takes eight bytes but counts as one character, so it gets one filling blank to
    // match the two characters of "xy".
    EXPECT_EQ(table.render_lines(true),
              (Strings{"+---------+", "| E  | n  |", "|----+----|",
                       "| \U0001F1E9\U0001F1EA  | é  |", "| xy | ab |", "+---------+"}));
}

TEST(FeskTableRendering, RowColourWrapsCellsButNotFences) {
    FeskTable table({"a", "b"});
    table.addRow({"x", "y"}, std::nullopt, std::nullopt, tz::ConsoleColor::red);
    // The padding lies inside the escapes and is coloured with the text. The escapes add nothing
    // to the width, or the fences would be out of line.
    EXPECT_EQ(table.render_lines()[3], "|\x1b[0;31m x \x1b[0m|\x1b[0;31m y \x1b[0m|");
}

TEST(FeskTableRendering, SeparatorsWhereTheHintsChange) {
    FeskTable table({"v"});
    for (const char* hint : {"a", "a", "b", "b"})
        table.addRow({hint}, std::nullopt, hint);
    // The first argument turns the separators on and the second leaves out the count. The extra
    // rule appears only between the second and third rows, where the hint goes from "a" to "b".
    EXPECT_EQ(
        table.render_separated_lines(true, true),
        (Strings{"+---+", "| v |", "|---|", "| a |", "| a |", "|---|", "| b |", "| b |", "+---+"}));
    EXPECT_EQ(table.render_separated_lines(false, true),
              (Strings{"+---+", "| v |", "|---|", "| a |", "| a |", "| b |", "| b |", "+---+"}));
    // The separated form is a shorthand for render with a predicate that gets the hints of two
    // neighbouring rows and asks for a rule when they differ.
    EXPECT_EQ(table.render_separated(true, true),
              table.render(true, std::nullopt, std::nullopt,
                           [](const std::string& a, const std::string& b) { return a != b; }));

    // A row without a hint counts as the empty hint.
    FeskTable mixed({"v"});
    mixed.addRow({"a"}, std::nullopt, "");
    mixed.addRow("b");
    // Six lines are a rule, the titles, the separator, two rows and the closing rule, so no
    // separator came between the rows.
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
    // The title separator keeps its own "-" and "+", and only its outer fences follow columnFence.
    EXPECT_EQ(lines[4], "!-------+-------!");
    EXPECT_EQ(lines[5], "! apple !     3 !");
    EXPECT_EQ(lines.back(), "#===============#");
}

TEST(FeskTableRendering, HeaderWiderThanTheTableWidensItsLineOnly) {
    FeskTable table({"a"}, "a long header");
    table.addRow("x");
    const auto lines = table.render_lines(true);
    // One character plus two blanks give a rule of three dashes, which doesn't grow with the
    // header.
    EXPECT_EQ(lines[0], "+---+");
    EXPECT_EQ(lines[1], "| a long header |");
    EXPECT_EQ(lines[2], "+---+");
}

TEST(FeskTableRendering, OddTablesRenderWithoutReadingPastTheirCells) {
    FeskTable none(std::vector<FeskTable::Column>{});
    // With no columns the inner width is zero, yet the five lines of an empty table still appear
    // and the text for no entries sticks out.
    EXPECT_EQ(none.render_lines(), (Strings{"++", "||", "||", "|<no entries>|", "++"}));
    FeskTable late({"a"});
    late.addRow("x");
    late.addColumn("b");
    // The row holds a single cell, so the added column is drawn as blanks, one for its width and
    // two for the padding.
    EXPECT_EQ(late.render_lines(true)[3], "| x |   |");
}

TEST(FeskTableRendering, PrintAndCrintWriteTheText) {
    auto table = fruitTable();
    testing::internal::CaptureStdout();
    table->print(false, "fruits");
    table->print_separated(false, true);
    table->crint(true);
    const std::string output = testing::internal::GetCapturedStdout();
    // Each of the three calls writes the text of render and one newline. print_separated with
    // separators off gives the same text as a plain render.
    EXPECT_EQ(output, table->render(false, "fruits") + "\n" + table->render(true) + "\n" +
                          table->render(true) + "\n");
}

TEST(FeskTableRendering, CsvMatrixHoldsTheCellTextsUnfilled) {
    using Matrix = std::vector<Strings>;
    FeskTable table({"Name", "Count"});
    // The titles carry a blank on each side, while the cell texts are passed on as they are. The
    // argument decides whether the title row is included.
    EXPECT_EQ(table.render_csvMatrix(true), (Matrix{{" Name ", " Count "}}));
    EXPECT_TRUE(table.render_csvMatrix(false).empty());
    table.addRow("apple", 3);
    EXPECT_EQ(table.render_csvMatrix(true), (Matrix{{" Name ", " Count "}, {"apple", "3"}}));
    EXPECT_EQ(table.render_csvMatrix(false), (Matrix{{"apple", "3"}}));
}

} // namespace

namespace {

// ---- sorting and builders

using Kind = FeskTable::CellContentSortKind;

// Rows shorter than x + 1 cells must not be passed in, as the index isn't checked.
Strings column(const FeskTable& table, std::size_t x) {
    Strings texts;
    for (const auto& row : table.rows())
        texts.push_back(row.entries[x].cellString);
    return texts;
}

TEST(FeskTableSorting, TextsIgnoreCaseAndKeepTiesInOrder) {
    FeskTable table({"name", "n"});
    for (const auto& [name, n] : std::vector<std::pair<std::string, int>>{
             {"cherry", 1}, {"apple", 2}, {"Banana", 3}, {"Apple", 4}})
        table.addRow(name, n);
    table.sort(0, Kind::string);
    EXPECT_EQ(column(table, 0), (Strings{"apple", "Apple", "Banana", "cherry"}));
    // The second column numbers the rows in the order they were added, so it shows that whole rows
    // move and that apple (2) stays ahead of Apple (4).
    EXPECT_EQ(column(table, 1), (Strings{"2", "4", "3", "1"}));
    table.sort(0, Kind::string_desc);
    // Descending order isn't the ascending one reversed: the tied rows still keep their order,
    // with apple before Apple.
    EXPECT_EQ(column(table, 0), (Strings{"cherry", "Banana", "apple", "Apple"}));
}

TEST(FeskTableSorting, AComparisonThatIsNoOrderStillGivesEveryRowOnce) {
    FeskTable table({"n"});
    for (int i = 0; i < 100; ++i)
        table.addRow(i);
    // Answering true for both (a, b) and (b, a) breaks the strict weak ordering that the standard
    // sort functions require. The table must still neither lose nor repeat a row.
    table.sort([](const FeskTable::RowData&, const FeskTable::RowData&) { return true; });
    auto values = column(table, 0);
    std::sort(values.begin(), values.end());
    Strings expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back(std::to_string(i));
    // The resulting order isn't fixed, so both sides are sorted as text, where "10" comes before
    // "9", and only the contents are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);
}

TEST(FeskTableSorting, TypedKindsReadTheOriginalValues) {
    struct Case {
        Kind kind;
        Strings order;
    };
    FeskTable numbers({"n"});
    for (int n : {100, 9, 10})
        numbers.addRow(n);
    // The text kind puts "100" before "9", because characters are compared and not values; the
    // integer kinds use the stored numbers.
    for (const auto& c : std::vector<Case>{{Kind::int_, {"9", "10", "100"}},
                                           {Kind::int_desc, {"100", "10", "9"}},
                                           {Kind::string, {"10", "100", "9"}}}) {
        numbers.sort(0, c.kind);
        EXPECT_EQ(column(numbers, 0), c.order);
    }

    FeskTable floats({"d"});
    // The texts are the first four characters, such as "2.50" for 2.5. Sorted as text, "10.0"
    // would come before "2.50", so the expected order proves that the original values are used.
    for (double d : {2.5, -1.0, 10.0})
        floats.addRow(FeskTable::CellContent(std::to_string(d).substr(0, 4), std::nullopt, d));
    floats.sort(0, Kind::double_);
    EXPECT_EQ(column(floats, 0), (Strings{"-1.0", "2.50", "10.0"}));
    floats.sort(0, Kind::double_desc);
    EXPECT_EQ(column(floats, 0), (Strings{"10.0", "2.50", "-1.0"}));

    // The second column tells the two true rows apart. false comes before true, and in both
    // directions row 1 stays ahead of row 3.
    FeskTable flags({"b", "i"});
    flags.addRow(true, 1);
    flags.addRow(false, 2);
    flags.addRow(true, 3);
    flags.sort(0, Kind::bool_);
    EXPECT_EQ(column(flags, 1), (Strings{"2", "1", "3"}));
    flags.sort(0, Kind::bool_desc);
    EXPECT_EQ(column(flags, 1), (Strings{"1", "3", "2"}));
}

TEST(FeskTableSorting, LaterCriteriaBreakTies) {
    FeskTable table({"name", "n"});
    table.addRow("b", 1);
    table.addRow("c", 5);
    table.addRow("a", 1);
    table.addRow("d", 5);
    // The arguments are pairs of column and kind, the most important first. The rows with 5 come
    // first, and the names then order c before d and a before b.
    table.sort(1, Kind::int_desc, 0, Kind::string);
    EXPECT_EQ(column(table, 0), (Strings{"c", "d", "a", "b"}));
    table.sort(std::vector<FeskTable::SortCriterion>{{1, Kind::int_}, {0, Kind::string_desc}});
    EXPECT_EQ(column(table, 0), (Strings{"b", "a", "d", "c"}));
    // The four equal criteria on the numbers leave the same ties, so only the fifth one settles
    // the order of the names.
    table.sort(1, Kind::int_, 1, Kind::int_, 1, Kind::int_, 1, Kind::int_, 0, Kind::string);
    EXPECT_EQ(column(table, 0), (Strings{"a", "b", "c", "d"}));
}

TEST(FeskTableSorting, NoCriteriaAndUnsortedKeepTheOrder) {
    FeskTable table({"v"});
    for (const char* v : {"c", "a", "b"})
        table.addRow(v);
    table.sort(std::vector<FeskTable::SortCriterion>{});
    EXPECT_EQ(column(table, 0), (Strings{"c", "a", "b"}));
    // This comparison puts no row before another, so all rows tie and keep their places.
    table.sort(FeskTable::CellContentSortClosures::unsorted());
    EXPECT_EQ(column(table, 0), (Strings{"c", "a", "b"}));
    // A comparison of the caller's.
    table.sort([](const FeskTable::RowData& l, const FeskTable::RowData& r) {
        return l.entries[0].cellString > r.entries[0].cellString;
    });
    EXPECT_EQ(column(table, 0), (Strings{"c", "b", "a"}));
}

TEST(FeskTableSorting, ValuesThatDoNotQualifyGoLastInBothDirections) {
    // NaN has no place in an ordering of doubles, so it is handled like a value of the wrong type.
    // Infinity is an ordinary value here, and its two rows tie and go by the second column.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (Kind kind : {Kind::double_, Kind::double_desc}) {
        FeskTable table({"d", "tie"});
        table.addRow(FeskTable::CellContent("nan", std::nullopt, nan), "b");
        table.addRow(FeskTable::CellContent("inf2", std::nullopt, inf), "b");
        table.addRow("text", "a");
        table.addRow(FeskTable::CellContent("one", std::nullopt, 1.0), "a");
        table.addRow(FeskTable::CellContent("inf1", std::nullopt, inf), "a");
        // A stored integer doesn't count as a double, so this row ends up among the rest in spite
        // of its numeric value.
        table.addRow(FeskTable::CellContent("int", std::nullopt, std::int64_t{0}), "a");
        table.sort(0, kind, 1, Kind::string);
        const Strings numbers =
            kind == Kind::double_ ? Strings{"one", "inf1", "inf2"} : Strings{"inf1", "inf2", "one"};
        // The last three rows have the same order in both directions. "text" and "int" share the
        // tie value "a" and so keep the order in which they were added, and "nan" follows with
        // "b".
        Strings expected = numbers;
        // The rest tie and fall back to the second column.
        for (const char* rest : {"text", "int", "nan"})
            expected.push_back(rest);
        EXPECT_EQ(column(table, 0), expected);
    }
    FeskTable ints({"i"});
    ints.addRow("x");
    ints.addRow(2);
    ints.addRow(true);
    ints.addRow(1);
    ints.sort(0, Kind::int_desc);
    // true isn't taken for the integer 1. It goes to the end with "x", in the order of adding.
    EXPECT_EQ(column(ints, 0), (Strings{"2", "1", "x", "true"}));
}

TEST(FeskTableBuilders, RepeatedValuesShowTheMarker) {
    FeskTable table({"a", "b"});
    // The tracker holds the last value of each column and is updated by the call, so the caller
    // has to pass the same one for successive rows.
    Strings tracker = {"a", "b"};
    // "a" equals the tracked value and shows the marker; "c" differs from "b", so it is shown and
    // tracked.
    table.addRow_avoidRepititions({"a", "c"}, tracker, "-");
    EXPECT_EQ(column(table, 0), (Strings{"-"}));
    EXPECT_EQ(column(table, 1), (Strings{"c"}));
    EXPECT_EQ(tracker, (Strings{"a", "c"}));
    table.addRow_avoidRepititions({"b", "c"}, tracker, "\"");
    EXPECT_EQ(cellTexts(table.rows()[1]), (Strings{"b", "\""}));
    // The tracker keeps the real "c" and not the marker, otherwise a third "c" in a row would be
    // shown in full again.
    EXPECT_EQ(tracker, (Strings{"b", "c"}));

    // A tracker shorter than the values repeats nothing past its end.
    Strings empty;
    // Empty texts are the telling case: a tracker first filled up with empty strings would match
    // them and show the marker. Instead the values are shown and the tracker grows to two.
    FeskTable first({"a", "b"});
    first.addRow_avoidRepititions({"", ""}, empty, "-");
    EXPECT_EQ(cellTexts(first.rows()[0]), (Strings{"", ""}));
    EXPECT_EQ(empty, (Strings{"", ""}));
}

TEST(FeskTableBuilders, TablesFromListsAndMaps) {
    auto list = tz::makeFeskTable(Strings{"x", "y"}, "Title");
    EXPECT_EQ(list->columns(), (std::vector<FeskTable::Column>{"Title"}));
    EXPECT_EQ(column(*list, 0), (Strings{"x", "y"}));
    // The title given for a list names its only column and doesn't become the table's header.
    EXPECT_EQ(list->header, std::nullopt);

    // The map is unordered, so the builder has to sort the keys to give a stable table. The key
    // "c" has no values, to show what an empty list leads to.
    const std::unordered_map<std::string, Strings> map = {
        {"b", {"x", "y"}}, {"a", {"z"}}, {"c", {}}, {"B", {"w"}}};
    auto table = tz::makeFeskTable(map, "Key", "Value", "Head");
    EXPECT_EQ(table->columns(), (std::vector<FeskTable::Column>{"Key", "Value"}));
    EXPECT_EQ(table->header, "Head");
    EXPECT_EQ(table->footer, std::nullopt);
    // Keys are sorted with case counting, so "B" comes before "a". A key is shown only beside its
    // first value, hence the empty cell next to "y", and "c" gets no row at all.
    EXPECT_EQ(column(*table, 0), (Strings{"B", "a", "b", ""}));
    EXPECT_EQ(column(*table, 1), (Strings{"w", "z", "x", "y"}));
}

} // namespace
