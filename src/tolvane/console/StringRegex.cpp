/*
 * Runs patterns over texts and gives back group texts, addresses, replaced texts or ranges. A
 * pattern given as text is first compiled or made into a Regex5, with the caller's place passed
 * along for the stop message; a Regex5 argument is used as it is. Matches arrive with engine
 * ranges, which must become byte ranges of the same text before anything is cut from it.
 */
#include "tolvane/console/StringRegex.hpp"

#include "tolvane/console/ConsolePrint.hpp"
#include "tolvane/console/RegularExpressionTolvane.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/system/URLTolvane.hpp"

#include "platform/foundation/DataDetector.hpp"

#include <memory>

namespace tz {

namespace {
// Turns the engine's exception into a stop that is given where, so callers can use the result
// without checking it.
RegexRef compiled(std::string_view pattern, std::source_location where, std::uint32_t options = 0) {
    try {
        return plat::RegularExpression::make(pattern, options);
    } catch (const plat::RegularExpressionError& error) {
        fatal(error.what(), where);
    }
}
} // namespace

std::optional<std::string> tzMatchSingle(std::string_view text, std::string_view pattern,
                                         std::source_location where) {
    const auto regex = compiled(pattern, where);
    const auto first = regex->firstMatch(text);
    // Range 0 is the whole match, so fewer than two ranges means the pattern has no group to
    // return.
    if (!first || first->numberOfRanges() < 2)
        return std::nullopt;
    // A group that did not take part has no byte range, which gives an empty text and keeps it
    // apart from the nothing returned above.
    const auto bytes = plat::stringRange(first->rangeAt(1), text);
    return bytes ? std::string(text.substr(bytes->lowerBound, bytes->size())) : std::string();
}

std::optional<std::vector<std::string>> tzMatch(std::string_view text, std::string_view pattern,
                                                std::size_t expectedGroupCount,
                                                std::source_location where) {
    return matches(*compiled(pattern, where), text, expectedGroupCount);
}

std::optional<std::vector<plat::URL>> extractHttpLinksCustomRegEx(std::string_view text) {
    const auto regex = compiled(R"((http[s]?:[^\s]*))", std::source_location::current(),
                                plat::RegularExpression::caseInsensitive);
    std::vector<plat::URL> links;
    // The group encloses the whole pattern, so range 1 equals the match. Only white space ends it:
    // "http:x, y" yields "http:x,", comma included.
    for (const auto& match : regex->matches(text)) {
        printLine("match " + match.description());
        const auto bytes = plat::stringRange(match.rangeAt(1), text);
        const std::string subString =
            bytes ? std::string(text.substr(bytes->lowerBound, bytes->size())) : std::string();
        printLine("subString = " + subString);
        if (auto url = fromSafariUrlString(subString))
            links.push_back(std::move(*url));
        else
            printLine("Cannot create NSURL from \"" + subString + "\"");
    }
    if (links.empty())
        return std::nullopt;
    return links;
}

std::optional<std::vector<plat::URL>> extractHttpLinks(std::string_view text) {
    std::shared_ptr<const plat::NSDataDetector> detector;
    try {
        detector = plat::NSDataDetector::make(plat::NSDataDetector::link);
    } catch (const plat::DataDetectorError& error) {
        fatal(error.what());
    }
    std::vector<plat::URL> links;
    // A result without a URL is skipped, so the list can be shorter than the detector's matches.
    for (const auto& result : detector->matches(text))
        if (result.url)
            links.push_back(*result.url);
    if (links.empty())
        return std::nullopt;
    return links;
}

std::string replacingFirstMatch(std::string_view text, const Regex5& of, std::string_view with) {
    const auto first = of.nsRegex()->firstMatch(text);
    if (!first)
        return std::string(text);
    const auto match = Regex5::Match::make(*first, text);
    if (!match)
        return std::string(text);
    // The template is expanded from the engine's own result, while the cut uses the range of
    // match. Replacing "bc" in "abcd" with "X" keeps bytes 0 to 1, adds "X" and continues from
    // byte 3: "aXd".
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

// These options reach the replacing call only; the pattern itself is compiled with 0.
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

// The result is a view into text, so the caller must keep those characters alive while using it.
std::optional<std::string_view> substring(std::string_view text, plat::NSRange nsRange) {
    const auto bytes = plat::stringRange(nsRange, text);
    if (!bytes)
        return std::nullopt;
    return text.substr(bytes->lowerBound, bytes->size());
}

} // namespace tz
