/*
 * Converts between UTF-8 text and the bytes of a chosen encoding, giving nothing rather than
 * substituting characters. Replacement of bad bytes is left to callers.
 */
#include "tolvane/system/LineStreamEncoding.hpp"

#include "platform/runtime/Unicode.hpp"

namespace tz {

std::optional<plat::Data> encodeText(std::string_view text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::utf8:
        if (!plat::unicode::isValidUtf8(text))
            return std::nullopt;
        return plat::Data::fromString(text);
    case TextEncoding::ascii:
        // The unsigned type matters: as signed char, bytes above 0x7F would be negative and pass.
        for (unsigned char c : text)
            if (c > 0x7F)
                return std::nullopt;
        return plat::Data::fromString(text);
    case TextEncoding::latin1: {
        if (!plat::unicode::isValidUtf8(text))
            return std::nullopt;
        plat::Data out;
        for (char32_t scalar : plat::unicode::scalars(text)) {
            // Latin-1 bytes equal the first 256 code points: é (U+00E9) becomes the byte E9, while
            // € (U+20AC) makes the whole text fail.
            if (scalar > 0xFF)
                return std::nullopt;
            out.push_back(static_cast<std::uint8_t>(scalar));
        }
        return out;
    }
    }
    return std::nullopt;
}

std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::utf8:
        return plat::unicode::decodeUtf8(bytes);
    case TextEncoding::ascii:
        return plat::unicode::decodeAscii(bytes);
    case TextEncoding::latin1:
        return plat::unicode::decodeLatin1(bytes);
    }
    return std::nullopt;
}

} // namespace tz
