/*
 * Renders printf-style formats with typed arguments, writes the lines to standard error and hands
 * them to the installed captures. Logger::write checks the level, takes the sinks' lock, lets
 * Renderer walk the format, then asks foldRepeat whether the line is shown or only counted as a
 * repeat. Pending counts are written before the next line that is shown, once a place's interval
 * has passed, at the program's end and before a stop. Captures, places and counts share one lock,
 * which the folding functions expect their caller to hold. Settings are read from the environment
 * at first use and can be changed later.
 */
#include "platform/log/Logger.hpp"

#include "platform/runtime/CLocale.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/time.h>
#include <unordered_map>

namespace plat {

namespace {

// A width or precision from an argument can be anything; keep a bad one from allocating wildly.
constexpr int maximumFieldSize = 4096;

// The markers stand in the message where a value would: hidden, without an argument, or with an
// argument the conversion cannot take. They are not padded to the directive's width.
constexpr std::string_view privateMarker = "<private>";
constexpr std::string_view missingMarker = "<missing>";
constexpr std::string_view mismatchMarker = "<mismatch>";

// Atomic fields, because write reads them before it takes the sinks' lock and the setters change
// them without it.
struct Settings {
    std::atomic<int> minimumLevel{static_cast<int>(LogLevel::info)};
    // The log is the user's own standard error, not a shared system log: values are shown
    // unless asked otherwise.
    std::atomic<bool> revealPrivate{true};

    // Runs once, at the first call of settings(); later changes of the environment have no effect.
    // An unset or empty variable keeps the default. Bad values are reported with fprintf and not
    // through a Logger, since Logger::write would call settings() again while its static is still
    // being constructed.
    Settings() {
        if (const char* level = std::getenv("FLOXWYN_LOG_LEVEL"); level && *level) {
            if (auto parsed = parseLogLevel(level))
                minimumLevel = static_cast<int>(*parsed);
            else
                std::fprintf(stderr,
                             "floxwyn: FLOXWYN_LOG_LEVEL \"%s\" is not one of debug, info, "
                             "default, error, fault; using info\n",
                             loggableValue(level).c_str());
        }
        if (const char* reveal = std::getenv("FLOXWYN_LOG_PRIVATE"); reveal && *reveal) {
            const std::string_view value(reveal);
            if (value == "0")
                revealPrivate = false;
            else if (value != "1")
                std::fprintf(stderr,
                             "floxwyn: FLOXWYN_LOG_PRIVATE \"%s\" is neither 0 nor 1; private "
                             "values are shown\n",
                             loggableValue(value).c_str());
        }
    }
};

// Never destroyed, like the sinks: static objects may log while they are torn down.
Settings& settings() {
    static Settings* instance = new Settings();
    return *instance;
}

using Clock = std::chrono::steady_clock;

// Null stands for the steady clock. Only folding uses this clock; the printed timestamps come from
// the wall clock.
std::atomic<LogClock> foldClock{nullptr};

Clock::time_point foldNow() {
    const LogClock clock = foldClock.load();
    return clock != nullptr ? clock() : Clock::now();
}

// A place whose lines standard error folds (see the header).
struct Place {
    // When this place last had a line or a count written; the repeat interval is measured from
    // here, not from the latest folded line.
    Clock::time_point lastShown;
    Clock::time_point firstAt;  // of the first line folded since lastShown
    Clock::time_point latestAt; // of the latest folded line
    std::size_t repeats = 0;    // lines folded since lastShown
    LogLevel level = LogLevel::notice;
    std::string subsystem;
    std::string category;
    std::string latest; // the latest folded message, as shown
};

// The sinks: standard error and the installed captures, behind one lock so that lines from
// several threads never interleave; and what standard error folds.
struct Sinks {
    Sinks();

