/*
 * Cuts text into pieces by two routes that can disagree on the same separator. pieces looks for
 * the separator as a run of bytes and keeps empty pieces, and components with its lettered
 * variants copies the result into strings. splitCharacters instead walks character boundaries and
 * asks a predicate about each character, which serves the single-character splits, the set split
 * and the line counts. Functions that return string_view point into the caller's text, so that
 * text must outlive the result.
 */
#include "tolvane/text/StringSplitting.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"
#include "tolvane/text/StringTrimming.hpp"
#include "tolvane/text/TextScanning.hpp"

namespace tz {

namespace {

// Scans left to right without overlaps, so "aaa" split at "aa" gives "" and "a". There is at least
// one piece in every result: the text after the last hit is added even when it is empty, so "a,"
// gives "a" and "".
std::vector<std::string_view> pieces(std::string_view text, std::string_view separator) {
    // An empty separator would be found at start again and again without moving it forward, and
    // the loop below would never end.
    if (separator.empty())
        return {text};
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = text.find(separator, start);
        if (hit == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, hit - start));
        // After a separator at the very end, start equals text.size(). The next find then fails
        // and substr still accepts that position, giving the empty last piece.
        start = hit + separator.size();
    }
}

// Builds owned strings from the views, so the result stays valid after the text is gone.
std::vector<std::string> copies(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// Looks at the first scalar alone, so a carriage return and line feed held in one character count
// as one newline. The empty test comes first because an empty view has no first scalar to read.
bool isNewlineCharacter(std::string_view character) {
    return !character.empty() && plat::unicode::isNewline(detail::firstScalar(character));
}

// The empty pieces dropped, except the last one.
std::vector<std::string_view> omittingEmptyButLast(std::vector<std::string_view> all) {
    // The test on i + 1 spares the last piece: "a", "", "" becomes "a", "", which still shows that
    // the text ended with a separator.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!all[i].empty() || i + 1 == all.size())
            out.push_back(all[i]);
    return out;
}

// Views of the text between the characters that isSeparator accepts. maxSplits limits the pieces
// cut off before the remainder, so there are at most maxSplits + 1 pieces. With omitting, ",,a,b"
// and a maxSplits of 1 gives "a" and "b": the two leading empty pieces are dropped without using
// up the split.
template <class IsSeparator>
std::vector<std::string_view> splitCharacters(std::string_view text, std::int64_t maxSplits,
                                              bool omitting, IsSeparator isSeparator) {
    precondition(maxSplits >= 0, "maxSplits must not be negative");
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Adds the piece from start up to end and reports whether it did, so that the loop can tell a
    // real split from a dropped empty piece.
    const auto append = [&](std::size_t end) {
        if (omitting && start == end)
            return false;
        out.push_back(text.substr(start, end - start));
        return true;
    };
    // Nothing to split here. The empty text gives no piece when omitting and one empty piece
    // otherwise, which is why numberOfLines is 1 and numberOfNonEmptyLines is 0 for it.
    if (maxSplits == 0 || text.empty()) {
        append(text.size());
        return out;
    }
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    // bounds also holds the end of the text, so neighbouring entries enclose one character and the
    // loop stops one entry early.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view character = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (!isSeparator(character))
            continue;
        const bool appended = append(bounds[i]);
        // start moves past the separator even when the piece was dropped; otherwise the next piece
        // would begin with that separator.
        start = bounds[i + 1];
        if (appended && static_cast<std::int64_t>(out.size()) == maxSplits)
            break;
    }
    // The remainder is taken whole. Once maxSplits is reached it can still contain separators,
    // even at its front: "a,,b" with a maxSplits of 1 gives "a" and ",b" when omitting.
    if (start != text.size() || !omitting)
        out.push_back(text.substr(start));
    return out;
}

} // namespace

std::vector<std::string> components(std::string_view text, std::string_view separator) {
    return copies(pieces(text, separator));
}
std::vector<std::string> componentsByD(std::string_view t) {
    return components(t, separatorD);
}
std::vector<std::string> componentsByC(std::string_view t) {
    return components(t, separatorC);
}
std::vector<std::string> componentsByS(std::string_view t) {
    return components(t, separatorS);
}
std::vector<std::string> componentsByH(std::string_view t) {
    return components(t, separatorH);
}
std::vector<std::string> componentsByU(std::string_view t) {
    return components(t, separatorU);
}
std::vector<std::string> componentsByCS(std::string_view t) {
    return components(t, separatorCS);
}
std::vector<std::string> componentsByNL(std::string_view t) {
    return components(t, separatorNL);
}

