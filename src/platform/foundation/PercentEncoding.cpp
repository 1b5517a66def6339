/*
 * Converts text to and from percent-encoded form, going scalar by scalar when encoding and byte by
 * byte when decoding. Both directions give up with nullopt on bad input and never return a partial
 * result.
 */
#include "platform/foundation/PercentEncoding.hpp"

#include "platform/runtime/Unicode.hpp"

#include <unicode/utf8.h>

#include <cstdint>

namespace plat {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> addingPercentEncoding(std::string_view text,
                                                 const CharacterSet& allowed) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past the whole sequence and makes c negative when it is ill-formed, so
        // start to i spans the scalar's bytes. An é outside the set, bytes C3 A9, becomes %C3%A9.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return std::nullopt;
        if (allowed.contains(static_cast<char32_t>(c))) {
            out.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        for (int32_t k = start; k < i; ++k) {
            out.push_back('%');
            out.push_back(digits[bytes[k] >> 4]);
            out.push_back(digits[bytes[k] & 0xF]);
        }
    }
    return out;
}

std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while "%41"
        // passes and gives 4 * 16 + 1 = 65, an 'A'.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked only on the finished bytes, since one scalar may be spread over several escapes.
    if (!plat::unicode::isValidUtf8(out))
        return std::nullopt;
    return out;
}

} // namespace plat
