#pragma once
// A boxed text table for the console: columns, rows of cells, rendering, sorting and builders.
//
// Widths count user-perceived characters, so an emoji sequence is one character whatever a
// terminal makes of it. A row of the wrong length is never refused: it is logged and repaired
// (filled with the filler or "_", or cut to the columns), so the table stays rectangular.
// Rows that lack an entry (a column added after them) show and sort that entry as empty.

#include "tolvane/console/ConsoleColor.hpp"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tz {

enum class FeskTableColumnAlignment { left = 0, center = 1, right = 2 };

// One cell: its text, its width in characters, its own alignment (absent: the column's) and
// the value it was made from (empty: none), which the typed sorts read.
struct FeskTableCellContent {
    std::string cellString;
    std::int64_t contentWidth = 0;
    std::optional<FeskTableColumnAlignment> alignment;
    std::any originalValue;

    FeskTableCellContent(std::string_view cellString,
                         std::optional<FeskTableColumnAlignment> alignment, std::any originalValue);

    // The conversions of the values a row takes. A slice is copied: the cell owns its text.
    FeskTableCellContent(const std::string& value);
    FeskTableCellContent(std::string_view value);
    FeskTableCellContent(const char* value);
    template <std::signed_integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) FeskTableCellContent(I value)
        : FeskTableCellContent(fromInteger(static_cast<std::int64_t>(value))) {}
    template <std::same_as<bool> B>
    FeskTableCellContent(B value)
        : FeskTableCellContent(fromBool(value)) {}
    // Any type of the caller's with a cellContent() member.
    template <class T>
    requires requires(const T& v) {
        { v.cellContent() } -> std::same_as<FeskTableCellContent>;
    }
    FeskTableCellContent(const T& value)
        : FeskTableCellContent(value.cellContent()) {}

private:
    static FeskTableCellContent fromInteger(std::int64_t value);
    static FeskTableCellContent fromBool(bool value);
};

// Everything that can be put into a row.
template <class T>
concept FeskTableCellContentConvertible = std::is_convertible_v<const T&, FeskTableCellContent>;

template <FeskTableCellContentConvertible T>
FeskTableCellContent cellContent(const T& value) {
    return FeskTableCellContent(value);
}

class FeskTable final {
public:
    using ColumnAlignment = FeskTableColumnAlignment;
    using CellContent = FeskTableCellContent;

    struct Column {
        std::string header;
        ColumnAlignment align = ColumnAlignment::left;

        Column(std::string header, ColumnAlignment align)
            : header(std::move(header))
            , align(align) {}
        // A bare constant is a left-aligned title.
        Column(const char* header)
            : header(header) {}
        template <class C>
        requires(std::same_as<C, char> || std::same_as<C, char32_t>) Column(C character)
            : header(fromCharacter(static_cast<char32_t>(character))) {}

        friend bool operator==(const Column&, const Column&) = default;

    private:
        static std::string fromCharacter(char32_t character);
    };

    struct RowData {
        std::vector<CellContent> entries;
        std::optional<std::string> separatorHint;
        std::optional<ConsoleColor> rowColor;

        RowData(std::vector<CellContent> entries, std::optional<std::string> separatorHint,
                std::optional<ConsoleColor> rowColor)
            : entries(std::move(entries))
            , separatorHint(std::move(separatorHint))
            , rowColor(rowColor) {}

        // The cell texts joined by ",".
        std::string description_debug() const;
    };

    // Whether a separator line goes between the previous row's hint and this row's.
    using SeparationTest = std::function<bool(const std::string&, const std::string&)>;

    FeskTable(std::vector<Column> columns, std::optional<std::string> header = std::nullopt,
              std::optional<std::string> footer = std::nullopt);
    FeskTable(std::initializer_list<Column> columns,
              std::optional<std::string> header = std::nullopt,
              std::optional<std::string> footer = std::nullopt);
    // Every title a left-aligned column.
    FeskTable(const std::vector<std::string>& titles,
              std::optional<std::string> header = std::nullopt,
              std::optional<std::string> footer = std::nullopt);