    // Guards all the fields below. It is not recursive, so code that runs under it must not log.
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::unordered_map<std::string, Place> places;
    // The number of places whose repeats is above 0. foldRepeat raises it when a place's first
    // repeat arrives and writeRepeats lowers it, so both must stay in step with Place::repeats;
    // writePendingRepeats relies on it to stop without scanning the map.
    std::size_t placesWithRepeats = 0;
    // The earliest time at which foldRepeat looks through all places again. The zero value lets
    // the first line sweep.
    Clock::time_point nextSweep{};
    bool ended = false; // after the program's end every line is shown as it comes
};

Sinks& sinks() {
    static Sinks* instance = new Sinks();
    return *instance;
}

// Whether this thread holds the sinks' lock: a stop on it must not wait for it.
thread_local bool holdingSinks = false;

// Holds the sinks' lock and keeps holdingSinks in step with it. Take the lock through this class:
// with the plain mutex, flushBeforeStop could not tell that its own thread holds it. It does not
// nest, as the flag is a plain bool and the mutex is not recursive.
class SinksLock {
public:
    explicit SinksLock(Sinks& s)
        : lock_(s.mutex) {
        holdingSinks = true;
    }
    // For a mutex the caller has already locked, as flushBeforeStop does with try_lock.
    SinksLock(Sinks& s, std::adopt_lock_t)
        : lock_(s.mutex, std::adopt_lock) {
        holdingSinks = true;
    }
    ~SinksLock() { holdingSinks = false; }
    SinksLock(const SinksLock&) = delete;
    SinksLock& operator=(const SinksLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};

// printf of one numeric conversion in the C locale.
template <class T>
std::string cFormat(const std::string& directive, T value) {
    // A user's locale could otherwise print a decimal comma or group digits differently.
    const ScopedCLocale inC;
    char small[128];
    // snprintf answers the length the whole text needs, without the terminator, even when it did
    // not fit. 1e300 under "%f" needs 308 characters: too many for the buffer, so the string grows
    // to 309 bytes, is printed again and is cut back to 308. A negative answer leaves the result
    // empty.
    int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), directive.c_str(), value);
        out.resize(static_cast<std::size_t>(n));
    }
    return out;
}

// Expects a valid scalar; the caller has turned away surrogates and values above 0x10FFFF.
// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

// One parsed conversion, from the annotations in braces to its final letter. Width and precision
// are never negative and at most maximumFieldSize, whether written in the format or taken from an
// argument.
struct Directive {
    bool isPublic = false;
    bool isPrivate = false;
    bool isBool = false;
    std::string flags;
    std::optional<int> width;
    std::optional<int> precision;
    std::string length;
    char conversion = 0;

    bool leftJustified() const { return flags.find('-') != std::string::npos; }
};

// Pads a text to the width in characters.
std::string pad(std::string text, const Directive& directive) {
    // Counts characters and not bytes, so accented text still lines up in columns. Of the flags
    // only '-' matters here: texts are filled with spaces, even under '0'.
    if (!directive.width)
        return text;
    std::size_t count = unicode::characterCount(text);
    auto width = static_cast<std::size_t>(*directive.width);
    if (count >= width)
        return text;
    std::string fill(width - count, ' ');
    return directive.leftJustified() ? text + fill : fill + text;
}

// Puts together the directive for snprintf with stars already replaced by their numbers. Flags
// "-", width 8, precision 3, length "ll" and 'd' give "%-8.3lld".
std::string numericDirective(const Directive& directive, std::string_view length, char conversion) {
    std::string out = "%" + directive.flags;
    if (directive.width)
        out += std::to_string(*directive.width);
    if (directive.precision)
        out += "." + std::to_string(*directive.precision);
    out += length;
    out += conversion;
    return out;
}

// The value is always passed as a 64-bit integer with "ll", whatever length modifier the format
// had; a wrong modifier therefore cannot make snprintf read the wrong size.
std::string renderInteger(const Directive& directive, const LogArgument& arg) {
    char c = directive.conversion == 'i' ? 'd' : directive.conversion;
    if (c == 'd') {
        // An unsigned argument under "%d" is printed as unsigned, so values above the signed
        // 64-bit maximum do not come out negative.
        if (arg.kind() == LogArgument::Kind::unsignedInteger)
            return cFormat(numericDirective(directive, "ll", 'u'),
                           static_cast<unsigned long long>(arg.unsignedValue()));
        return cFormat(numericDirective(directive, "ll", 'd'),
                       static_cast<long long>(arg.signedValue()));
    }
    // unsignedValue cuts the value to the argument's own size: a four-byte -1 under "%x" gives
    // ffffffff, not sixteen f's.
    return cFormat(numericDirective(directive, "ll", c),
                   static_cast<unsigned long long>(arg.unsignedValue()));
}

