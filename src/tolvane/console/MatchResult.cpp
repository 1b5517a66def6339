/*
 * Runs a regular expression once and packages the match so that captures can be cut out later.
 * firstMatch2 converts the optional byte range for the engine, and captureString converts a
 * capture's range back to bytes.
 */
#include "tolvane/console/MatchResult.hpp"

#include "tolvane/system/Fatal.hpp"

namespace tz {

std::optional<std::string_view> MatchResult::captureString(std::size_t at) const {
    precondition(at < numberOfCatureStrings(), "capture index out of range");
    const auto bytes = plat::stringRange(textCheckingResult.rangeAt(at), matchedString);
    if (!bytes)
        return std::nullopt;
    // The view points into matchedString, so it must not outlive this MatchResult or a change to
    // that string.
    return std::string_view(matchedString).substr(bytes->lowerBound, bytes->size());
}

std::optional<MatchResult> firstMatch2(const std::shared_ptr<const plat::RegularExpression>& regex,
                                       std::string_view text, std::uint32_t options,
                                       std::optional<plat::StringRange> range) {
    std::optional<plat::NSRange> where;
    if (range)
        where = plat::nsRange(*range, text);
    auto result = regex->firstMatch(text, options, where);
    if (!result)
        return std::nullopt;
    // Copying the text frees the result from the caller's buffer.
    return MatchResult{regex, std::string(text), std::move(*result)};
}

} // namespace tz