    static std::shared_ptr<FeskTable> make(std::vector<Column> columns,
                                           std::optional<std::string> header = std::nullopt,
                                           std::optional<std::string> footer = std::nullopt);
    static std::shared_ptr<FeskTable> make(std::initializer_list<Column> columns,
                                           std::optional<std::string> header = std::nullopt,
                                           std::optional<std::string> footer = std::nullopt);
    static std::shared_ptr<FeskTable> make(const std::vector<std::string>& titles,
                                           std::optional<std::string> header = std::nullopt,
                                           std::optional<std::string> footer = std::nullopt);

    std::string noEntriesText = "<no entries>";
    std::string columnFence = "|";
    std::string rowFence = "-";
    std::string cornerFence = "+";
    std::optional<std::string> header;
    std::optional<std::string> footer;

    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<RowData>& rows() const { return rows_; }
    bool isEmpty() const { return rows_.empty(); }
    // The greater of the title's character count and the widest cell of the column.
    std::int64_t columnWidth(std::size_t x) const;

    void addColumn(Column column);
    void addColumns(const std::vector<Column>& columns);

    // The values as separate arguments, without filler, hint or colour.
    template <FeskTableCellContentConvertible... Values>
    requires(sizeof...(Values) > 0) void addRow(const Values&... values) {
        addRow(std::vector<CellContent>{CellContent(values)...});
    }
    void addRow(std::vector<CellContent> values, std::optional<std::string> filler = std::nullopt,
                std::optional<std::string> separatorHint = std::nullopt,
                std::optional<ConsoleColor> rowColor = std::nullopt);
    template <FeskTableCellContentConvertible T>
    requires(!std::same_as<T, CellContent>) void addRow(
        const std::vector<T>& values, std::optional<std::string> filler = std::nullopt,
        std::optional<std::string> separatorHint = std::nullopt,
        std::optional<ConsoleColor> rowColor = std::nullopt) {
        std::vector<CellContent> cells;
        cells.reserve(values.size());
        for (const auto& value : values)
            cells.emplace_back(value);
        addRow(std::move(cells), std::move(filler), std::move(separatorHint), rowColor);
    }

    void setAlignmentOfColumn(std::size_t index, ColumnAlignment alignment);

    // Rendering: boxed lines; the other forms join, print or hand them to the console printer.
    std::vector<std::string>
    render_lines(bool hideCount = false,
                 const std::optional<std::string>& bottomTitle = std::nullopt,
                 const std::optional<std::string>& footer = std::nullopt,
                 const SeparationTest& shouldBeSeparated = nullptr) const;
    std::string render(bool hideCount = false,
                       const std::optional<std::string>& bottomTitle = std::nullopt,
                       const std::optional<std::string>& footer = std::nullopt,
                       const SeparationTest& shouldBeSeparated = nullptr) const;
    void print(bool hideCount = false, const std::optional<std::string>& bottomTitle = std::nullopt,
               const std::optional<std::string>& footer = std::nullopt,
               const SeparationTest& shouldBeSeparated = nullptr) const;
    void crint(bool hideCount = false, const std::optional<std::string>& bottomTitle = std::nullopt,
               const std::optional<std::string>& footer = std::nullopt,
               const SeparationTest& shouldBeSeparated = nullptr) const;
    // With separated true a separator line goes wherever the hints of two rows differ.
    std::string render_separated(bool separated, bool hideCount = false,
                                 const std::optional<std::string>& bottomTitle = std::nullopt,
                                 const std::optional<std::string>& footer = std::nullopt) const;
    void print_separated(bool separated, bool hideCount = false,
                         const std::optional<std::string>& bottomTitle = std::nullopt,
                         const std::optional<std::string>& footer = std::nullopt) const;
    std::vector<std::string>
    render_separated_lines(bool separated, bool hideCount = false,
                           const std::optional<std::string>& bottomTitle = std::nullopt,
                           const std::optional<std::string>& footer = std::nullopt) const;
    // The cell texts unfilled, with the titles (a blank either side) first when asked.
    std::vector<std::vector<std::string>> render_csvMatrix(bool includeHeader) const;

