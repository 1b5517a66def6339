/*
 * Sorts query text into free and tagged terms, tests the form or alphabet of a text, orders texts
 * past a shared prefix and pulls single capture groups out of regular-expression matches. The
 * functions keep no state between calls. The two matching functions share one path: compiled turns
 * the pattern into an expression, singleGroup accepts a match only when it has exactly one group,
 * and textOf cuts that group out. Match positions count UTF-16 units while the texts are UTF-8
 * bytes, so a range must pass through textOf's conversion before it can index a text.
 */
#include "tolvane/text/SearchTerms.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/CodePointStrings.hpp"
#include "tolvane/text/StringSplitting.hpp"
#include "tolvane/text/StringTrimming.hpp"
#include "tolvane/text/TextScanning.hpp"
#include "tolvane/values/CharacterSetTolvane.hpp"

#include <cstdio>

namespace tz {

using plat::CharacterSet;

// Terms keep the order of the text within each of the two lists, but the order between a free and
// a tagged term is lost.
SearchTerms extractSearchTerms(std::string_view text, const std::vector<std::string>& tags) {
    SearchTerms result;
    for (const std::string_view raw : components(text, " ")) {
        const std::string_view piece = trimmingCharacters(raw, CharacterSet::whitespaces());
        if (piece.empty())
            continue;
        bool tagged = false;
        for (const std::string& tag : tags) {
            const std::string head = tag + ":";
            // The size test keeps a bare "from:" out of the tagged terms: with the tag "from" both
            // sizes are 5, so the piece ends up as a free term, colon included. Since the first
            // matching tag wins, the tags "a" and "a:b" read "a:b:c" as key "a" with value "b:c".
            if (piece.starts_with(head) && piece.size() > head.size()) {
                result.taggedTerms.push_back({tag, std::string(piece.substr(head.size()))});
                tagged = true;
                break;
            }
        }
        if (!tagged)
            result.terms.emplace_back(piece);
    }
    return result;
}

bool isUuidString(std::string_view text) {
    const std::vector<char32_t> scalars = plat::unicode::scalars(text);
    // The scalar count has to be checked before the loop, which indexes scalars up to 35 without
    // another bounds test.
    if (scalars.size() != 36 || plat::unicode::characterCount(text) != 36)
        return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const char32_t c = scalars[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != U'-')
                return false;
        } else if (!((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') ||
                     (c >= U'A' && c <= U'F'))) {
            return false;
        }
    }
    return true;
}

bool isBase32(std::string_view text) {
    return containsOnlyCharacters(text, characterSet::base32());
}

bool containsOnlyCharacters(std::string_view text, const CharacterSet& set) {
    for (const char32_t scalar : plat::unicode::scalars(text))
        if (!set.contains(scalar))
            return false;
    return true;
}

bool containsNoCharacters(std::string_view text, const CharacterSet& set) {
    return splitSeparatorSet(text, set).size() == 1;
}

bool containsOnlyAscii(std::string_view text) {
    for (const std::string_view character : detail::characterViews(text)) {
        // A carriage return with its line feed is one character of two bytes, so it has to be let
        // through before the one-byte test below.
        if (character == "\r\n")
            continue;
        // The cast matters where char is signed: a byte from 0x80 up would otherwise compare as a
        // negative number and pass.
        if (character.size() != 1 || static_cast<unsigned char>(character[0]) > 127)
            return false;
    }
    return true;
}

// Only the source is lower-cased, so with lowercaseSource the two expected texts must already be
// in lower case to match. Equality is canonical, so composed and decomposed spellings agree, and
// the true text wins when both are equal.
std::optional<bool> isCharacterTristate(std::string_view text, std::string_view trueCharacter,
                                        std::string_view falseCharacter, bool lowercaseSource) {
    const std::string source =
        lowercaseSource ? plat::unicode::lowercased(text) : std::string(text);
    if (plat::unicode::canonicalEquals(source, trueCharacter))
        return true;
    if (plat::unicode::canonicalEquals(source, falseCharacter))
        return false;
    return std::nullopt;
}

namespace {
// The prefix only decides whether the text is cut; how much is cut depends on length alone, which
// need not equal the prefix's own length.
std::string shortened(std::string_view text, std::string_view prefix, std::int64_t length) {
    if (!hasPrefix(text, prefix))
        return std::string(text);
    const std::size_t count = plat::unicode::characterCount(text);
    if (length >= 0)
        return plat::unicode::dropFirstCharacters(text, static_cast<std::size_t>(length));
    // Negating in two steps avoids overflow for the smallest 64-bit value, which has no positive
    // counterpart. For -3 this gives 2 + 1 = 3, so a text of 5 characters loses its first 2.
    const auto keep = static_cast<std::size_t>(-(length + 1)) + 1;
    return keep >= count ? std::string(text)
                         : plat::unicode::dropFirstCharacters(text, count - keep);
}
} // namespace

