/*
 * Formats a title with a count and prints lines joined into one text.
 */
#include "tolvane/values/SequenceRendering.hpp"

namespace tz {

std::string renderTitleLine(const std::string& title, std::size_t count) {
    return title + " (count=" + std::to_string(count) + "):";
}

void printLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += lines[i];
    }
    // Runs for an empty list too, with an empty text.
    printLine(joined);
}

} // namespace tz