// Booleans and characters count as integers for the numeric conversions, but starArgument does not
// accept them as a width or precision.
bool isIntegerKind(LogArgument::Kind kind) {
    return kind == LogArgument::Kind::signedInteger || kind == LogArgument::Kind::unsignedInteger ||
           kind == LogArgument::Kind::boolean || kind == LogArgument::Kind::character;
}

// The text of an object conversion ("%@"): texts as they are, other values as described.
std::string objectText(const LogArgument& arg) {
    switch (arg.kind()) {
    case LogArgument::Kind::text:
        return arg.textValue();
    case LogArgument::Kind::boolean:
        return arg.signedValue() ? "true" : "false";
    case LogArgument::Kind::signedInteger:
        return std::to_string(arg.signedValue());
    case LogArgument::Kind::unsignedInteger:
        return std::to_string(arg.unsignedValue());
    case LogArgument::Kind::character:
        return std::string(1, static_cast<char>(arg.signedValue()));
    case LogArgument::Kind::floating:
        return arg.isFloat() ? describe(static_cast<float>(arg.floatingValue()))
                             : describe(arg.floatingValue());
    }
    return {};
}

// The rendered value of one conversion, or nothing when the argument does not fit it.
std::optional<std::string> renderValue(const Directive& directive, const LogArgument& arg) {
    using Kind = LogArgument::Kind;
    switch (directive.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        if (!isIntegerKind(arg.kind()))
            return std::nullopt;
        // A bool annotation turns any integer into a word: 0 gives false, any other value true.
        // Width still applies, precision does not.
        if (directive.isBool)
            return pad(arg.unsignedValue() != 0 ? "true" : "false", directive);
        return renderInteger(directive, arg);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // No conversion between kinds: an integer under "%f" is a mismatch, as is a floating value
        // under "%d".
        if (arg.kind() != Kind::floating)
            return std::nullopt;
        return cFormat(numericDirective(directive, "", directive.conversion), arg.floatingValue());
    case 'c': {
        std::string out;
        if (arg.kind() == Kind::character) {
            out = std::string(1, static_cast<char>(arg.signedValue()));
        } else if (arg.kind() == Kind::signedInteger || arg.kind() == Kind::unsignedInteger) {
            // A negative number becomes a value above 0x10FFFF, so the range check below rejects
            // it together with surrogates and numbers that are too large.
            std::uint64_t scalar = arg.kind() == Kind::signedInteger && arg.signedValue() < 0
                                       ? 0xFFFFFFFFu
                                       : arg.unsignedValue();
            if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
                return std::nullopt;
            appendUtf8(out, static_cast<std::uint32_t>(scalar));
        } else {
            return std::nullopt;
        }
        return pad(out, directive);
    }
    case 's':
    case '@': {
        if (directive.conversion == 's' && arg.kind() != Kind::text)
            return std::nullopt;
        std::string text = objectText(arg);
        // Precision limits characters after the value has become text, so it also cuts numbers
        // under "%@": "%.3@" with 12345 gives 123. The cut comes before the padding, so that the
        // width applies to what is left.
        if (directive.precision)
            text = unicode::prefixCharacters(text, static_cast<std::size_t>(*directive.precision));
        return pad(std::move(text), directive);
    }
    }
    return std::nullopt;
}

// These conversions are private unless annotated public; all others are shown unless annotated
// private.
bool isTextConversion(char c) {
    return c == 's' || c == '@';
}

// Splits the text between the braces at commas and trims spaces, so "public, bool" sets two flags.
// Unknown words are passed over without an effect.
void readAnnotations(std::string_view inside, Directive& directive) {
    while (!inside.empty()) {
        std::size_t comma = inside.find(',');
        std::string_view word = inside.substr(0, comma);
        while (!word.empty() && word.front() == ' ')
            word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ')
            word.remove_suffix(1);
        if (word == "public")
            directive.isPublic = true;
        else if (word == "private" || word == "sensitive")
            directive.isPrivate = true;
        else if (word == "bool")
            directive.isBool = true;
        if (comma == std::string_view::npos)
            break;
        inside.remove_prefix(comma + 1);
    }
}

