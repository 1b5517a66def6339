/*
 * Declares the fixed-size digest type and overloads taking a byte span, a Data object or text; the
 * Data form forwards inline to the span form.
 */
#pragma once
// SHA-512 digests (FIPS 180-4): 64 bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/Data.hpp"

namespace plat {

using SHA512Digest = std::array<std::uint8_t, 64>;

SHA512Digest sha512(std::span<const std::uint8_t> bytes);
inline SHA512Digest sha512(const Data& data) {
    return sha512(data.span());
}
SHA512Digest sha512(std::string_view text);
// Lower-case hexadecimal, 128 characters.
std::string hexString(const SHA512Digest& digest);

} // namespace plat
