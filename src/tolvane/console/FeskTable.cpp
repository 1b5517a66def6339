/*
 * Collects rows of text cells under titled columns and turns them into boxed text lines, a joined
 * text, console output or a matrix of cell texts. Adding a row repairs its length against the
 * columns present at that moment, so columns belong before rows; a column added later shows as
 * empty in the older rows. Rendering first measures the columns, then builds the lines from those
 * widths, and the joining and printing forms all go through that one path. Sorting reorders the
 * stored rows in place with a chain of comparisons, each handing its ties to the next. The free
 * builders at the end fill a table from lists and maps.
 */
#include "tolvane/console/FeskTable.hpp"

#include "tolvane/console/Conso.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/StringConsoleColor.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"
#include "tolvane/values/StableSort.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tz {

namespace {

// The logger is built on the first call and then shared, which avoids depending on the order in
// which static objects of different sources are initialised.
const plat::Logger& lok() {
    static const plat::Logger logger = tolvaneLogger("FeskTable");
    return logger;
}

// The value list of a row as the caller passed it, for the log.
std::string describeValues(const std::vector<FeskTableCellContent>& values) {
    // Two cells "a" and "b" give "[a, b]", and an empty list gives "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += values[i].cellString;
    }
    text += "]";
    return text;
}

} // namespace

// The width is counted once, here, and column widths rely on it, so code that changes cellString
// later must update contentWidth too.
FeskTableCellContent::FeskTableCellContent(std::string_view cellString,
                                           std::optional<FeskTableColumnAlignment> alignment,
                                           std::any originalValue)
    : cellString(cellString)
    , contentWidth(static_cast<std::int64_t>(plat::unicode::characterCount(cellString)))
    , alignment(alignment)
    , originalValue(std::move(originalValue)) {}

// The original value is kept as a std::string, so a number passed as text does not qualify in the
// integer, double or boolean sorts.
FeskTableCellContent::FeskTableCellContent(const std::string& value)
    : FeskTableCellContent(value, std::nullopt, value) {}

// The original value is stored as an owning string; a stored view would dangle once the caller's
// text is gone.
FeskTableCellContent::FeskTableCellContent(std::string_view value)
    : FeskTableCellContent(value, std::nullopt, std::string(value)) {}

// The pointer must be non-null and lead to a terminated text, as the std::string constructor
// requires.
FeskTableCellContent::FeskTableCellContent(const char* value)
    : FeskTableCellContent(std::string(value)) {}

// The callers widen every signed integer to 64 bits first. The integer sort looks for exactly that
// type in originalValue, so storing a narrower one would make the cell count as having no value.
FeskTableCellContent FeskTableCellContent::fromInteger(std::int64_t value) {
    return FeskTableCellContent(std::to_string(value), std::nullopt, value);
}

// The text is for display, while the stored bool is what the boolean sort reads.
FeskTableCellContent FeskTableCellContent::fromBool(bool value) {
    return FeskTableCellContent(value ? "true" : "false", std::nullopt, value);
}

std::string FeskTable::Column::fromCharacter(char32_t character) {
    return plat::unicode::fromScalar(character);
}

std::string FeskTable::RowData::description_debug() const {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ",";
        text += entries[i].cellString;
    }
    return text;
}

FeskTable::FeskTable(std::vector<Column> columns, std::optional<std::string> header,
                     std::optional<std::string> footer)
    : header(std::move(header))
    , footer(std::move(footer))
    , columns_(std::move(columns)) {}

FeskTable::FeskTable(std::initializer_list<Column> columns, std::optional<std::string> header,
                     std::optional<std::string> footer)
    : FeskTable(std::vector<Column>(columns), std::move(header), std::move(footer)) {}

// Alignment can still be changed per column afterwards with setAlignmentOfColumn.
FeskTable::FeskTable(const std::vector<std::string>& titles, std::optional<std::string> header,
                     std::optional<std::string> footer)
    : header(std::move(header))
    , footer(std::move(footer)) {
    columns_.reserve(titles.size());
    for (const auto& title : titles)
        columns_.emplace_back(title, ColumnAlignment::left);
}

