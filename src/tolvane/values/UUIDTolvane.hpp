#pragma once
// What the utility library adds to identifiers: creation from text written in code, byte and
// base64 forms, the two 64-bit halves (bytes 0-7 and 8-15, big-endian), the all-zero identifier,
// identifiers derived from texts, and integers cut into parts.
//
// plat::UUID already orders by its bytes from the first, which is the order of (upper, lower)
// as unsigned numbers, so < and the other comparisons come with it.

#include "platform/runtime/Data.hpp"
#include "platform/runtime/UUID.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tz {

// The canonical 8-4-4-4-12 text of an identifier written in the program; any other text is a
// programming error and stops the program.
plat::UUID uuidFromText(std::string_view text);

// From the first 16 bytes; nothing when there are fewer.
std::optional<plat::UUID> makeUuidFromFirst16Bytes(const plat::Data& data);
std::optional<plat::UUID> uuidFromData(const plat::Data& data);

plat::Data makeData(const plat::UUID& uuid);
// Standard base64 of the 16 bytes: 24 characters ending "==", or 22 without them.
std::string makeBase64String(const plat::UUID& uuid);
std::string makeBase64String_trimmed(const plat::UUID& uuid);
// Strict base64 (padded); the trimmed text therefore does not decode.
std::optional<plat::UUID> makeUuidFromBase64String(std::string_view text);

std::uint64_t upper(const plat::UUID& uuid);
std::uint64_t lower(const plat::UUID& uuid);
void setUpper(plat::UUID& uuid, std::uint64_t value);
void setLower(plat::UUID& uuid, std::uint64_t value);

const plat::UUID& uuidZero();

// upper from the type (a number, or the bits of hashValue_tz of a text), lower from the bits of
// hashValue_tz of the value; no version or variant bits, so the result is the same everywhere.
plat::UUID makeHashUuid(std::string_view type, std::string_view value);
plat::UUID makeHashUuid(std::uint64_t type, std::string_view value);

// The integer's bits cut into parts of U, most significant part first.
template <std::integral U, std::integral I>
std::vector<U> makeArrayOfType(I value) {
    static_assert(sizeof(U) <= sizeof(I), "the parts cannot be wider than the integer");
    using Bits = std::make_unsigned_t<I>;
    const auto bits = static_cast<Bits>(value);
    std::vector<U> parts;
    parts.reserve(sizeof(I) / sizeof(U));
    for (std::size_t i = sizeof(I) / sizeof(U); i-- > 0;) {
        const auto part = static_cast<std::make_unsigned_t<U>>(bits >> (i * sizeof(U) * 8));
        parts.push_back(static_cast<U>(part));
    }
    return parts;
}

// The integer's bytes, most significant first, repeated to fill the 16 bytes.
template <std::integral I>
plat::UUID hash_uuid(I value) {
    const auto bytes = makeArrayOfType<std::uint8_t>(value);
    plat::UUID::Bytes out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = bytes[i % bytes.size()];
    return plat::UUID(out);
}

} // namespace tz
