#pragma once
// The sixteen terminal colours; the raw value is the colour parameter of the ANSI
// select-graphic-rendition sequence.

#include <array>
#include <optional>
#include <string_view>

namespace tz {

enum class ConsoleColor {
    black,
    red,
    green,
    brown,
    blue,
    purple,
    cyan,
    lightGray,
    darkGray,
    lightRed,
    lightGreen,
    yellow,
    lightBlue,
    lightPurple,
    lightCyan,
    white,
};

// "30" ... "37", "90" ... "97".
std::string_view rawValue(ConsoleColor color);
// Exactly one of the sixteen raw values; nothing otherwise.
std::optional<ConsoleColor> consoleColorFromRawValue(std::string_view raw);

struct ConsoleColors {
    static constexpr std::array<ConsoleColor, 16> all = {
        ConsoleColor::black,     ConsoleColor::red,         ConsoleColor::green,
        ConsoleColor::brown,     ConsoleColor::blue,        ConsoleColor::purple,
        ConsoleColor::cyan,      ConsoleColor::lightGray,   ConsoleColor::darkGray,
        ConsoleColor::lightRed,  ConsoleColor::lightGreen,  ConsoleColor::yellow,
        ConsoleColor::lightBlue, ConsoleColor::lightPurple, ConsoleColor::lightCyan,
        ConsoleColor::white,
    };
    static constexpr std::string_view ESCAPE = "\x1b[";
    static constexpr std::string_view RESET = "\x1b[0m";
};

} // namespace tz
