/*
 * Turns character offsets into byte offsets and cuts UTF-8 text there. The slicing functions build
 * a table of character boundaries in which entry i is the byte where character i starts and the
 * last entry is the end of the text. Explicit ranges pass through resolve, which refuses bad ones;
 * the strict forms turn that refusal into a failed precondition, while the end-relative forms
 * clamp instead. Marker searches share detail::findWholeCharacters. Tables are rebuilt on each
 * call, so slicing character by character in a loop costs quadratic time.
 */
#include "tolvane/text/StringSlicing.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

#include <algorithm>
#include <vector>

namespace tz {

namespace {

using Bounds = std::vector<std::size_t>;

// Both offsets index a Bounds table, so a span has meaning only with the table of the same text.
struct Span {
    std::size_t begin, end; // character offsets, half-open
};

// One less than the entries, since the end is listed too: "abc" has boundaries 0, 1, 2, 3 and
// counts 3.
std::int64_t count(const Bounds& bounds) {
    return static_cast<std::int64_t>(bounds.size()) - 1;
}

// Works in signed numbers so that negative offsets are caught before the cast. A returned span
// keeps 0 <= begin <= end <= n, which view needs to index the table.
std::optional<Span> resolve(const Bounds& bounds, CharacterRange range) {
    const std::int64_t n = count(bounds);
    std::int64_t begin = 0;
    std::int64_t end = 0;
    switch (range.kind) {
    case CharacterRange::Kind::closed:
        // Checked before adding 1, so the largest upper cannot overflow. A reversed range is
        // refused here because closed(3, 2) would otherwise become the empty span 3 to 3 and pass
        // the final check.
        if (range.upper >= n || range.lower > range.upper)
            return std::nullopt;
        begin = range.lower;
        end = range.upper + 1;
        break;
    case CharacterRange::Kind::halfOpen:
        begin = range.lower;
        end = range.upper;
        break;
    case CharacterRange::Kind::from:
        begin = range.lower;
        end = n;
        break;
    case CharacterRange::Kind::upTo:
        end = range.upper;
        break;
    case CharacterRange::Kind::through:
        // through(-1) would turn into end 0, a valid empty span, unless refused here.
        if (range.upper >= n || range.upper < 0)
            return std::nullopt;
        end = range.upper + 1;
        break;
    }
    // With n = 5, halfOpen(2, 2) passes as an empty slice, from(5) gives the empty end, and
    // halfOpen(4, 6) is refused.
    if (begin < 0 || end < begin || end > n)
        return std::nullopt;
    return Span{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

std::string_view view(std::string_view text, const Bounds& bounds, Span span) {
    // With boundaries 0, 1, 3, 4, where the middle character takes two bytes, the span 1 to 2
    // becomes substr(1, 2).
    return text.substr(bounds[span.begin], bounds[span.end] - bounds[span.begin]);
}

// n must not be negative, as std::clamp requires ordered limits.
std::size_t clampOffset(std::int64_t offset, std::int64_t n) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, n));
}

// The character offset of a byte index that starts a character.
std::size_t offsetOfBoundary(const Bounds& bounds, std::size_t index) {
    // Exact for boundaries only; an index inside a character would give the offset of the next
    // one.
    return static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), index) -
                                    bounds.begin());
}

} // namespace

namespace detail {
// Searches raw bytes first, then keeps a hit only if both its ends are character boundaries.
// Looking for "e" in an "e" with a combining accent followed by a plain "e" skips byte 0 and
// returns byte 3.
std::size_t findWholeCharacters(std::string_view text, std::string_view needle, std::size_t from) {
    // std::string_view::find matches an empty needle at once, so callers would otherwise cut at
    // the starting point.
    if (needle.empty())
        return std::string_view::npos;
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    const auto isBoundary = [&](std::size_t i) {
        return std::binary_search(bounds.begin(), bounds.end(), i);
    };
    // Moves on by one byte after a rejected hit, since a valid one may overlap it.
    for (std::size_t hit = text.find(needle, from); hit != std::string_view::npos;
         hit = text.find(needle, hit + 1))
        if (isBoundary(hit) && isBoundary(hit + needle.size()))
            return hit;
    return std::string_view::npos;
}
} // namespace detail

std::string at(std::string_view text, std::int64_t offset) {
    auto character = safe(text, offset);
    // Must precede the dereference, which is undefined for an empty optional.
    precondition(character.has_value(), "character offset out of range");
    return std::move(*character);
}

std::string at(std::string_view text, CharacterRange range) {
    return std::string(substring(text, range));
}

std::string_view substring(std::string_view text, CharacterRange range) {
    auto slice = safeSubstring(text, range);
    precondition(slice.has_value(), "character range out of range");
    return *slice;
}

std::optional<std::string> safe(std::string_view text, std::int64_t offset) {
    // A one-character closed range leaves the bounds check to resolve, so a negative offset or one
    // equal to the count gives nothing.
    auto slice = safeSubstring(text, CharacterRange::closed(offset, offset));
    if (!slice)
        return std::nullopt;
    return std::string(*slice);
}

std::optional<std::string> safe(std::string_view text, CharacterRange range) {
    auto slice = safeSubstring(text, range);
    if (!slice)
        return std::nullopt;
    return std::string(*slice);
}

