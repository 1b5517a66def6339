/*
 * Helpers over compiled expressions that report matches and their groups as byte ranges, views,
 * strings or raw engine results. The firstMatch family is layered: strings are copied from
 * substrings, substrings are sliced from ranges, and groupRanges does the collecting and the count
 * check. The overload of matches with an expected count and matchesWithRest read groups by number
 * instead and put empty strings in the gaps. Engine ranges are in UTF-16 units, so they are
 * converted before text is cut. No state is kept between calls.
 */
#include "tolvane/console/RegularExpressionTolvane.hpp"

#include "tolvane/console/Regex.hpp"
#include "tolvane/system/ErrorTypes.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {

std::string_view slice(std::string_view text, plat::StringRange range) {
    return text.substr(range.lowerBound, range.size());
}

// An absent range is passed on as absent; a given one is turned from bytes into UTF-16 units. In
// UTF-8 "éa", bytes 2 to 3 become location 1, length 1.
std::optional<plat::NSRange> engineRange(std::string_view text,
                                         std::optional<plat::StringRange> range) {
    if (!range)
        return std::nullopt;
    return plat::nsRange(*range, text);
}

// Entries already in ranges count towards the limits together with the groups found. Collecting
// stops at the first group without a range, so (a)?(b) on "b" adds nothing, and with an empty
// starting list a minCount of 1 then fails.
std::optional<std::vector<plat::StringRange>>
groupRanges(const plat::TextCheckingResult& result, std::string_view text, std::size_t minCount,
            std::size_t maxCount, std::vector<plat::StringRange> ranges) {
    for (std::size_t i = 1; i < result.numberOfRanges(); ++i) {
        const auto bytes = plat::stringRange(result.rangeAt(i), text);
        if (!bytes)
            break; // later groups are not looked at
        ranges.push_back(*bytes);
    }
    if (ranges.size() < minCount || ranges.size() > maxCount)
        return std::nullopt;
    return ranges;
}

} // namespace

RegexRef factoryFullString(std::string_view fullString, std::uint32_t options) {
    // Escaping makes special characters literal, so the string "a.b" does not match "axb"; the
    // anchors are added afterwards so that they keep their meaning.
    const std::string pattern = "^" + plat::RegularExpression::escapedPattern(fullString) + "$";
    try {
        return plat::RegularExpression::make(pattern, options);
    } catch (const plat::RegularExpressionError& error) {
        fatal(error.what());
    }
}

bool matches(const plat::RegularExpression& regex, std::string_view text) {
    return regex.firstMatch(text).has_value();
}

bool matches_fully(const plat::RegularExpression& regex, std::string_view text) {
    const auto first = regex.firstMatch(text);
    // Only the first match is compared with the whole text: the pattern b on "ab" matches at
    // location 1, length 1, which is not 0 and 2, so the result is false.
    return first && first->range() == plat::wholeNSRange(text);
}

std::optional<plat::StringRange> matchResult(const plat::RegularExpression& regex,
                                             std::string_view text) {
    const auto first = regex.firstMatch(text);
    if (!first)
        return std::nullopt;
    return plat::stringRange(first->range(), text);
}

// The view points into the caller's text, which must outlive it; matchResult_string returns an
// owned copy instead.
std::optional<std::string_view> matchResult_substring(const plat::RegularExpression& regex,
                                                      std::string_view text) {
    const auto range = matchResult(regex, text);
    if (!range)
        return std::nullopt;
    return slice(text, *range);
}

std::optional<std::string> matchResult_string(const plat::RegularExpression& regex,
                                              std::string_view text) {
    const auto part = matchResult_substring(regex, text);
    if (!part)
        return std::nullopt;
    return std::string(*part);
}

std::optional<std::vector<plat::StringRange>>
firstMatch_ranges(const plat::RegularExpression& regex, std::string_view text, std::size_t minCount,
                  std::size_t maxCount) {
    const auto first = regex.firstMatch(text);
    if (!first)
        return std::nullopt;
    // Starts from an empty list, so the limits apply to capture groups alone.
    return groupRanges(*first, text, minCount, maxCount, {});
}

std::optional<std::vector<plat::StringRange>>
firstMatch_ranges(const plat::RegularExpression& regex, std::string_view text,
                  std::size_t mustHaveCount) {
    return firstMatch_ranges(regex, text, mustHaveCount, mustHaveCount);
}

std::optional<std::vector<std::string_view>>
firstMatch_substrings(const plat::RegularExpression& regex, std::string_view text,
                      std::size_t minCount, std::size_t maxCount) {
    const auto ranges = firstMatch_ranges(regex, text, minCount, maxCount);
    if (!ranges)
        return std::nullopt;
    // These views share the storage of text and must not be used after it is gone.
    std::vector<std::string_view> parts;
    for (const auto& range : *ranges)
        parts.push_back(slice(text, range));
    return parts;
}

std::optional<std::vector<std::string_view>>
firstMatch_substrings(const plat::RegularExpression& regex, std::string_view text,
                      std::size_t mustHaveCount) {
    return firstMatch_substrings(regex, text, mustHaveCount, mustHaveCount);
}

std::optional<std::vector<std::string>> firstMatch_strings(const plat::RegularExpression& regex,
                                                           std::string_view text,
                                                           std::size_t minCount,
                                                           std::size_t maxCount) {
    const auto parts = firstMatch_substrings(regex, text, minCount, maxCount);
    if (!parts)
        return std::nullopt;
    return std::vector<std::string>(parts->begin(), parts->end());
}

std::optional<std::vector<std::string>> firstMatch_strings(const plat::RegularExpression& regex,
                                                           std::string_view text,
                                                           std::size_t mustHaveCount) {
    return firstMatch_strings(regex, text, mustHaveCount, mustHaveCount);
}

