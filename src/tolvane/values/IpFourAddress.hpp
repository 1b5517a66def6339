#pragma once
// An IPv4 address held as one number, the first written part the most significant byte.
//
// The number never exceeds 4294967295: setting a larger value stops the program, and a stored
// form holding one fails to decode (dataCorrupted), so every value splits into four parts.
// Stored form: an object with the number under "value".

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

class IpFourAddress {
public:
    static constexpr std::uint64_t maxValue = 4294967295u;

    class Lrror final : public std::exception {
    public:
        enum class Case { invalidIpFourAddress };
        static Lrror invalidIpFourAddress(std::string text) { return Lrror(std::move(text)); }
        Case kind() const noexcept { return Case::invalidIpFourAddress; }
        // The rejected text.
        const std::string& text() const noexcept { return text_; }
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        explicit Lrror(std::string text)
            : text_(std::move(text))
            , what_("invalidIpFourAddress(\"" + text_ + "\")") {}
        std::string text_;
        std::string what_;
    };

    IpFourAddress() = default;
    IpFourAddress(std::uint8_t first, std::uint8_t second, std::uint8_t third, std::uint8_t fourth);

    // A dotted quad: four decimal parts 0...255 (a "+" or, for zero, a "-" allowed, leading
    // zeros allowed); nothing else, no spaces.
    static std::optional<IpFourAddress> fromString(std::string_view text);
    static std::optional<IpFourAddress> fromOptionalString(const std::optional<std::string>& text);
    // Throws Lrror::invalidIpFourAddress with the text.
    static IpFourAddress fromThr(std::string_view text);
    // A constant written in the program; one that is not a dotted quad stops the program.
    static IpFourAddress literal(std::string_view text);
    // Exactly four bytes, the first the first part.
    static std::optional<IpFourAddress> fromData(const plat::Data& data);
    static std::optional<IpFourAddress> fromBytes(const std::vector<std::uint8_t>& bytes);

    // 2.9.1.2
    static const IpFourAddress& invalid();

    std::uint64_t value() const { return value_; }
    // The value must be at most maxValue.
    void setValue(std::uint64_t value);

    std::array<std::uint8_t, 4> makeArray() const;
    plat::Data makeData() const;
    bool isAllZero() const { return value_ == 0; }
    // "10.0.0.1"
    std::string makeString() const;
    // "-" for 0.0.0.0, otherwise makeString().
    std::string makeString_zero() const;
    // "IpFourAddress(10.0.0.1)"
    std::string description() const;

    void encode(plat::Encoder& encoder) const;
    static IpFourAddress decode(plat::Decoder& decoder);

    friend bool operator==(const IpFourAddress&, const IpFourAddress&) = default;
    friend auto operator<=>(const IpFourAddress&, const IpFourAddress&) = default;

private:
    std::uint64_t value_ = 0;
};

} // namespace tz

template <>
struct std::hash<tz::IpFourAddress> {
    std::size_t operator()(const tz::IpFourAddress& address) const noexcept {
        return std::hash<std::uint64_t>{}(address.value());
    }
};
