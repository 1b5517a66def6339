#pragma once
// Thin helpers over the unified log: extra level names, a silenced logger and a no-op stand-in,
// a logger factory under one subsystem, a flow trace and two demonstrations that write one
// message per level and per privacy option.

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/log/Logger.hpp"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace tz {

// Further names of the log's levels.
namespace logType {
inline constexpr plat::LogLevel trace = plat::LogLevel::debug;
inline constexpr plat::LogLevel notice = plat::LogLevel::notice;
inline constexpr plat::LogLevel warning = plat::LogLevel::error;
inline constexpr plat::LogLevel critical = plat::LogLevel::fault;
} // namespace logType

// The logger that discards everything, whatever logger it is read from: logging one statement
// through dq(logger) silences that statement.
const plat::Logger& dq(const plat::Logger& logger);
const plat::Logger& dq_(const plat::Logger& logger);

// The logging surface of a logger, doing nothing: swap it in to silence a source file.
struct Logger_disabled {
    Logger_disabled(std::string_view /*subsystem*/, std::string_view /*category*/) {}
    void log(std::string_view) const {}
    void log(plat::LogLevel, std::string_view) const {}
    void trace(std::string_view) const {}
    void debug(std::string_view) const {}
    void info(std::string_view) const {}
    void notice(std::string_view) const {}
    void warning(std::string_view) const {}
    void error(std::string_view) const {}
    void critical(std::string_view) const {}
    void fault(std::string_view) const {}
};

// Loggers under one subsystem: the main bundle's identifier, or "lokWithoutBundle".
struct Lok {
    static std::string subsystem();
    // Set it before loggers are used from several threads.
    static void setSubsystem(std::string subsystem);
    // Built once, with the subsystem of its first use, category "q".
    static const plat::Logger& q();
    static plat::Logger factory(std::string_view category);
};

// Flow trace at info level: the function and line, and the value when there is one. The file is
// taken but not written.
void pogFlow(const plat::Logger& logger,
             std::source_location where = std::source_location::current());

template <class F>
void pogFlow(const plat::Logger& logger, F&& valueProducer,
             std::source_location where = std::source_location::current()) {
    const auto value = std::forward<F>(valueProducer)();
    const unsigned long line = where.line();
    if (!value)
        logger.info("🏷 🏷 🏷 %s @%lu", where.function_name(), line);
    else
        logger.info("🏷 🏷 🏷 %s @%lu: %s", where.function_name(), line,
                    consoleDescription(*value));
}

// One message per level, "Trace message" to "Critical message", then a separator line.
void tzDebugOutput(const plat::Logger& logger, std::optional<std::string_view> suffix = {});
// One message per level and per privacy option. Its password and account number are samples,
// no secrets.
void tzDemoOutput(const plat::Logger& logger, std::optional<std::string_view> suffix = {});

} // namespace tz
