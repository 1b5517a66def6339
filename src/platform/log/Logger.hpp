#pragma once
// The unified log: loggers named by subsystem and category, five levels, the log's format
// strings with privacy markers, a level filter, standard error and an in-memory capture.
//
// Format strings follow printf with the log's annotations in braces after the "%":
// - "%{public}s", "%{private}s"; a text ("%s", "%@") is private unless marked public, numbers,
//   Booleans and characters are public unless marked private. Private values are shown (the log
//   is the user's own standard error); FLOXWYN_LOG_PRIVATE=0 hides each as "<private>".
// - "%{bool}d" shows "true" or "false".
// - Flags, width and precision as printf, "*" taking them from an int argument; a text's width
//   and precision count characters, not bytes. Numbers never follow the locale.
// - A missing argument shows "<missing>", an argument of the wrong kind "<mismatch>"; neither
//   stops the program. Unknown conversions are written as they stand; extra arguments are ignored.
//
// Filter: debug < info < default < error < fault. Lines below the minimum level (default: info)
// are not written to standard error; FLOXWYN_LOG_LEVEL=debug|info|default|error|fault sets it at
// the first log call. A LogCapture sees every line of every level, whatever the filter.
//
// Repeats: standard error folds a line repeated from the same place, so that a saver that
// skips frames or an error that recurs every frame does not flood a terminal or the file the
// user sends the log to. The same place is the same logger (subsystem and category), level and
// format with the same texts ("%s", "%@"); numbers may differ, as in "Skipping frame #%ld", and
// so may the numbers inside a text ("range=4..<27" and "range=5..<28" are one place).
// - The first line of a place is shown as it comes; its repeats within logRepeatInterval of the
//   last line shown for it are counted, not shown. The next repeat after that interval shows
//   the latest message with the count, as "Skipping frame #612 (repeated 599 times in 9.9 s)",
//   the count being the lines since the last one shown (this one the last of them) and the
//   time from the first of them to the last. A place quiet for the interval starts again
//   with its first.
// - A line shown as it comes (a different line) is preceded by the counts still pending, so
//   standard error keeps the order of what was logged. The program's end writes them too: a
//   normal exit, and the stops of Fatal.hpp before their own line.
// - Captures are not folded: they stand for the log store, which keeps every line, and tests
//   look there for each line.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/TextForms.hpp"

