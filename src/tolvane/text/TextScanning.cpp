/*
 * Decodes one UTF-8 scalar at a byte position and cuts a text into views of its characters.
 * Malformed bytes are no error: they give U+FFFD with length 1, so a caller that advances by the
 * length still moves on.
 */
#include "tolvane/text/TextScanning.hpp"

namespace tz::detail {

ScalarAt scalarAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    // Tested before the loop, because byte() itself does no bounds check.
    if (pos + length > text.size())
        return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below the minimum 0x800, and is refused as overlong; ED A0 80 gives
    // 0xD800, a surrogate.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {0xFFFD, 1};
    return {value, length};
}

std::vector<std::string_view> characterViews(std::string_view text) {
    const std::vector<std::size_t> bounds = plat::unicode::characterBoundaries(text);
    std::vector<std::string_view> out;
    out.reserve(bounds.size());
    // Writing i + 1 on the left avoids the wrap of size() - 1 for an empty list. The views borrow
    // text's storage.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        out.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return out;
}

std::size_t byteOffsetOfCharacter(const std::vector<std::size_t>& boundaries, std::size_t offset) {
    return boundaries[offset];
}

} // namespace tz::detail
