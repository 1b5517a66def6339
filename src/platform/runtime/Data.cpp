/*
 * Copies byte ranges out of a buffer and converts bytes to and from base64 text. Encoding packs
 * three bytes into a 24-bit group and cuts it into four 6-bit alphabet indexes; decoding looks
 * each character up again and rebuilds the group. The lenient decoder only filters its text before
 * calling the strict one, so the length and padding rules hold for both.
 */
#include "platform/runtime/Data.hpp"

#include "platform/runtime/Fatal.hpp"

namespace plat {

Data Data::subdata(std::size_t start, std::size_t end) const {
    // Without start <= end, the unsigned end - start would wrap to a huge count. Equal bounds give
    // empty data.
    precondition(start <= end && end <= bytes_.size(), "subdata range out of bounds");
    return Data(bytes_.data() + start, end - start);
}

} // namespace plat

namespace plat {

namespace {

constexpr char base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char ch) {
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

} // namespace

std::string Data::base64EncodedString() const {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes_.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes_.size(); i += 3) {
        const std::uint32_t group = (bytes_[i] << 16) | (bytes_[i + 1] << 8) | bytes_[i + 2];
        out += base64Alphabet[(group >> 18) & 63];
        out += base64Alphabet[(group >> 12) & 63];
        out += base64Alphabet[(group >> 6) & 63];
        out += base64Alphabet[group & 63];
    }
    const std::size_t rest = bytes_.size() - i;
    // One left-over byte gives two characters and two signs of padding, two bytes give three and
    // one: the single byte 0x4D becomes "TQ==".
    if (rest > 0) {
        std::uint32_t group = bytes_[i] << 16;
        if (rest == 2)
            group |= bytes_[i + 1] << 8;
        out += base64Alphabet[(group >> 18) & 63];
        out += base64Alphabet[(group >> 12) & 63];
        out += rest == 2 ? base64Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> Data::fromBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // Counts two at most. A further '=' reaches base64Value, which returns -1, so "A===" yields
    // nothing.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    Data out;
    out.bytes_.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char ch = text[i + j];
            int value = 0;
            if (last && j >= 4 - padding) {
                value = 0; // the padding, checked by its position above
            } else {
                value = base64Value(ch);
                if (value < 0)
                    return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // Each padding character drops one byte: "TQ==" has padding 2, so only the top byte of the
        // group, 0x4D, is stored.
        const std::size_t count = last ? 3 - padding : 3;
        for (std::size_t k = 0; k < count; ++k)
            out.bytes_.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
    }
    return out;
}

std::optional<Data> Data::fromBase64IgnoringUnknownCharacters(std::string_view text) {
    std::string filtered;
    filtered.reserve(text.size());
    // '=' is kept because the strict decoder needs it for the length and the byte count.
    for (char ch : text)
        if (base64Value(ch) >= 0 || ch == '=')
            filtered += ch;
    return fromBase64(filtered);
}

} // namespace plat