std::shared_ptr<FeskTable> FeskTable::make(std::vector<Column> columns,
                                           std::optional<std::string> header,
                                           std::optional<std::string> footer) {
    return std::make_shared<FeskTable>(std::move(columns), std::move(header), std::move(footer));
}

std::shared_ptr<FeskTable> FeskTable::make(std::initializer_list<Column> columns,
                                           std::optional<std::string> header,
                                           std::optional<std::string> footer) {
    return make(std::vector<Column>(columns), std::move(header), std::move(footer));
}

std::shared_ptr<FeskTable> FeskTable::make(const std::vector<std::string>& titles,
                                           std::optional<std::string> header,
                                           std::optional<std::string> footer) {
    return std::make_shared<FeskTable>(titles, std::move(header), std::move(footer));
}

// Scans all rows on every call, skipping those too short to have this column. A title of 4
// characters over cells of 2 and 7 gives 7.
std::int64_t FeskTable::columnWidth(std::size_t x) const {
    if (x >= columns_.size())
        fatal("FeskTable: column " + std::to_string(x) + " is outside the " +
              std::to_string(columns_.size()) + " columns");
    auto width = static_cast<std::int64_t>(plat::unicode::characterCount(columns_[x].header));
    for (const auto& row : rows_)
        if (x < row.entries.size() && row.entries[x].contentWidth > width)
            width = row.entries[x].contentWidth;
    return width;
}

// Rows already in the table are not extended; rendering and sorting check the length of a row
// before reading an entry.
void FeskTable::addColumn(Column column) {
    columns_.push_back(std::move(column));
}

// The argument must not be this table's own columns(), because a vector cannot insert a range of
// itself.
void FeskTable::addColumns(const std::vector<Column>& columns) {
    columns_.insert(columns_.end(), columns.begin(), columns.end());
}

// Brings the values to the column count, appends the row, then compares its hint with that of the
// row before. Neither a wrong length nor a mismatched hint stops the row from being added.
void FeskTable::addRow(std::vector<CellContent> values, std::optional<std::string> filler,
                       std::optional<std::string> separatorHint,
                       std::optional<ConsoleColor> rowColor) {
    // Taken before the values are repaired and moved away, so the log shows what the caller
    // passed. The first row has no predecessor to disagree with, so its text is not built.
    const std::string description =
        rows_.empty() ? std::string() : describeValues(values); // only the hint check reads it
    const auto n = static_cast<std::int64_t>(values.size());
    const auto m = static_cast<std::int64_t>(columns_.size());
    // A short row is filled silently when a filler is given: with 3 columns, 2 values and the
    // filler "-", the third cell becomes "-". Too many values are logged and cut even with a
    // filler.
    if (n == m || (n < m && filler)) {
        for (std::int64_t i = n; i < m; ++i)
            values.emplace_back(*filler);
    } else {
        lok().error("📮📮📮 Error: %ld row values VS. %ld columns in table.", n, m);
        // A short row gets "_" in each free place. In the other branch resize only cuts, but it
        // still needs a sample cell because cells have no default constructor.
        if (n < m)
            for (std::int64_t i = n; i < m; ++i)
                values.emplace_back("_");
        else
            values.resize(columns_.size(), CellContent("_"));
    }

    // Both hint states must be read before the row is appended: afterwards separatorHint has been
    // moved from and rows_.back() is the new row.
    const bool hasHint = separatorHint.has_value();
    std::optional<bool> previousHadHint;
    if (!rows_.empty())
        previousHadHint = rows_.back().separatorHint.has_value();
    rows_.emplace_back(std::move(values), std::move(separatorHint), rowColor);

    // Only a change between neighbours is reported. Hints of none, A, A, none give two messages,
    // at the second and at the fourth row.
    if (previousHadHint && !*previousHadHint && hasHint)
        lok().error(
            "📮📮📮 Error: Row with values %s has a separator hint, but the previous one hasn't.",
            description);
    else if (previousHadHint && *previousHadHint && !hasHint)
        lok().error(
            "📮📮📮 Error: Row with values %s has no separator hint, but the previous one has.",
            description);
}