// Nothing when there is no digit at i, which then stays where it is. Otherwise i moves past all
// digits, even when the value has reached its limit.
std::optional<int> readNumber(std::string_view format, std::size_t& i) {
    if (i >= format.size() || format[i] < '0' || format[i] > '9')
        return std::nullopt;
    long value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        // Limiting at each digit keeps the value from overflowing however many digits follow:
        // 99999 goes 9, 99, 999, 4096, 4096.
        value = std::min<long>(value * 10 + (format[i] - '0'), maximumFieldSize);
        ++i;
    }
    return static_cast<int>(value);
}

// Renders one format and is then used up: position_ moves forward through the arguments and is not
// set back. The span is not copied, so the arguments must outlive the Renderer.
class Renderer {
public:
    Renderer(std::span<const LogArgument> arguments, bool reveal)
        : arguments_(arguments)
        , reveal_(reveal) {}

    std::string run(std::string_view format) {
        std::string out;
        std::size_t i = 0;
        while (i < format.size()) {
            std::size_t percent = format.find('%', i);
            if (percent == std::string_view::npos) {
                out += format.substr(i);
                break;
            }
            out += format.substr(i, percent - i);
            std::size_t end = percent;
            // conversion moves end past what it read in either case, by at least the percent sign,
            // so the loop always advances. A lone "%" at the end of "100%" comes out unchanged
            // this way.
            if (!conversion(format, end, out))
                out += format.substr(percent, end - percent);
            i = end;
        }
        return out;
    }

private:
    // Takes the next argument in order, or null when none are left. Arguments that no conversion
    // asks for are ignored.
    const LogArgument* next() {
        return position_ < arguments_.size() ? &arguments_[position_++] : nullptr;
    }

    // A width or precision taken from an argument; false when it is missing or not an integer.
    bool starArgument(std::optional<int>& target, bool isWidth, Directive& directive, bool& bad,
                      bool& missing) {
        const LogArgument* arg = next();
        if (!arg) {
            missing = true;
            return false;
        }
        if (arg->kind() != LogArgument::Kind::signedInteger &&
            arg->kind() != LogArgument::Kind::unsignedInteger) {
            bad = true;
            return false;
        }
        // Large unsigned values are limited before the cast; above the signed 64-bit maximum they
        // would otherwise turn negative and read as a left-justified width.
        long long value = arg->kind() == LogArgument::Kind::signedInteger
                              ? static_cast<long long>(arg->signedValue())
                              : static_cast<long long>(std::min<std::uint64_t>(arg->unsignedValue(),
                                                                               maximumFieldSize));
        if (value < 0) {
            if (isWidth) {
                // As in printf, a negative width means left-justified: -5 gives the '-' flag and
                // width 5. The limit is checked before negating, because the smallest 64-bit value
                // has no positive counterpart.
                directive.flags += '-';
                value = value < -maximumFieldSize ? maximumFieldSize : -value;
            } else {
                return true; // a negative precision counts as none
            }
        }
        target = static_cast<int>(std::min<long long>(value, maximumFieldSize));
        return true;
    }

    // Renders the conversion starting at format[i] == '%' into out and moves i past it. False
    // when it is not a conversion: the caller then copies what i moved over as it stands.
    bool conversion(std::string_view format, std::size_t& i, std::string& out) {
        // Reads in printf's order: annotations, flags, width, precision, length, letter. A space
        // is a flag, so "50% done" contains the conversion "% d"; without arguments it renders as
        // "50<missing>one". Write "%%" for a percent sign in such text.
        ++i;
        if (i < format.size() && format[i] == '%') {
            ++i;
            out += '%';
            return true;
        }
        Directive directive;
        if (i < format.size() && format[i] == '{') {
            std::size_t close = format.find('}', i);
            if (close == std::string_view::npos) {
                // Without a closing brace nothing after it can be read reliably, so the rest of
                // the format is copied as text.
                i = format.size();
                return false;
            }
            readAnnotations(format.substr(i + 1, close - i - 1), directive);
            i = close + 1;
        }
        while (i < format.size() &&
               std::string_view("-+ 0#").find(format[i]) != std::string_view::npos)
            directive.flags += format[i++];
        bool bad = false;
        bool missing = false;
        bool widthStar = false;
        bool precisionStar = false;
        if (i < format.size() && format[i] == '*') {
            widthStar = true;
            ++i;
        } else {
            directive.width = readNumber(format, i);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') {
                precisionStar = true;
                ++i;
            } else {
                // A point without digits means precision 0, as in printf: "%.f" prints no
                // decimals.
                directive.precision = readNumber(format, i).value_or(0);
            }
        }
        std::size_t lengthStart = i;
        while (i < format.size() &&
               std::string_view("hlqjztL").find(format[i]) != std::string_view::npos)
            ++i;
        directive.length = std::string(format.substr(lengthStart, i - lengthStart));
        if (i >= format.size())
            return false;
        directive.conversion = format[i];
        if (std::string_view("diuoxXfFeEgGaAcs@").find(directive.conversion) ==
            std::string_view::npos) {
            // Includes the unknown letter in what the caller copies; no argument is used up for
            // it.
            ++i;
            return false;
        }
        ++i;

