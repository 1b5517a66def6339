/*
 * Wraps the engine's expression and turns its results into matches measured in bytes of the text.
 * Each raw UTF-16 range goes through widenedRange before the text is cut, for the whole match and
 * for groups alike. A Match keeps its own copy of the text, so a later lookup by name can cut from
 * it.
 */
#include "tolvane/console/Regex5.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>

namespace tz {

Regex5::Regex5(std::string_view pattern, std::uint32_t options)
    : nsRegex_(plat::RegularExpression::make(pattern, options)) {}

Regex5::Regex5(std::shared_ptr<const plat::RegularExpression> nsRegex)
    : nsRegex_(std::move(nsRegex)) {}

Regex5 Regex5::constant(std::string_view pattern, std::uint32_t options,
                        std::source_location where) {
    try {
        return Regex5(pattern, options);
    } catch (const plat::RegularExpressionError& error) {
        fatal("Invalid regular expression: " + error.localizedDescription(), where);
    }
}

std::string Regex5::escapingPattern(std::string_view text) {
    return plat::RegularExpression::escapedPattern(text);
}

namespace detail {

std::optional<plat::StringRange> widenedRange(std::string_view text, plat::NSRange range) {
    const auto bytes = plat::stringRange(range, text);
    if (!bytes)
        return std::nullopt;
    // The searches below need these offsets in ascending order. For "e" + U+0301, three bytes in
    // UTF-8, a match on the "e" is bytes 0 to 1: the last boundary at or before 0 is 0, the first
    // at or after 1 is 3, so the result is 0 to 3. An end already on a boundary stays where it is.
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    // The last boundary at or before the start, the first at or after the end.
    auto lower = std::upper_bound(bounds.begin(), bounds.end(), bytes->lowerBound);
    auto upper = std::lower_bound(bounds.begin(), bounds.end(), bytes->upperBound);
    const std::size_t from = lower == bounds.begin() ? 0 : *(lower - 1);
    const std::size_t to = upper == bounds.end() ? text.size() : *upper;
    return plat::StringRange{from, std::max(from, to)};
}

} // namespace detail

namespace {
std::optional<Regex5::Match::Group> makeGroup(std::string_view text, plat::NSRange range) {
    // Empty groups are dropped before widening, since an empty range inside a character would grow
    // to cover that character.
    if (range.isNotFound() || range.length == 0)
        return std::nullopt;
    const auto widened = detail::widenedRange(text, range);
    if (!widened)
        return std::nullopt;
    return Regex5::Match::Group{std::string(text.substr(widened->lowerBound, widened->size())),
                                *widened};
}
} // namespace

std::optional<Regex5::Match> Regex5::Match::make(const plat::TextCheckingResult& result,
                                                 std::string_view text) {
    const auto whole = detail::widenedRange(text, result.range());
    if (!whole)
        return std::nullopt;
    std::vector<Group> groups;
    // Range 0 is the whole match, so groups start at 1. For (a)?(b) on "b", group 1 is skipped and
    // groups[0] holds "b".
    for (std::size_t i = 1; i < result.numberOfRanges(); ++i)
        if (auto group = makeGroup(text, result.rangeAt(i)))
            groups.push_back(std::move(*group));
    return Match{std::string(text), result,
                 std::string(text.substr(whole->lowerBound, whole->size())), *whole,
                 std::move(groups)};
}

std::optional<Regex5::Match::Group> Regex5::Match::group(std::string_view named) const {
    // Offsets in the result refer to originalString, not to the text the caller once passed in.
    return makeGroup(originalString, checkingResult.rangeWithName(named));
}

bool patternMatches(const Regex5& regex, std::string_view text) {
    return regex.nsRegex()->firstMatch(text).has_value();
}

bool patternMatches(std::string_view text, const Regex5& regex) {
    return patternMatches(regex, text);
}

} // namespace tz