// A cell that carries its own alignment keeps it; this setting reaches the other cells of the
// column when they are rendered.
void FeskTable::setAlignmentOfColumn(std::size_t index, ColumnAlignment alignment) {
    if (index >= columns_.size())
        fatal("FeskTable: column " + std::to_string(index) + " is outside the " +
              std::to_string(columns_.size()) + " columns");
    columns_[index].align = alignment;
}

namespace {

// A count of zero or less gives an empty text. The box and title code relies on this when a text
// is wider than its space and the computed padding turns negative.
std::string repeated(std::string_view piece, std::int64_t count) {
    std::string text;
    for (std::int64_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The result is signed so that widths can be subtracted without wrapping around below zero.
std::int64_t characters(std::string_view text) {
    return static_cast<std::int64_t>(plat::unicode::characterCount(text));
}

// Fills a cell to count characters; a longer text is never cut.
std::string withPadding(std::string_view text, std::int64_t count, std::string_view padCharacter,
                        FeskTableColumnAlignment align) {
    const std::int64_t p = count - characters(text);
    if (p < 1)
        return std::string(text);
    switch (align) {
    case FeskTableColumnAlignment::left:
        return std::string(text) + repeated(padCharacter, p);
    case FeskTableColumnAlignment::right:
        return repeated(padCharacter, p) + std::string(text);
    case FeskTableColumnAlignment::center:
        break;
    }
    // Centred text gets the odd blank on its right: a text of 4 in a width of 7 leaves 3, placed
    // as 1 before and 2 after. Being outside the switch, this return also covers a value that
    // matches no case.
    return repeated(padCharacter, p / 2) + std::string(text) + repeated(padCharacter, p - p / 2);
}

} // namespace

// The index must be below the row count, as it is not checked here. The number of cells written
// follows maxWidths, not the length of the row.
std::string FeskTable::_rowString(std::size_t index,
                                  const std::vector<std::int64_t>& maxWidths) const {
    const RowData& row = rows_[index];
    std::string line = columnFence;
    // Every column gets a cell; an entry the row lacks shows empty.
    for (std::size_t j = 0; j < maxWidths.size(); ++j) {
        if (j > 0)
            line += columnFence;
        const CellContent* entry = j < row.entries.size() ? &row.entries[j] : nullptr;
        // The cell's own alignment wins, then that of the column, and left is the last resort.
        const ColumnAlignment align = entry && entry->alignment ? *entry->alignment
                                      : j < columns_.size()     ? columns_[j].align
                                                                : ColumnAlignment::left;
        // The cell is padded before it is coloured, so whatever cc adds does not enter the width
        // count. The blanks take the row colour with the text, while the fences stay outside it.
        std::string cell = " ";
        cell += withPadding(entry ? std::string_view(entry->cellString) : std::string_view(),
                            maxWidths[j], " ", align);
        cell += " ";
        if (row.rowColor)
            line += cc(cell, *row.rowColor);
        else
            line += cell;
    }
    line += columnFence;
    return line;
}

// Builds the table from top to bottom: optional header box, titles, rows, closing rule with the
// count, optional footer box.
std::vector<std::string> FeskTable::render_lines(bool hideCount,
                                                 const std::optional<std::string>& bottomTitle,
                                                 const std::optional<std::string>& footer,
                                                 const SeparationTest& shouldBeSeparated) const {
    std::vector<std::int64_t> widths;
    widths.reserve(columns_.size());
    // Starts at 1 for the first fence; every column then adds its width, two blanks and one fence.
    // Widths 4 and 2 give 1 + 7 + 5 = 13, which assumes fences of one character.
    std::int64_t tableWidth = 1;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        widths.push_back(columnWidth(i));
        tableWidth += widths.back() + 3;
    }

    // The two corners take the place of two characters, so a table width of 13 gets 11 pieces
    // between them. Without columns the width is 1, and the negative difference is raised to 0.
    const std::string rule =
        cornerFence + repeated(rowFence, std::max<std::int64_t>(tableWidth - 2, 0)) + cornerFence;
    const std::int64_t ruleCharacters = characters(rule);
    // The 4 stands for two fences and two blanks: a rule of 13 characters and a text of 3 leave 6
    // blanks of padding. A longer text is not cut and runs out past the rule.
    auto boxed = [&](const std::string& text) {
        const std::int64_t p = ruleCharacters - 4 - characters(text);
        return columnFence + " " + text + repeated(" ", p) + " " + columnFence;
    };

    std::string titleLine = columnFence;
    std::string separator = columnFence;
    // Titles are padded on the right whatever the alignment of their column. Widths 4 and 2 give
    // the separator "|------+----|" with the default fence, the 2 extra dashes per column covering
    // the blanks around a cell.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) {
            titleLine += columnFence;
            separator += "+";
        }
        titleLine += " " + columns_[i].header +
                     repeated(" ", widths[i] - characters(columns_[i].header)) + " ";
        separator += repeated("-", widths[i] + 2);
    }
    titleLine += columnFence;
    separator += columnFence;

    std::vector<std::string> lines;
    if (header) {
        lines.push_back(rule);
        lines.push_back(boxed(*header));
    }
    lines.push_back(rule);
    lines.push_back(titleLine);
    lines.push_back(separator);

    // An empty table ends here, without count, bottom title or footer. The text is centred with
    // the odd blank on the right: a width of 21 and the default text of 12 leave 7, split into 3
    // and 4.
    if (rows_.empty()) {
        const std::int64_t p = tableWidth - 2 - characters(noEntriesText);
        lines.push_back(columnFence + repeated(" ", p / 2) + noEntriesText +
                        repeated(" ", p - p / 2) + columnFence);
        lines.push_back(rule);
        return lines;
    }

    // An empty test function means no separators. Only neighbours are compared, so rows hinted A,
    // B, A get two separators; sort the rows first if equal hints should form one group.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        // A row without a hint counts as the empty hint.
        if (shouldBeSeparated && r > 0 &&
            shouldBeSeparated(rows_[r - 1].separatorHint.value_or(std::string()),
                              rows_[r].separatorHint.value_or(std::string())))
            lines.push_back(separator);
        lines.push_back(_rowString(r, widths));
    }

    if (hideCount) {
        lines.push_back(rule);
    } else {
        // The count follows the rule's last corner directly on the same line, as in "+---+3 files"
        // for the bottom title "files". Hiding the count therefore hides the bottom title as well.
        std::string bottom = rule + std::to_string(rows_.size());
        if (bottomTitle)
            bottom += " " + *bottomTitle;
        lines.push_back(std::move(bottom));
    }

    // The argument takes precedence over the table's own footer, which needs this-> because the
    // parameter hides it. An empty text still counts as a footer; only an absent one falls
    // through.
    const std::optional<std::string>& footerText = footer ? footer : this->footer;
    if (footerText) {
        lines.push_back(boxed(*footerText));
        lines.push_back(rule);
    }
    return lines;
}

