#pragma once
// Conveniences over compiled expressions and their results. Searches cover the whole text with
// empty matching options unless told otherwise; positions are byte ranges of our text, cut
// from the engine's UTF-16 ranges. A group that did not take part gives an empty text where a
// list of group texts is returned.

#include "platform/foundation/RegularExpression.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz {

using RegexRef = std::shared_ptr<const plat::RegularExpression>;

// "^" + the escaped text + "$": matches exactly that text; stops when it cannot compile.
RegexRef factoryFullString(std::string_view fullString, std::uint32_t options = 0);

bool matches(const plat::RegularExpression& regex, std::string_view text);
// The first match covers the whole text.
bool matches_fully(const plat::RegularExpression& regex, std::string_view text);
std::optional<plat::StringRange> matchResult(const plat::RegularExpression& regex,
                                             std::string_view text);
std::optional<std::string_view> matchResult_substring(const plat::RegularExpression& regex,
                                                      std::string_view text);
std::optional<std::string> matchResult_string(const plat::RegularExpression& regex,
                                              std::string_view text);

// The ranges of groups 1, 2, ... of the first match up to the first group that did not take
// part, when their number lies within minCount ... maxCount.
std::optional<std::vector<plat::StringRange>>
firstMatch_ranges(const plat::RegularExpression& regex, std::string_view text, std::size_t minCount,
                  std::size_t maxCount);
std::optional<std::vector<plat::StringRange>>
firstMatch_ranges(const plat::RegularExpression& regex, std::string_view text,
                  std::size_t mustHaveCount);
std::optional<std::vector<std::string_view>>
firstMatch_substrings(const plat::RegularExpression& regex, std::string_view text,
                      std::size_t minCount, std::size_t maxCount);
std::optional<std::vector<std::string_view>>
firstMatch_substrings(const plat::RegularExpression& regex, std::string_view text,
                      std::size_t mustHaveCount);
std::optional<std::vector<std::string>> firstMatch_strings(const plat::RegularExpression& regex,
                                                           std::string_view text,
                                                           std::size_t minCount,
                                                           std::size_t maxCount);
std::optional<std::vector<std::string>> firstMatch_strings(const plat::RegularExpression& regex,
                                                           std::string_view text,
                                                           std::size_t mustHaveCount);
// The whole match twice (as the whole match and as range 0), then the groups as
// firstMatch_ranges collects them, under the same count window.
std::optional<std::vector<plat::StringRange>>
firstMatch_ranges_includingFullRange(const plat::RegularExpression& regex, std::string_view text,
                                     std::size_t minCount, std::size_t maxCount);

// The texts of groups 1 ... expectedGroupCount of the first match; nothing when there is no
// match or the pattern has another number of groups.
std::optional<std::vector<std::string>> matches(const plat::RegularExpression& regex,
                                                std::string_view text,
                                                std::size_t expectedGroupCount);
// The same with the text after the match.
std::optional<std::pair<std::vector<std::string>, std::string>>
matchesWithRest(const plat::RegularExpression& regex, std::string_view text,
                std::size_t expectedGroupCount);

std::optional<plat::TextCheckingResult>
firstMatchIn(const plat::RegularExpression& regex, std::string_view text, std::uint32_t options = 0,
             std::optional<plat::StringRange> range = std::nullopt);
std::vector<plat::TextCheckingResult>
matchesIn(const plat::RegularExpression& regex, std::string_view text, std::uint32_t options = 0,
          std::optional<plat::StringRange> range = std::nullopt);
void enumerateMatchesInStringTz(const plat::RegularExpression& regex, std::string_view text,
                                const std::function<void(const plat::TextCheckingResult&)>& block);
// Our platform strings are our texts: the NsString forms take engine ranges.
void enumerateMatchesInNsStringTz(
    const plat::RegularExpression& regex, std::string_view text,
    const std::function<void(const plat::TextCheckingResult&)>& block);
std::optional<plat::TextCheckingResult>
firstMatchInNsString(const plat::RegularExpression& regex, std::string_view text,
                     std::optional<plat::NSRange> range = std::nullopt);
// The text of the one group of a pattern with exactly one group.
std::optional<std::string>
firstMatchingStringInNsString(const plat::RegularExpression& regex, std::string_view text,
                              std::optional<plat::NSRange> range = std::nullopt);

// In order, stopping at the first answer; an empty list matches none and all.
bool matchesAny(const std::vector<RegexRef>& regexes, std::string_view text);
bool matchesAll(const std::vector<RegexRef>& regexes, std::string_view text);

// The texts of groups 1 ... n; throws EasyError "Range at index <i> is nil for \"<text>\"."
// for a group that did not take part.
std::vector<std::string> captureGroupsIn(const plat::TextCheckingResult& result,
                                         std::string_view text);
// Has no text to cut from, so it has nothing to give.
std::optional<std::string> captureGroup(const plat::TextCheckingResult& result, std::size_t at);

} // namespace tz
