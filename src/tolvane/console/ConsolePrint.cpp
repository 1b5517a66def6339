/*
 * Writes to standard output under one lock shared by printing and flushing, which keeps a text and
 * its terminator together.
 */
#include "tolvane/console/ConsolePrint.hpp"

#include <cstdio>
#include <mutex>

namespace tz {

namespace {
std::mutex& printMutex() {
    // Created on first use, so printing already works during static initialisation.
    static std::mutex mutex;
    return mutex;
}
} // namespace

void printLine(std::string_view text, std::string_view terminator) {
    std::lock_guard lock(printMutex());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fwrite(terminator.data(), 1, terminator.size(), stdout);
}

void flushStandardOutput() {
    std::lock_guard lock(printMutex());
    std::fflush(stdout);
}

} // namespace tz
