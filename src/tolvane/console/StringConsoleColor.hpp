#pragma once
// Texts wrapped in colour escapes: cc(text, color) is ESC "[0;" + raw value + "m" + text +
// ESC "[0m"; with modifiers the reset parameter gives way to the modifiers' parameters, always
// in the order bold, blinking, inversed, underscored.

#include "tolvane/console/ConsoleColor.hpp"
#include "tolvane/console/ConsoleModifier.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tz {

std::string cc(std::string_view text, ConsoleColor color);
std::string cc(std::string_view text, std::optional<ConsoleColor> color);
std::string cc(std::string_view text, ConsoleColor color, bool when);
std::string cc(std::string_view text, ConsoleColor color, ConsoleModifier modifiers);

} // namespace tz