        // The stars are resolved only now that the letter is known to be valid, so a directive
        // copied as text takes no arguments. Width comes before precision, and both before the
        // value.
        if (widthStar)
            starArgument(directive.width, true, directive, bad, missing);
        if (precisionStar && !bad && !missing)
            starArgument(directive.precision, false, directive, bad, missing);
        // The value is taken before bad is looked at: a "%*d" whose width does not fit still uses
        // up its value, and the conversions after it keep their own arguments.
        const LogArgument* arg = missing ? nullptr : next();
        if (!arg) {
            out += missingMarker;
            return true;
        }
        if (bad) {
            out += mismatchMarker;
            return true;
        }
        std::optional<std::string> rendered = renderValue(directive, *arg);
        if (!rendered) {
            out += mismatchMarker;
            return true;
        }
        // Private wins when both annotations are given. The value is rendered before it is hidden,
        // so a mismatch shows up even where the value itself would not.
        bool isPrivate =
            directive.isPrivate || (isTextConversion(directive.conversion) && !directive.isPublic);
        out += isPrivate && !reveal_ ? std::string(privateMarker) : *rendered;
        return true;
    }

    std::span<const LogArgument> arguments_;
    std::size_t position_ = 0;
    bool reveal_;
};

// The time of a line, as "2024-05-01 12:00:00.123"; nothing allocated.
void formatTimestamp(char (&text)[64]) {
    // Wall clock in local time, as the steady clock that folding uses has no date. Milliseconds
    // are cut, not rounded: 123999999 ns gives .123.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03ld", now.tv_nsec / 1000000);
}

std::string localTimestamp() {
    char text[64];
    formatTimestamp(text);
    return text;
}

// A text argument as the place knows it: numbers aside, wherever they stand in it, so that
// "range=4..<27" and "range=5..<28" are one place.
void appendWithoutNumbers(std::string& key, const std::string& text) {
    // True inside a run of digits, so that a run adds one '\x01' whatever its length: "5" and "27"
    // give the same key, "4.5" gives two marks around the point.
    bool inNumber = false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit)
            key += c;
        else if (!inNumber)
            key += '\x01';
        inNumber = digit;
    }
}

// The same place: logger, level, format and the texts among the arguments, numbers aside.
std::string placeKey(const std::string& subsystem, const std::string& category, LogLevel level,
                     std::string_view format, std::span<const LogArgument> arguments) {
    // The zero bytes keep neighbouring parts apart: subsystem "ab" with category "c" is not "a"
    // with "bc". Arguments that are not texts are left out, so "loaded %d items" is one place
    // whatever the count; digits in the format itself stay.
    std::string key = subsystem;
    key += '\0';
    key += category;
    key += '\0';
    key += static_cast<char>('0' + static_cast<int>(level));
    key += '\0';
    key += format;
    for (const LogArgument& argument : arguments)
        if (argument.kind() == LogArgument::Kind::text) {
            key += '\0';
            appendWithoutNumbers(key, argument.textValue());
        }
    return key;
}