std::optional<std::string_view> safeSubstring(std::string_view text, CharacterRange range) {
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    const auto span = resolve(bounds, range);
    if (!span)
        return std::nullopt;
    // The view points into the caller's text, not into the local table, so it stays valid after
    // the return.
    return view(text, bounds, *span);
}

std::string_view substring(std::string_view text, std::int64_t from,
                           std::optional<std::int64_t> to) {
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    const std::int64_t n = count(bounds);
    // In "hello", -3 becomes 5 - 3 = 2 and starts at "llo"; -9 becomes -4 and is clamped to 0.
    const std::size_t begin = clampOffset(from >= 0 ? from : n + from, n);
    std::size_t end = static_cast<std::size_t>(n);
    if (to)
        end = clampOffset(*to > 0 ? *to : n + *to, n);
    // Keeps the unsigned length in view from wrapping when the end lies before the start.
    if (end < begin)
        end = begin;
    return view(text, bounds, Span{begin, end});
}

std::string stringFrom(std::string_view text, std::int64_t from, std::optional<std::int64_t> to) {
    return std::string(substring(text, from, to));
}

std::string_view substringTo(std::string_view text, std::int64_t to) {
    return substring(text, 0, to);
}

std::string stringTo(std::string_view text, std::int64_t to) {
    return std::string(substring(text, 0, to));
}

std::string stringFromLength(std::string_view text, std::int64_t from, std::int64_t length) {
    // A negative start works while the sum stays below 0: for "hello", start -3 and length 2 give
    // end -1, hence "ll".
    return std::string(substring(text, from, from + length));
}

std::string stringToCharacter(std::string_view text, std::string_view character) {
    const std::size_t hit = detail::findWholeCharacters(text, character);
    return std::string(hit == std::string_view::npos ? text : text.substr(0, hit));
}

std::string string_includingTo(std::string_view text, std::string_view character) {
    const std::size_t hit = detail::findWholeCharacters(text, character);
    return std::string(hit == std::string_view::npos ? text
                                                     : text.substr(0, hit + character.size()));
}

std::string stringUpTo(std::string_view text, std::string_view marker,
                       std::optional<std::int64_t> startOffset) {
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    const std::int64_t start = startOffset.value_or(0);
    if (start >= count(bounds))
        return std::string(text);
    // A negative start is clamped to 0 here, not counted back from the end. The search takes a
    // byte index, hence the lookup in bounds.
    const std::size_t hit =
        detail::findWholeCharacters(text, marker, bounds[clampOffset(start, count(bounds))]);
    return std::string(hit == std::string_view::npos ? text : text.substr(0, hit));
}

std::string stringAfter(std::string_view text, std::string_view marker,
                        std::optional<std::int64_t> startOffset) {
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    const std::int64_t start = startOffset.value_or(0);
    // Without a start offset this is reached only by an empty text.
    if (start >= count(bounds))
        return startOffset ? std::string(text) : std::string();
    const std::size_t hit =
        detail::findWholeCharacters(text, marker, bounds[clampOffset(start, count(bounds))]);
    if (hit == std::string_view::npos)
        return startOffset ? std::string(text) : std::string();
    // A hit lies wholly inside the text, so this index is at most its size; a marker at the very
    // end gives "".
    return std::string(text.substr(hit + marker.size()));
}

std::int64_t position(std::string_view text, std::size_t index) {
    const Bounds bounds = plat::unicode::characterBoundaries(text);
    // An index inside a character counts as that character's start.
    const auto above = std::upper_bound(bounds.begin(), bounds.end(), index);
    // With boundaries 0, 1, 3, 4, index 2 finds entry 2 above it and gives offset 1; an index past
    // the end gives the character count.
    return static_cast<std::int64_t>(above - bounds.begin()) - 1;
}

std::int64_t endPosition(std::string_view text) {
    return static_cast<std::int64_t>(plat::unicode::characterCount(text));
}

CharacterRange intRange(std::string_view text, TextRange range) {
    // Both ends round down to a character start, so a range that stops inside a character leaves
    // that character out.
    return CharacterRange::halfOpen(position(text, range.lowerBound),
                                    position(text, range.upperBound));
}

std::optional<std::int64_t> qindexDistance(std::string_view text, std::string_view needle) {
    const std::size_t hit = detail::findWholeCharacters(text, needle);
    if (hit == std::string_view::npos)
        return std::nullopt;
    // The hit is a boundary already, so the lookup is exact: a two-byte character followed by the
    // needle gives byte 2 and offset 1.
    return static_cast<std::int64_t>(
        offsetOfBoundary(plat::unicode::characterBoundaries(text), hit));
}

plat::NSRange fullNsRange(std::string_view text) {
    return plat::wholeNSRange(text);
}

plat::NSRange rangeStartingAt(std::string_view text, std::size_t location) {
    const std::size_t length = plat::utf16Length(text);
    // location is in UTF-16 units, not bytes or characters. Checking it first keeps the
    // subtraction from wrapping; a location equal to the length gives an empty range.
    precondition(location <= length, "location past the end of the text");
    return {location, length - location};
}

} // namespace tz
