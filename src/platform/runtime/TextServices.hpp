#pragma once
// String services over ICU that go beyond character counting: Unicode character names,
// collation for the locale-aware comparisons, searches that ignore case or diacritics, title
// casing, and the platform's regular expressions with their UTF-16 ranges.
//
// - Names come from ICU's "Any-Name" transform: a named scalar reads "\N{GRINNING FACE}";
//   controls and unassigned values get ICU's extended names ("\N{<control-0000>}").
// - Locale-aware comparisons use the collator of ICU's default locale (from LANG/LC_ALL; the
//   C locale collates as the root locale),
//   with canonical equivalence; the case-insensitive form compares at secondary strength
//   (letters and accents count, case does not).
// - Ranges of the regular expressions and of utf16Length count UTF-16 units, as the platform's
//   strings do; texts are UTF-8 with invalid bytes read as U+FFFD.

#include "platform/runtime/ComparisonResult.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A range of UTF-16 units.
struct NSRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    std::int64_t upperBound() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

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

std::size_t utf16Length(std::string_view text);
// The UTF-8 text of the UTF-16 units in range; the range must lie in the text.
std::string utf16Substring(std::string_view text, NSRange range);

} // namespace text

// A compiled regular expression of the platform's syntax (ICU's).
class RegularExpression {
public:
    // Nothing when the pattern does not compile.
    static std::optional<RegularExpression> make(std::string_view pattern);

    const std::string& pattern() const { return pattern_; }
    std::size_t numberOfCaptureGroups() const;

    // The first match inside searchRange: the whole match's range, then one range per capture
    // group, nothing for a group that took no part. Nothing when there is no match or the
    // search range does not lie in the text.
    std::optional<std::vector<std::optional<NSRange>>> firstMatch(std::string_view text,
                                                                  NSRange searchRange) const;

private:
    struct Compiled;
    RegularExpression(std::string pattern, std::shared_ptr<const Compiled> compiled);
    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace plat