    // Sorting. The typed kinds read the cells' original values; a value that is absent, of
    // another type or not a number sorts after all others, in either direction.
    enum class CellContentSortKind {
        string = 0,
        string_desc = 1,
        int_ = 2,
        int_desc = 3,
        double_ = 4,
        double_desc = 5,
        bool_ = 6,
        bool_desc = 7,
    };
    // Whether the left row comes before the right one.
    using RowComparison = std::function<bool(const RowData&, const RowData&)>;
    using SortCriterion = std::pair<std::size_t, CellContentSortKind>;

    struct CellContentSortClosures {
        CellContentSortClosures() = delete;
        // By the first criterion, on a tie by the next, and so on.
        static RowComparison factory(const std::vector<SortCriterion>& criteria);
        static RowComparison factory_string(std::size_t column, RowComparison fallBack);
        static RowComparison factory_string_desc(std::size_t column, RowComparison fallBack);
        static RowComparison factory_int(std::size_t column, RowComparison fallBack);
        static RowComparison factory_int_desc(std::size_t column, RowComparison fallBack);
        static RowComparison factory_double(std::size_t column, RowComparison fallBack);
        static RowComparison factory_double_desc(std::size_t column, RowComparison fallBack);
        static RowComparison factory_bool(std::size_t column, RowComparison fallBack);
        static RowComparison factory_bool_desc(std::size_t column, RowComparison fallBack);
        static RowComparison unsorted();
    };

    // All sorts are stable.
    void sort(const RowComparison& comparison);
    void sort(const std::vector<SortCriterion>& criteria);
    void sort(std::size_t x1, CellContentSortKind k1);
    void sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2);
    void sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
              std::size_t x3, CellContentSortKind k3);
    void sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
              std::size_t x3, CellContentSortKind k3, std::size_t x4, CellContentSortKind k4);
    void sort(std::size_t x1, CellContentSortKind k1, std::size_t x2, CellContentSortKind k2,
              std::size_t x3, CellContentSortKind k3, std::size_t x4, CellContentSortKind k4,
              std::size_t x5, CellContentSortKind k5);

    // Adds values, showing repetitionString wherever a value equals the tracker's entry at its
    // place; the tracker then holds the values. A tracker shorter than the values repeats
    // nothing past its end.
    void addRow_avoidRepititions(const std::vector<std::string>& values,
                                 std::vector<std::string>& rowTracker,
                                 std::string_view repetitionString);

private:
    static SeparationTest separationTest(bool separated);
    // The line of one row.
    std::string _rowString(std::size_t index, const std::vector<std::int64_t>& maxWidths) const;

    std::vector<Column> columns_;
    std::vector<RowData> rows_;
};

// A one-column table of the values, in order.
std::shared_ptr<FeskTable> makeFeskTable(const std::vector<std::string>& values,
                                         const std::string& title);
// A row of the key and its first value, then a row of an empty key and each further value;
// keys in ascending text order, keys without values left out.
std::shared_ptr<FeskTable>
makeFeskTable(const std::map<std::string, std::vector<std::string>>& values,
              const std::string& keyTitle, const std::string& valueTitle,
              std::optional<std::string> header = std::nullopt);
std::shared_ptr<FeskTable>
makeFeskTable(const std::unordered_map<std::string, std::vector<std::string>>& values,
              const std::string& keyTitle, const std::string& valueTitle,
              std::optional<std::string> header = std::nullopt);

} // namespace tz
