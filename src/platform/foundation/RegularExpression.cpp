/*
 * Runs ICU regular expressions over UTF-8 text and fills replacement templates from the matches.
 * ICU counts in UTF-16 units, so searches and range conversions first turn the text into a
 * Utf16Text, whose table leads from a unit back to its byte. An expression is compiled once in
 * make; search then walks a fresh matcher over the converted text and hands the ranges of each
 * match to a callback. Finding, counting, enumerating and replacing differ mainly in that
 * callback. Template expansion cuts its groups out of the original bytes, not out of the converted
 * text.
 */
#include "platform/foundation/RegularExpression.hpp"

#include "platform/runtime/Fatal.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

namespace plat {

namespace {

constexpr std::size_t noByte = static_cast<std::size_t>(-1);

// The UTF-16 form of a UTF-8 text with the byte offset of every unit boundary.
struct Utf16Text {
    icu::UnicodeString units;
    std::vector<std::size_t> unitToByte; // units + 1 entries; noByte inside a surrogate pair

    explicit Utf16Text(std::string_view text) {
        // ICU indexes with 32-bit integers. A text never has more UTF-16 units than UTF-8 bytes,
        // so this one bound covers the converted text too.
        precondition(text.size() <= static_cast<std::size_t>(INT32_MAX), "text too long");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const auto length = static_cast<std::int32_t>(text.size());
        unitToByte.reserve(text.size() + 1);
        std::int32_t i = 0;
        while (i < length) {
            const std::int32_t start = i;
            UChar32 c = 0;
            // U8_NEXT moves i past the whole sequence and gives a negative c for an ill-formed
            // one. The replacement is a single unit, but the table keeps the original start byte,
            // so later offsets still fit the original text.
            U8_NEXT(bytes, i, length, c);
            if (c < 0)
                c = 0xFFFD;
            units.append(c);
            unitToByte.push_back(static_cast<std::size_t>(start));
            if (c > 0xFFFF)
                unitToByte.push_back(noByte);
        }
        // The entry for the end of the text lets a range reach the last unit. It also means the
        // table is never empty, which length() relies on: an empty text has one entry and length
        // 0.
        unitToByte.push_back(text.size());
    }

    std::size_t length() const { return unitToByte.size() - 1; }

