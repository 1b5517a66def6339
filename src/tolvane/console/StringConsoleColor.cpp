/*
 * Builds strings that carry their own colour and reset codes, with optional, conditional and
 * modified variants, so they can be joined with plain text.
 */
#include "tolvane/console/StringConsoleColor.hpp"

namespace tz {

std::string cc(std::string_view text, ConsoleColor color) {
    std::string out(ConsoleColors::ESCAPE);
    out += "0;";
    out += rawValue(color);
    out += "m";
    out += text;
    out += ConsoleColors::RESET;
    return out;
}

// Without a color the text comes back bare, with no reset code either.
std::string cc(std::string_view text, std::optional<ConsoleColor> color) {
    return color ? cc(text, *color) : std::string(text);
}

std::string cc(std::string_view text, ConsoleColor color, bool when) {
    return when ? cc(text, color) : std::string(text);
}

std::string cc(std::string_view text, ConsoleColor color, ConsoleModifier modifiers) {
    // Bold with underscored puts "1;4;" before the color. With no modifiers there is no "0;"
    // either, so attributes already in force stay on.
    std::string out(ConsoleColors::ESCAPE);
    if (modifiers.contains(ConsoleModifier::bold))
        out += "1;";
    if (modifiers.contains(ConsoleModifier::blinking))
        out += "5;";
    if (modifiers.contains(ConsoleModifier::inversed))
        out += "7;";
    if (modifiers.contains(ConsoleModifier::underscored))
        out += "4;";
    out += rawValue(color);
    out += "m";
    out += text;
    out += ConsoleColors::RESET;
    return out;
}

} // namespace tz