// Line breaks go between the lines and not after the last, so an output function has to end the
// text itself.
std::string FeskTable::render(bool hideCount, const std::optional<std::string>& bottomTitle,
                              const std::optional<std::string>& footer,
                              const SeparationTest& shouldBeSeparated) const {
    const auto lines = render_lines(hideCount, bottomTitle, footer, shouldBeSeparated);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += lines[i];
    }
    return text;
}

void FeskTable::print(bool hideCount, const std::optional<std::string>& bottomTitle,
                      const std::optional<std::string>& footer,
                      const SeparationTest& shouldBeSeparated) const {
    printLine(render(hideCount, bottomTitle, footer, shouldBeSeparated));
}

void FeskTable::crint(bool hideCount, const std::optional<std::string>& bottomTitle,
                      const std::optional<std::string>& footer,
                      const SeparationTest& shouldBeSeparated) const {
    Conso::crint(render(hideCount, bottomTitle, footer, shouldBeSeparated));
}

// The null result becomes an empty function, which render_lines reads as a request for no
// separators. Otherwise any difference between two neighbouring hints separates their rows.
FeskTable::SeparationTest FeskTable::separationTest(bool separated) {
    if (!separated)
        return nullptr;
    return
        [](const std::string& previous, const std::string& current) { return previous != current; };
}

