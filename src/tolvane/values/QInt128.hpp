#pragma once
// An unsigned 128-bit identifier of two 64-bit halves. Every byte form is high then low, each
// big-endian, as in a UUID, so a UUID and the QInt128 made from it print the same digits.
//
// Texts: makeString() is 32 lower-case digits; makeUuidString() is the 36-character upper-case
// 8-4-4-4-12 form. Stored form: an object with "low" and "high", both required.

#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "platform/runtime/UUID.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

struct QInt128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    QInt128() = default;
    QInt128(std::uint64_t high, std::uint64_t low)
        : low(low)
        , high(high) {}
    explicit QInt128(const plat::UUID& uuid);

    // Two words of the system random source, high first.
    static QInt128 random();
    // A new random platform UUID, converted.
    static QInt128 factory();

    // 32 hexadecimal digits (either case, each half optionally signed); nothing otherwise.
    static std::optional<QInt128> fromString(std::string_view text);
    // As fromString, but a text that fails stops the program.
    static QInt128 fromString_forced(std::string_view text);
    // The 36-character UUID text.
    static std::optional<QInt128> fromUuidString(std::string_view text);
    static QInt128 fromUuidStringForced(std::string_view text);
    // Exactly 16 bytes.
    static std::optional<QInt128> fromData(const plat::Data& data);
    static std::optional<QInt128> fromBytes(const std::vector<std::uint8_t>& bytes);

    std::string makeString() const;
    std::string description() const { return makeString(); }
    std::string makeUuidString() const;
    // The first and the last 8 digits of makeUuidString().
    std::string makeUuidShortstring() const;
    std::string makeUuidShortstring_end() const;
    plat::Data makeData() const;
    std::vector<std::uint8_t> makeBytes() const;
    std::vector<std::uint8_t> makeBytes2() const;
    plat::UUID::Bytes makeUuid_t() const;
    plat::UUID makeUuid() const;

    void encode(plat::Encoder& encoder) const;
    static QInt128 decode(plat::Decoder& decoder);

    friend bool operator==(const QInt128&, const QInt128&) = default;
    friend std::strong_ordering operator<=>(const QInt128& a, const QInt128& b) {
        if (auto order = a.high <=> b.high; order != 0)
            return order;
        return a.low <=> b.low;
    }
};

// The UUID texts of the identifiers joined by ",".
std::string joinedUuidStrings(const std::vector<QInt128>& values);
// Their 8-digit short texts joined by ",".
std::string joinedUuidSubstrings(const std::vector<QInt128>& values);

} // namespace tz

template <>
struct std::hash<tz::QInt128> {
    std::size_t operator()(const tz::QInt128& value) const noexcept {
        return std::hash<std::uint64_t>{}(value.high) * 1000003u ^
               std::hash<std::uint64_t>{}(value.low);
    }
};