// Emptiness is tested after trimming, so a piece of blanks disappears too: " a, ,b " gives "a" and
// "b".
std::vector<std::string> componentsByC_trimmed(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string_view piece : pieces(text, separatorC)) {
        const std::string_view trimmed =
            trimmingCharacters(piece, plat::CharacterSet::whitespacesAndNewlines());
        if (!trimmed.empty())
            out.emplace_back(trimmed);
    }
    return out;
}

// Compares a whole character with separator, byte for byte. A comma followed by a combining mark
// is one character and does not match, although componentsByC would cut there. A separator of
// several characters matches nothing.
std::vector<std::string_view> splitAtCharacter(std::string_view text, std::string_view separator) {
    return splitCharacters(text, std::numeric_limits<std::int64_t>::max(), true,
                           [&](std::string_view character) { return character == separator; });
}
std::vector<std::string_view> splitByD(std::string_view t) {
    return splitAtCharacter(t, separatorD);
}
std::vector<std::string_view> splitByC(std::string_view t) {
    return splitAtCharacter(t, separatorC);
}
std::vector<std::string_view> splitByS(std::string_view t) {
    return splitAtCharacter(t, separatorS);
}
std::vector<std::string_view> splitByH(std::string_view t) {
    return splitAtCharacter(t, separatorH);
}
std::vector<std::string_view> splitByU(std::string_view t) {
    return splitAtCharacter(t, separatorU);
}
std::vector<std::string_view> splitByNL(std::string_view t) {
    return splitAtCharacter(t, separatorNL);
}

std::vector<std::string_view> splitByCS(std::string_view text) {
    return splitSeparatorString(text, separatorCS, true);
}

// Works on bytes through pieces, so separator may be several characters long, which
// splitAtCharacter cannot handle. "a, , b" at ", " gives "a" and "b", while "a, , " gives "a" and
// an empty last piece.
std::vector<std::string_view> splitSeparatorString(std::string_view text,
                                                   std::string_view separator,
                                                   bool omittingEmptySubsequences) {
    std::vector<std::string_view> all = pieces(text, separator);
    if (!omittingEmptySubsequences || all.size() == 1)
        return all;
    return omittingEmptyButLast(std::move(all));
}

std::vector<std::string_view> splitSeparatorSet(std::string_view text,
                                                const plat::CharacterSet& separatorSet,
                                                std::int64_t maxSplits,
                                                bool omittingEmptySubsequences) {
    // Passes maxSplits on unchecked; splitCharacters enforces that it is not negative.
    return splitCharacters(text, maxSplits, omittingEmptySubsequences,
                           [&](std::string_view character) {
                               return separatorSet.contains(detail::firstScalar(character));
                           });
}

// Copies both halves from splitDividedAt, so the pair does not depend on the text's lifetime.
std::optional<std::pair<std::string, std::string>> componentsDividedAt(std::string_view text,
                                                                       std::string_view divider) {
    const auto parts = splitDividedAt(text, divider);
    if (!parts)
        return std::nullopt;
    return std::pair<std::string, std::string>(parts->first, parts->second);
}

std::optional<std::pair<std::string_view, std::string_view>>
splitDividedAt(std::string_view text, std::string_view divider) {
    const std::size_t hit = text.find(divider);
    // The empty divider needs its own test because find reports it at 0, which would divide any
    // text into an empty half and the whole text.
    if (divider.empty() || hit == std::string_view::npos)
        return std::nullopt;
    return std::pair(text.substr(0, hit), text.substr(hit + divider.size()));
}

std::pair<std::string, std::string>
componentsDividedAtIndex(std::string_view text, std::size_t index, std::int64_t width) {
    const auto [before, after] = splitDividedAtIndex(text, index, width);
    return {std::string(before), std::string(after)};
}

// Skips width characters, not bytes, between the two halves. "a=b" at index 1 with width 1 gives
// "a" and "b"; with width 0 the second half is "=b".
std::pair<std::string_view, std::string_view>
splitDividedAtIndex(std::string_view text, std::size_t index, std::int64_t width) {
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    std::size_t position = 0;
    // Searches the boundaries for index, which both validates it and turns the byte index into a
    // character position. An index inside a character is not found and fails the precondition.
    while (position < bounds.size() && bounds[position] != index)
        ++position;
    precondition(position < bounds.size(), "the index is not an index of the text");
    const std::size_t skip = width < 0 ? 0 : static_cast<std::size_t>(width);
    // A width reaching past the end is clamped to the last boundary, which leaves the second half
    // empty. A negative width has already become 0.
    const std::size_t afterPosition = std::min(position + skip, bounds.size() - 1);
    return {text.substr(0, index), text.substr(bounds[afterPosition])};
}

