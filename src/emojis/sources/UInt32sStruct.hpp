#pragma once
// A scalar sequence kept exactly as found (as a file name spells it, say): excluded scalars
// and values that are no Unicode scalar stay in. Ordered lexicographically by value, a prefix
// first; coded as one key, "uint32s".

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

class UInt32sStruct {
public:
    explicit UInt32sStruct(std::vector<std::uint32_t> uint32s)
        : uint32s_(std::move(uint32s)) {}
    // The values of the text's scalars.
    static UInt32sStruct fromString(std::string_view string);
    // Hexadecimal values joined by "-": nothing when a piece is empty or not hexadecimal;
    // values that are no Unicode scalar are dropped.
    static std::optional<UInt32sStruct> fromHex(std::string_view hex);

    const std::vector<std::uint32_t>& uint32s() const { return uint32s_; }

    // Surrogates and values past U+10FFFF show as U+1F41E.
    std::string string() const;
    std::string hex() const;           // "1f468-200d-1f4bb"
    std::string hex_bracketed() const; // "[1F468 200D 1F4BB]"
    std::string description() const;   // "EID[1F468 200D 1F4BB]"
    std::string desc() const;          // string, " ", hex_bracketed

    void encode(plat::Encoder& encoder) const;
    static UInt32sStruct decode(plat::Decoder& decoder);

    friend bool operator==(const UInt32sStruct&, const UInt32sStruct&) = default;
    friend std::strong_ordering operator<=>(const UInt32sStruct& a, const UInt32sStruct& b) {
        return a.uint32s_ <=> b.uint32s_;
    }

private:
    std::vector<std::uint32_t> uint32s_;
};

// The `string` texts joined by ", ".
std::string emojisStringCS(const std::vector<UInt32sStruct>& values);

} // namespace emojis

template <>
struct std::hash<emojis::UInt32sStruct> {
    std::size_t operator()(const emojis::UInt32sStruct& value) const noexcept;
};
