#pragma once
// Meaning read out of texts: search terms with tags, tests of a text's alphabet or form, a
// comparison past a common prefix, and single-capture matching with the platform's regular
// expressions (ranges in UTF-16 units).

#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/RegularExpression.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz {

struct TaggedTerm {
    std::string key;
    std::string value;
    friend bool operator==(const TaggedTerm&, const TaggedTerm&) = default;
};

struct SearchTerms {
    std::vector<std::string> terms;
    std::vector<TaggedTerm> taggedTerms;
    friend bool operator==(const SearchTerms&, const SearchTerms&) = default;
};

// Pieces between spaces, trimmed of white space; a piece "tag:value" with a non-empty value
// and one of tags (case-sensitive, first match wins) is a tagged term, any other a free term.
SearchTerms extractSearchTerms(std::string_view text, const std::vector<std::string>& tags);

// 36 characters: hexadecimal digits in groups of 8, 4, 4, 4, 12 joined by hyphens.
bool isUuidString(std::string_view text);
// Only a-z, A-Z and 2-7 (the empty text too).
bool isBase32(std::string_view text);
bool containsOnlyCharacters(std::string_view text, const plat::CharacterSet& set);
// Whether splitting at the set's characters, empty pieces dropped, gives exactly one piece.
bool containsNoCharacters(std::string_view text, const plat::CharacterSet& set);
// Every character a single scalar up to 127, a carriage return and line feed counting as one.
bool containsOnlyAscii(std::string_view text);
std::optional<bool> isCharacterTristate(std::string_view text, std::string_view trueCharacter,
                                        std::string_view falseCharacter, bool lowercaseSource);
// Compares the texts with their first prefixLength characters dropped (their last
// -prefixLength kept when negative), each only when it begins with prefix.
bool lessThen(std::string_view text, std::string_view other, std::string_view ignoringPrefix,
              std::int64_t prefixLength);

// The one capture group of the first match at or after startPosition (UTF-16 units), with its
// range. Nothing when there is no match, the pattern has not exactly one group, or the group
// took no part. A pattern that does not compile stops the program.
std::optional<std::pair<std::string, plat::NSRange>>
matchSingle(std::string_view text, std::string_view pattern,
            std::optional<std::size_t> startPosition = std::nullopt);
// The one group of every successive match; nothing when there is none.
std::optional<std::vector<std::string>> matchSingleAllInLine(std::string_view text,
                                                             std::string_view pattern);

// A developer dump of the text's encodings and characters on standard output.
void debug_print(std::string_view text);

} // namespace tz
