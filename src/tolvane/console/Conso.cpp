/*
 * Builds each console line as one complete string before handing it to printLine, so concurrent
 * prints cannot split it.
 */
#include "tolvane/console/Conso.hpp"

#include "tolvane/system/Error.hpp"

namespace tz {

namespace detail {

std::string joinedItems(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An empty item still gets its blank: "a", "" and "b" give two blanks between a and b.
        if (i > 0)
            line += ' ';
        line += items[i];
    }
    return line;
}

void printErrorLine(std::string_view text, const std::exception& error) {
    printLine("📮 " + std::string(text) + ": " + properDescription(error));
}

} // namespace detail

void Conso::warning(std::string_view text) {
    printLine("☢️ Warning: " + std::string(text));
}

} // namespace tz
