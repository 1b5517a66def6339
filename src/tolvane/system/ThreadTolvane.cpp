/*
 * Gives diagnostics a short name for the current thread and turns the textual call stack into
 * records. The name comes from the first source that has something to tell, with the thread's
 * address as the last resort. parseBacktraceSymbol() cuts a line at its blanks and gives up at the
 * first piece that does not fit; callStackSymbolsParsed() keeps such a line whole as the symbol of
 * a placeholder record, so the frame is not lost.
 */
#include "tolvane/system/ThreadTolvane.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainThread.hpp"
#include "platform/runtime/CallStack.hpp"
#include "tolvane/system/TolvaneCoding.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>

#include <pthread.h>

namespace tz {

namespace {

// The name a thread has unless it was given one: the process's.
const std::string& inheritedThreadName() {
    // Read once, so a later renaming of the process goes unnoticed. If the file cannot be read the
    // name is empty, and then any thread name counts as the thread's own.
    static const std::string name = [] {
        std::ifstream in("/proc/self/comm");
        std::string text;
        std::getline(in, text);
        return text;
    }();
    return name;
}

template <class T>
std::optional<T> parseNumber(std::string_view text, int base) {
    T value{};
    if (text.empty())
        return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that does not fit, so without the test of end "12ab"
    // would pass as 12. A value too large for T is reported through error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string currentGoodThreadName() {
    if (plat::isMainThread())
        return "MT";
    char name[64] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 && name[0] &&
        name != inheritedThreadName())
        return name;
    if (auto label = plat::DispatchQueue::currentQueueLabel(); label && !label->empty())
        return "Q:" + *label;
    char address[32];
    std::snprintf(address, sizeof address, "%p", reinterpret_cast<void*>(::pthread_self()));
    return address;
}

std::optional<TzBacktraceSymbol> parseBacktraceSymbol(std::string_view line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t blank = line.find(' '); blank != std::string_view::npos;
         blank = line.find(' ', start)) {
        // Skips the empty pieces between neighbouring blanks, so columns padded with several
        // blanks still give one piece each.
        if (blank > start)
            pieces.emplace_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    pieces.emplace_back(line.substr(start)); // the last piece, even when empty
    // For "0 app 0x10 foo bar + 4" the pieces 3 and 4 become "foo bar", and the plus sign moves
    // back to index 4, where the check below expects it.
    if (pieces.size() == 7) {
        // The symbol held one blank; give it back.
        pieces[3] += " " + pieces[4];
        pieces.erase(pieces.begin() + 4);
    }
    auto fail = [&]() -> std::optional<TzBacktraceSymbol> {
        detail::printLine("Thread.parseBacktraceSymbol: Cannot parse \"" + std::string(line) +
                          "\"");
        return std::nullopt;
    };
    if (pieces.size() != 6 || pieces[4] != "+")
        return fail();
    auto position = parseNumber<std::int64_t>(pieces[0], 10);
    if (!position)
        return fail();
    if (pieces[2].rfind("0x", 0) != 0)
        return fail();
    // from_chars takes no 0x prefix in base 16, so it is cut off first: "0x1f" is read as "1f" and
    // gives 31.
    auto address = parseNumber<std::uint64_t>(std::string_view(pieces[2]).substr(2), 16);
    if (!address)
        return fail();
    auto plusValue = parseNumber<std::int64_t>(pieces[5], 10);
    if (!plusValue)
        return fail();
    return TzBacktraceSymbol(*position, pieces[1], *address, pieces[3], *plusValue);
}

std::vector<TzBacktraceSymbol> callStackSymbolsParsed() {
    // A stack of two lines or fewer gives an empty result.
    auto lines = plat::callStackSymbols();
    std::vector<TzBacktraceSymbol> records;
    // The first two frames are the platform's function and this one.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (auto record = parseBacktraceSymbol(lines[i]))
            records.push_back(std::move(*record));
        else
            records.emplace_back(-1, "", 0, lines[i], 0);
    }
    return records;
}

} // namespace tz
