/*
 * Converts texts to numbers and truth values, quotes them, splits camel-case words, strips XML
 * headers, compares beginnings and formats. Parsing and searching are mostly handed to the
 * platform layer, while the word splitter and the prefix comparison walk the text by whole
 * characters, so a letter and its combining marks stay together. Results that may be missing are
 * optionals, and an absent value is kept apart from an empty one.
 */
#include "tolvane/text/StringConversions.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/runtime/TextForms.hpp"
#include "platform/runtime/TextServices.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/StringSplitting.hpp"
#include "tolvane/text/TextScanning.hpp"

#include <cstdarg>

namespace tz {

std::optional<double> makeDouble(std::string_view text) {
    return plat::parseDouble(text);
}

std::optional<std::int64_t> makeInt(std::string_view text) {
    return plat::parseInt(text, 10);
}

std::optional<bool> makeBool(std::string_view text) {
    const std::string lower = plat::unicode::lowercased(text);
    if (lower == "true" || lower == "yes" || lower == "1")
        return true;
    if (lower == "false" || lower == "no" || lower == "0")
        return false;
    return std::nullopt;
}

// Text that is no known word counts as false here but as true in isTrueString: "maybe" and the
// empty text give opposite answers in the two.
bool makeBoolForced(std::string_view text) {
    return makeBool(text).value_or(false);
}

bool isTrueString(std::string_view text) {
    static const std::vector<std::string> falseStrings{"false", "no", "0"};
    const std::string lower = plat::unicode::lowercased(text);
    for (const std::string& f : falseStrings)
        if (lower == f)
            return false;
    return true;
}

// Scanning bytes is enough, since no byte of a multi-byte UTF-8 sequence equals a backslash.
// Quotes and control characters pass through unchanged.
std::string stringLiteralEncoded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

std::string makeBashEscapedString(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string makeBashEscapedString_alternative(std::string_view text) {
    return makeBashEscapedString(text);
}

std::vector<std::string> splitSnakeCased(std::string_view text) {
    if (text.empty())
        return {""};
    const std::vector<std::string_view> chars = detail::characterViews(text);
    const std::size_t n = chars.size();
    const auto isIn = [&](std::size_t i, const plat::CharacterSet& set) {
        // A character is classed by its first scalar; combining marks after it do not count.
        return set.contains(detail::firstScalar(chars[i]));
    };
    const auto find = [&](std::size_t from, const plat::CharacterSet& set) {
        for (std::size_t i = from; i < n; ++i)
            if (isIn(i, set))
                return i;
        return n;
    };
    const auto word = [&](std::size_t begin, std::size_t end) {
        std::string w;
        for (std::size_t i = begin; i < end; ++i)
            w.append(chars[i]);
        return w;
    };
    const auto& upper = plat::CharacterSet::uppercaseLetters();
    const auto& lower = plat::CharacterSet::lowercaseLetters();
    std::vector<std::string> words;
    std::size_t wordStart = 0;
    // Starting at 1 keeps a capital in first place from cutting off an empty word before it.
    std::size_t search = 1;
    while (true) {
        // For "parseURLString" u is 5, which yields "parse"; the next lower-case letter is at 9,
        // so 5 to 8 yields "URL" and the next word starts at 8. The search resumes at 10, finds no
        // capital and adds "String".
        const std::size_t u = find(search, upper);
        if (u == n) {
            words.push_back(word(wordStart, n));
            return words;
        }
        words.push_back(word(wordStart, u));
        const std::size_t l = find(u, lower);
        // No lower-case letter follows, so the whole rest is one word: "parseURL" ends with "URL".
        if (l == n) {
            words.push_back(word(u, n));
            return words;
        }
        if (l != u + 1) { // a run of capitals: all but the last form a word of their own
            words.push_back(word(u, l - 1));
            wordStart = l - 1;
        } else {
            wordStart = u;
        }
        // The character at l is lower-case and cannot start a word, so the search skips it and
        // moves forward each round.
        search = l + 1;
    }
}

std::string stripXmlHeader(std::string_view text) {
    const std::vector<std::string_view> lines = splitByNL(text);
    // Three lines guarantee that lines[1] exists and that at least one line is left when both
    // header lines go.
    if (lines.size() < 3 || !lines[0].starts_with("<?xml"))
        return std::string(text);
    std::size_t first = 1;
    if (lines[1].starts_with("<!DOCTYPE"))
        first = 2;
    return joinedNL(std::vector<std::string_view>(
        lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()));
}

// Characters are compared canonically, and the common part is spelled as in text. With nothing in
// common both texts come back whole, even as "" when empty.
CommonPrefix hasCommonPrefix(std::string_view text, std::string_view other) {
    const std::vector<std::string_view> a = detail::characterViews(text);
    const std::vector<std::string_view> b = detail::characterViews(other);
    std::size_t n = 0;
    std::string common;
    while (n < a.size() && n < b.size() && plat::unicode::canonicalEquals(a[n], b[n])) {
        common.append(a[n]);
        ++n;
    }
    if (n == 0)
        return {std::nullopt, std::string(text), std::string(other)};
    const auto rest =
        [n](const std::vector<std::string_view>& chars) -> std::optional<std::string> {
        // A text used up by the prefix has no rest rather than an empty one: "ab" and "abc" give
        // "ab", nothing and "c".
        if (n >= chars.size())
            return std::nullopt;
        std::string r;
        for (std::size_t i = n; i < chars.size(); ++i)
            r.append(chars[i]);
        return r;
    };
    return {common, rest(a), rest(b)};
}

std::optional<std::string> combineTwoOptionals(const std::optional<std::string>& s1,
                                               const std::optional<std::string>& s2,
                                               std::string_view separator) {
    // Empty but present texts count as present: "" and "b" with "-" give "-b".
    if (s1 && s2)
        return *s1 + std::string(separator) + *s2;
    if (s1)
        return s1;
    return s2;
}

bool tzContains(std::string_view text, std::string_view substring, bool ignoreCase,
                bool ignoreDiacritic) {
    return plat::text::contains(text, substring, ignoreCase, ignoreDiacritic);
}

std::string withFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The argument list has to be closed with va_end before the function returns, so the result is
    // held in a local first.
    std::string out = plat::formatV(format, args);
    va_end(args);
    return out;
}

// Texts that differ only in case come before each other in neither direction, as a strict ordering
// for sorting requires; their relative order is then up to the sort.
bool StringSort::incaseSensitive(std::string_view a, std::string_view b) {
    return plat::unicode::canonicalCompare(plat::unicode::lowercased(a),
                                           plat::unicode::lowercased(b)) < 0;
}

} // namespace tz
