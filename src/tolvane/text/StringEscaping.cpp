/*
 * Escapes text for JSON, source literals and HTML, decodes HTML entities, and finds, replaces or
 * strips characters and substrings. The escapers scan bytes, which works because what they replace
 * is ASCII and never occurs inside a multi-byte UTF-8 sequence. Replacing is done in two steps:
 * rangesOf or rangesOfCharactersIn collects ascending byte ranges, then a helper copies the text
 * between them and puts the replacement in their place. Stripping and keeping characters instead
 * split the text and join the pieces.
 */
#include "tolvane/text/StringEscaping.hpp"

#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/HtmlEntities.hpp"
#include "tolvane/text/StringSplitting.hpp"
#include "tolvane/text/TextScanning.hpp"
#include "tolvane/values/CharacterSetTolvane.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tz {

using plat::CharacterSet;

namespace {

bool containsAny(std::string_view text, const CharacterSet& set) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [scalar, length] = detail::scalarAt(text, pos);
        if (set.contains(scalar))
            return true;
        pos += length;
    }
    return false;
}

std::string toUtf8(char32_t scalar) {
    return plat::unicode::fromScalar(scalar);
}

// Surrogates, 0xD800 to 0xDFFF, and values above 0x10FFFF are not Unicode scalars and have no
// UTF-8 form.
bool isScalarValue(unsigned long value) {
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// A numeric entity's value read as strtoul reads it; nothing when no digit was read.
std::optional<unsigned long> entityNumber(std::string_view digits, int base) {
    // strtoul needs a null-terminated text, which a view does not promise.
    const std::string copy(digits);
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise make a good number look too large.
    errno = 0;
    const unsigned long value = std::strtoul(copy.c_str(), &end, base);
    if (end == copy.c_str())
        return std::nullopt;
    // The largest value lies outside the Unicode range, so isScalarValue turns an overflowing
    // number down.
    if (errno == ERANGE)
        return static_cast<unsigned long>(-1);
    return value;
}

// Nothing means the entity is unknown or not a valid scalar, and decodeHTML then keeps its text:
// "&#65;" gives A, while "&#xD800;" is refused.
std::optional<char32_t> decodeEntity(std::string_view entity) {
    // entity runs from "&" through ";"
    const std::string_view body = entity.substr(0, entity.size() - 1);
    std::optional<unsigned long> number;
    if (body.starts_with("&#x") || body.starts_with("&#X"))
        number = entityNumber(body.substr(3), 16);
    else if (body.starts_with("&#"))
        number = entityNumber(body.substr(2), 10);
    else {
        const auto& table = detail::htmlEntities();
        // The binary search needs the table sorted by the bytes of entity, whose keys include "&"
        // and ";". It returns the first key not below the one sought, so equality has to be tested
        // afterwards.
        const auto hit = std::lower_bound(
            table.begin(), table.end(), entity,
            [](const detail::HtmlEntity& e, std::string_view key) { return e.entity < key; });
        if (hit != table.end() && hit->entity == entity)
            return hit->scalar;
        return std::nullopt;
    }
    if (number && isScalarValue(*number))
        return static_cast<char32_t>(*number);
    return std::nullopt;
}

// The ranges must be ascending and must not overlap; otherwise r.lowerBound - copied would wrap
// around. Adjacent ranges are fine and copy nothing between them.
std::string replacingRanges(std::string_view text, const std::vector<TextRange>& ranges,
                            std::string_view replacement) {
    std::string out;
    std::size_t copied = 0;
    for (const TextRange& r : ranges) {
        out.append(text.substr(copied, r.lowerBound - copied));
        out.append(replacement);
        copied = r.upperBound;
    }
    out.append(text.substr(copied));
    return out;
}

// Calls replacement once for each occurrence, in text order, and not at all when the key is
// missing. Inserted text is not searched again for the same key.
template <class Replacement>
std::string replacingAll(std::string_view text, std::string_view key, Replacement replacement) {
    std::string out;
    std::size_t copied = 0;
    for (const TextRange& r : rangesOf(text, key)) {
        out.append(text.substr(copied, r.lowerBound - copied));
        out.append(replacement());
        copied = r.upperBound;
    }
    out.append(text.substr(copied));
    return out;
}

// Returns pointers into map, which must stay alive and unchanged while they are used. Empty keys
// are left out.
template <class Value>
std::vector<const std::pair<std::string, Value>*>
longestKeysFirst(const std::vector<std::pair<std::string, Value>>& map) {
    std::vector<const std::pair<std::string, Value>*> order;
    for (const auto& pair : map)
        if (!pair.first.empty())
            order.push_back(&pair);
    // Longer keys go first so that "ab" is replaced before "a" can break it up. Ties in length are
    // settled by byte order, which makes the result independent of the map's order; equal keys
    // keep their order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        if (a->first.size() != b->first.size())
            return a->first.size() > b->first.size();
        return a->first < b->first;
    });
    return order;
}

} // namespace