// Writes a place's count with its latest message and the time from the first repeat counted to
// the last. Nothing allocated: a stop may do this when memory is what is short.
void writeRepeats(Sinks& s, Place& place, Clock::time_point now) {
    // The span runs between folded lines only, not from the line that was shown. It is cut to
    // tenths of a second: 5230 ms gives 52 tenths, printed as 5.2.
    const auto elapsed = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(place.latestAt - place.firstAt)
               .count());
    const long long tenths = elapsed / 100;
    char stamp[64];
    formatTimestamp(stamp);
    const std::string_view level = logLevelName(place.level);
    // One repeat has no span to tell.
    if (place.repeats == 1)
        std::fprintf(stderr, "%s %.*s %s:%s %.*s (repeated 1 time)\n", stamp,
                     static_cast<int>(level.size()), level.data(), place.subsystem.c_str(),
                     place.category.c_str(), static_cast<int>(place.latest.size()),
                     place.latest.data());
    else
        std::fprintf(stderr, "%s %.*s %s:%s %.*s (repeated %zu times in %lld.%lld s)\n", stamp,
                     static_cast<int>(level.size()), level.data(), place.subsystem.c_str(),
                     place.category.c_str(), static_cast<int>(place.latest.size()),
                     place.latest.data(), place.repeats, tenths / 10, tenths % 10);
    // Starts a new interval for the place and keeps the sinks' counter right. Call this only for a
    // place with repeats pending, or the counter wraps below zero.
    place.repeats = 0;
    place.lastShown = now;
    --s.placesWithRepeats;
}

// Writes every pending count, oldest latest line first, but `last`'s at the end.
void writePendingRepeats(Sinks& s, Clock::time_point now, Place* last = nullptr) {
    // Each round writes the place with the oldest latest line, searching the map again instead of
    // sorting a list, which would allocate. The bound leaves out `last` while it has repeats, as
    // it is written after the loop.
    while (s.placesWithRepeats > (last != nullptr && last->repeats > 0 ? 1u : 0u)) {
        Place* oldest = nullptr;
        for (auto& [key, place] : s.places)
            if (place.repeats > 0 && &place != last &&
                (oldest == nullptr || place.latestAt < oldest->latestAt))
                oldest = &place;
        if (oldest == nullptr)
            break;
        writeRepeats(s, *oldest, now);
    }
    if (last != nullptr && last->repeats > 0)
        writeRepeats(s, *last, now);
}

// Decides a line shown on standard error: true when it is folded or written as a count here,
// false when it is to be written as it comes (the pending counts are then written already).
bool foldRepeat(Sinks& s, std::string key, LogLevel level, const std::string& subsystem,
                const std::string& category, const std::string& message) {
    // After the end no later flush can be counted on, so a line folded now might never be
    // reported.
    if (s.ended)
        return false;
    // Say the interval were 5 s and one place logged at 0, 1, 2 and 6 s with nothing else between:
    // the line at 0 is shown, those at 1 and 2 are folded, and the one at 6 is counted too and
    // brings out "repeated 3 times in 5.0 s".
    const Clock::time_point now = foldNow();
    if (now >= s.nextSweep) {
        // Places quiet for the interval are forgotten; their pending counts written first.
        for (auto it = s.places.begin(); it != s.places.end();) {
            Place& place = it->second;
            // The current line's own place is left alone: if it has repeats pending, this line
            // must join them before the count is written.
            if (now - place.lastShown < logRepeatInterval || it->first == key) {
                ++it;
            } else if (place.repeats > 0) {
                writeRepeats(s, place, now);
                // Kept, as the count just written starts a new interval; a later sweep erases the
                // place if it stays quiet.
                ++it;
            } else {
                it = s.places.erase(it);
            }
        }
        s.nextSweep = now + std::chrono::seconds(1);
    }
    if (auto found = s.places.find(key); found != s.places.end()) {
        Place& place = found->second;
        // With repeats pending the line is folded even after the interval, so that it appears in
        // the count instead of after it. Without repeats an expired place falls through and its
        // line is shown again.
        if (now - place.lastShown < logRepeatInterval || place.repeats > 0) {
            if (place.repeats++ == 0) {
                ++s.placesWithRepeats;
                place.firstAt = now;
            }
            place.latest = message;
            place.latestAt = now;
            // The interval is over: write the count now, with this place last because its line is
            // the newest.
            if (now - place.lastShown >= logRepeatInterval)
                writePendingRepeats(s, now, &place);
            return true;
        }
    }
    // Earlier repeats go out before the new line, which keeps standard error in the order things
    // happened. As a result, repeats of one place are counted together only until another line is
    // shown.
    writePendingRepeats(s, now);
    Place& place = s.places[std::move(key)];
    place.lastShown = now;
    place.level = level;
    place.subsystem = subsystem;
    place.category = category;
    return false;
}