    std::optional<StringRange> bytes(NSRange range) const {
        // The location is checked first so that the subtraction cannot wrap, and the length is
        // compared with what remains, so a huge length cannot overflow a sum.
        if (range.isNotFound() || range.location > length() ||
            range.length > length() - range.location)
            return std::nullopt;
        // With "aé😀", the range {1, 1} gives bytes 1 to 3 and {2, 2} gives 3 to 7, while {2, 1}
        // ends inside the pair and gives nothing.
        const std::size_t lower = unitToByte[range.location];
        const std::size_t upper = unitToByte[range.upperBound()];
        if (lower == noByte || upper == noByte)
            return std::nullopt;
        return StringRange{lower, upper};
    }
};

std::string errorName(UErrorCode status) {
    return u_errorName(status);
}

} // namespace

std::size_t utf16Length(std::string_view text) {
    return Utf16Text(text).length();
}

std::optional<StringRange> stringRange(NSRange range, std::string_view text) {
    return Utf16Text(text).bytes(range);
}

NSRange nsRange(StringRange range, std::string_view text) {
    const Utf16Text utf16(text);
    // Finds the last unit boundary at or before the byte by a linear walk. In "aé😀", byte 2 gives
    // unit 1, byte 5 gives unit 2, and a byte past the end gives the final boundary, 4.
    auto unitAt = [&](std::size_t byte) {
        std::size_t unit = 0;
        for (std::size_t u = 0; u <= utf16.length(); ++u) {
            const std::size_t b = utf16.unitToByte[u];
            // noByte is the largest size_t, so without this skip the next test would end the walk
            // at the first surrogate pair.
            if (b == noByte)
                continue;
            if (b > byte)
                break;
            unit = u;
        }
        return unit;
    };
    const std::size_t lower = unitAt(range.lowerBound);
    // A reversed range is treated as empty at its lower bound; otherwise the subtraction below
    // could wrap.
    const std::size_t upper = unitAt(std::max(range.upperBound, range.lowerBound));
    return NSRange{lower, upper - lower};
}

NSRange wholeNSRange(std::string_view text) {
    return NSRange{0, utf16Length(text)};
}

// The base class is initialised before the members, so the message is built from both strings
// before they are moved away.
RegularExpressionError::RegularExpressionError(std::string pattern, std::string reason)
    : std::runtime_error("The value \u201c" + pattern + "\u201d is invalid. (" + reason + ")")
    , pattern_(std::move(pattern))
    , reason_(std::move(reason)) {}

// Leaves out the engine's reason, which what() does include.
std::string RegularExpressionError::localizedDescription() const {
    return "The value \u201c" + pattern_ + "\u201d is invalid.";
}

NSRange TextCheckingResult::rangeAt(std::size_t index) const {
    precondition(index < ranges_.size(), "range index out of bounds");
    return ranges_[index];
}

NSRange TextCheckingResult::rangeWithName(std::string_view name) const {
    if (!regularExpression_)
        return NSRange{};
    const auto number = regularExpression_->groupNumber(name);
    // The second test covers a result that was built with fewer ranges than its expression has
    // groups.
    if (!number || *number >= ranges_.size())
        return NSRange{};
    return ranges_[*number];
}

std::string TextCheckingResult::description() const {
    std::string out = "<TextCheckingResult: ";
    for (const NSRange& r : ranges_)
        out += "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
    return out + ">";
}

bool operator==(const TextCheckingResult& a, const TextCheckingResult& b) {
    if (a.ranges_ != b.ranges_)
        return false;
    // With an expression missing on either side, the results are equal only if both lack one.
    // Otherwise expressions compare by pattern and options, so results from two separately
    // compiled but equal expressions can be equal.
    if (!a.regularExpression_ || !b.regularExpression_)
        return a.regularExpression_ == b.regularExpression_;
    return *a.regularExpression_ == *b.regularExpression_;
}

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Translates bit by bit. A bit without a counterpart here does not reach ICU, yet it stays in
// options() and so still counts in equality and hash.
std::uint32_t icuFlags(std::uint32_t options) {
    std::uint32_t flags = 0;
    if (options & RegularExpression::caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & RegularExpression::allowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & RegularExpression::ignoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & RegularExpression::dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & RegularExpression::anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & RegularExpression::useUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & RegularExpression::useUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// Walks the matches; onMatch returns false to stop.
void search(const icu::RegexPattern& pattern, const Utf16Text& text, std::uint32_t options,
            std::optional<NSRange> range,
            const std::function<bool(std::vector<NSRange>)>& onMatch) {
    // A range that does not fit the text yields no callback at all. An empty text with no range
    // given is still searched, so a pattern that matches nothing-length text can match there.
    const NSRange where = range.value_or(NSRange{0, text.length()});
    if (where.isNotFound() || where.location > text.length() ||
        where.length > text.length() - where.location)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to text.units instead of copying it, so the Utf16Text must outlive the
    // walk. Each search has its own matcher, since the matcher holds the changing state and the
    // pattern does not.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text.units, status));
    if (U_FAILURE(status))
        return;
    // The region limits where matches may lie, but the positions reported still count from the
    // start of the whole text. If this call fails, the status keeps the loop below from running.
    matcher->region(static_cast<std::int64_t>(where.location),
                    static_cast<std::int64_t>(where.upperBound()), status);
    // Transparent bounds let lookaround and word boundaries see text outside the region; anchoring
    // bounds let ^ and $ match at its edges. The second option is phrased as a negative, hence the
    // inverted test.
    matcher->useTransparentBounds((options & RegularExpression::withTransparentBounds) != 0);
    matcher->useAnchoringBounds((options & RegularExpression::withoutAnchoringBounds) == 0);
    const bool anchored = (options & RegularExpression::anchored) != 0;
    const std::int32_t groups = matcher->groupCount();
    std::int64_t expected = static_cast<std::int64_t>(where.location);
    while (U_SUCCESS(status) && matcher->find(status)) {
        const std::int64_t start = matcher->start64(status);
        // An anchored search demands that each match begin where the previous one ended. For \d in
        // "12a3" the matches at 0 and 1 pass; the next is found at 3 while 2 is expected, so the
        // walk ends.
        if (anchored && start != expected)
            return;
        std::vector<NSRange> ranges;
        ranges.reserve(static_cast<std::size_t>(groups) + 1);
        // groupCount leaves out the whole match, which is group 0, so the loop includes its upper
        // limit.
        for (std::int32_t g = 0; g <= groups; ++g) {
            const std::int64_t s = matcher->start64(g, status);
            const std::int64_t e = matcher->end64(g, status);
            // ICU reports -1 for a group that took no part. For "b", (a)?b gives group 1 a
            // not-found range, while (a*)b gives it the empty range {0, 0}.
            if (s < 0)
                ranges.push_back(NSRange{});
            else
                ranges.push_back(
                    NSRange{static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)});
        }
        expected = matcher->end64(status);
        if (!onMatch(std::move(ranges)))
            return;
    }
}

std::string cut(const Utf16Text& utf16, std::string_view text, NSRange range,
                std::ptrdiff_t offset) {
    // Must come before the offset is added: NSNotFound is the largest ptrdiff_t, and a positive
    // offset would overflow it.
    if (range.isNotFound())
        return {};
    const auto moved = static_cast<std::ptrdiff_t>(range.location) + offset;
    if (moved < 0)
        return {};
    const auto bytes = utf16.bytes(NSRange{static_cast<std::size_t>(moved), range.length});
    if (!bytes)
        return {};
    return std::string(text.substr(bytes->lowerBound, bytes->size()));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string expand(const RegularExpression& regex, const Utf16Text& utf16, std::string_view text,
                   const std::vector<NSRange>& ranges, std::ptrdiff_t offset,
                   std::string_view templ) {
    // Needs the whole match at index 0 of ranges; the count is what remains.
    const std::size_t groupCount = ranges.size() - 1;
    auto group = [&](std::size_t number) {
        return number < ranges.size() ? cut(utf16, text, ranges[number], offset) : std::string();
    };
    std::string out;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        // A backslash at the very end has nothing to escape and is copied as it stands.
        if (c == '\\' && i + 1 < templ.size()) {
            out += templ[++i];
        } else if (c == '$' && i + 1 < templ.size() && isDigit(templ[i + 1])) {
            std::size_t number = static_cast<std::size_t>(templ[++i] - '0');
            // Takes another digit only while the number still names a group. With 3 groups, "$12"
            // is group 1 followed by the text "2"; with 12 groups it is group 12. The first digit
            // is taken regardless, so "$7" with 3 groups gives an empty text.
            while (i + 1 < templ.size() && isDigit(templ[i + 1]) &&
                   number * 10 + static_cast<std::size_t>(templ[i + 1] - '0') <= groupCount)
                number = number * 10 + static_cast<std::size_t>(templ[++i] - '0');
            out += group(number);
        } else if (c == '$' && i + 1 < templ.size() && templ[i + 1] == '{' &&
                   templ.find('}', i + 2) != std::string_view::npos) {
            // For "${ab}" at i = 0, close is 4 and the name is the 2 characters from index 2. An
            // unknown name adds nothing but is still skipped; without a closing brace the "$" is
            // copied literally.
            const std::size_t close = templ.find('}', i + 2);
            const auto number = regex.groupNumber(templ.substr(i + 2, close - i - 2));
            if (number)
                out += group(*number);
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

RegularExpression::RegularExpression(std::string pattern, std::uint32_t options)
    : pattern_(std::move(pattern))
    , options_(options)
    , compiled_(std::make_unique<Compiled>()) {}

// Defined here because unique_ptr needs the complete Compiled to destroy it, and the header only
// declares that type.
RegularExpression::~RegularExpression() = default;

std::shared_ptr<const RegularExpression> RegularExpression::make(std::string_view pattern,
                                                                 std::uint32_t options) {
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // required, because the search methods call shared_from_this.
    std::shared_ptr<RegularExpression> regex(new RegularExpression(std::string(pattern), options));
    const Utf16Text utf16(pattern);
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    regex->compiled_->pattern.reset(
        icu::RegexPattern::compile(utf16.units, icuFlags(options), parseError, status));
    // Throwing here keeps an expression without a compiled pattern from reaching a caller, which
    // is why the other methods use the pattern without a null check.
    if (U_FAILURE(status) || !regex->compiled_->pattern)
        throw RegularExpressionError(std::string(pattern), errorName(status));
    return regex;
}

std::size_t RegularExpression::numberOfCaptureGroups() const {
    UErrorCode status = U_ZERO_ERROR;
    // A named variable, because the matcher keeps referring to its input; the group count depends
    // on the pattern alone.
    icu::UnicodeString empty;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(empty, status));
    return U_SUCCESS(status) ? static_cast<std::size_t>(matcher->groupCount()) : 0;
}

std::optional<std::size_t> RegularExpression::groupNumber(std::string_view name) const {
    UErrorCode status = U_ZERO_ERROR;
    // The length is passed along, so the name need not end in a null character.
    const std::int32_t number = compiled_->pattern->groupNumberFromName(
        name.data(), static_cast<std::int32_t>(name.size()), status);
    if (U_FAILURE(status) || number <= 0)
        return std::nullopt;
    return static_cast<std::size_t>(number);
}

std::optional<TextCheckingResult>
RegularExpression::firstMatch(std::string_view text, std::uint32_t options,
                              std::optional<NSRange> range) const {
    std::optional<TextCheckingResult> result;
    const Utf16Text utf16(text);
    search(*compiled_->pattern, utf16, options, range, [&](std::vector<NSRange> ranges) {
        // The result shares ownership of the expression, so it stays usable after the caller drops
        // its own pointer.
        result.emplace(std::move(ranges), shared_from_this());
        return false;
    });
    return result;
}

std::vector<TextCheckingResult> RegularExpression::matches(std::string_view text,
                                                           std::uint32_t options,
                                                           std::optional<NSRange> range) const {
    std::vector<TextCheckingResult> results;
    const Utf16Text utf16(text);
    auto self = shared_from_this();
    search(*compiled_->pattern, utf16, options, range, [&](std::vector<NSRange> ranges) {
        results.emplace_back(std::move(ranges), self);
        return true;
    });
    return results;
}

std::size_t RegularExpression::numberOfMatches(std::string_view text, std::uint32_t options,
                                               std::optional<NSRange> range) const {
    std::size_t count = 0;
    const Utf16Text utf16(text);
    search(*compiled_->pattern, utf16, options, range, [&](std::vector<NSRange>) {
        ++count;
        return true;
    });
    return count;
}

void RegularExpression::enumerateMatches(
    std::string_view text, std::uint32_t options, std::optional<NSRange> range,
    const std::function<void(const TextCheckingResult&, bool& stop)>& callback) const {
    const Utf16Text utf16(text);
    auto self = shared_from_this();
    search(*compiled_->pattern, utf16, options, range, [&](std::vector<NSRange> ranges) {
        bool stop = false;
        // The result is a temporary, so a callback that wants to keep it must copy it. The match
        // during which stop is set has already been delivered.
        callback(TextCheckingResult(std::move(ranges), self), stop);
        return !stop;
    });
}

std::string RegularExpression::stringByReplacingMatches(std::string_view text,
                                                        std::string_view templ,
                                                        std::uint32_t options,
                                                        std::optional<NSRange> range) const {
    const Utf16Text utf16(text);
    std::string out;
    // Byte offset up to which the text has been dealt with. Replacing \d+ by "<$0>" in "a1b22c"
    // moves it from 0 to 2 to 5, and the tail "c" completes "a<1>b<22>c".
    std::size_t copied = 0;
    search(*compiled_->pattern, utf16, options, range, [&](std::vector<NSRange> ranges) {
        const auto bytes = utf16.bytes(ranges.front());
        // A match without a byte range, or one starting before the bytes already consumed, is left
        // unreplaced and the walk goes on.
        if (!bytes || bytes->lowerBound < copied)
            return true;
        out.append(text.substr(copied, bytes->lowerBound - copied));
        out += expand(*this, utf16, text, ranges, 0, templ);
        copied = bytes->upperBound;
        return true;
    });
    // Also carries over whatever lies after the search range; with no match, this is the entire
    // text.
    out.append(text.substr(copied));
    return out;
}

std::string RegularExpression::replacementString(const TextCheckingResult& result,
                                                 std::string_view text, std::ptrdiff_t offset,
                                                 std::string_view templ) const {
    // The offset suits a text that is only part of the searched one: a match at {5, 3} needs
    // offset -5 when text starts at unit 5. The table is rebuilt on each call, at a cost linear in
    // the text.
    const Utf16Text utf16(text);
    return expand(*this, utf16, text, result.ranges(), offset, templ);
}

std::string RegularExpression::escapedPattern(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           isDigit(c) || c == '_';
        if (!plain)
            out += '\\';
        out += c;
    }
    return out;
}

std::string RegularExpression::escapedTemplate(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // These are the two characters that expand treats specially; braces and digits matter only
        // after a "$".
        if (c == '\\' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

// Built from the same two fields that equality compares, so equal expressions have equal hashes.
std::size_t RegularExpression::hash() const {
    return std::hash<std::string>{}(pattern_) ^ (static_cast<std::size_t>(options_) << 1);
}

} // namespace plat
