/*
 * Printing goes through printLine, directly or after a check against the uis settings, which are
 * const, so what gets through is decided at construction. The carriage-return flag is the one
 * piece of state that changes between calls.
 */
#include "tolvane/console/Printer.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include <string>

namespace tz {

void Printer::say(std::string_view text) {
    printLine(text);
}

void Printer::say_ensure(std::string_view text) {
    ensureNextLineAfterCarriageReturn();
    printLine(text);
}

void Printer::warning(std::string_view text) {
    printLine("🚨🚨 " + std::string(text) + " 🚨🚨");
}

void Printer::verboseAt(std::int64_t level, std::string_view text) {
    // At verbosity level 2, verbose and verbose2 print while verbose3 to verbose6 stay silent.
    if (uis.verbosity.level >= level)
        printLine(text);
}

void Printer::verbose(std::string_view text) {
    verboseAt(1, text);
}
void Printer::verbose2(std::string_view text) {
    verboseAt(2, text);
}
void Printer::verbose3(std::string_view text) {
    verboseAt(3, text);
}
void Printer::verbose4(std::string_view text) {
    verboseAt(4, text);
}
void Printer::verbose5(std::string_view text) {
    verboseAt(5, text);
}
void Printer::verbose6(std::string_view text) {
    verboseAt(6, text);
}

void Printer::progress(std::string_view text) {
    if (uis.printProgress)
        printLine(text);
}

void Printer::say_crf(std::string_view text) {
    printLine("\x1b[2K" + std::string(text), "\r");
    // The line ends in a carriage return, not a newline, so a line-buffered stream could hold the
    // text back without this flush.
    flushStandardOutput();
    setFlag_didOutputMoveToNextLine(false);
}

void Printer::flush() {
    flushStandardOutput();
}

void Printer::ensureNextLineAfterCarriageReturn() {
    if (!flag_didOutputMoveToNextLine()) {
        printLine("", "\n");
        setFlag_didOutputMoveToNextLine(true);
    }
}

} // namespace tz
