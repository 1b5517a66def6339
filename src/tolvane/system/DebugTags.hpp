#pragma once
// Short printable tags of object identities, for trace lines that must tell instances apart,
// and the Boolean tests of platform numbers.

#include "platform/foundation/NSNumber.hpp"
#include "platform/runtime/ObjectIdentifier.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace tz {

// Sixteen one-emoji texts, picked by four bits of an identity.
const std::array<std::string, 16>& emojifyStrings();

std::uint64_t value(plat::ObjectIdentifier id);
// "📛" and the low digits of the value in lower-case hexadecimal, padded with "0" to the
// count; counts above 16 give 16 digits, counts below 1 the empty text.
std::string last(plat::ObjectIdentifier id, std::int64_t digits = 5);
// Picked by bits 4 to 7 of the value.
std::string emojify(plat::ObjectIdentifier id);
// Picked by bits 4 to 7 of the magnitude of the identity's hash value.
std::string emojify2(plat::ObjectIdentifier id);

namespace detail {
std::string emojifyForHash(std::int64_t hash);
} // namespace detail

// The number reports the character number type, as Booleans do.
bool tzIsBool(const plat::NSNumber& number);
// The number is one of the platform's Boolean objects.
bool tzIsBool2(const plat::NSNumber& number);
// The type encoding is "c".
bool tzIsBool3Bool(const plat::NSNumber& number);

} // namespace tz
