#pragma once
// Regular expressions in ICU syntax over our UTF-8 texts.
//
// Ranges the expression reports (NSRange) count UTF-16 code units of the searched text, as the
// engine does: an emoji outside the BMP is two units, "é" one, "e" + U+0301 two. StringRange is
// the same place in bytes of the UTF-8 text; the conversions between the two fail for a UTF-16
// position inside a surrogate pair or past the end. Each invalid UTF-8 sequence is searched as
// one U+FFFD.
//
// Replacement templates: "$0" the whole match, "$n" group n (as many digits as still name a
// group), "${name}" a named group, "\" takes the next character literally; a group that did not
// take part gives an empty text.
//
// A compiled expression is immutable and may be used from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::size_t NSNotFound =
    static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

struct NSRange {
    std::size_t location = NSNotFound;
    std::size_t length = 0;

    bool isNotFound() const { return location == NSNotFound; }
    std::size_t upperBound() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

// Byte offsets lowerBound ..< upperBound of a UTF-8 text.
struct StringRange {
    std::size_t lowerBound = 0;
    std::size_t upperBound = 0;

    std::size_t size() const { return upperBound - lowerBound; }
    bool isEmpty() const { return lowerBound == upperBound; }
    friend bool operator==(const StringRange&, const StringRange&) = default;
};

std::size_t utf16Length(std::string_view text);
// Nothing for a not-found range, a range past the end, or an end inside a surrogate pair.
std::optional<StringRange> stringRange(NSRange range, std::string_view text);
// Offsets inside a character count from that character's start.
NSRange nsRange(StringRange range, std::string_view text);
// The whole text: location 0, its UTF-16 length.
NSRange wholeNSRange(std::string_view text);

class RegularExpressionError : public std::runtime_error {
public:
    RegularExpressionError(std::string pattern, std::string reason);
    const std::string& pattern() const { return pattern_; }
    // The engine's name for the fault ("U_REGEX_MISMATCHED_PAREN").
    const std::string& reason() const { return reason_; }
    std::string domain() const { return "NSCocoaErrorDomain"; }
    int code() const { return 2048; }
    // "The value “(a” is invalid."
    std::string localizedDescription() const;

private:
    std::string pattern_;
    std::string reason_;
};

class RegularExpression;

// One match: the whole match at index 0, then every capture group in pattern order; a group
// that did not take part has a not-found range.
class TextCheckingResult {
public:
    TextCheckingResult(std::vector<NSRange> ranges, std::shared_ptr<const RegularExpression> regex)
        : ranges_(std::move(ranges))
        , regularExpression_(std::move(regex)) {}

    std::size_t numberOfRanges() const { return ranges_.size(); }
    NSRange range() const { return ranges_.front(); }
    // Stops the program for an index at or past numberOfRanges.
    NSRange rangeAt(std::size_t index) const;
    // Not found for a name the pattern does not have.
    NSRange rangeWithName(std::string_view name) const;
    const std::vector<NSRange>& ranges() const { return ranges_; }
    const std::shared_ptr<const RegularExpression>& regularExpression() const {
        return regularExpression_;
    }
    // "<TextCheckingResult: {0, 3}{1, 1}{9223372036854775807, 0}>"
    std::string description() const;

    friend bool operator==(const TextCheckingResult& a, const TextCheckingResult& b);

private:
    std::vector<NSRange> ranges_;
    std::shared_ptr<const RegularExpression> regularExpression_;
};

class RegularExpression final : public std::enable_shared_from_this<RegularExpression> {
public:
    enum Options : std::uint32_t {
        caseInsensitive = 1u << 0,
        allowCommentsAndWhitespace = 1u << 1,
        ignoreMetacharacters = 1u << 2,
        dotMatchesLineSeparators = 1u << 3,
        anchorsMatchLines = 1u << 4,
        useUnixLineSeparators = 1u << 5,
        useUnicodeWordBoundaries = 1u << 6,
    };
    enum MatchingOptions : std::uint32_t {
        reportProgress = 1u << 0,   // accepted, no effect
        reportCompletion = 1u << 1, // accepted, no effect
        anchored = 1u << 2,         // matches must start at the search start, each after the last
        withTransparentBounds = 1u << 3,
        withoutAnchoringBounds = 1u << 4,
    };

    // Throws RegularExpressionError for a pattern the engine rejects.
    static std::shared_ptr<const RegularExpression> make(std::string_view pattern,
                                                         std::uint32_t options = 0);
    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

    const std::string& pattern() const { return pattern_; }
    std::uint32_t options() const { return options_; }
    std::size_t numberOfCaptureGroups() const;
    // The number of the named group; nothing when the pattern has no group of that name.
    std::optional<std::size_t> groupNumber(std::string_view name) const;

    // range: where to search, in UTF-16 units; the whole text when absent. A range past the
    // end of the text finds nothing.
    std::optional<TextCheckingResult> firstMatch(std::string_view text, std::uint32_t options = 0,
                                                 std::optional<NSRange> range = {}) const;
    std::vector<TextCheckingResult> matches(std::string_view text, std::uint32_t options = 0,
                                            std::optional<NSRange> range = {}) const;
    std::size_t numberOfMatches(std::string_view text, std::uint32_t options = 0,
                                std::optional<NSRange> range = {}) const;
    // Calls back with every match in order; the callback may set stop to end the walk.
    void enumerateMatches(
        std::string_view text, std::uint32_t options, std::optional<NSRange> range,
        const std::function<void(const TextCheckingResult&, bool& stop)>& callback) const;

    // The text with every match inside the range replaced by the expanded template.
    std::string stringByReplacingMatches(std::string_view text, std::string_view templ,
                                         std::uint32_t options = 0,
                                         std::optional<NSRange> range = {}) const;
    // The template expanded for a result of a search in text; offset moves the result's ranges
    // (in UTF-16 units) to where they lie in text.
    std::string replacementString(const TextCheckingResult& result, std::string_view text,
                                  std::ptrdiff_t offset, std::string_view templ) const;

    // The text with every character that has a meaning in patterns escaped.
    static std::string escapedPattern(std::string_view text);
    // The text with "\" and "$" escaped, for use as a literal template.
    static std::string escapedTemplate(std::string_view text);

    // Equal when pattern and options are.
    friend bool operator==(const RegularExpression& a, const RegularExpression& b) {
        return a.pattern_ == b.pattern_ && a.options_ == b.options_;
    }
    std::size_t hash() const;

private:
    struct Compiled;
    RegularExpression(std::string pattern, std::uint32_t options);
    std::string pattern_;
    std::uint32_t options_;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace plat
