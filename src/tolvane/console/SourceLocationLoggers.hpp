#pragma once
// Development lines that name where they were written, on standard output:
//   qflow      "🍇🍇🍇" + base name + "." + function + " Line:" + line + " " + "[MT]"? + ": text"?
//   qnsflow    the same line through the system log
//   qlinelog   "🔀" + "MT"? + " \"" + file name + "\"@" + line + ": " + function + ": " + text
//   qfilelog   "🔀" + "MT"? + " " + base name + "@" + line + ": " + text
//   qdebuglog  as qfilelog, when its switch is on
//   dmprint    "🔀" + "MT"? + " " + text, when its switch is on
// The base name drops the folders and the extension, the file name only the folders; the
// marks appear on the main thread. Each takes the caller's place by default, or explicit
// file, function and line; columns are accepted and unused.

#include <concepts>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace tz {

namespace detail {
std::string flowLine(std::string_view text, std::string_view file, std::string_view function,
                     std::uint32_t line);
void printFlow(std::string_view text, std::string_view file, std::string_view function,
               std::uint32_t line);
void printFileLog(std::string_view text, std::string_view file, std::uint32_t line);
} // namespace detail

void qflow(std::string_view text, std::string_view file, std::string_view function,
           std::uint32_t line, std::uint32_t column = 0);
void qflow(std::string_view text, std::source_location where = std::source_location::current());

// Only a real bool switches, so that a text never lands in the switch.
template <std::same_as<bool> Switch>
void qflow(Switch enabled, std::string_view text, std::string_view file, std::string_view function,
           std::uint32_t line, std::uint32_t column = 0) {
    if (enabled)
        qflow(text, file, function, line, column);
}
template <std::same_as<bool> Switch>
void qflow(Switch enabled, std::string_view text,
           std::source_location where = std::source_location::current()) {
    if (enabled)
        detail::printFlow(text, where.file_name(), where.function_name(), where.line());
}

void qnsflow(std::string_view text, std::string_view file, std::string_view function,
             std::uint32_t line, std::uint32_t column = 0);
void qnsflow(std::string_view text, std::source_location where = std::source_location::current());

void qlinelog(std::string_view text, std::string_view file, std::string_view function,
              std::uint32_t line, std::uint32_t column = 0);
void qlinelog(std::string_view text, std::source_location where = std::source_location::current());

void qfilelog(std::string_view text, std::string_view file, std::uint32_t line);
void qfilelog(std::string_view text, std::source_location where = std::source_location::current());

template <std::same_as<bool> Switch>
void qdebuglog(Switch enabled, std::string_view text, std::string_view file, std::uint32_t line) {
    if (enabled)
        detail::printFileLog(text, file, line);
}
template <std::same_as<bool> Switch>
void qdebuglog(Switch enabled, std::string_view text,
               std::source_location where = std::source_location::current()) {
    if (enabled)
        detail::printFileLog(text, where.file_name(), where.line());
}

void dmprint(bool enabled, std::string_view text);

// Callers pass their own source path; it comes back unchanged.
inline std::string qCurrentFilename(std::string_view file) {
    return std::string(file);
}

} // namespace tz
