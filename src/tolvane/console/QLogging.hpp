#pragma once
// Three interchangeable console loggers with one interface (QLoggingProtocol):
// - QLogging prints plain text ("Error:" + text, "Severe:" + text, "Warning:" + text);
// - qlog wraps each line in the RGB escapes of a colour-enabled debugger console:
//   ESC "[" + "fg255,0,0;" + text + ESC "[;";
// - qansilog wraps it in ANSI terminal colours: ESC "[" + "0;31m" + text + ESC "[0m".
// The colour codes are kept as they have always been written, oddities included: in qlog the
// light and plain forms of red, green, blue, purple and cyan share one code, and lightGray is
// "fgb0,b0,b0;".

#include "tolvane/console/ConsolePrint.hpp"

#include <concepts>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

template <class L>
concept QLoggingProtocol = requires(const std::string& text, const std::optional<std::string>& o,
                                    const std::exception& e, const std::exception* p) {
    L::red(text);
    L::green(text);
    L::blue(text);
    L::lightRed(text);
    L::lightGreen(text);
    L::lightBlue(text);
    L::yellow(text);
    L::purple(text);
    L::lightPurple(text);
    L::brown(text);
    L::cyan(text);
    L::lightCyan(text);
    L::darkGray(text);
    L::lightGray(text);
    L::error(text);
    L::error(o, e);
    L::severe(text);
    L::warning(text);
    { L::iferror(o, p) } -> std::same_as<bool>;
    L::testOutput();
};

namespace detail {
// The escape forms; an empty code prints the text alone.
void printPlain(std::string_view code, std::string_view text);
void printRgb(std::string_view code, std::string_view text);
void printAnsi(std::string_view code, std::string_view text);
} // namespace detail

#define TZ_QLOG_COLOUR(name, print, code)                                                          \
    template <class T>                                                                             \
    static void name(const T& value) {                                                             \
        print(code, consoleDescription(value));                                                    \
    }

struct QLogging {
    QLogging() = delete;
    TZ_QLOG_COLOUR(red, detail::printPlain, "")
    TZ_QLOG_COLOUR(green, detail::printPlain, "")
    TZ_QLOG_COLOUR(blue, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightRed, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightGreen, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightBlue, detail::printPlain, "")
    TZ_QLOG_COLOUR(yellow, detail::printPlain, "")
    TZ_QLOG_COLOUR(purple, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightPurple, detail::printPlain, "")
    TZ_QLOG_COLOUR(brown, detail::printPlain, "")
    TZ_QLOG_COLOUR(cyan, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightCyan, detail::printPlain, "")
    TZ_QLOG_COLOUR(darkGray, detail::printPlain, "")
    TZ_QLOG_COLOUR(lightGray, detail::printPlain, "")
    static void error(std::string_view text);
    // The text when present, else the error's textual form; never both.
    static void error(const std::optional<std::string>& text, const std::exception& error);
    static void severe(std::string_view text);
    static void warning(std::string_view text);
    // Does what error(text, error) does when there is an error; true then.
    static bool iferror(const std::optional<std::string>& text, const std::exception* error);
    static void testOutput();
};

struct qlog {
    qlog() = delete;
    TZ_QLOG_COLOUR(red, detail::printRgb, "fg255,0,0;")
    TZ_QLOG_COLOUR(green, detail::printRgb, "fg0,255,0;")
    TZ_QLOG_COLOUR(blue, detail::printRgb, "fg0,0,255;")
    TZ_QLOG_COLOUR(lightRed, detail::printRgb, "fg255,0,0;")
    TZ_QLOG_COLOUR(lightGreen, detail::printRgb, "fg0,255,0;")
    TZ_QLOG_COLOUR(lightBlue, detail::printRgb, "fg0,0,255;")
    TZ_QLOG_COLOUR(yellow, detail::printRgb, "fg255,255,0;")
    TZ_QLOG_COLOUR(purple, detail::printRgb, "fg255,0,255;")
    TZ_QLOG_COLOUR(lightPurple, detail::printRgb, "fg255,0,255;")
    TZ_QLOG_COLOUR(brown, detail::printRgb, "fg139,69,19;")
    TZ_QLOG_COLOUR(cyan, detail::printRgb, "fg0,255,255;")
    TZ_QLOG_COLOUR(lightCyan, detail::printRgb, "fg0,255,255;")
    TZ_QLOG_COLOUR(darkGray, detail::printRgb, "fg40,40,40;")
    TZ_QLOG_COLOUR(lightGray, detail::printRgb, "fgb0,b0,b0;")
    static void error(std::string_view text);
    // In red: text + ":" (or "Error:") followed directly by the error's textual form.
    static void error(const std::optional<std::string>& text, const std::exception& error);
    static void severe(std::string_view text);
    static void warning(std::string_view text);
    static bool iferror(const std::optional<std::string>& text, const std::exception* error);
    static void testOutput();
};

struct qansilog {
    qansilog() = delete;
    TZ_QLOG_COLOUR(red, detail::printAnsi, "0;31m")
    TZ_QLOG_COLOUR(green, detail::printAnsi, "0;32m")
    TZ_QLOG_COLOUR(blue, detail::printAnsi, "0;34m")
    TZ_QLOG_COLOUR(lightRed, detail::printAnsi, "1;31m")
    TZ_QLOG_COLOUR(lightGreen, detail::printAnsi, "1;32m")
    TZ_QLOG_COLOUR(lightBlue, detail::printAnsi, "1;34m")
    TZ_QLOG_COLOUR(yellow, detail::printAnsi, "1;33m")
    TZ_QLOG_COLOUR(purple, detail::printAnsi, "0;35m")
    TZ_QLOG_COLOUR(lightPurple, detail::printAnsi, "1;35m")
    TZ_QLOG_COLOUR(brown, detail::printAnsi, "0;33m")
    TZ_QLOG_COLOUR(cyan, detail::printAnsi, "0;36m")
    TZ_QLOG_COLOUR(lightCyan, detail::printAnsi, "1;36m")
    TZ_QLOG_COLOUR(darkGray, detail::printAnsi, "1;30m")
    TZ_QLOG_COLOUR(lightGray, detail::printAnsi, "0;37m")
    static void error(std::string_view text);
    static void error(const std::optional<std::string>& text, const std::exception& error);
    static void severe(std::string_view text);
    static void warning(std::string_view text);
    static bool iferror(const std::optional<std::string>& text, const std::exception* error);
    static void testOutput();
};

#undef TZ_QLOG_COLOUR

static_assert(QLoggingProtocol<QLogging>);
static_assert(QLoggingProtocol<qlog>);
static_assert(QLoggingProtocol<qansilog>);

} // namespace tz
