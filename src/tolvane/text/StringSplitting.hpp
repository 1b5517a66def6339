#pragma once
// Splitting and joining with the lettered separators, dividing, chunking and counting lines.
//
// Separators: D U+258A "▊", C ",", S " ", H "-", U "_", CS ", ", NL line feed, NLT line feed
// and tab. The componentsBy... family keeps every piece, empty ones too, and finds the
// separator as a plain run of bytes; the splitBy... family drops empty pieces, returns views
// into the text and compares whole characters, so a carriage return and line feed (one
// character) is not a line feed there.
//
// Newline characters: line feed, vertical tab, form feed, carriage return, next line, line
// and paragraph separators; a carriage return followed by a line feed is one line break.

#include "platform/foundation/CharacterSet.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tz {

inline constexpr std::string_view separatorD = "\xE2\x96\x8A"; // U+258A
inline constexpr std::string_view separatorC = ",";
inline constexpr std::string_view separatorS = " ";
inline constexpr std::string_view separatorH = "-";
inline constexpr std::string_view separatorU = "_";
inline constexpr std::string_view separatorCS = ", ";
inline constexpr std::string_view separatorNL = "\n";
inline constexpr std::string_view separatorNLT = "\n\t";

// Pieces between every occurrence of separator, empty ones kept; the empty text is one piece.
// An empty separator gives the text as the one piece.
std::vector<std::string> components(std::string_view text, std::string_view separator);
std::vector<std::string> componentsByD(std::string_view text);
std::vector<std::string> componentsByC(std::string_view text);
std::vector<std::string> componentsByS(std::string_view text);
std::vector<std::string> componentsByH(std::string_view text);
std::vector<std::string> componentsByU(std::string_view text);
std::vector<std::string> componentsByCS(std::string_view text);
std::vector<std::string> componentsByNL(std::string_view text);
// Pieces between commas, trimmed of white space and newlines, empty results dropped.
std::vector<std::string> componentsByC_trimmed(std::string_view text);

// The text split at every character equal to separator (one character), empty pieces dropped.
std::vector<std::string_view> splitAtCharacter(std::string_view text, std::string_view separator);
std::vector<std::string_view> splitByD(std::string_view text);
std::vector<std::string_view> splitByC(std::string_view text);
std::vector<std::string_view> splitByS(std::string_view text);
std::vector<std::string_view> splitByH(std::string_view text);
std::vector<std::string_view> splitByU(std::string_view text);
std::vector<std::string_view> splitByNL(std::string_view text);
// At every ", "; empty pieces dropped except the last one, which is always kept.
std::vector<std::string_view> splitByCS(std::string_view text);

// At every occurrence of separator; with omittingEmptySubsequences empty pieces are dropped,
// except the piece after the last separator, which is always kept. A text without the
// separator gives itself.
std::vector<std::string_view> splitSeparatorString(std::string_view text,
                                                   std::string_view separator,
                                                   bool omittingEmptySubsequences = true);
// At every character whose first scalar is in separatorSet, at most maxSplits times (not
// negative; dropped empty pieces do not count).
std::vector<std::string_view>
splitSeparatorSet(std::string_view text, const plat::CharacterSet& separatorSet,
                  std::int64_t maxSplits = std::numeric_limits<std::int64_t>::max(),
                  bool omittingEmptySubsequences = true);

template <class Sequence>
std::string joined(const Sequence& elements, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& element : elements) {
        if (!first)
            out += separator;
        first = false;
        out += std::string_view(element);
    }
    return out;
}
template <class S>
std::string joinedD(const S& s) {
    return joined(s, separatorD);
}
template <class S>
std::string joinedC(const S& s) {
    return joined(s, separatorC);
}
template <class S>
std::string joinedS(const S& s) {
    return joined(s, separatorS);
}
template <class S>
std::string joinedH(const S& s) {
    return joined(s, separatorH);
}
template <class S>
std::string joinedU(const S& s) {
    return joined(s, separatorU);
}
template <class S>
std::string joinedCS(const S& s) {
    return joined(s, separatorCS);
}
template <class S>
std::string joinedNL(const S& s) {
    return joined(s, separatorNL);
}
// A tab, then the elements joined by line feed and tab: each on its own indented line.
template <class S>
std::string joinedNLT(const S& s) {
    return "\t" + joined(s, separatorNLT);
}
template <class S>
std::string nltAndJoinedNLT(const S& s) {
    return "\n\t" + joined(s, separatorNLT);
}
template <class S>
std::string nlAndJoinedNL(const S& s) {
    return "\n" + joined(s, "\n");
}
template <class S>
std::string nlAndJoinedNL(const S& s, std::string_view indent) {
    const std::string separator = "\n" + std::string(indent);
    return separator + joined(s, separator);
}

// The text before and after the first occurrence of divider; nothing when it does not occur.
std::optional<std::pair<std::string, std::string>> componentsDividedAt(std::string_view text,
                                                                       std::string_view divider);
std::optional<std::pair<std::string_view, std::string_view>>
splitDividedAt(std::string_view text, std::string_view divider);
// At a byte index that starts a character (or is the end): the text before it and the text
// from width characters after it on.
std::pair<std::string, std::string>
componentsDividedAtIndex(std::string_view text, std::size_t index, std::int64_t width = 0);
std::pair<std::string_view, std::string_view>
splitDividedAtIndex(std::string_view text, std::size_t index, std::int64_t width = 0);

// Pieces of n characters from the start, the last possibly shorter. n must not be 0; a
// negative n gives no pieces.
std::vector<std::string_view> chunk(std::string_view text, std::int64_t n);
std::string splitJoinedEvery(std::string_view text, std::int64_t n, std::string_view joiner);
// Pieces counted from the end, so the first may be shorter ("1,234,567").
std::string splitJoinedEveryEndAnchor(std::string_view text, std::int64_t n,
                                      std::string_view joiner);

// Pieces between separator, each trimmed of the set's characters; empty pieces kept.
std::vector<std::string> componentsSeparatedByStringTrimmed(std::string_view text,
                                                            std::string_view separator,
                                                            const plat::CharacterSet& trimmedBy);
// The pieces only when there are exactly expectedCount of them.
std::optional<std::vector<std::string>> componentsSeparatedBy(std::string_view text,
                                                              std::string_view separator,
                                                              std::int64_t expectedCount);
// The pieces, every piece but the last with the separator appended again.
std::vector<std::string> componentsSeparatedByKeeping(std::string_view text,
                                                      std::string_view separator);

bool hasMultipleLines(std::string_view text);
std::int64_t numberOfLines(std::string_view text);
std::int64_t numberOfNonEmptyLines(std::string_view text);

// The text, or nothing when it is empty.
std::optional<std::string> atLeastOneCharacter(std::string_view text);
// The characters of text with separator (one character) between every two of them.
std::string interweave(std::string_view text, std::string_view separator);

} // namespace tz
