#pragma once
// String services over ICU that go beyond character counting: Unicode character names,
// collation for the locale-aware comparisons, searches that ignore case or diacritics, title
// casing.
//
// - Names come from ICU's "Any-Name" transform: a named scalar reads "\N{GRINNING FACE}";
//   controls and unassigned values get ICU's extended names ("\N{<control-0000>}").
// - Locale-aware comparisons use the collator of ICU's default locale (from LANG/LC_ALL; the
//   C locale collates as the root locale),
//   with canonical equivalence; the case-insensitive form compares at secondary strength
//   (letters and accents count, case does not).
// - Texts are UTF-8 with invalid bytes read as U+FFFD.

#include "platform/runtime/ComparisonResult.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

namespace text {

// The forward "Any-Name" transform of the one scalar.
std::string unicodeNameTransform(char32_t scalar);

ComparisonResult localizedCompare(std::string_view a, std::string_view b);
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// Whether text contains substring; case is compared by full case folding when ignoreCase,
// combining marks are dropped from both when ignoreDiacritics. Canonically equivalent forms
// match each other. The empty substring is contained in every text.
bool contains(std::string_view text, std::string_view substring, bool ignoreCase,
              bool ignoreDiacritics);

// The title-case form of one character (a grapheme cluster): "ǆ" gives "ǅ", "ß" gives "Ss".
std::string titlecased(std::string_view character);

} // namespace text

} // namespace plat
