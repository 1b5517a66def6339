/*
 * Converts a scalar sequence to and from text, hexadecimal and coded form. The stored values are
 * not normalised on the way in, and the text forms are computed from them on each call by shared
 * detail functions.
 */
#include "emojis/sources/UInt32sStruct.hpp"

#include "emojis/database/EmojiIdentifier.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/CodePointStrings.hpp"

namespace emojis {

UInt32sStruct UInt32sStruct::fromString(std::string_view string) {
    std::vector<std::uint32_t> values;
    for (char32_t c : plat::unicode::scalars(string))
        values.push_back(std::uint32_t(c));
    return UInt32sStruct(std::move(values));
}

// Goes through text rather than straight to numbers, which is why a value that is no Unicode
// scalar does not survive. "1f468-200d" gives the values 1F468 and 200D.
std::optional<UInt32sStruct> UInt32sStruct::fromHex(std::string_view hex) {
    auto text = tz::stringFromScalarsHexString(hex, "", "-");
    if (!text)
        return std::nullopt;
    return fromString(*text);
}

std::string UInt32sStruct::string() const {
    return detail::displayText(uint32s_);
}
std::string UInt32sStruct::hex() const {
    return detail::lowerHex(uint32s_);
}
std::string UInt32sStruct::hex_bracketed() const {
    return detail::upperHexBracketed(uint32s_);
}
std::string UInt32sStruct::description() const {
    return "EID" + hex_bracketed();
}
std::string UInt32sStruct::desc() const {
    return string() + " " + hex_bracketed();
}

void UInt32sStruct::encode(plat::Encoder& encoder) const {
    encoder.container().encode(uint32s_, "uint32s");
}

// The key must match the one in encode(), or stored values can no longer be read.
UInt32sStruct UInt32sStruct::decode(plat::Decoder& decoder) {
    return UInt32sStruct(decoder.container().decode<std::vector<std::uint32_t>>("uint32s"));
}

std::string emojisStringCS(const std::vector<UInt32sStruct>& values) {
    std::string result;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            result += ", ";
        result += values[i].string();
    }
    return result;
}

} // namespace emojis

// Hashes the same values that equality compares, so equal sequences get equal hashes.
std::size_t
std::hash<emojis::UInt32sStruct>::operator()(const emojis::UInt32sStruct& value) const noexcept {
    return emojis::detail::hashValues(value.uint32s());
}
