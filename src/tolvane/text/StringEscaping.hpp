#pragma once
// Escaping for JSON, source literals and HTML, HTML entity decoding, file-name sanitizing, and
// replacing, stripping or keeping the characters of a set.
//
// Character sets are searched scalar by scalar (a combining mark in the set is found on its
// own). Replacement maps are applied one key after the other, longest key first (then in key
// order), so the result never depends on a hash map's order.

#include "platform/foundation/CharacterSet.hpp"
#include "tolvane/text/StringSlicing.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz {

// Quotation mark, reverse solidus and every control character U+0000...U+001F.
const plat::CharacterSet& JsonEscapeCharacterSet();
// Quotation mark, reverse solidus, line feed, carriage return and tab.
const plat::CharacterSet& SourceMostEscapeCharacterSet();

// The inside of a JSON string: \" \\ \b \f \n \r \t, and \u00xx for the other controls. The
// text comes back unchanged when it holds nothing to escape.
std::string stringEncodedForJson(std::string_view text);
// Appends stringEncodedForJson(text) without a temporary text.
void appendEncodedForJson(std::string& out, std::string_view text);
// The inside of a double-quoted source literal: \" \\ \n \r \t.
std::string stringPreparedToBeUseInSourceStringLiteral(std::string_view text);
// Backslash, NUL, tab, line feed, carriage return, quotation mark and apostrophe as \\ \0 \t
// \n \r \" \'.
std::string literalized(std::string_view text);
void literalize(std::string& text);

// & " ' < > as &amp; &quot; &#39; &lt; &gt;.
std::string stringByEscapingHtml(std::string_view text);
// Named entities of HTML 4.01 and &apos;, decimal &#NN; and hexadecimal &#xNN; entities that
// give a Unicode scalar. Anything else between an "&" and the next ";" stays as written,
// numeric entities without digits too.
std::string decodeHTML(std::string_view text);

// Every character of the file-system set (parentheses, colon, solidus, reverse solidus, %, |,
// quotation mark, < > ? + &) replaced by "_"; the weaker set keeps parentheses, % and &.
std::string sanetizeFilename(std::string_view text);
std::string sanetizeFilename_weaker(std::string_view text);

// The byte ranges of the set's scalars inside range (the whole text when none), in order.
std::vector<TextRange> rangesOfCharactersIn(std::string_view text, const plat::CharacterSet& set,
                                            std::optional<TextRange> range = std::nullopt);
// The byte ranges of searchText inside range, in order, never overlapping, whole characters
// compared; an empty searchText finds nothing.
std::vector<TextRange> rangesOf(std::string_view text, std::string_view searchText,
                                std::optional<TextRange> range = std::nullopt);

std::string stringByReplacingCharacterFromSet(std::string_view text, const plat::CharacterSet& set,
                                              std::string_view replacement);
// Every run of neighbouring scalars from the set becomes one replacement.
std::string stringByReplacingContinuousCharacterFromSet(std::string_view text,
                                                        const plat::CharacterSet& set,
                                                        std::string_view replacement);
// Split at characters whose first scalar is in the set, empty pieces dropped, joined by joiner.
std::string stringByStrippingCharactersInSet(std::string_view text, const plat::CharacterSet& set,
                                             std::string_view replaceBy);
// The same with the set inverted.
std::string stringByKeepingCharactersInSet(std::string_view text, const plat::CharacterSet& set,
                                           std::string_view replaceBy);

// Every occurrence of each key replaced by its value (empty keys are skipped).
std::string
stringByReplacingOccurrences(std::string_view text,
                             const std::vector<std::pair<std::string, std::string>>& map);
template <class Map>
std::string stringByReplacingOccurrences(std::string_view text, const Map& map) {
    return stringByReplacingOccurrences(
        text, std::vector<std::pair<std::string, std::string>>(map.begin(), map.end()));
}
// The same, the function called once for every occurrence.
std::string stringByReplacingOccurrences_lazy(
    std::string_view text,
    const std::vector<std::pair<std::string, std::function<std::string()>>>& map);
template <class Map>
std::string stringByReplacingOccurrences_lazy(std::string_view text, const Map& map) {
    return stringByReplacingOccurrences_lazy(
        text,
        std::vector<std::pair<std::string, std::function<std::string()>>>(map.begin(), map.end()));
}

} // namespace tz
