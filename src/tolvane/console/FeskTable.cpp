#include "tolvane/console/FeskTable.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/runtime/Unicode.hpp"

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

} // namespace tz
