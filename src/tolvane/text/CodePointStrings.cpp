/*
 * Writes texts and integer lists as joined numbers, reads such lists back, and converts
 * four-character codes. On the way out, joinRendered walks a range of scalars, bytes, UTF-16 units
 * or integers and calls a lambda per element; hexadecimal digits come from
 * detail::renderMagnitude, through hex and, where wanted, padded. On the way in, splitAtSeparator
 * cuts the text, parseHex32 reads each part and isScalarValue filters what may become text.
 * Nothing is kept between calls except the constant table of ASCII names.
 */
#include "tolvane/text/CodePointStrings.hpp"

#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

namespace tz {

const std::vector<AsciiCode>& AsciiCode::nonVisibles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Position equals code only for 0 to 32: 127 sits at index 33, so the table must not be
    // indexed by code beyond the space.
    static const std::vector<AsciiCode> codes{
        {0, "NUL", "null"},
        {1, "SOH", "start of header"},
        {2, "STX", "start of text"},
        {3, "ETX", "end of text"},
        {4, "EOT", "end of transmission"},
        {5, "ENQ", "enquiry"},
        {6, "ACK", "acknowledge"},
        {7, "BEL", "bell"},
        {8, "BS", "backspace"},
        {9, "HT", "horizontal tab"},
        {10, "LF", "line feed"},
        {11, "VT", "vertical tab"},
        {12, "FF", "form feed"},
        {13, "CR", "enter / carriage return"},
        {14, "SO", "shift out"},
        {15, "SI", "shift in"},
        {16, "DLE", "data link escape"},
        {17, "DC1", "device control 1"},
        {18, "DC2", "device control 2"},
        {19, "DC3", "device control 3"},
        {20, "DC4", "device control 4"},
        {21, "NAK", "negative acknowledge"},
        {22, "SYN", "synchronize"},
        {23, "ETB", "end of trans. block"},
        {24, "CAN", "cancel"},
        {25, "EM", "end of medium"},
        {26, "SUB", "substitute"},
        {27, "ESC", "escape"},
        {28, "FS", "file separator"},
        {29, "GS", "group separator"},
        {30, "RS", "record separator"},
        {31, "US", "unit separator"},
        {32, "SPA", "space"},
        {127, "DEL", "delete"},
    };
    return codes;
}

namespace detail {
std::string renderMagnitude(std::uint64_t magnitude, int radix, bool uppercase) {
    // The digit table has 36 entries, so a larger radix would read past it. Radix 1 would never
    // shrink the magnitude and radix 0 would divide by zero.
    precondition(radix >= 2 && radix <= 36, "radix must lie in 2...36");
    const char* digits =
        uppercase ? "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789abcdefghijklmnopqrstuvwxyz";
    // The loop below produces no digit for zero, which would otherwise come out as an empty text.
    if (magnitude == 0)
        return "0";
    std::string out;
    while (magnitude != 0) {
        // Digits arrive least significant first, hence the insertion at the front: 169 in radix 16
        // gives 9, then 10, and reads "a9".
        out.insert(out.begin(), digits[magnitude % static_cast<std::uint64_t>(radix)]);
        magnitude /= static_cast<std::uint64_t>(radix);
    }
    return out;
}
} // namespace detail

namespace {

std::string padded(std::string digits, std::string_view padding) {
    // The padding is counted in characters because it may hold non-ASCII text, where bytes and
    // characters differ.
    const std::size_t paddingLength = plat::unicode::characterCount(padding);
    const std::size_t digitCount = digits.size(); // digits are ASCII
    // The comparison must come before the subtraction, since both counts are unsigned: 4 - 5 would
    // wrap to a huge number instead of meaning no padding.
    if (paddingLength > digitCount)
        return plat::unicode::prefixCharacters(padding, paddingLength - digitCount) + digits;
    return digits;
}

template <class Values, class Render>
std::string joinRendered(const Values& values, std::string_view separator, Render render) {
    std::string out;
    bool first = true;
    for (const auto& value : values) {
        // The separator goes in front of every element but the first, so an empty range gives an
        // empty text and there is never a trailing separator.
        if (!first)
            out += separator;
        first = false;
        out += render(value);
    }
    return out;
}

std::string hex(std::uint64_t value, bool uppercase) {
    return detail::renderMagnitude(value, 16, uppercase);
}

std::vector<std::uint16_t> utf16Units(std::string_view text) {
    std::vector<std::uint16_t> units;
    for (const char32_t scalar : plat::unicode::scalars(text)) {
        if (scalar >= 0x10000) {
            // Surrogates carry the 20 bits left after subtracting 0x10000, ten in each unit.
            // U+1F600 leaves 0xF600: the high part 0x3D gives 0xD83D and the low part 0x200 gives
            // 0xDE00.
            const char32_t v = scalar - 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(scalar));
        }
    }
    return units;
}