// "abcde" with n of 2 gives "ab", "cd" and "e". The width must not be 0 because the loop advances
// by n and would stand still.
std::vector<std::string_view> chunk(std::string_view text, std::int64_t n) {
    precondition(n != 0, "chunk width must not be 0");
    std::vector<std::string_view> out;
    if (n < 0)
        return out;
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    const std::size_t count = bounds.size() - 1;
    for (std::size_t i = 0; i < count; i += static_cast<std::size_t>(n)) {
        const std::size_t end = std::min(count, i + static_cast<std::size_t>(n));
        out.push_back(text.substr(bounds[i], bounds[end] - bounds[i]));
    }
    return out;
}

// A negative n gives no chunks and therefore an empty string, not the text unchanged.
std::string splitJoinedEvery(std::string_view text, std::int64_t n, std::string_view joiner) {
    return joined(chunk(text, n), joiner);
}

// Puts the odd-sized piece first. Seven characters with n of 3 leave a remainder of 1, so the
// pieces end at 1, 4 and 7.
std::string splitJoinedEveryEndAnchor(std::string_view text, std::int64_t n,
                                      std::string_view joiner) {
    precondition(n != 0, "chunk width must not be 0");
    if (n < 0)
        return {};
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    const std::size_t count = bounds.size() - 1;
    const std::size_t width = static_cast<std::size_t>(n);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // A remainder of 0 must start with a full piece, or the first piece would be empty and the
    // result would begin with the joiner. The min matters for the empty text, where end has to
    // stay at 0.
    std::size_t end = count % width == 0 ? std::min(width, count) : count % width;
    while (start < count) {
        parts.push_back(text.substr(bounds[start], bounds[end] - bounds[start]));
        start = end;
        end = std::min(count, end + width);
    }
    return joined(parts, joiner);
}

std::vector<std::string> componentsSeparatedByStringTrimmed(std::string_view text,
                                                            std::string_view separator,
                                                            const plat::CharacterSet& trimmedBy) {
    std::vector<std::string> out;
    for (const std::string_view piece : pieces(text, separator))
        out.emplace_back(trimmingCharacters(piece, trimmedBy));
    return out;
}

// components returns at least one piece, so an expectedCount of 0 or less gives nothing, and the
// empty text satisfies a count of 1.
std::optional<std::vector<std::string>> componentsSeparatedBy(std::string_view text,
                                                              std::string_view separator,
                                                              std::int64_t expectedCount) {
    std::vector<std::string> all = components(text, separator);
    if (static_cast<std::int64_t>(all.size()) != expectedCount)
        return std::nullopt;
    return all;
}

// Joining the result without a joiner restores the text: "a,b," gives "a,", "b," and "".
std::vector<std::string> componentsSeparatedByKeeping(std::string_view text,
                                                      std::string_view separator) {
    std::vector<std::string> all = components(text, separator);
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        all[i] += separator;
    return all;
}

// Leaves out the last character, so a single closing newline does not make a second line. "a\n"
// gives false here although numberOfLines counts 2 for it; "a\nb" gives true.
bool hasMultipleLines(std::string_view text) {
    const std::vector<std::string_view> characters = detail::characterViews(text);
    for (std::size_t i = 0; i + 1 < characters.size(); ++i)
        if (isNewlineCharacter(characters[i]))
            return true;
    return false;
}

std::int64_t numberOfLines(std::string_view text) {
    return static_cast<std::int64_t>(
        splitCharacters(text, std::numeric_limits<std::int64_t>::max(), false, isNewlineCharacter)
            .size());
}

// A line holding just spaces counts as non-empty, since nothing is trimmed.
std::int64_t numberOfNonEmptyLines(std::string_view text) {
    return static_cast<std::int64_t>(
        splitCharacters(text, std::numeric_limits<std::int64_t>::max(), true, isNewlineCharacter)
            .size());
}

std::optional<std::string> atLeastOneCharacter(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::string interweave(std::string_view text, std::string_view separator) {
    return joined(detail::characterViews(text), separator);
}

} // namespace tz
