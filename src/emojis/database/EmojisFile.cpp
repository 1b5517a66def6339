/*
 * Converts lists of emoji values to text lines and back. Writing runs from the elements through
 * text() to persistTo(). Reading runs from from() into fromText(), which cuts the text into lines,
 * splits each at " [" and compares the two halves before it keeps the values of the first.
 * Elements hold raw values, so the conversions from and to Emoji and EmojiIdentifier pass them on
 * in list order and drop no duplicates.
 */
#include "emojis/database/EmojisFile.hpp"

#include "platform/foundation/FileHandle.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <charconv>

namespace emojis {

namespace {

std::vector<std::uint32_t> valuesOf(std::string_view text) {
    std::vector<std::uint32_t> values;
    for (char32_t c : plat::unicode::scalars(text))
        values.push_back(std::uint32_t(c));
    return values;
}

// The whole piece must be digits: "1F600" gives 0x1F600, while "1F60G" stops at the G and gives
// nothing, as do an empty piece, a "0x" prefix and a number beyond 32 bits. Lower-case digits are
// accepted too.
std::optional<std::uint32_t> parseHex(std::string_view piece) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

// The non-empty lines, cut at every line feed. An editor may save the file with CR LF line
// ends: one carriage return before a line feed belongs to the line end (split by characters,
// "\r\n" is one character and the whole file one line).
std::vector<std::string_view> linesOf(std::string_view text) {
    // The views point into text, so its storage must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines vanish: "a\r\n\r\nb" yields "a" and "b", because the middle line is empty
        // once its carriage return is gone.
        if (!line.empty())
            lines.push_back(line);
        // Leave before the step below: npos + 1 wraps to 0, which would remove nothing and repeat
        // the last line forever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

// The base class is initialised before the members, so the message is built from line before line_
// moves it away.
EmojisFile::Lrror::Lrror(Kind kind, std::string line)
    : std::runtime_error("EmojisFile.Lrror.nonMatchingCodePoints(" + line + ")")
    , kind_(kind)
    , line_(std::move(line)) {}

EmojisFile::Lrror EmojisFile::Lrror::nonMatchingCodePoints(std::string line) {
    return Lrror(Kind::nonMatchingCodePoints, std::move(line));
}

std::string EmojisFile::Element::string() const {
    return detail::displayText(uint32s);
}

EmojisFile EmojisFile::fromEmojis(const std::vector<Emoji>& emojis) {
    std::vector<Element> elements;
    for (const Emoji& e : emojis)
        elements.push_back({e.uint32s()});
    return EmojisFile(std::move(elements));
}

EmojisFile EmojisFile::fromEids(const std::vector<EmojiIdentifier>& eids) {
    std::vector<Element> elements;
    for (const EmojiIdentifier& e : eids)
        elements.push_back({e.uint32s()});
    return EmojisFile(std::move(elements));
}

std::vector<Emoji> EmojisFile::emojis() const {
    std::vector<Emoji> out;
    for (const Element& e : elements_)
        out.emplace_back(e.uint32s);
    return out;
}

std::vector<EmojiIdentifier> EmojisFile::eids() const {
    std::vector<EmojiIdentifier> out;
    for (const Element& e : elements_)
        out.emplace_back(e.uint32s);
    return out;
}

std::string EmojisFile::text() const {
    std::vector<std::string> lines;
    lines.reserve(elements_.size());
    for (const Element& e : elements_)
        lines.push_back(e.string() + " " + detail::upperHexBracketed(e.uint32s));
    return tz::joined(lines, tz::separatorNL);
}

void EmojisFile::persistTo(const plat::URL& url) const {
    plat::writeString(text(), url, true);
}

EmojisFile EmojisFile::from(const plat::URL& url) {
    return fromText(plat::readString(url, maximumFileSize));
}

EmojisFile EmojisFile::fromText(std::string_view text) {
    std::vector<Element> elements;
    for (std::string_view line : linesOf(text)) {
        std::vector<std::string> pieces = tz::components(line, " [");
        // A line without " [" is taken whole as emoji text, with no check. With more than one "
        // [", the text before the first is kept, also unchecked.
        if (pieces.size() != 2) {
            elements.push_back({valuesOf(pieces.front())});
            continue;
        }
        // The last character is the closing bracket, whatever it is.
        const std::size_t count = plat::unicode::characterCount(pieces[1]);
        // A line ending in " [" has an empty second piece; the test keeps 0 - 1 from wrapping to a
        // huge count. For "1F468 200D]" the result is "1F468 200D".
        std::string hexHalf = plat::unicode::prefixCharacters(pieces[1], count > 0 ? count - 1 : 0);
        std::vector<char32_t> checked;
        for (const std::string& piece : tz::components(hexHalf, " ")) {
            if (piece.empty())
                continue;
            auto value = parseHex(piece);
            // Unreadable pieces and values that are no scalars, such as D800, are left out here,
            // not refused; the comparison below sees only what remains.
            if (value && detail::isScalarValue(*value))
                checked.push_back(char32_t(*value));
        }
        // Canonical equality accepts different spellings of the same text: the text U+00E9 matches
        // "[0065 0301]", and the element then holds E9, from the text half.
        if (!plat::unicode::canonicalEquals(plat::unicode::fromScalars(checked), pieces[0]))
            throw Lrror::nonMatchingCodePoints(std::string(line));
        elements.push_back({valuesOf(pieces[0])});
    }
    return EmojisFile(std::move(elements));
}

} // namespace emojis