// At the program's end: the pending counts, then every line as it comes.
void endOfProgram() {
    Sinks& s = sinks();
    SinksLock lock(s);
    writePendingRepeats(s, foldNow());
    // Destructors of static objects may still log after this; their lines must not wait for a
    // count that nobody would write.
    s.ended = true;
}

// Before a stop's line: the lock is taken only if it comes soon and this thread does not hold it.
void flushBeforeStop() noexcept {
    // This thread may have stopped in the middle of a write. Trying a std::mutex again on the
    // thread that owns it is undefined, and the places may be half changed.
    if (holdingSinks)
        return;
    Sinks& s = sinks();
    // Tries for about 50 ms in all, one millisecond apart. If another thread keeps the lock
    // longer, the pending counts are given up so that the stop can go on.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (s.mutex.try_lock()) {
            SinksLock lock(s, std::adopt_lock);
            writePendingRepeats(s, foldNow());
            s.ended = true;
            return;
        }
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// Runs at the first use of sinks(), so a program that never logs or captures installs neither
// hook.
Sinks::Sinks() {
    std::atexit(endOfProgram);
    setStopFlush(flushBeforeStop);
}

} // namespace

// The views point at literals and stay valid. Level notice is called "default", in the printed
// lines as well as in parseLogLevel.
std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "default";
    case LogLevel::error:
        return "error";
    case LogLevel::fault:
        return "fault";
    }
    return "default";
}

// Matches the exact names of logLevelName, case included: "default" is accepted, "notice" and
// "Info" are not.
std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel level :
         {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault})
        if (logLevelName(level) == name)
            return level;
    return std::nullopt;
}

void setLogClockForTesting(LogClock clock) {
    Sinks& s = sinks();
    SinksLock lock(s);
    // Times of one clock mean nothing to another: what is folded so far ends here.
    writePendingRepeats(s, foldNow());
    // Has to follow the writing of the counts, which brings placesWithRepeats back to 0; clearing
    // places with repeats pending would leave the counter too high.
    s.places.clear();
    // The new clock may start earlier than the old one, and a kept time could then put off
    // sweeping for long.
    s.nextSweep = {};
    foldClock.store(clock);
}

void flushLogRepeats() {
    Sinks& s = sinks();
    SinksLock lock(s);
    writePendingRepeats(s, foldNow());
}

LogLevel logMinimumLevel() {
    return static_cast<LogLevel>(settings().minimumLevel.load());
}
void setLogMinimumLevel(LogLevel level) {
    settings().minimumLevel = static_cast<int>(level);
}
bool logRevealsPrivateValues() {
    return settings().revealPrivate.load();
}
void setLogRevealsPrivateValues(bool reveal) {
    settings().revealPrivate = reveal;
}

// Keeps the value in 64 bits with its sign and the original size beside it, which unsignedValue
// needs to cut it back.
LogArgument LogArgument::signedInteger(std::int64_t value, std::size_t byteSize) {
    LogArgument a;
    a.kind_ = Kind::signedInteger;
    a.bits_ = static_cast<std::uint64_t>(value);
    a.byteSize_ = byteSize;
    return a;
}

LogArgument LogArgument::unsignedInteger(std::uint64_t value, std::size_t byteSize) {
    LogArgument a;
    a.kind_ = Kind::unsignedInteger;
    a.bits_ = value;
    a.byteSize_ = byteSize;
    return a;
}

LogArgument LogArgument::floating(double value, bool isFloat) {
    LogArgument a;
    a.kind_ = Kind::floating;
    a.floating_ = value;
    a.byteSize_ = isFloat ? 4 : 8;
    return a;
}

LogArgument LogArgument::boolean(bool value) {
    LogArgument a;
    a.kind_ = Kind::boolean;
    a.bits_ = value ? 1 : 0;
    a.byteSize_ = 1;
    return a;
}

LogArgument LogArgument::character(char value) {
    LogArgument a;
    a.kind_ = Kind::character;
    // Through unsigned char, so a byte from 0x80 up is kept as 128 to 255 and not spread with its
    // sign over all 64 bits.
    a.bits_ = static_cast<unsigned char>(value);
    a.byteSize_ = 1;
    return a;
}

LogArgument LogArgument::text(std::string value) {
    LogArgument a;
    a.kind_ = Kind::text;
    a.text_ = std::move(value);
    return a;
}

