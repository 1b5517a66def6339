/*
 * Wraps the C library's regcomp, regexec and regfree in an object that owns one compiled
 * expression. The constructor translates the options and compiles, matches and groups both search
 * through run, and the destructor frees. The matching functions leave the object unchanged; the
 * only changing state shared between objects is the atomic count of live expressions.
 */
#include "tolvane/text/Regex4.hpp"

#include "platform/log/Logger.hpp"
#include "platform/runtime/Unicode.hpp"

#include <atomic>
#include <cstring>
#include <regex.h>

namespace tz {

namespace {

std::atomic<std::int64_t> live{0};

const plat::Logger& logger() {
    static const plat::Logger log("tolvane", "Regex4");
    return log;
}

int compileFlags(Regex4::RegexOptions options) {
    int flags = 0;
    if (options.contains(Regex4::extended))
        flags |= REG_EXTENDED;
    if (options.contains(Regex4::caseInsensitive))
        flags |= REG_ICASE;
    if (options.contains(Regex4::newLineSensitive))
        flags |= REG_NEWLINE;
    if (options.contains(Regex4::resultOnly))
        flags |= REG_NOSUB;
    return flags;
}

int matchFlags(Regex4::MatchOptions options) {
    int flags = 0;
    if (options.contains(Regex4::FirstCharacterNotAtBeginningOfLine))
        flags |= REG_NOTBOL;
    if (options.contains(Regex4::LastCharacterNotAtEndOfLine))
        flags |= REG_NOTEOL;
    return flags;
}

std::string errorText(int code, const regex_t* preg) {
    // regerror cuts a longer message to fit and terminates it.
    char buffer[1024] = {};
    regerror(code, preg, buffer, sizeof buffer);
    return buffer;
}

} // namespace

// Defined here so that the header does not need regex.h; the destructor must therefore also stay
// in this file, where the type is complete.
struct Regex4::Compiled {
    regex_t preg;
};

Regex4::Regex4(std::string pattern, RegexOptions options)
    : pattern_(std::move(pattern))
    , options_(options) {
    if (options.contains(ungreedy))
        throw RegexError("Invalid option: ungreedy matching is not available");
    auto compiled = std::make_unique<Compiled>();
    std::memset(&compiled->preg, 0, sizeof compiled->preg);
    const int result = regcomp(&compiled->preg, pattern_.c_str(), compileFlags(options));
    if (result != 0)
        throw RegexError(errorText(result, &compiled->preg)); // nothing to free: no expression
    preg_ = std::move(compiled);
    // Reached only after a successful compile. A constructor that throws runs no destructor, so
    // the count stays balanced.
    ++live;
}

std::shared_ptr<Regex4> Regex4::make(std::string pattern, RegexOptions options) {
    return std::make_shared<Regex4>(std::move(pattern), options);
}

Regex4::~Regex4() {
    if (preg_) {
        regfree(&preg_->preg);
        --live;
    }
}

std::int64_t Regex4::liveCount() {
    return live.load();
}

namespace {
bool run(const regex_t* preg, const char* text, std::size_t slots, regmatch_t* match, int flags) {
    const int result = regexec(preg, text, slots, match, flags);
    if (result == 0)
        return true;
    if (result != REG_NOMATCH)
        logger().error("regexec failed: %{public}s", errorText(result, preg));
    return false;
}
} // namespace

bool Regex4::matches(std::string_view text, MatchOptions options) const {
    // A string_view need not end in NUL, which regexec relies on to find the end.
    const std::string copy(text);
    regmatch_t match[1];
    return run(&preg_->preg, copy.c_str(), 1, match, matchFlags(options));
}

std::vector<std::string> Regex4::groups(std::string_view text, MatchOptions options) const {
    std::vector<std::string> out;
    if (options_.contains(resultOnly))
        return out; // the slots are not filled
    std::string remaining(text);
    const int flags = matchFlags(options);
    while (true) {
        // Slot 0 is the whole match and 1 to 9 the sub-expressions; a tenth sub-expression is not
        // reported.
        regmatch_t slots[10];
        if (!run(&preg_->preg, remaining.c_str(), 10, slots, flags))
            return out;
        for (int i = 1; i < 10; ++i) {
            // A group that took part but matched nothing has equal offsets and does add an empty
            // string.
            if (slots[i].rm_so < 0)
                continue; // did not take part
            const auto start = static_cast<std::size_t>(slots[i].rm_so);
            const auto end = static_cast<std::size_t>(slots[i].rm_eo);
            out.push_back(
                plat::unicode::repairUtf8(std::string_view(remaining).substr(start, end - start)));
        }
        // Continue behind the whole match, not behind the last group. "(a)(b)?" on "abac" gives
        // "a" and "b", then "a" from the rest "ac", and stops at "c". The same flags apply on each
        // pass, so "^(a)" on "aaa" matches three times.
        auto next = static_cast<std::size_t>(slots[0].rm_eo);
        if (next == 0) {
            // An empty match at the start: step past one scalar so the walk ends.
            if (remaining.empty() || remaining[0] == '\0')
                return out;
            next = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 scalar, so a two-byte character is
            // skipped whole.
            while (next < remaining.size() &&
                   (static_cast<unsigned char>(remaining[next]) & 0xC0) == 0x80)
                ++next;
        }
        // A match that ends inside a scalar ends the walk, returning the groups found so far.
        if (next > remaining.size() ||
            (next < remaining.size() &&
             (static_cast<unsigned char>(remaining[next]) & 0xC0) == 0x80))
            return out;
        // At least one byte goes on every pass, which guarantees that the loop ends.
        remaining.erase(0, next);
    }
}

bool matchesAny(const std::vector<std::shared_ptr<Regex4>>& expressions, std::string_view text,
                Regex4::MatchOptions options) {
    // Stops at the first match; an empty list gives false. The pointers must not be null.
    for (const auto& e : expressions)
        if (e->matches(text, options))
            return true;
    return false;
}

bool matchesAll(const std::vector<std::shared_ptr<Regex4>>& expressions, std::string_view text,
                Regex4::MatchOptions options) {
    // Stops at the first failure; an empty list gives true.
    for (const auto& e : expressions)
        if (!e->matches(text, options))
            return false;
    return true;
}

} // namespace tz
