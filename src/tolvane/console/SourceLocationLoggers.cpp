/*
 * Builds one-line development messages that carry a source place and sends them to printLine or to
 * the system log. The overloads taking a std::source_location unpack it into file, function and
 * line, then use the same formatting as those given these values directly. qflow and qnsflow both
 * go through flowLine, so only the sink differs between them. No state is kept: the main-thread
 * mark is asked for while the line is built, so it tells which thread did the logging.
 */
#include "tolvane/console/SourceLocationLoggers.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/dispatch/MainThread.hpp"
#include "platform/foundation/NSLog.hpp"

namespace tz {

namespace {

// Trailing slashes go first, so "src/app/" gives "app". The loop leaves at least one character, so
// "/" stays "/" instead of becoming empty. The result is a view into path and lives no longer than
// its characters.
std::string_view lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return (slash == std::string_view::npos || path.size() == 1) ? path : path.substr(slash + 1);
}

std::string_view baseName(std::string_view path) {
    const std::string_view name = lastPathComponent(path);
    // Only the last dot counts, and it needs text on both sides: "a.b.cpp" gives "a.b", while
    // ".profile" and "name." stay whole.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return name;
    return name.substr(0, dot);
}

std::string shortMarker() {
    return plat::isMainThread() ? "MT" : "";
}

} // namespace

namespace detail {

std::string flowLine(std::string_view text, std::string_view file, std::string_view function,
                     std::uint32_t line) {
    // The space after the line number is written in either case, so off the main thread an empty
    // text leaves the line ending in a space.
    std::string out = "🍇🍇🍇" + std::string(baseName(file)) + "." + std::string(function) +
                      " Line:" + std::to_string(line) + " " + (plat::isMainThread() ? "[MT]" : "");
    if (!text.empty())
        out += ": " + std::string(text);
    return out;
}

void printFlow(std::string_view text, std::string_view file, std::string_view function,
               std::uint32_t line) {
    printLine(flowLine(text, file, function, line));
}

void printFileLog(std::string_view text, std::string_view file, std::uint32_t line) {
    printLine("🔀" + shortMarker() + " " + std::string(baseName(file)) + "@" + std::to_string(line) +
              ": " + std::string(text));
}

} // namespace detail

void qflow(std::string_view text, std::string_view file, std::string_view function,
           std::uint32_t line, std::uint32_t) {
    detail::printFlow(text, file, function, line);
}

void qflow(std::string_view text, std::source_location where) {
    detail::printFlow(text, where.file_name(), where.function_name(), where.line());
}

void qnsflow(std::string_view text, std::string_view file, std::string_view function,
             std::uint32_t line, std::uint32_t) {
    plat::NSLog(detail::flowLine(text, file, function, line));
}

void qnsflow(std::string_view text, std::source_location where) {
    plat::NSLog(detail::flowLine(text, where.file_name(), where.function_name(), where.line()));
}

void qlinelog(std::string_view text, std::string_view file, std::string_view function,
              std::uint32_t line, std::uint32_t) {
    printLine("🔀" + shortMarker() + " \"" + std::string(lastPathComponent(file)) + "\"@" +
              std::to_string(line) + ": " + std::string(function) + ": " + std::string(text));
}

void qlinelog(std::string_view text, std::source_location where) {
    qlinelog(text, where.file_name(), where.function_name(), where.line(), where.column());
}

void qfilelog(std::string_view text, std::string_view file, std::uint32_t line) {
    detail::printFileLog(text, file, line);
}

void qfilelog(std::string_view text, std::source_location where) {
    detail::printFileLog(text, where.file_name(), where.line());
}

void dmprint(bool enabled, std::string_view text) {
    if (enabled)
        printLine("🔀" + shortMarker() + " " + std::string(text));
}

} // namespace tz
