#pragma once
// A 128-bit universally unique identifier. New ones are random (version 4, RFC 4122 variant)
// from the system random source; the text form is the canonical 8-4-4-4-12 hexadecimal groups,
// written in upper case and read in either case. Ordered and hashed by its bytes.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A new random identifier.
    UUID();
    explicit constexpr UUID(const Bytes& bytes)
        : bytes_(bytes) {}
    // Exactly 36 characters: hexadecimal digits in either case with "-" after digits 8, 12, 16
    // and 20; anything else gives nothing.
    static std::optional<UUID> fromString(std::string_view text);

    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;
    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

inline std::string describe(const UUID& uuid) {
    return uuid.uuidString();
}

} // namespace plat

template <>
struct std::hash<plat::UUID> {
    std::size_t operator()(const plat::UUID& uuid) const noexcept;
};
