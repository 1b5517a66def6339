/*
 * Converts identifiers between scalar values, text, hexadecimal and coded form. Both factories end
 * in the plain constructor, so they apply no identity rule. The text methods delegate to the
 * detail functions, of which only displayText replaces values; hex, hash and coding work on the
 * stored ones.
 */
#include "emojis/database/EmojiIdentifier.hpp"

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/CodePointStrings.hpp"

namespace emojis {

namespace detail {

// 0xD800 to 0xDFFF are the surrogates, which are code points but not scalar values.
bool isScalarValue(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// One scalar goes out per value, so {0x1F600, 0xD800} shows as U+1F600 U+1F41E. Different
// identifiers can therefore show the same text.
std::string displayText(const std::vector<std::uint32_t>& values) {
    std::vector<char32_t> scalars;
    scalars.reserve(values.size());
    for (std::uint32_t v : values)
        scalars.push_back(isScalarValue(v) ? char32_t(v) : char32_t(0x1F41E));
    return plat::unicode::fromScalars(scalars);
}

std::string lowerHex(const std::vector<std::uint32_t>& values) {
    return tz::fromUint32s(values, false, "", "-");
}

std::string upperHexBracketed(const std::vector<std::uint32_t>& values) {
    return "[" + tz::fromUint32s(values, true, "", " ") + "]";
}

// Starts from the count and mixes each value into the running hash, so the order of the values
// matters as well.
std::size_t hashValues(const std::vector<std::uint32_t>& values) {
    std::size_t h = std::hash<std::size_t>{}(values.size());
    for (std::uint32_t v : values)
        h ^= std::hash<std::uint32_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace detail

EmojiIdentifier EmojiIdentifier::fromString(std::string_view string) {
    std::vector<std::uint32_t> values;
    for (char32_t c : plat::unicode::scalars(string))
        values.push_back(std::uint32_t(c));
    return EmojiIdentifier(std::move(values));
}

std::optional<EmojiIdentifier> EmojiIdentifier::fromHexString(std::string_view hexString) {
    auto text = tz::stringFromScalarsHexString(hexString, "", "-");
    if (!text)
        return std::nullopt;
    return fromString(*text);
}

const EmojiIdentifier& EmojiIdentifier::goodFallback() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const EmojiIdentifier fallback({0x1F490});
    return fallback;
}

std::string EmojiIdentifier::string() const {
    return detail::displayText(uint32s_);
}
std::string EmojiIdentifier::hex() const {
    return detail::lowerHex(uint32s_);
}
std::string EmojiIdentifier::hex_bracketed() const {
    return detail::upperHexBracketed(uint32s_);
}
std::string EmojiIdentifier::description() const {
    return "EID" + hex_bracketed();
}
std::string EmojiIdentifier::desc() const {
    return string() + " " + hex_bracketed();
}

void EmojiIdentifier::encode(plat::Encoder& encoder) const {
    encoder.container().encode(uint32s_, "uint32s");
}

EmojiIdentifier EmojiIdentifier::decode(plat::Decoder& decoder) {
    return EmojiIdentifier(decoder.container().decode<std::vector<std::uint32_t>>("uint32s"));
}

} // namespace emojis
