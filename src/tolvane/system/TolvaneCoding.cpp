/*
 * Prints developer diagnostics on standard output and stops the program where it must not go on.
 * What is printed here passes through detail::printLine(), whose lock keeps lines whole, while
 * logger() serves the tzwarn templates of the header. One atomic switch, read at each call,
 * governs the life-cycle trace.
 */
#include "tolvane/system/TolvaneCoding.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/dispatch/MainThread.hpp"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace tz {

std::atomic<bool> TolvaneCoding::lifeLoggingIsEnabled{true};

void detail::printLine(std::string_view line) {
    // One write per line so that lines of several threads do not mix.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The line break joins a copy of the text so that both go out in one fwrite. The flush below
    // gets the line out even when the program stops right after it.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

const plat::Logger& TolvaneCoding::logger() {
    static const plat::Logger logger = tolvaneLogger("coding");
    return logger;
}

void TolvaneCoding::importantLog(std::string_view message) {
    detail::printLine("📛 IMPORTANT!! 📛 = " + std::string(message));
}

void TolvaneCoding::unexpectedCodeReached(std::string_view message, std::source_location where) {
    const std::string text = "Unexpected Code Reached: " + std::string(message);
    // Printed first, because fatal() does not return.
    importantLog(text);
    fatal(text, where);
}

void TolvaneCoding::notYetImplemented(const std::optional<std::string>& message) {
    detail::printLine("📛👨💻 NOT YET IMPLEMENTED (" + message.value_or("<n/a>") + ")");
}

void TolvaneCoding::preconditionMainThread(std::source_location where) {
    precondition(plat::isMainThread(), "not on the main thread", where);
}

void TolvaneCoding::logLifeOfObject(const std::string& form, const void* address,
                                    std::string_view function, unsigned line) {
    // Relaxed order is enough, as the flag guards no other data. The templates have built the form
    // by now, so switching the trace off saves the printing but not the description.
    if (!lifeLoggingIsEnabled.load(std::memory_order_relaxed))
        return;
    // Any other function text counts as an init, and only that form shows the line number.
    if (function == "deinit")
        detail::printLine("🕺🏻 🕺🏻 🕺🏻 🕺🏻 " + form + " " +
                          pointerText(address) + " deinit");
    else
        detail::printLine("💃🏼 💃🏼 💃🏼 💃🏼 " + form + " " +
                          pointerText(address) + " init " + std::to_string(line));
}

void TolvaneCoding::logLifeOfValue(const std::string& form) {
    if (!lifeLoggingIsEnabled.load(std::memory_order_relaxed))
        return;
    detail::printLine("💃🏼 💃🏼 " + form + " init");
}

} // namespace tz
