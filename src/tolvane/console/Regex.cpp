/*
 * Compiles patterns and hands back matched texts as owned strings. The constructors for text
 * constants all lead to one private constructor, which turns an engine error into fatal at the
 * caller's location, while the two-argument one lets the error escape. The methods that return
 * texts ask the shared matcher for results and cut each range with cutText.
 */
#include "tolvane/console/Regex.hpp"

#include "tolvane/system/Fatal.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

namespace detail {
// The engine counts UTF-16 units while text is indexed in bytes, so the range is converted before
// substr: in UTF-8 "éa" the "a" is at unit 1 but at byte 2.
std::optional<std::string> cutText(std::string_view text, plat::NSRange range) {
    const auto bytes = plat::stringRange(range, text);
    if (!bytes)
        return std::nullopt;
    return std::string(text.substr(bytes->lowerBound, bytes->size()));
}
} // namespace detail

namespace {
std::vector<std::optional<std::string>> groupTexts(std::string_view text,
                                                   const plat::TextCheckingResult& result) {
    std::vector<std::optional<std::string>> groups;
    // An absent group is pushed too, so an index in the list equals the group's number, with the
    // whole match at 0.
    for (const auto& range : result.ranges())
        groups.push_back(detail::cutText(text, range));
    return groups;
}
} // namespace

Regex::Regex(std::string_view pattern, std::uint32_t options)
    : pattern_(pattern)
    , options_(options)
    , matcher_(plat::RegularExpression::make(pattern, options)) {}

Regex::Regex(std::string pattern, std::source_location where, int)
    : pattern_(std::move(pattern)) {
    try {
        // Compiles from pattern_, because the parameter has been moved from. options_ keeps its
        // initial 0, the same value the engine gets here.
        matcher_ = plat::RegularExpression::make(pattern_, 0);
    } catch (const plat::RegularExpressionError& error) {
        fatal(error.what(), where);
    }
}

Regex::Regex(const char* pattern, std::source_location where)
    : Regex(std::string(pattern), where, 0) {}

// The character is compiled as a pattern and not escaped, so '.' keeps its special meaning.
Regex::Regex(char pattern, std::source_location where)
    : Regex(std::string(1, pattern), where, 0) {}

Regex::Regex(char32_t pattern, std::source_location where)
    : Regex(plat::unicode::fromScalar(pattern), where, 0) {}

bool Regex::match(std::string_view text, std::uint32_t options) const {
    return matcher_->numberOfMatches(text, options) != 0;
}

std::vector<std::string> Regex::matchingsOf(std::string_view text, std::uint32_t options) const {
    std::vector<std::string> texts;
    for (const auto& result : matcher_->matches(text, options))
        texts.push_back(detail::cutText(text, result.range()).value_or(""));
    return texts;
}

std::vector<std::vector<std::optional<std::string>>>
Regex::matchingGroupsOf(std::string_view text, std::uint32_t options) const {
    std::vector<std::vector<std::optional<std::string>>> all;
    for (const auto& result : matcher_->matches(text, options))
        all.push_back(groupTexts(text, result));
    return all;
}

std::vector<std::optional<std::string>> Regex::groupsOfFirstMatch(std::string_view text,
                                                                  std::uint32_t options) const {
    const auto first = matcher_->firstMatch(text, options);
    return first ? groupTexts(text, *first) : std::vector<std::optional<std::string>>{};
}

} // namespace tz
