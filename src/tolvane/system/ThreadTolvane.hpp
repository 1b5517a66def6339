#pragma once
// Short names of the current thread and the current call stack read as records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// One line of a call stack; position -1 for a line that did not parse.
class TzBacktraceSymbol {
public:
    TzBacktraceSymbol(std::int64_t position, std::string module, std::uint64_t address,
                      std::string symbol, std::int64_t plusValue)
        : position_(position)
        , module_(std::move(module))
        , address_(address)
        , symbol_(std::move(symbol))
        , plusValue_(plusValue) {}

    std::int64_t position() const { return position_; }
    const std::string& module() const { return module_; }
    std::uint64_t address() const { return address_; }
    const std::string& symbol() const { return symbol_; }
    std::int64_t plusValue() const { return plusValue_; }

    friend bool operator==(const TzBacktraceSymbol&, const TzBacktraceSymbol&) = default;

private:
    std::int64_t position_;
    std::string module_;
    std::uint64_t address_;
    std::string symbol_;
    std::int64_t plusValue_;
};

// "MT" on the main thread; else the thread's own name (one other than the name every thread
// inherits from the process); else "Q:" and the label of the queue it runs; else its address.
std::string currentGoodThreadName();

// Frame, image, 0x address, symbol (at most one blank inside), "+", offset; a line of another
// form prints "Thread.parseBacktraceSymbol: Cannot parse" with the line and gives nothing.
std::optional<TzBacktraceSymbol> parseBacktraceSymbol(std::string_view line);
// The caller's stack, innermost first; lines that do not parse become records with position -1.
std::vector<TzBacktraceSymbol> callStackSymbolsParsed();

} // namespace tz