// Built once on first use and then shared, so the reference stays valid. appendEncodedForJson does
// not consult this set but tests the same characters itself, so a change to one needs the same
// change in the other.
const CharacterSet& JsonEscapeCharacterSet() {
    static const CharacterSet set = [] {
        CharacterSet s = CharacterSet::fromRange(0x00, 0x1F);
        s.insertCharactersIn("\"\\");
        return s;
    }();
    return set;
}

// Serves as the quick test in stringPreparedToBeUseInSourceStringLiteral, whose switch must handle
// these same five characters: one missing here could leave a text unescaped.
const CharacterSet& SourceMostEscapeCharacterSet() {
    static const CharacterSet set = CharacterSet::fromCharactersIn("\"\\\n\r\t");
    return set;
}

std::string stringEncodedForJson(std::string_view text) {
    std::string out;
    appendEncodedForJson(out, text);
    return out;
}

// Adds to what out already holds and writes no enclosing quotes. The text must not be a view into
// out, since growing out can move its bytes.
void appendEncodedForJson(std::string& out, std::string_view text) {
    // Every character of the escape set is ASCII, and no byte of a multi-byte UTF-8 sequence
    // is, so a byte scan finds exactly the characters to escape.
    static constexpr char hex[] = "0123456789abcdef";
    // Start of the stretch not yet copied; plain bytes are gathered and appended in one go.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    // Copies the stretch after the last escaped character, or the whole text when nothing was
    // escaped.
    out.append(text.data() + run, text.size() - run);
}

std::string stringPreparedToBeUseInSourceStringLiteral(std::string_view text) {
    if (!containsAny(text, SourceMostEscapeCharacterSet()))
        return std::string(text);
    std::string out;
    // Each escape turns one byte into two, so twice the size is the upper limit and the string
    // never has to grow again.
    out.reserve(text.size() * 2);
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Goes further than stringPreparedToBeUseInSourceStringLiteral by also escaping the null character
// and the single quote.
std::string literalized(std::string_view text) {
    // One pass gives what the table's replace-all passes give in their order: no pass
    // introduces a character that a later pass replaces.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\0':
            out += "\\0";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void literalize(std::string& text) {
    text = literalized(text);
}

// A single pass keeps the "&" of a written entity from being escaped again: "<" gives "&lt;" and
// not "&amp;lt;".
std::string stringByEscapingHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Decoded characters go straight to the output and are not read again, so "&#38;lt;" gives "&lt;"
// and not "<".
std::string decodeHTML(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, amp - pos));
        const std::size_t semicolon = text.find(';', amp);
        // With no semicolon left, no later "&" can be completed either, so the rest is copied as
        // it is.
        if (semicolon == std::string_view::npos) {
            out.append(text.substr(amp));
            return out;
        }
        const std::string_view entity = text.substr(amp, semicolon + 1 - amp);
        if (const auto scalar = decodeEntity(entity))
            out += toUtf8(*scalar);
        else
            out.append(entity);
        pos = semicolon + 1;
    }
}

// Each character of the set becomes its own underscore, so two in a row give "__".
std::string sanetizeFilename(std::string_view text) {
    return stringByReplacingCharacterFromSet(text, characterSet::tzInvalidForFilesystem(), "_");
}

std::string sanetizeFilename_weaker(std::string_view text) {
    return stringByReplacingCharacterFromSet(text, characterSet::tzInvalidForFilesystem_weaker(),
                                             "_");
}