std::string FeskTable::render_separated(bool separated, bool hideCount,
                                        const std::optional<std::string>& bottomTitle,
                                        const std::optional<std::string>& footer) const {
    return render(hideCount, bottomTitle, footer, separationTest(separated));
}

void FeskTable::print_separated(bool separated, bool hideCount,
                                const std::optional<std::string>& bottomTitle,
                                const std::optional<std::string>& footer) const {
    print(hideCount, bottomTitle, footer, separationTest(separated));
}

std::vector<std::string>
FeskTable::render_separated_lines(bool separated, bool hideCount,
                                  const std::optional<std::string>& bottomTitle,
                                  const std::optional<std::string>& footer) const {
    return render_lines(hideCount, bottomTitle, footer, separationTest(separated));
}

// Every line has exactly one text per column, with an empty one where a row lacks the entry. Texts
// are passed on without quoting or escaping, so a comma or line break within a cell is left to
// whoever writes the file.
std::vector<std::vector<std::string>> FeskTable::render_csvMatrix(bool includeHeader) const {
    std::vector<std::vector<std::string>> matrix;
    if (includeHeader) {
        std::vector<std::string> titles;
        for (const auto& column : columns_)
            titles.push_back(" " + column.header + " ");
        matrix.push_back(std::move(titles));
    }
    for (const auto& row : rows_) {
        std::vector<std::string> cells;
        for (std::size_t j = 0; j < columns_.size(); ++j)
            cells.push_back(j < row.entries.size() ? row.entries[j].cellString : std::string());
        matrix.push_back(std::move(cells));
    }
    return matrix;
}

namespace {

using Kind = FeskTable::CellContentSortKind;
using RowComparison = FeskTable::RowComparison;

// The pointer leads into the row and holds only as long as its entries are not changed.
const FeskTableCellContent* entryAt(const FeskTable::RowData& row, std::size_t column) {
    return column < row.entries.size() ? &row.entries[column] : nullptr;
}

template <class T>
std::optional<T> typedValue(const FeskTable::RowData& row, std::size_t column) {
    const auto* entry = entryAt(row, column);
    if (!entry)
        return std::nullopt;
    // The pointer form of any_cast yields null for an empty value or another type instead of
    // throwing. The type must match exactly: an integer cell gives nothing when a double is asked
    // for.
    if (const T* value = std::any_cast<T>(&entry->originalValue))
        return *value;
    return std::nullopt;
}

// A three-way typed comparison: values that don't qualify go last in both directions and tie
// with each other, so the order stays a strict weak ordering.
template <class T>
RowComparison typedComparison(std::size_t column, bool descending, RowComparison fallBack) {
    // The closure owns its fallback, so a finished chain does not depend on anything of its
    // builder.
    return [column, descending, fallBack = std::move(fallBack)](const FeskTable::RowData& l,
                                                                const FeskTable::RowData& r) {
        // NaN is unequal to everything and neither less nor greater, which would break the
        // ordering, so it is treated like a missing value.
        auto qualifying = [](const std::optional<T>& v) {
            if constexpr (std::is_floating_point_v<T>)
                return v.has_value() && !std::isnan(*v);
            else
                return v.has_value();
        };
        const auto a = typedValue<T>(l, column);
        const auto b = typedValue<T>(r, column);
        const bool qa = qualifying(a);
        const bool qb = qualifying(b);
        // Exactly one side has a usable value here and goes first. The direction is left out on
        // purpose of the rule that missing values come last even when descending.
        if (qa != qb)
            return qa;
        // With 3 on the left and 5 on the right, ascending gives true and descending gives false.
        // Equal values and two missing ones go on to the fallback.
        if (qa && *a != *b)
            return descending ? *b < *a : *a < *b;
        return fallBack(l, r);
    };
}

// A missing entry takes part as an empty text, so its place turns with the direction, unlike in
// the typed comparison where it stays last.
RowComparison textComparison(std::size_t column, bool descending, RowComparison fallBack) {
    return [column, descending, fallBack = std::move(fallBack)](const FeskTable::RowData& l,
                                                                const FeskTable::RowData& r) {
        const auto* a = entryAt(l, column);
        const auto* b = entryAt(r, column);
        const auto order = plat::unicode::localizedCaseInsensitiveCompare(
            a ? std::string_view(a->cellString) : std::string_view(),
            b ? std::string_view(b->cellString) : std::string_view());
        if (order < 0)
            return !descending;
        if (order > 0)
            return descending;
        return fallBack(l, r);
    };
}

} // namespace

