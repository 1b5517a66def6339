#include "tolvane/console/FeskTable.hpp"

#include "tolvane/console/Conso.hpp"
#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/StringConsoleColor.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <string>

namespace tz {

namespace {

const plat::Logger& lok() {
    static const plat::Logger logger = tolvaneLogger("FeskTable");
    return logger;
}

// The value list of a row as the caller passed it, for the log.
std::string describeValues(const std::vector<FeskTableCellContent>& values) {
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

FeskTableCellContent::FeskTableCellContent(std::string_view cellString,
                                           std::optional<FeskTableColumnAlignment> alignment,
                                           std::any originalValue)
    : cellString(cellString)
    , contentWidth(static_cast<std::int64_t>(plat::unicode::characterCount(cellString)))
    , alignment(alignment)
    , originalValue(std::move(originalValue)) {}

FeskTableCellContent::FeskTableCellContent(const std::string& value)
    : FeskTableCellContent(value, std::nullopt, value) {}

FeskTableCellContent::FeskTableCellContent(std::string_view value)
    : FeskTableCellContent(value, std::nullopt, std::string(value)) {}

FeskTableCellContent::FeskTableCellContent(const char* value)
    : FeskTableCellContent(std::string(value)) {}

FeskTableCellContent FeskTableCellContent::fromInteger(std::int64_t value) {
    return FeskTableCellContent(std::to_string(value), std::nullopt, value);
}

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

void FeskTable::addColumn(Column column) {
    columns_.push_back(std::move(column));
}

void FeskTable::addColumns(const std::vector<Column>& columns) {
    columns_.insert(columns_.end(), columns.begin(), columns.end());
}

void FeskTable::addRow(std::vector<CellContent> values, std::optional<std::string> filler,
                       std::optional<std::string> separatorHint,
                       std::optional<ConsoleColor> rowColor) {
    const std::string description =
        rows_.empty() ? std::string() : describeValues(values); // only the hint check reads it
    const auto n = static_cast<std::int64_t>(values.size());
    const auto m = static_cast<std::int64_t>(columns_.size());
    if (n == m || (n < m && filler)) {
        for (std::int64_t i = n; i < m; ++i)
            values.emplace_back(*filler);
    } else {
        lok().error("📮📮📮 Error: %ld row values VS. %ld columns in table.", n, m);
        if (n < m)
            for (std::int64_t i = n; i < m; ++i)
                values.emplace_back("_");
        else
            values.resize(columns_.size(), CellContent("_"));
    }

    const bool hasHint = separatorHint.has_value();
    std::optional<bool> previousHadHint;
    if (!rows_.empty())
        previousHadHint = rows_.back().separatorHint.has_value();
    rows_.emplace_back(std::move(values), std::move(separatorHint), rowColor);

    if (previousHadHint && !*previousHadHint && hasHint)
        lok().error(
            "📮📮📮 Error: Row with values %s has a separator hint, but the previous one hasn't.",
            description);
    else if (previousHadHint && *previousHadHint && !hasHint)
        lok().error(
            "📮📮📮 Error: Row with values %s has no separator hint, but the previous one has.",
            description);
}

void FeskTable::setAlignmentOfColumn(std::size_t index, ColumnAlignment alignment) {
    if (index >= columns_.size())
        fatal("FeskTable: column " + std::to_string(index) + " is outside the " +
              std::to_string(columns_.size()) + " columns");
    columns_[index].align = alignment;
}

namespace {

std::string repeated(std::string_view piece, std::int64_t count) {
    std::string text;
    for (std::int64_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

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
    return repeated(padCharacter, p / 2) + std::string(text) + repeated(padCharacter, p - p / 2);
}

} // namespace

std::string FeskTable::_rowString(std::size_t index,
                                  const std::vector<std::int64_t>& maxWidths) const {
    const RowData& row = rows_[index];
    std::string line = columnFence;
    // Every column gets a cell; an entry the row lacks shows empty.
    for (std::size_t j = 0; j < maxWidths.size(); ++j) {
        if (j > 0)
            line += columnFence;
        const CellContent* entry = j < row.entries.size() ? &row.entries[j] : nullptr;
        const ColumnAlignment align = entry && entry->alignment ? *entry->alignment
                                      : j < columns_.size()     ? columns_[j].align
                                                                : ColumnAlignment::left;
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

std::vector<std::string> FeskTable::render_lines(bool hideCount,
                                                 const std::optional<std::string>& bottomTitle,
                                                 const std::optional<std::string>& footer,
                                                 const SeparationTest& shouldBeSeparated) const {
    std::vector<std::int64_t> widths;
    widths.reserve(columns_.size());
    std::int64_t tableWidth = 1;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        widths.push_back(columnWidth(i));
        tableWidth += widths.back() + 3;
    }

    const std::string rule =
        cornerFence + repeated(rowFence, std::max<std::int64_t>(tableWidth - 2, 0)) + cornerFence;
    const std::int64_t ruleCharacters = characters(rule);
    auto boxed = [&](const std::string& text) {
        const std::int64_t p = ruleCharacters - 4 - characters(text);
        return columnFence + " " + text + repeated(" ", p) + " " + columnFence;
    };

    std::string titleLine = columnFence;
    std::string separator = columnFence;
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

    if (rows_.empty()) {
        const std::int64_t p = tableWidth - 2 - characters(noEntriesText);
        lines.push_back(columnFence + repeated(" ", p / 2) + noEntriesText +
                        repeated(" ", p - p / 2) + columnFence);
        lines.push_back(rule);
        return lines;
    }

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
        std::string bottom = rule + std::to_string(rows_.size());
        if (bottomTitle)
            bottom += " " + *bottomTitle;
        lines.push_back(std::move(bottom));
    }

    const std::optional<std::string>& footerText = footer ? footer : this->footer;
    if (footerText) {
        lines.push_back(boxed(*footerText));
        lines.push_back(rule);
    }
    return lines;
}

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

} // namespace tz