// Ranges are byte offsets, one per scalar and in ascending order. A given range should start at
// the first byte of a scalar, because decoding begins there.
std::vector<TextRange> rangesOfCharactersIn(std::string_view text, const CharacterSet& set,
                                            std::optional<TextRange> range) {
    const TextRange within = range.value_or(fullRange(text));
    const std::size_t end = std::min(within.upperBound, text.size());
    std::vector<TextRange> out;
    for (std::size_t pos = within.lowerBound; pos < end;) {
        const auto [scalar, length] = detail::scalarAt(text, pos);
        // A scalar reaching past the end of the range is not part of it, so the scan stops.
        if (pos + length > end)
            break;
        if (set.contains(scalar))
            out.push_back({pos, pos + length});
        pos += length;
    }
    return out;
}

// Finds exact byte matches, without canonical equivalence, from left to right and without overlap:
// "aa" in "aaa" gives only 0 to 2.
std::vector<TextRange> rangesOf(std::string_view text, std::string_view searchText,
                                std::optional<TextRange> range) {
    std::vector<TextRange> out;
    // An empty search text would match everywhere without moving on, so it yields no ranges.
    if (searchText.empty())
        return out;
    const TextRange within = range.value_or(fullRange(text));
    const std::size_t end = std::min(within.upperBound, text.size());
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    // A hit counts only when it starts and ends between whole characters, so a plain "e" is not
    // found in an "e" followed by a combining accent. The binary search relies on the boundaries
    // being in ascending order.
    const auto isBoundary = [&](std::size_t i) {
        return std::binary_search(bounds.begin(), bounds.end(), i);
    };
    std::size_t from = within.lowerBound;
    while (from <= end) {
        std::size_t hit = text.find(searchText, from);
        while (hit != std::string_view::npos && hit + searchText.size() <= end &&
               !(isBoundary(hit) && isBoundary(hit + searchText.size())))
            hit = text.find(searchText, hit + 1);
        if (hit == std::string_view::npos || hit + searchText.size() > end)
            break;
        out.push_back({hit, hit + searchText.size()});
        from = hit + searchText.size();
    }
    return out;
}

std::string stringByReplacingCharacterFromSet(std::string_view text, const CharacterSet& set,
                                              std::string_view replacement) {
    return replacingRanges(text, rangesOfCharactersIn(text, set), replacement);
}

std::string stringByReplacingContinuousCharacterFromSet(std::string_view text,
                                                        const CharacterSet& set,
                                                        std::string_view replacement) {
    std::vector<TextRange> runs;
    for (const TextRange& r : rangesOfCharactersIn(text, set)) {
        // Ranges arrive in ascending order, so only the last run can touch the next one. For "a,
        // b" with comma and space, 1 to 2 and 2 to 3 merge into 1 to 3, and "_" gives "a_b".
        if (!runs.empty() && runs.back().upperBound == r.lowerBound)
            runs.back().upperBound = r.upperBound;
        else
            runs.push_back(r);
    }
    return replacingRanges(text, runs, replacement);
}

// Splitting drops empty pieces, so replaceBy appears only between kept pieces: ",a,,b," without
// commas and with "-" gives "a-b", while stringByReplacingContinuousCharacterFromSet would give
// "-a-b-".
std::string stringByStrippingCharactersInSet(std::string_view text, const CharacterSet& set,
                                             std::string_view replaceBy) {
    return joined(splitSeparatorSet(text, set), replaceBy);
}

std::string stringByKeepingCharactersInSet(std::string_view text, const CharacterSet& set,
                                           std::string_view replaceBy) {
    // Everything outside the set acts as separator: keeping the digits of "a1b22" with "-" gives
    // "1-22".
    return joined(splitSeparatorSet(text, set.inverted()), replaceBy);
}

std::string
stringByReplacingOccurrences(std::string_view text,
                             const std::vector<std::pair<std::string, std::string>>& map) {
    std::string result(text);
    // Each key works on the result of the keys before it, so inserted text can be replaced again
    // by a later key: with "ab" to "c" and "c" to "d", "ab" ends up as "d".
    for (const auto* pair : longestKeysFirst(map))
        result = replacingAll(result, pair->first, [&] { return pair->second; });
    return result;
}

// Works in the same key order as stringByReplacingOccurrences, but produces each replacement on
// demand: the function runs once for every occurrence, so it may return a different text each
// time, and never for a key that does not occur.
std::string stringByReplacingOccurrences_lazy(
    std::string_view text,
    const std::vector<std::pair<std::string, std::function<std::string()>>>& map) {
    std::string result(text);
    for (const auto* pair : longestKeysFirst(map))
        result = replacingAll(result, pair->first, [&] { return pair->second(); });
    return result;
}

} // namespace tz
