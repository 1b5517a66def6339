#pragma once
// A six-byte hardware address, a first. Read from "aa:bb:cc:dd:ee:ff" (17 characters, six
// hexadecimal parts 0...255 of any width), written in lower case with two digits per byte.
// Stored form: that text as a single value; a text that does not read throws SimpleError.

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

struct MacAddress {
    class Lrror final : public std::exception {
    public:
        enum class Case { invalidMacAddress };
        static Lrror invalidMacAddress(std::string text) { return Lrror(std::move(text)); }
        Case kind() const noexcept { return Case::invalidMacAddress; }
        const std::string& text() const noexcept { return text_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        explicit Lrror(std::string text)
            : text_(std::move(text))
            , what_("invalidMacAddress(\"" + text_ + "\")") {}
        std::string text_;
        std::string what_;
    };

    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint8_t c = 0;
    std::uint8_t d = 0;
    std::uint8_t e = 0;
    std::uint8_t f = 0;

    MacAddress() = default;
    MacAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e,
               std::uint8_t f)
        : a(a)
        , b(b)
        , c(c)
        , d(d)
        , e(e)
        , f(f) {}

    static std::optional<MacAddress> fromString(std::string_view text);
    static std::optional<MacAddress> fromOptionalString(const std::optional<std::string>& text);
    // Throws Lrror::invalidMacAddress with the text.
    static MacAddress fromThr(std::string_view text);
    // A constant written in the program; an invalid one stops the program.
    static MacAddress literal(std::string_view text);
    // Exactly six bytes, a first.
    static std::optional<MacAddress> fromData(const plat::Data& data);
    static std::optional<MacAddress> fromBytes(const std::vector<std::uint8_t>& bytes);

    // 00:00:77:77:29:12
    static const MacAddress& invalid();

    std::array<std::uint8_t, 6> makeArray() const { return {a, b, c, d, e, f}; }
    plat::Data makeData() const;
    // Always 17 characters: "0a:bb:cc:dd:ee:ff".
    std::string makeString() const;
    // "Mac(0a:bb:cc:dd:ee:ff)"
    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static MacAddress decode(plat::Decoder& decoder);

    friend bool operator==(const MacAddress&, const MacAddress&) = default;
    friend auto operator<=>(const MacAddress&, const MacAddress&) = default;
};

} // namespace tz

template <>
struct std::hash<tz::MacAddress> {
    std::size_t operator()(const tz::MacAddress& address) const noexcept {
        std::uint64_t bits = 0;
        for (const std::uint8_t byte : address.makeArray())
            bits = bits << 8 | byte;
        return std::hash<std::uint64_t>{}(bits);
    }
};