// Each side is shortened on its own, so a text with the prefix can be compared in its cut form
// against one left whole.
bool lessThen(std::string_view text, std::string_view other, std::string_view ignoringPrefix,
              std::int64_t prefixLength) {
    return plat::unicode::canonicalCompare(shortened(text, ignoringPrefix, prefixLength),
                                           shortened(other, ignoringPrefix, prefixLength)) < 0;
}

namespace {

// A bad pattern ends in fatal here, so the matching functions have no error path of their own for
// it.
std::shared_ptr<const plat::RegularExpression> compiled(std::string_view pattern) {
    try {
        return plat::RegularExpression::make(pattern);
    } catch (const plat::RegularExpressionError&) {
        fatal("invalid regular expression: " + std::string(pattern));
    }
}

// The range of the one capture group of a match; nothing for any other number of groups or
// a group that took no part.
std::optional<plat::NSRange> singleGroup(const std::optional<plat::TextCheckingResult>& match) {
    // Range 0 is the whole match, so two ranges mean exactly one capture group.
    if (!match || match->numberOfRanges() != 2 || match->rangeAt(1).isNotFound())
        return std::nullopt;
    return match->rangeAt(1);
}

std::string textOf(std::string_view text, plat::NSRange range) {
    const auto bytes = plat::stringRange(range, text);
    // A range that cannot be mapped to bytes of the text gives an empty string, not a failure.
    if (!bytes)
        return {};
    return std::string(text.substr(bytes->lowerBound, bytes->size()));
}

} // namespace

std::optional<std::pair<std::string, plat::NSRange>>
matchSingle(std::string_view text, std::string_view pattern,
            std::optional<std::size_t> startPosition) {
    const auto regex = compiled(pattern);
    const std::size_t length = plat::utf16Length(text);
    const std::size_t start = startPosition.value_or(0);
    // Also keeps length - start from wrapping below zero. An explicit start at the very end is
    // refused, while a call without a start still searches an empty text, where a pattern that
    // matches nothing at all can succeed.
    if (startPosition && start >= length)
        return std::nullopt;
    const auto group =
        singleGroup(regex->firstMatch(text, 0, plat::NSRange{start, length - start}));
    if (!group)
        return std::nullopt;
    return std::pair(textOf(text, *group), *group);
}

std::optional<std::vector<std::string>> matchSingleAllInLine(std::string_view text,
                                                             std::string_view pattern) {
    const auto regex = compiled(pattern);
    const std::size_t length = plat::utf16Length(text);
    std::vector<std::string> out;
    std::size_t position = 0;
    while (position < length) {
        // The search resumes after the group, not after the whole match, so text behind the group
        // can serve again. The pattern "(\w)-\w" on "a-b-c" gives a, then restarts at unit 1 and
        // gives b; resuming after "a-b" would miss the second.
        const auto match = regex->firstMatch(text, 0, plat::NSRange{position, length - position});
        const auto group = singleGroup(match);
        if (!group)
            break;
        out.push_back(textOf(text, *group));
        // An empty group would not move on: continue after the whole match, or one unit on.
        std::size_t next = group->upperBound();
        if (next <= position)
            next = std::max(match->range().upperBound(), position + 1);
        position = next;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

void debug_print(std::string_view text) {
    // The explicit length is needed because a view is not null-terminated.
    std::printf("text: %.*s\n", static_cast<int>(text.size()), text.data());
    std::printf("utf8: %s\n", utf8HexStringRepresentation(text, false, "", " ").c_str());
    std::printf("utf16: %s\n", utf16HexStringRepresentation(text, false, "", " ").c_str());
    std::printf("scalars: %s\n", scalarsHexRepresentation(text, false, "U+", " ").c_str());
    std::int64_t index = 0;
    std::string positions;
    for (const std::string_view character : detail::characterViews(text)) {
        std::printf("  [%lld] %.*s %s\n", static_cast<long long>(index),
                    static_cast<int>(character.size()), character.data(),
                    scalarsHexRepresentation(character, false, "U+", " ").c_str());
        positions += (index ? " " : "") + std::to_string(index);
        ++index;
    }
    std::printf("positions: %s\n", positions.c_str());
}

} // namespace tz
