/*
 * Finds a colour's code by its position in a table, and the colour for a code by searching all
 * colours.
 */
#include "tolvane/console/ConsoleColor.hpp"

namespace tz {

std::string_view rawValue(ConsoleColor color) {
    // The order must match the enumerators; at() throws for a value cast from outside their range.
    static constexpr std::array<std::string_view, 16> raw = {
        "30", "31", "32", "33", "34", "35", "36", "37",
        "90", "91", "92", "93", "94", "95", "96", "97",
    };
    return raw.at(static_cast<std::size_t>(color));
}

std::optional<ConsoleColor> consoleColorFromRawValue(std::string_view raw) {
    for (const ConsoleColor color : ConsoleColors::all)
        if (rawValue(color) == raw)
            return color;
    return std::nullopt;
}

} // namespace tz
