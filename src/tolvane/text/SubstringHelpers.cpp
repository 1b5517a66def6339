/*
 * Wraps text in quotes or other marks, guards views by length, and compares optional strings by
 * locale. The comparisons all pass through compareOptionals, which settles missing values before
 * the platform's text service is asked, and the boolean forms test its result against one
 * ordering. The guards return views into their argument, so the caller keeps the text alive.
 */
#include "tolvane/text/SubstringHelpers.hpp"

#include "platform/runtime/TextServices.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/StringSplitting.hpp"

namespace tz {

using plat::ComparisonResult;

std::string q(std::string_view text) {
    return wrapIn(text, "\"");
}
std::string wrapInQuotes(std::string_view text) {
    return wrapIn(text, "\"");
}
std::string j(std::string_view text) {
    return wrapIn(text, "'");
}
std::string wrapIn(std::string_view text, std::string_view around) {
    return wrapIn(text, around, around);
}
// The other wrapping functions end here. text is inserted as it is, so quotes inside it are not
// escaped.
std::string wrapIn(std::string_view text, std::string_view before, std::string_view after) {
    std::string out(before);
    out += text;
    out += after;
    return out;
}

// Passes with exactly n characters as well as more, and with any text when n is 0 or less. Being a
// view, the result must not outlast a temporary string given as text.
std::optional<std::string_view> substringWhenMoreThan(std::string_view text, std::int64_t n) {
    if (n > 0 && plat::unicode::characterCount(text) < static_cast<std::size_t>(n))
        return std::nullopt;
    return text;
}

std::optional<std::string_view> substringWhenNotEmpty(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

std::vector<std::string_view> substringSplitByD(std::string_view text) {
    return splitAtCharacter(text, "\xE2\x97\x8A");
}

// Copies the views into owned strings, for keeping pieces beyond the life of the text they were
// cut from.
std::vector<std::string> makeStrings(const std::vector<std::string_view>& substrings) {
    return {substrings.begin(), substrings.end()};
}

namespace {
// compare runs just when both values are present. A missing value sorts before any present one,
// even an empty string, and two missing values are equal.
template <class Compare>
ComparisonResult compareOptionals(const std::optional<std::string>& lhs,
                                  const std::optional<std::string>& rhs, Compare compare) {
    if (lhs && rhs)
        return compare(*lhs, *rhs);
    if (!lhs && !rhs)
        return ComparisonResult::orderedSame;
    // One side is present here, so testing lhs alone decides: present against missing is
    // descending, missing against present ascending.
    return lhs ? ComparisonResult::orderedDescending : ComparisonResult::orderedAscending;
}
} // namespace

ComparisonResult localizedCompare(const std::optional<std::string>& lhs,
                                  const std::optional<std::string>& rhs) {
    return compareOptionals(lhs, rhs, plat::text::localizedCompare);
}
ComparisonResult localizedCaseInsensitiveCompare(const std::optional<std::string>& lhs,
                                                 const std::optional<std::string>& rhs) {
    return compareOptionals(lhs, rhs, plat::text::localizedCaseInsensitiveCompare);
}
bool isLocalizedAscending(const std::optional<std::string>& lhs,
                          const std::optional<std::string>& rhs) {
    return localizedCompare(lhs, rhs) == ComparisonResult::orderedAscending;
}
bool isLocalizedDescending(const std::optional<std::string>& lhs,
                           const std::optional<std::string>& rhs) {
    return localizedCompare(lhs, rhs) == ComparisonResult::orderedDescending;
}
// True for two missing values, but not for a missing value and an empty string.
bool isLocalizedSame(const std::optional<std::string>& lhs, const std::optional<std::string>& rhs) {
    return localizedCompare(lhs, rhs) == ComparisonResult::orderedSame;
}
// Strict, so it is false for two missing values or for strings the comparison treats as the same,
// as a sort predicate needs.
bool isLocalizedCaseInsensitiveAscending(const std::optional<std::string>& lhs,
                                         const std::optional<std::string>& rhs) {
    return localizedCaseInsensitiveCompare(lhs, rhs) == ComparisonResult::orderedAscending;
}
bool isLocalizedCaseInsensitiveDescending(const std::optional<std::string>& lhs,
                                          const std::optional<std::string>& rhs) {
    return localizedCaseInsensitiveCompare(lhs, rhs) == ComparisonResult::orderedDescending;
}
bool isLocalizedCaseInsensitiveSame(const std::optional<std::string>& lhs,
                                    const std::optional<std::string>& rhs) {
    return localizedCaseInsensitiveCompare(lhs, rhs) == ComparisonResult::orderedSame;
}

} // namespace tz
