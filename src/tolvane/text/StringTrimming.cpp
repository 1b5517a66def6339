/*
 * Trims, strips, shortens and compares text at two levels. Trimming and stripping decode scalar by
 * scalar and test each against a set, while the length limits and the prefix and suffix helpers
 * count whole characters. The dropping and ensuring functions rest on hasPrefix and hasSuffix, and
 * the forms that take a string by reference assign the result of the matching copying form.
 * trimmingCharacters returns a view into its argument, which must outlive it.
 */
#include "tolvane/text/StringTrimming.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/TextScanning.hpp"

#include <vector>

namespace tz {

using plat::CharacterSet;

// Records where each scalar starts and whether it is in the set, then narrows the range from both
// ends. For "  ab " first stops at 2 and last at 4, which leaves "ab". A space followed by a
// combining mark loses the space and keeps the mark, since the two are separate scalars.
std::string_view trimmingCharacters(std::string_view text, const CharacterSet& set) {
    std::vector<std::size_t> starts;
    std::vector<bool> inSet;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [scalar, length] = detail::scalarAt(text, pos);
        starts.push_back(pos);
        inSet.push_back(set.contains(scalar));
        pos += length;
    }
    std::size_t first = 0;
    while (first < starts.size() && inSet[first])
        ++first;
    // The text is empty or lies wholly in the set. Without this return starts[first] would read
    // past the end.
    if (first == starts.size())
        return text.substr(text.size());
    std::size_t last = starts.size();
    while (last > first && inSet[last - 1])
        --last;
    const std::size_t begin = starts[first];
    // The start of the first trimmed scalar at the back is the end of the kept part; when nothing
    // was trimmed there, no such entry exists and the end of the text is used.
    const std::size_t end = last < starts.size() ? starts[last] : text.size();
    return text.substr(begin, end - begin);
}

std::string strippingCharacters(std::string_view text, const CharacterSet& set) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [scalar, length] = detail::scalarAt(text, pos);
        // Copies the original bytes of a kept scalar instead of encoding it again.
        if (!set.contains(scalar))
            out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

std::string stringByTrimmingWhiteSpaces(std::string_view text) {
    return std::string(trimmingCharacters(text, CharacterSet::whitespaces()));
}

std::string stringByTrimmingWhiteSpacesAndNewlines(std::string_view text) {
    return std::string(trimmingCharacters(text, CharacterSet::whitespacesAndNewlines()));
}

std::string stringByStrippingWhiteSpaces(std::string_view text) {
    return strippingCharacters(text, CharacterSet::whitespaces());
}

std::string stringByStrippingWhiteSpacesAndNewlines(std::string_view text) {
    return strippingCharacters(text, CharacterSet::whitespacesAndNewlines());
}

std::optional<std::string> stringWhenNotEmpty(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> stringWhenMoreThan(std::string_view text, std::int64_t n) {
    // n of 0 or less accepts every text. Testing n > 0 first also keeps a negative n from becoming
    // a huge unsigned count.
    if (n > 0 && plat::unicode::characterCount(text) < static_cast<std::size_t>(n))
        return std::nullopt;
    return std::string(text);
}

// trailing comes on top of the limit: "abcdef" with n of 3 and "..." gives "abc...", six
// characters. A negative n counts as 0, so a text that is not empty becomes trailing alone.
std::string truncate(std::string_view text, std::int64_t n, std::string_view trailing) {
    const std::size_t limit = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (plat::unicode::characterCount(text) <= limit)
        return std::string(text);
    return plat::unicode::prefixCharacters(text, limit) + std::string(trailing);
}

std::string prefixEllipsis(std::string_view text, std::int64_t n) {
    if (n < 1)
        return {};
    if (n == 1)
        return "\xE2\x80\xA6";
    if (plat::unicode::characterCount(text) <= static_cast<std::size_t>(n))
        return std::string(text);
    // One of the n characters is reserved for the ellipsis, so "abcdef" with n of 4 gives "abc…".
    return plat::unicode::prefixCharacters(text, static_cast<std::size_t>(n - 1)) + "\xE2\x80\xA6";
}

std::string firstLetterString(std::string_view text) {
    return plat::unicode::prefixCharacters(text, 1);
}

// Takes as many characters as prefix has and compares them by canonical equivalence. A precomposed
// é therefore matches e with a combining accent, while a plain e is not a prefix of either.
bool hasPrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty())
        return true;
    const std::size_t n = plat::unicode::characterCount(prefix);
    return plat::unicode::canonicalEquals(plat::unicode::prefixCharacters(text, n), prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    if (suffix.empty())
        return true;
    const std::size_t n = plat::unicode::characterCount(suffix);
    const std::size_t count = plat::unicode::characterCount(text);
    // count - n below is unsigned and would wrap around for a suffix longer than the text.
    if (n > count)
        return false;
    return plat::unicode::canonicalEquals(plat::unicode::dropFirstCharacters(text, count - n),
                                          suffix);
}

// The result is complete before the assignment, so prefix may be a view into text itself.
void dropPrefix(std::string& text, std::string_view prefix) {
    text = droppingPrefix(text, prefix);
}

std::string droppingPrefix(std::string_view text, std::string_view prefix) {
    return droppingPrefix_nil(text, prefix).value_or(std::string(text));
}

std::optional<std::string> droppingPrefix_nil(std::string_view text, std::string_view prefix) {
    if (!hasPrefix(text, prefix))
        return std::nullopt;
    // Drops by character count, not by prefix.size(), because a canonically equal prefix can take
    // a different number of bytes in text. An empty prefix drops nothing and still returns the
    // text.
    return plat::unicode::dropFirstCharacters(text, plat::unicode::characterCount(prefix));
}

void dropSuffix(std::string& text, std::string_view suffix) {
    text = droppingSuffix(text, suffix);
}

std::string droppingSuffix(std::string_view text, std::string_view suffix) {
    return droppingSuffix_nil(text, suffix).value_or(std::string(text));
}

std::optional<std::string> droppingSuffix_nil(std::string_view text, std::string_view suffix) {
    if (!hasSuffix(text, suffix))
        return std::nullopt;
    const std::size_t count = plat::unicode::characterCount(text);
    // The subtraction cannot wrap, since hasSuffix has already shown that the text has at least as
    // many characters as suffix.
    return plat::unicode::prefixCharacters(text, count - plat::unicode::characterCount(suffix));
}

void ensurePrefix(std::string& text, std::string_view prefix) {
    text = ensuringPrefix(text, prefix);
}

void ensureSuffix(std::string& text, std::string_view suffix) {
    text = ensuringSuffix(text, suffix);
}

// A canonically equal prefix counts as present and keeps its own spelling in the text.
std::string ensuringPrefix(std::string_view text, std::string_view prefix) {
    if (hasPrefix(text, prefix))
        return std::string(text);
    return std::string(prefix) + std::string(text);
}

std::string ensuringSuffix(std::string_view text, std::string_view suffix) {
    if (hasSuffix(text, suffix))
        return std::string(text);
    return std::string(text) + std::string(suffix);
}

} // namespace tz