std::uint64_t LogArgument::unsignedValue() const {
    // Eight bytes need no mask, and shifting a 64-bit one by 64 would be undefined. For four bytes
    // the mask is 2^32 - 1, so a stored -1 gives 4294967295.
    if (kind_ == Kind::floating || byteSize_ >= 8)
        return bits_;
    return bits_ & ((std::uint64_t{1} << (8 * byteSize_)) - 1);
}

// Needs neither the sinks nor their lock; write calls it while holding the lock.
std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments,
                             bool revealPrivate) {
    return Renderer(arguments, revealPrivate).run(format);
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem))
    , category_(std::move(category)) {}

Logger::Logger(DisabledTag)
    : disabled_(true) {}

// One shared logger whose write returns at once: its lines reach neither standard error nor the
// captures.
const Logger& Logger::disabled() {
    static const Logger instance{DisabledTag{}};
    return instance;
}

// Tells only whether standard error would take the level. Below the minimum, write still hands
// lines to installed captures.
bool Logger::isEnabled(LogLevel level) const {
    return !disabled_ && level >= logMinimumLevel();
}

void Logger::write(LogLevel level, std::string_view format,
                   std::span<const LogArgument> arguments) const {
    if (disabled_)
        return;
    bool shown = level >= logMinimumLevel();
    bool reveal = logRevealsPrivateValues();
    Sinks& s = sinks();
    SinksLock lock(s);
    // The captures may be read only under the lock, so it is taken even for a line below the
    // minimum level. Without a capture such a line ends here, before the cost of rendering.
    if (!shown && s.captures.empty())
        return;
    std::string message = renderLogMessage(format, arguments, reveal);
    // Only lines meant for standard error are folded. A folded line changes nothing for the
    // captures, which get every line.
    if (shown && foldRepeat(s, placeKey(subsystem_, category_, level, format, arguments), level,
                            subsystem_, category_, message))
        shown = false;
    if (shown) {
        std::string line = localTimestamp();
        line += ' ';
        line += logLevelName(level);
        line += ' ';
        line += subsystem_;
        line += ':';
        line += category_;
        line += ' ';
        line += message;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (!s.captures.empty()) {
        // A capture receives the message as shown and also with private values revealed; the
        // second rendering is needed only when the first hid them.
        LogEntry entry{level, subsystem_, category_, message,
                       reveal ? message : renderLogMessage(format, arguments, true)};
        // The sinks' lock is held while record takes the capture's own mutex. Code that holds a
        // capture's mutex must therefore not log or take the sinks' lock, or two threads could
        // block each other.
        for (LogCapture* capture : s.captures)
            capture->record(entry);
    }
}

LogCapture::LogCapture() {
    Sinks& s = sinks();
    SinksLock lock(s);
    s.captures.push_back(this);
}

// Waits for the lock, so a write on another thread has finished with this capture before its
// members go away.
LogCapture::~LogCapture() {
    Sinks& s = sinks();
    SinksLock lock(s);
    std::erase(s.captures, this);
}

std::string loggableValue(std::string_view value, std::size_t limit) {
    // Room for `limit` characters of up to four bytes and the start of one more.
    std::size_t end = std::min(value.size(), (limit + 1) * 4);
    // Steps back over UTF-8 continuation bytes, so the window does not end inside a sequence that
    // repairUtf8 would then take for damage.
    while (end > 0 && end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    const std::string window = unicode::repairUtf8(value.substr(0, end));
    const auto bounds = unicode::characterBoundaries(window);
    // The boundaries include both the start and the end of the text, hence one fewer character
    // than boundaries.
    const std::size_t count = bounds.size() - 1;
    if (end == value.size() && count <= limit)
        return window;
    // Fewer characters than the limit in the window: its last one may be cut, so it goes.
    const std::size_t kept = count > limit ? limit : (count > 0 ? count - 1 : 0);
    // Cuts at a character boundary and adds an ellipsis. With limit 10, 100 ASCII letters give a
    // window of 44, of which 10 are kept. If characters of many code points fill those 44 bytes
    // after only 3, the last may be incomplete and 2 are kept.
    return window.substr(0, bounds[kept]) + "\xE2\x80\xA6";
}

// Returns a copy, as other threads may add entries once the mutex is released.
std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.message);
    return out;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void LogCapture::record(LogEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

} // namespace plat
