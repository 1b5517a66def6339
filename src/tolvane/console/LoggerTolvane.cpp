/*
 * Sends one text to the unified log and, outside Xcode, to standard output as well. The
 * level-named functions only pick a level and end in the three-argument log_print, which does both
 * writes. fault_fatal bypasses it and logs directly before stopping the program.
 */
#include "tolvane/console/LoggerTolvane.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/ProcessInfoTolvane.hpp"

namespace tz {

namespace {

bool runningStartedFromXcode() {
    // The static runs the check on the first call and keeps the answer for the process.
    static const bool started = runningWithinXcode();
    return started;
}

} // namespace

void log_print(const plat::Logger& logger, plat::LogLevel level, std::string_view text) {
    // The text is an argument, not the format, so a percent sign in it stays literal.
    logger.log(level, "%s", text);
    if (!runningStartedFromXcode()) {
        printLine(text);
        flushStandardOutput();
    }
}

void trace_print(const plat::Logger& logger, std::string_view text) {
    debug_print(logger, text);
}

void debug_print(const plat::Logger& logger, std::string_view text) {
    log_print(logger, plat::LogLevel::debug, text);
}

void info_print(const plat::Logger& logger, std::string_view text) {
    log_print(logger, plat::LogLevel::info, text);
}

void notice_print(const plat::Logger& logger, std::string_view text) {
    log_print(logger, plat::LogLevel::notice, text);
}

void log_print(const plat::Logger& logger, std::string_view text) {
    notice_print(logger, text);
}

void warning_print(const plat::Logger& logger, std::string_view text) {
    // Warnings and errors share one level, so the log cannot tell them apart.
    error_print(logger, text);
}

void error_print(const plat::Logger& logger, std::string_view text) {
    log_print(logger, plat::LogLevel::error, text);
}

void critical_print(const plat::Logger& logger, std::string_view text) {
    fault_print(logger, text);
}

void fault_print(const plat::Logger& logger, std::string_view text) {
    log_print(logger, plat::LogLevel::fault, text);
}

void fault_fatal(const plat::Logger& logger, std::string_view text) {
    // Logged first, because fatal does not return.
    logger.log(plat::LogLevel::fault, "%s", text);
    fatal(text);
}

} // namespace tz
