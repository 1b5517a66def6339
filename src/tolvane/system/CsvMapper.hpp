#pragma once
// A matrix of texts as one CSV text: a cell holding a double quote, the delimiter, a carriage
// return or a line feed is put between double quotes with its own quotes doubled; any other cell
// stands as it is. Rows are joined with a line feed, no line feed after the last row. A row whose
// only cell is empty is written as two double quotes, so that a reader keeps the row.

#include <string>
#include <string_view>
#include <vector>

namespace tz {

class CsvMapper final {
public:
    using Matrix = std::vector<std::vector<std::string>>;

    const std::string CsvQuoteSignString = "\"";
    const std::string CsvDoubleQuoteSignString = "\"\"";
    const char32_t CsvQuoteSignScalar = U'\u0022';
    std::string delimiter;

    explicit CsvMapper(std::string delimiter)
        : delimiter(std::move(delimiter)) {}

    Matrix mapCsvMatrix(const Matrix& matrix) const;
    std::string stringFrom(const Matrix& matrix) const;

    // The quoted form of one cell for a delimiter.
    static std::string quotedCell(std::string_view cell, std::string_view delimiter);
};

} // namespace tz
