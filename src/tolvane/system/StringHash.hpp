#pragma once
// A hash of a text that is the same on every run and every machine, for identifiers derived from
// names: the first eight bytes of the SHA-512 digest of the UTF-8 bytes, little-endian, signed.

#include <cstdint>
#include <string_view>

namespace tz {

std::int64_t hashValue_tz(std::string_view text);

} // namespace tz
