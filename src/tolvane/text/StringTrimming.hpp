#pragma once
// Trimming and stripping of white space, length guards, shortening with an ellipsis, and
// prefix and suffix helpers. Lengths count characters (user-perceived characters).
//
// White space: space, tab and the other horizontal space separators; newlines: line feed,
// carriage return, form feed, vertical tab, next line, line and paragraph separators.
// Trimming and stripping look at Unicode scalars.

#include "platform/foundation/CharacterSet.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tz {

// The text without the set's scalars at either end.
std::string_view trimmingCharacters(std::string_view text, const plat::CharacterSet& set);
// The text without any of the set's scalars.
std::string strippingCharacters(std::string_view text, const plat::CharacterSet& set);

std::string stringByTrimmingWhiteSpaces(std::string_view text);
std::string stringByTrimmingWhiteSpacesAndNewlines(std::string_view text);
std::string stringByStrippingWhiteSpaces(std::string_view text);
std::string stringByStrippingWhiteSpacesAndNewlines(std::string_view text);

std::optional<std::string> stringWhenNotEmpty(std::string_view text);
// The text when it has at least n characters.
std::optional<std::string> stringWhenMoreThan(std::string_view text, std::int64_t n);
// When longer than n characters: the first n, then trailing; otherwise the text.
std::string truncate(std::string_view text, std::int64_t n, std::string_view trailing = "");
// At most n characters, the last of them "…" when the text was cut; empty for n below 1.
std::string prefixEllipsis(std::string_view text, std::int64_t n);
// The first character; empty for the empty text.
std::string firstLetterString(std::string_view text);

void dropPrefix(std::string& text, std::string_view prefix);
std::string droppingPrefix(std::string_view text, std::string_view prefix);
std::optional<std::string> droppingPrefix_nil(std::string_view text, std::string_view prefix);
void dropSuffix(std::string& text, std::string_view suffix);
std::string droppingSuffix(std::string_view text, std::string_view suffix);
std::optional<std::string> droppingSuffix_nil(std::string_view text, std::string_view suffix);
void ensurePrefix(std::string& text, std::string_view prefix);
void ensureSuffix(std::string& text, std::string_view suffix);
std::string ensuringPrefix(std::string_view text, std::string_view prefix);
std::string ensuringSuffix(std::string_view text, std::string_view suffix);

// Whether text begins (ends) with the other text, compared by whole characters.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// transform applied once to text (also the "feskMap" of the library).
template <class F>
std::string map(std::string_view text, F&& transform) {
    return std::forward<F>(transform)(std::string(text));
}
template <class F>
std::string feskMap(std::string_view text, F&& closure) {
    return map(text, std::forward<F>(closure));
}

} // namespace tz
