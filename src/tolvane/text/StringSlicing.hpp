#pragma once
// Slicing texts by character offsets: offsets count user-perceived characters from 0.
//
// Three strengths: the plain forms (at, substring with a range) require offsets in range and
// stop the program otherwise; the checked forms (safe, safeSubstring) give nothing instead; the
// end-relative forms (substring with from/to, stringFrom, stringTo...) count negative offsets
// back from the end and clamp to the text. Views (std::string_view) share the text's storage
// and must not outlive it.
//
// Text indices are byte offsets into the UTF-8 text that start a character (or the end).

#include "platform/foundation/RegularExpression.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

namespace tz {

// One of the five range kinds over character offsets: a...b, a..<b, a..., ..<b, ...b.
struct CharacterRange {
    enum class Kind { closed, halfOpen, from, upTo, through };
    Kind kind = Kind::halfOpen;
    std::int64_t lower = 0;
    std::int64_t upper = 0;

    static CharacterRange closed(std::int64_t a, std::int64_t b) { return {Kind::closed, a, b}; }
    static CharacterRange halfOpen(std::int64_t a, std::int64_t b) {
        return {Kind::halfOpen, a, b};
    }
    static CharacterRange from(std::int64_t a) { return {Kind::from, a, 0}; }
    static CharacterRange upTo(std::int64_t b) { return {Kind::upTo, 0, b}; }
    static CharacterRange through(std::int64_t b) { return {Kind::through, 0, b}; }

    friend bool operator==(const CharacterRange&, const CharacterRange&) = default;
};

// A range of text indices (byte offsets).
struct TextRange {
    std::size_t lowerBound = 0;
    std::size_t upperBound = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Plain subscripts: out of range stops the program.
std::string at(std::string_view text, std::int64_t offset);
std::string at(std::string_view text, CharacterRange range);
std::string_view substring(std::string_view text, CharacterRange range);
// Checked subscripts.
std::optional<std::string> safe(std::string_view text, std::int64_t offset);
std::optional<std::string> safe(std::string_view text, CharacterRange range);
std::optional<std::string_view> safeSubstring(std::string_view text, CharacterRange range);

// A start of 0 or more counts from the start, a negative one back from the end; no end means
// the end of the text, a positive end counts from the start, an end of 0 or below back from the
// end (0 is the end). Offsets are clamped to the text; an end before the start gives "".
std::string_view substring(std::string_view text, std::int64_t from,
                           std::optional<std::int64_t> to = std::nullopt);
std::string stringFrom(std::string_view text, std::int64_t from,
                       std::optional<std::int64_t> to = std::nullopt);
std::string_view substringTo(std::string_view text, std::int64_t to);
std::string stringTo(std::string_view text, std::int64_t to);
// The end is from + length, read as above (so a sum of 0 is the end of the text).
std::string stringFromLength(std::string_view text, std::int64_t from, std::int64_t length);
// The text before the first occurrence of character (all of it when there is none).
std::string stringToCharacter(std::string_view text, std::string_view character);
// The text through the first occurrence of character (all of it when there is none).
std::string string_includingTo(std::string_view text, std::string_view character);
// The text from the start up to the first occurrence of marker at or after startOffset; all of
// it when the marker is not found or startOffset is at or past the end.
std::string stringUpTo(std::string_view text, std::string_view marker,
                       std::optional<std::int64_t> startOffset = std::nullopt);
// The text after the first occurrence of marker at or after startOffset. Not found: "" without
// a start offset, the whole text with one; the whole text when startOffset is at or past the
// end.
std::string stringAfter(std::string_view text, std::string_view marker,
                        std::optional<std::int64_t> startOffset = std::nullopt);

// Positions.
std::int64_t position(std::string_view text, std::size_t index); // the character offset
std::int64_t endPosition(std::string_view text);                 // the number of characters
CharacterRange intRange(std::string_view text, TextRange range); // a half-open offset range
inline std::int64_t qdistance(std::size_t index, std::string_view text) {
    return position(text, index);
}
template <std::ranges::range Collection, class Iterator>
std::int64_t qdistance(const Collection& collection, Iterator to) {
    return static_cast<std::int64_t>(std::distance(std::begin(collection), to));
}
// The offset of the first occurrence of needle (one character or a text), whole characters
// compared; nothing when it does not occur.
std::optional<std::int64_t> qindexDistance(std::string_view text, std::string_view needle);
inline TextRange fullRange(std::string_view text) {
    return {0, text.size()};
}

// The platform's string ranges, in UTF-16 units.
plat::NSRange fullNsRange(std::string_view text);
plat::NSRange rangeStartingAt(std::string_view text, std::size_t location);

inline std::string makeString(std::string_view substring) {
    return std::string(substring);
}
inline std::string_view makeSubstring(const std::string& text) {
    return text;
}

namespace detail {
// The first occurrence of needle at or after byte from that starts and ends on character
// boundaries; npos when there is none.
std::size_t findWholeCharacters(std::string_view text, std::string_view needle,
                                std::size_t from = 0);
} // namespace detail

} // namespace tz
