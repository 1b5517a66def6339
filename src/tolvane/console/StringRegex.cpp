#include "tolvane/console/StringRegex.hpp"

#include "tolvane/console/RegularExpressionTolvane.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

namespace {
RegexRef compiled(std::string_view pattern, std::source_location where) {
    try {
        return plat::RegularExpression::make(pattern, 0);
    } catch (const plat::RegularExpressionError& error) {
        fatal(error.what(), where);
    }
}
} // namespace

std::optional<std::string> tzMatchSingle(std::string_view text, std::string_view pattern,
                                         std::source_location where) {
    const auto regex = compiled(pattern, where);
    const auto first = regex->firstMatch(text);
    if (!first || first->numberOfRanges() < 2)
        return std::nullopt;
    const auto bytes = plat::stringRange(first->rangeAt(1), text);
    return bytes ? std::string(text.substr(bytes->lowerBound, bytes->size())) : std::string();
}

std::optional<std::vector<std::string>> tzMatch(std::string_view text, std::string_view pattern,
                                                std::size_t expectedGroupCount,
                                                std::source_location where) {
    return matches(*compiled(pattern, where), text, expectedGroupCount);
}

std::string replacingFirstMatch(std::string_view text, const Regex5& of, std::string_view with) {
    const auto first = of.nsRegex()->firstMatch(text);
    if (!first)
        return std::string(text);
    const auto match = Regex5::Match::make(*first, text);
    if (!match)
        return std::string(text);
    const std::string replacement = of.nsRegex()->replacementString(*first, text, 0, with);
    std::string out(text.substr(0, match->range.lowerBound));
    out += replacement;
    out += text.substr(match->range.upperBound);
    return out;
}

std::string replacingFirstMatch(std::string_view text, std::string_view of, std::string_view with,
                                std::source_location where) {
    return replacingFirstMatch(text, Regex5::constant(of, 0, where), with);
}

std::string replacingAllMatches(std::string_view text, const Regex5& of, std::string_view with,
                                std::uint32_t options) {
    return of.nsRegex()->stringByReplacingMatches(text, with, options);
}

std::string replacingAllMatches(std::string_view text, std::string_view of, std::string_view with,
                                std::uint32_t options, std::source_location where) {
    return replacingAllMatches(text, Regex5::constant(of, 0, where), with, options);
}

plat::NSRange nsRange(std::string_view text) {
    return plat::wholeNSRange(text);
}

plat::StringRange range(std::string_view text) {
    return plat::StringRange{0, text.size()};
}

std::optional<std::string_view> substring(std::string_view text, plat::NSRange nsRange) {
    const auto bytes = plat::stringRange(nsRange, text);
    if (!bytes)
        return std::nullopt;
    return text.substr(bytes->lowerBound, bytes->size());
}

} // namespace tz
