/*
 * Folds the start of a SHA-512 digest into one signed 64-bit integer.
 */
#include "tolvane/system/StringHash.hpp"

#include "platform/foundation/SHA512.hpp"

namespace tz {

std::int64_t hashValue_tz(std::string_view text) {
    const plat::SHA512Digest digest = plat::sha512(text);
    std::uint64_t bits = 0;
    // Counting down puts digest[0] in the lowest byte: bytes 1, 2 and six zeros give 0x0201, which
    // is 513.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | digest[static_cast<std::size_t>(i)];
    return static_cast<std::int64_t>(bits);
}

} // namespace tz