// The parts are views into text, so its storage must outlive them. At least one part is returned.
std::vector<std::string_view> splitAtSeparator(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    // An empty separator would be found at start again and again without advancing, so the whole
    // text counts as one part.
    if (separator.empty())
        return {text};
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = text.find(separator, start);
        if (hit == std::string_view::npos) {
            // The rest is kept even when empty: "41," split at "," gives "41" and "", and the
            // empty part later fails in parseHex32.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
}

std::optional<std::uint32_t> parseHex32(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    // 64 bits leave room to see the overflow: value is at most 0xFFFFFFFF before a step, so times
    // 16 plus 15 still fits. The limit is on the value, not the digit count: "000000001" is 1,
    // while "100000000" is refused at its ninth digit.
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool isScalarValue(std::uint32_t value) {
    // The range 0xD800 to 0xDFFF is reserved for UTF-16 surrogates, which are not characters by
    // themselves.
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

} // namespace

std::string scalarsHexRepresentation(std::string_view text, bool uppercase,
                                     std::string_view separator) {
    return scalarsHexRepresentation(text, uppercase, "", separator);
}

std::string scalarsHexRepresentation(std::string_view text, bool uppercase, std::string_view prefix,
                                     std::string_view separator) {
    return joinRendered(plat::unicode::scalars(text), separator, [&](char32_t scalar) {
        return std::string(prefix) + hex(scalar, uppercase);
    });
}

std::string scalarsHexRepresentation(std::string_view text, bool uppercase, std::string_view prefix,
                                     std::string_view separator, std::string_view padding) {
    return joinRendered(plat::unicode::scalars(text), separator, [&](char32_t scalar) {
        // Only the digits are padded and the prefix goes in front afterwards: prefix "U+" and
        // padding "0000" turn an upper-case A9 into "U+00A9".
        return std::string(prefix) + padded(hex(scalar, uppercase), padding);
    });
}

std::string scalarsHtmlEntitiesRepresentation(std::string_view text, std::string_view separator) {
    return joinRendered(plat::unicode::scalars(text), separator, [](char32_t scalar) {
        // Every scalar is written as a number, plain ASCII included: "a" becomes "&#97;".
        return "&#" + std::to_string(static_cast<std::uint32_t>(scalar)) + ";";
    });
}

std::string utf8HexStringRepresentation(std::string_view text, bool uppercase,
                                        std::string_view prefix, std::string_view separator) {
    return joinRendered(text, separator, [&](char byte) {
        // Where char is signed, the byte 0xC3 is -61 and would widen to ffffffffffffffc3; going
        // through unsigned char keeps it at c3.
        return std::string(prefix) + padded(hex(static_cast<unsigned char>(byte), uppercase), "00");
    });
}

std::string utf16HexStringRepresentation(std::string_view text, bool uppercase,
                                         std::string_view prefix, std::string_view separator) {
    return joinRendered(utf16Units(text), separator, [&](std::uint16_t unit) {
        return std::string(prefix) + padded(hex(unit, uppercase), "0000");
    });
}

std::string makeUtf8HexString(std::string_view text) {
    return joinRendered(
        text, " ", [](char byte) { return "0x" + hex(static_cast<unsigned char>(byte), false); });
}

std::string fromUint32s(std::span<const std::uint32_t> values, bool uppercase,
                        std::string_view prefix, std::string_view separator) {
    return joinRendered(values, separator, [&](std::uint32_t value) {
        return std::string(prefix) + hex(value, uppercase);
    });
}

std::string fromUint32s(std::span<const std::uint32_t> values, bool uppercase,
                        std::string_view prefix, std::string_view separator,
                        std::string_view padding) {
    return joinRendered(values, separator, [&](std::uint32_t value) {
        return std::string(prefix) + padded(hex(value, uppercase), padding);
    });
}

std::optional<std::vector<std::uint32_t>> uint32sFromHexString(std::string_view hexText,
                                                               std::string_view prefix,
                                                               std::string_view separator) {
    std::vector<std::uint32_t> values;
    // Parts are not trimmed: "41, 42" split at "," leaves " 42", and the space makes the whole
    // call fail. With prefix "0x" and separator ",", "0x41,0x1F600" gives 65 and 128512.
    for (std::string_view part : splitAtSeparator(hexText, separator)) {
        if (!prefix.empty()) {
            if (!part.starts_with(prefix))
                return std::nullopt;
            part.remove_prefix(prefix.size());
        }
        const auto value = parseHex32(part);
        // One bad part discards the values already collected; there is no partial result.
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<std::string> stringFromScalarsHexString(std::string_view hexText,
                                                      std::string_view prefix,
                                                      std::string_view separator) {
    const auto values = uint32sFromHexString(hexText, prefix, separator);
    if (!values)
        return std::nullopt;
    std::vector<char32_t> scalars;
    // Unlike a part that does not parse, a number that is no scalar is skipped without failing the
    // call: "41 d800 42" split at spaces gives "AB".
    for (const std::uint32_t value : *values)
        if (isScalarValue(value))
            scalars.push_back(static_cast<char32_t>(value));
    return plat::unicode::fromScalars(scalars);
}

std::string fourCharCodeString(std::uint32_t code) {
    std::string out;
    // The shift must be signed, as the loop ends when it reaches -8. The code 0x61626364 gives
    // "abcd"; a byte from 0x80 up becomes a two-byte UTF-8 character, so the result can exceed
    // four bytes.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += plat::unicode::fromScalar(static_cast<char32_t>((code >> shift) & 0xFF));
    return out;
}

std::uint32_t fourCharCode(std::string_view text) {
    std::string source(text);
    // Four spaces suffice for any short text, and the surplus is cut off below: "abc" becomes "abc
    // " and then 0x61626320.
    if (plat::unicode::characterCount(source) < 4)
        source += "    ";
    std::uint32_t code = 0;
    for (const char32_t scalar : plat::unicode::scalars(plat::unicode::prefixCharacters(source, 4)))
        code = code * 256u + static_cast<std::uint32_t>(scalar % 256u);
    return code;
}

} // namespace tz
