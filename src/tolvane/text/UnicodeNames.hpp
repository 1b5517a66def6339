#pragma once
// Unicode character names of scalars and texts, regional-indicator letters, and scalars and
// one-character texts from numbers.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The scalar's name ("GRINNING FACE" for U+1F600), from the platform's name transform with
// its "\N{" and "}" dropped.
std::string unicodeName(char32_t scalar);
// The names of every scalar of text, joined by "," without spaces.
std::string unicodeName(std::string_view text);
// One name per scalar, without the ignored names and the names that start with an ignored
// prefix; order and duplicates kept.
std::vector<std::string> unicodeNames(std::string_view text,
                                      const std::set<std::string>& ignoredCodePointNames,
                                      const std::set<std::string>& ignoredCodePointNamePrefixes);
// Without joiners, variation selector 16, skin-tone modifiers and regional indicators.
std::vector<std::string> unicodeNamesEmojiFiltered(std::string_view text);

// "A" to "Z" for U+1F1E6 to U+1F1FF; nothing for every other scalar.
std::optional<std::string> regionalIndicatorLetter(char32_t scalar);

// text read as the C library's strtoul reads it in base (leading space and a sign accepted,
// reading stops at the first non-digit, no digits read as 0, "-" negates in unsigned
// arithmetic); nothing when the value is a surrogate or past U+10FFFF.
std::optional<char32_t> fromNumericString(std::string_view text, std::int32_t base);

// A one-character text of the scalar value; a value that is no scalar stops the program.
std::string stringFromAscii(std::int64_t value);
std::string stringFromLatin1(std::int64_t value);
// The scalars, each as its own one-scalar text, concatenated.
std::string stringFromScalars(std::span<const char32_t> scalars);

} // namespace tz