RowComparison FeskTable::CellContentSortClosures::factory_string(std::size_t column,
                                                                 RowComparison fallBack) {
    return textComparison(column, false, std::move(fallBack));
}
RowComparison FeskTable::CellContentSortClosures::factory_string_desc(std::size_t column,
                                                                      RowComparison fallBack) {
    return textComparison(column, true, std::move(fallBack));
}
RowComparison FeskTable::CellContentSortClosures::factory_int(std::size_t column,
                                                              RowComparison fallBack) {
    return typedComparison<std::int64_t>(column, false, std::move(fallBack));
}
RowComparison FeskTable::CellContentSortClosures::factory_int_desc(std::size_t column,
                                                                   RowComparison fallBack) {
    return typedComparison<std::int64_t>(column, true, std::move(fallBack));
}
// Only cells whose original value is a double take part. The implicit cell conversions do not
// accept one, so it must come through the three-argument constructor or a cellContent() member.
RowComparison FeskTable::CellContentSortClosures::factory_double(std::size_t column,
                                                                 RowComparison fallBack) {
    return typedComparison<double>(column, false, std::move(fallBack));
}
RowComparison FeskTable::CellContentSortClosures::factory_double_desc(std::size_t column,
                                                                      RowComparison fallBack) {
    return typedComparison<double>(column, true, std::move(fallBack));
}
// Ascending puts false before true.
RowComparison FeskTable::CellContentSortClosures::factory_bool(std::size_t column,
                                                               RowComparison fallBack) {
    return typedComparison<bool>(column, false, std::move(fallBack));
}
RowComparison FeskTable::CellContentSortClosures::factory_bool_desc(std::size_t column,
                                                                    RowComparison fallBack) {
    return typedComparison<bool>(column, true, std::move(fallBack));
}

// Calls no row smaller than another, so all tie. It ends every chain built by factory and, under a
// stable sort, leaves tied rows in their existing order.
RowComparison FeskTable::CellContentSortClosures::unsorted() {
    return [](const RowData&, const RowData&) { return false; };
}

RowComparison
FeskTable::CellContentSortClosures::factory(const std::vector<SortCriterion>& criteria) {
    // The chain is built from the last criterion to the first, so the first ends up outermost and
    // decides first. For column 0 by string, then column 1 by int_desc, the integer comparison is
    // wrapped around unsorted and the string comparison around that. An empty list leaves the
    // order unchanged.
    RowComparison comparison = unsorted();
    for (auto it = criteria.rbegin(); it != criteria.rend(); ++it) {
        const std::size_t x = it->first;
        switch (it->second) {
        case Kind::string:
            comparison = factory_string(x, std::move(comparison));
            break;
        case Kind::string_desc:
            comparison = factory_string_desc(x, std::move(comparison));
            break;
        case Kind::int_:
            comparison = factory_int(x, std::move(comparison));
            break;
        case Kind::int_desc:
            comparison = factory_int_desc(x, std::move(comparison));
            break;
        case Kind::double_:
            comparison = factory_double(x, std::move(comparison));
            break;
        case Kind::double_desc:
            comparison = factory_double_desc(x, std::move(comparison));
            break;
        case Kind::bool_:
            comparison = factory_bool(x, std::move(comparison));
            break;
        case Kind::bool_desc:
            comparison = factory_bool_desc(x, std::move(comparison));
            break;
        }
    }
    return comparison;
}

// The new order also decides where separators fall and which row's hint the next addRow is
// compared with.
void FeskTable::sort(const RowComparison& comparison) {
    // A caller's comparison may be no strict weak order; this sort stays safe with any answer.
    stableSortBy(rows_, comparison);
}

void FeskTable::sort(const std::vector<SortCriterion>& criteria) {
    sort(CellContentSortClosures::factory(criteria));
}