std::optional<std::vector<plat::StringRange>>
firstMatch_ranges_includingFullRange(const plat::RegularExpression& regex, std::string_view text,
                                     std::size_t minCount, std::size_t maxCount) {
    const auto first = regex.firstMatch(text);
    if (!first)
        return std::nullopt;
    const auto whole = plat::stringRange(first->range(), text);
    if (!whole)
        return std::nullopt;
    // The list starts with the whole match twice, and both entries count towards the limits: one
    // captured group gives three ranges.
    return groupRanges(*first, text, minCount, maxCount, {*whole, *whole});
}

std::optional<std::vector<std::string>> matches(const plat::RegularExpression& regex,
                                                std::string_view text,
                                                std::size_t expectedGroupCount) {
    const auto first = regex.firstMatch(text);
    // Range 0 is the whole match, so a pattern with two groups has three ranges and needs an
    // expectedGroupCount of 2. A group that took no part still counts, and comes back as an empty
    // string below.
    if (!first || first->numberOfRanges() - 1 != expectedGroupCount)
        return std::nullopt;
    std::vector<std::string> groups;
    for (std::size_t i = 1; i <= expectedGroupCount; ++i)
        groups.push_back(detail::cutText(text, first->rangeAt(i)).value_or(""));
    return groups;
}

std::optional<std::pair<std::vector<std::string>, std::string>>
matchesWithRest(const plat::RegularExpression& regex, std::string_view text,
                std::size_t expectedGroupCount) {
    const auto first = regex.firstMatch(text);
    if (!first || first->numberOfRanges() - 1 != expectedGroupCount)
        return std::nullopt;
    const auto whole = plat::stringRange(first->range(), text);
    if (!whole)
        return std::nullopt;
    std::vector<std::string> groups;
    for (std::size_t i = 1; i <= expectedGroupCount; ++i)
        groups.push_back(detail::cutText(text, first->rangeAt(i)).value_or(""));
    // The rest begins where the match ends, and text before the match is dropped: ([0-9]+) on
    // "ab12cd" gives "12" as the group and "cd" as the rest.
    return std::make_pair(std::move(groups), std::string(text.substr(whole->upperBound)));
}

std::optional<plat::TextCheckingResult> firstMatchIn(const plat::RegularExpression& regex,
                                                     std::string_view text, std::uint32_t options,
                                                     std::optional<plat::StringRange> range) {
    // The range parameter is in bytes, while the ranges inside the returned result are still in
    // UTF-16 units.
    return regex.firstMatch(text, options, engineRange(text, range));
}

std::vector<plat::TextCheckingResult> matchesIn(const plat::RegularExpression& regex,
                                                std::string_view text, std::uint32_t options,
                                                std::optional<plat::StringRange> range) {
    return regex.matches(text, options, engineRange(text, range));
}

void enumerateMatchesInStringTz(const plat::RegularExpression& regex, std::string_view text,
                                const std::function<void(const plat::TextCheckingResult&)>& block) {
    // The engine callback's second argument is not handed to block, so block cannot act on the
    // enumeration through it.
    regex.enumerateMatches(text, 0, std::nullopt,
                           [&](const plat::TextCheckingResult& result, bool&) { block(result); });
}

void enumerateMatchesInNsStringTz(
    const plat::RegularExpression& regex, std::string_view text,
    const std::function<void(const plat::TextCheckingResult&)>& block) {
    enumerateMatchesInStringTz(regex, text, block);
}

std::optional<plat::TextCheckingResult> firstMatchInNsString(const plat::RegularExpression& regex,
                                                             std::string_view text,
                                                             std::optional<plat::NSRange> range) {
    // This range is already in UTF-16 units, so unlike in firstMatchIn it goes to the engine
    // unconverted.
    return regex.firstMatch(text, 0, range);
}

std::optional<std::string> firstMatchingStringInNsString(const plat::RegularExpression& regex,
                                                         std::string_view text,
                                                         std::optional<plat::NSRange> range) {
    const auto first = regex.firstMatch(text, 0, range);
    // Two ranges mean the whole match and exactly one group; a pattern with no group or with
    // several gives nothing. A single group that took no part gives an empty string.
    if (!first || first->numberOfRanges() != 2)
        return std::nullopt;
    return detail::cutText(text, first->rangeAt(1)).value_or("");
}

bool matchesAny(const std::vector<RegexRef>& regexes, std::string_view text) {
    // Stops at the first expression that matches, and an empty list gives false. Entries are
    // dereferenced, so they must not be null.
    for (const auto& regex : regexes)
        if (matches(*regex, text))
            return true;
    return false;
}

bool matchesAll(const std::vector<RegexRef>& regexes, std::string_view text) {
    // Stops at the first expression that does not match, and an empty list gives true.
    for (const auto& regex : regexes)
        if (!matches(*regex, text))
            return false;
    return true;
}

std::vector<std::string> captureGroupsIn(const plat::TextCheckingResult& result,
                                         std::string_view text) {
    std::vector<std::string> groups;
    for (std::size_t i = 1; i < result.numberOfRanges(); ++i) {
        auto group = detail::cutText(text, result.rangeAt(i));
        // Stricter than the functions that fill in an empty string: (a)|b on "b" throws for index
        // 1 although the expression matched, and groups collected before the gap are lost.
        if (!group)
            throw EasyError::message("Range at index " + std::to_string(i) + " is nil for \"" +
                                     std::string(text) + "\".");
        groups.push_back(std::move(*group));
    }
    return groups;
}

std::optional<std::string> captureGroup(const plat::TextCheckingResult&, std::size_t) {
    return std::nullopt;
}

} // namespace tz