namespace plat {

enum class LogLevel : std::uint8_t {
    debug = 0,
    info = 1,
    notice = 2, // the log's "default" level
    error = 3,
    fault = 4,
};

// "debug", "info", "default", "error", "fault".
std::string_view logLevelName(LogLevel level);
// The inverse of logLevelName; nothing for any other text.
std::optional<LogLevel> parseLogLevel(std::string_view name);

// How long standard error folds the repeats of a place after a line shown for it.
inline constexpr std::chrono::milliseconds logRepeatInterval{10'000};

// The clock of the folding; nullptr restores the steady clock. For tests.
using LogClock = std::chrono::steady_clock::time_point (*)();
void setLogClockForTesting(LogClock clock);

// Writes the counts of folded repeats still pending to standard error now (the log does so
// itself before a different line and at the program's end).
void flushLogRepeats();

// The global filter of standard error and whether private values are revealed.
LogLevel logMinimumLevel();
void setLogMinimumLevel(LogLevel level);
bool logRevealsPrivateValues();
void setLogRevealsPrivateValues(bool reveal);

// One argument of a log call, with the kind the format's conversion is checked against.
class LogArgument {
public:
    enum class Kind { signedInteger, unsignedInteger, floating, boolean, character, text };

    static LogArgument signedInteger(std::int64_t value, std::size_t byteSize = 8);
    static LogArgument unsignedInteger(std::uint64_t value, std::size_t byteSize = 8);
    static LogArgument floating(double value, bool isFloat = false);
    static LogArgument boolean(bool value);
    static LogArgument character(char value);
    static LogArgument text(std::string value);

    Kind kind() const { return kind_; }
    std::int64_t signedValue() const { return static_cast<std::int64_t>(bits_); }
    // The value's bits as an unsigned integer of its own width (-1 of an int32 is 0xffffffff).
    std::uint64_t unsignedValue() const;
    double floatingValue() const { return floating_; }
    bool isFloat() const { return byteSize_ == 4; }
    const std::string& textValue() const { return text_; }

private:
    Kind kind_ = Kind::text;
    std::uint64_t bits_ = 0;
    double floating_ = 0;
    std::size_t byteSize_ = 8;
    std::string text_;
};

namespace detail {
template <class T>
concept HasDescriptionMember = requires(const T& v) {
    { v.description() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasDescribe = requires(const T& v) {
    { describe(v) } -> std::convertible_to<std::string>;
};
} // namespace detail

template <class T>
LogArgument makeLogArgument(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, LogArgument>)
        return value;
    else if constexpr (std::same_as<U, bool>)
        return LogArgument::boolean(value);
    else if constexpr (std::same_as<U, char>)
        return LogArgument::character(value);
    else if constexpr (std::signed_integral<U>)
        return LogArgument::signedInteger(value, sizeof(U));
    else if constexpr (std::unsigned_integral<U>)
        return LogArgument::unsignedInteger(value, sizeof(U));
    else if constexpr (std::floating_point<U>)
        return LogArgument::floating(static_cast<double>(value), std::same_as<U, float>);
    else if constexpr (std::same_as<U, const char*> || std::same_as<U, char*>)
        return LogArgument::text(value ? std::string(value) : std::string("(null)"));
    else if constexpr (std::is_convertible_v<const U&, std::string_view>)
        return LogArgument::text(std::string(std::string_view(value)));
    else if constexpr (detail::HasDescriptionMember<U>)
        return LogArgument::text(std::string(value.description()));
    else if constexpr (detail::HasDescribe<U>)
        return LogArgument::text(std::string(describe(value)));
    else
        static_assert(sizeof(U) == 0, "a log argument needs plat::describe or description()");
}

// The message a format and its arguments produce.
std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments,
                             bool revealPrivate);

template <class... Args>
std::string renderLogMessage(std::string_view format, bool revealPrivate, const Args&... args) {
    const LogArgument list[] = {makeLogArgument(args)..., LogArgument::text({})};
    return renderLogMessage(format, std::span<const LogArgument>(list, sizeof...(Args)),
                            revealPrivate);
}

// A logger of the unified log. A value: copies log to the same subsystem and category.
class Logger {
public:
    Logger(std::string subsystem, std::string category);

    // A logger whose lines are discarded, by every sink.
    static const Logger& disabled();

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }
    bool isDisabled() const { return disabled_; }

    // Whether a line at this level reaches standard error (the filter); false when disabled.
    bool isEnabled(LogLevel level) const;

    template <class... Args>
    void log(LogLevel level, std::string_view format, const Args&... args) const {
        if (disabled_)
            return;
        const LogArgument list[] = {makeLogArgument(args)..., LogArgument::text({})};
        write(level, format, std::span<const LogArgument>(list, sizeof...(Args)));
    }

    // The default level.
    template <class... Args>
    void log(std::string_view format, const Args&... args) const {
        log(LogLevel::notice, format, args...);
    }
    template <class... Args>
    void notice(std::string_view format, const Args&... args) const {
        log(LogLevel::notice, format, args...);
    }
    template <class... Args>
    void trace(std::string_view format, const Args&... args) const {
        log(LogLevel::debug, format, args...);
    }
    template <class... Args>
    void debug(std::string_view format, const Args&... args) const {
        log(LogLevel::debug, format, args...);
    }
    template <class... Args>
    void info(std::string_view format, const Args&... args) const {
        log(LogLevel::info, format, args...);
    }
    template <class... Args>
    void warning(std::string_view format, const Args&... args) const {
        log(LogLevel::error, format, args...);
    }
    template <class... Args>
    void error(std::string_view format, const Args&... args) const {
        log(LogLevel::error, format, args...);
    }
    template <class... Args>
    void critical(std::string_view format, const Args&... args) const {
        log(LogLevel::fault, format, args...);
    }
    template <class... Args>
    void fault(std::string_view format, const Args&... args) const {
        log(LogLevel::fault, format, args...);
    }

    // The untyped entry behind the calls above.
    void write(LogLevel level, std::string_view format,
               std::span<const LogArgument> arguments) const;

    friend bool operator==(const Logger&, const Logger&) = default;

private:
    struct DisabledTag {};
    explicit Logger(DisabledTag);

    std::string subsystem_;
    std::string category_;
    bool disabled_ = false;
};

// The part of a value from outside (an option, the environment) that a line about it shows.
inline constexpr std::size_t echoedValueLimit = 200;

// A value from outside (the environment, stored settings, a server's answer) as a log line
// shows it: the first `limit` characters, then "…" when there are more. A damaged settings
// file may hold megabytes in one value; only a window of it is looked at.
std::string loggableValue(std::string_view value, std::size_t limit = echoedValueLimit);

// One line as a capture saw it.
struct LogEntry {
    LogLevel level = LogLevel::notice;
    std::string subsystem;
    std::string category;
    std::string message;         // as shown: private values as "<private>" unless revealed
    std::string revealedMessage; // with every private value shown, for tests only

    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// While alive, records every line logged from any thread at every level, whatever the filter
// (disabled loggers excepted). Captures may nest; each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    // The shown messages in order.
    std::vector<std::string> messages() const;
    void clear();

    // Called by the log with its sink lock held.
    void record(LogEntry entry);

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

} // namespace plat