// This and the longer forms below pass their pairs on in argument order, so x1 weighs most and
// later columns matter only on ties.
void FeskTable::sort(std::size_t x1, CellContentSortKind k1) {
    sort(std::vector<SortCriterion>{{x1, k1}});
}

void FeskTable::sort(std::size_t x1, CellContentSortKind k1, std::size_t x2,
                     CellContentSortKind k2) {
    sort(std::vector<SortCriterion>{{x1, k1}, {x2, k2}});
}

void FeskTable::sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
                     std::size_t x3, CellContentSortKind k3) {
    sort(std::vector<SortCriterion>{{x1, k1}, {x2, k2}, {x3, k3}});
}

void FeskTable::sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
                     std::size_t x3, CellContentSortKind k3, std::size_t x4,
                     CellContentSortKind k4) {
    sort(std::vector<SortCriterion>{{x1, k1}, {x2, k2}, {x3, k3}, {x4, k4}});
}

void FeskTable::sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
                     std::size_t x3, CellContentSortKind k3, std::size_t x4, CellContentSortKind k4,
                     std::size_t x5, CellContentSortKind k5) {
    sort(std::vector<SortCriterion>{{x1, k1}, {x2, k2}, {x3, k3}, {x4, k4}, {x5, k5}});
}

// Places are compared one by one, independently of each other. With the tracker {a, 1} and the
// values {a, 2}, the row shows the repetition text and 2, and the tracker becomes {a, 2}.
void FeskTable::addRow_avoidRepititions(const std::vector<std::string>& values,
                                        std::vector<std::string>& rowTracker,
                                        std::string_view repetitionString) {
    std::vector<CellContent> shown;
    shown.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i < rowTracker.size() && values[i] == rowTracker[i])
            shown.emplace_back(repetitionString);
        else
            shown.emplace_back(values[i]);
    }
    // No filler is passed, so a list of the wrong length is logged and repaired. A replaced cell
    // holds the repetition text as its original value too, so a later sort sees that text and not
    // the repeated value.
    addRow(std::move(shown));
    // The tracker receives the real values and not the shown ones; otherwise the third of three
    // equal values would be compared with the repetition text and shown in full again.
    rowTracker = values;
}

std::shared_ptr<FeskTable> makeFeskTable(const std::vector<std::string>& values,
                                         const std::string& title) {
    auto table = FeskTable::make(std::vector<std::string>{title});
    for (const auto& value : values)
        table->addRow(value);
    return table;
}

std::shared_ptr<FeskTable>
makeFeskTable(const std::map<std::string, std::vector<std::string>>& values,
              const std::string& keyTitle, const std::string& valueTitle,
              std::optional<std::string> header) {
    auto table = FeskTable::make(std::vector<std::string>{keyTitle, valueTitle}, std::move(header));
    // Pointers avoid copying keys and lists, and stay valid because the map is not changed
    // meanwhile.
    std::vector<const std::pair<const std::string, std::vector<std::string>>*> entries;
    for (const auto& entry : values)
        entries.push_back(&entry);
    // The map is ordered by the plain comparison of std::string, which can differ from the
    // canonical text order wanted here. Keys that compare equal canonically keep their map order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return plat::unicode::canonicalCompare(a->first, b->first) < 0;
    });
    for (const auto* entry : entries) {
        // The key "a" with the values "1" and "2" gives the rows (a, 1) and (empty, 2). As further
        // rows carry no key, sorting the table afterwards can part them from theirs.
        for (std::size_t i = 0; i < entry->second.size(); ++i)
            table->addRow(i == 0 ? entry->first : std::string(), entry->second[i]);
    }
    return table;
}

std::shared_ptr<FeskTable>
makeFeskTable(const std::unordered_map<std::string, std::vector<std::string>>& values,
              const std::string& keyTitle, const std::string& valueTitle,
              std::optional<std::string> header) {
    // The copy into an ordered map makes the result repeatable: hash order is unspecified, and the
    // stable sort would otherwise keep it for keys that tie.
    return makeFeskTable(
        std::map<std::string, std::vector<std::string>>(values.begin(), values.end()), keyTitle,
        valueTitle, std::move(header));
}

} // namespace tz
