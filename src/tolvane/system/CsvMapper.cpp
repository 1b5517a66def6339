/*
 * Builds CSV text in two passes. stringFrom has mapCsvMatrix run each cell through quotedCell into
 * a copy, then joins the copy with delimiters and line feeds. Quoting comes first, since after
 * joining a delimiter inside a cell looks like one between cells.
 */
#include "tolvane/system/CsvMapper.hpp"

namespace tz {

std::string CsvMapper::quotedCell(std::string_view cell, std::string_view delimiter) {
    // With the delimiter "," the cell a"b becomes "a""b", while a b stays as it is.
    const bool needsQuotes = cell.find('"') != std::string_view::npos ||
                             cell.find(delimiter) != std::string_view::npos ||
                             cell.find('\r') != std::string_view::npos ||
                             cell.find('\n') != std::string_view::npos;
    if (!needsQuotes)
        return std::string(cell);
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

CsvMapper::Matrix CsvMapper::mapCsvMatrix(const Matrix& matrix) const {
    Matrix mapped;
    mapped.reserve(matrix.size());
    for (const auto& row : matrix) {
        auto& out = mapped.emplace_back();
        out.reserve(row.size());
        for (const auto& cell : row)
            out.push_back(quotedCell(cell, delimiter));
    }
    return mapped;
}

std::string CsvMapper::stringFrom(const Matrix& matrix) const {
    std::string text;
    bool firstRow = true;
    for (const auto& row : mapCsvMatrix(matrix)) {
        // A flag, not text.empty(), since a first row without cells adds no text and still needs a
        // line feed after it.
        if (!firstRow)
            text += '\n';
        firstRow = false;
        if (row.size() == 1 && row[0].empty()) {
            text += CsvDoubleQuoteSignString;
            continue;
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += delimiter;
            text += row[i];
        }
    }
    return text;
}

} // namespace tz
