#pragma once
// The key of one emoji: its scalar values without the presentation selectors and the joiner
// (see Emoji for the identity rule). Identifiers key the database rows, the image sources and
// every cache; `filename` names their files.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Encoder;
class Decoder;
} // namespace plat

namespace emojis {

class EmojiIdentifier {
public:
    EmojiIdentifier() = default;
    // The values unchanged: no identity rule.
    explicit EmojiIdentifier(std::vector<std::uint32_t> uint32s)
        : uint32s_(std::move(uint32s)) {}
    // Every scalar of the text, unchanged.
    static EmojiIdentifier fromString(std::string_view string);
    // Hexadecimal values joined by "-"; nothing when that does not decode.
    static std::optional<EmojiIdentifier> fromHexString(std::string_view hexString);

    // U+1F490.
    static const EmojiIdentifier& goodFallback();

    const std::vector<std::uint32_t>& uint32s() const { return uint32s_; }

    std::string string() const;
    std::string hex() const;
    std::string filename() const { return hex(); }
    std::string hex_bracketed() const;
    std::string description() const; // "EID[1F600]"
    std::string desc() const;

    // One key, "uint32s".
    void encode(plat::Encoder& encoder) const;
    static EmojiIdentifier decode(plat::Decoder& decoder);

    friend bool operator==(const EmojiIdentifier&, const EmojiIdentifier&) = default;
    friend std::strong_ordering operator<=>(const EmojiIdentifier& a, const EmojiIdentifier& b) {
        return a.uint32s_ <=> b.uint32s_;
    }

private:
    std::vector<std::uint32_t> uint32s_;
};

namespace detail {
// The display rule: a surrogate or a value past U+10FFFF shows as U+1F41E.
std::string displayText(const std::vector<std::uint32_t>& values);
std::string lowerHex(const std::vector<std::uint32_t>& values);
std::string upperHexBracketed(const std::vector<std::uint32_t>& values);
std::size_t hashValues(const std::vector<std::uint32_t>& values);
bool isScalarValue(std::uint32_t value);
} // namespace detail

} // namespace emojis

template <>
struct std::hash<emojis::EmojiIdentifier> {
    std::size_t operator()(const emojis::EmojiIdentifier& eid) const noexcept {
        return emojis::detail::hashValues(eid.uint32s());
    }
};
