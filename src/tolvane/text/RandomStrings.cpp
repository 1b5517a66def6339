/*
 * Draws random characters from a pool, one independent draw per position; the fixed-alphabet
 * functions all delegate to the pool form.
 */
#include "tolvane/text/RandomStrings.hpp"

#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/system/Fatal.hpp"

#include <vector>

namespace tz {

std::string tzRandomAlphanumericString(std::string_view letterPool, std::int64_t length) {
    precondition(length >= 0, "length must not be negative");
    // Comes before the pool check, so an empty pool is accepted when nothing is drawn.
    if (length == 0)
        return {};
    // Split into characters, so a multi-byte one is drawn whole.
    const std::vector<std::string> pool = plat::unicode::characters(letterPool);
    precondition(!pool.empty(), "the letter pool must not be empty");
    std::string out;
    for (std::int64_t i = 0; i < length; ++i)
        out += pool[plat::nextBelow<std::size_t>(pool.size())];
    return out;
}

std::string tzRandomAlphanumericString(std::int64_t length) {
    return tzRandomAlphanumericString(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", length);
}

std::string randomBase32(std::int64_t length) {
    // The alphabet has 32 characters, so each one carries 5 random bits; length counts characters,
    // not decoded bytes.
    return tzRandomAlphanumericString("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", length);
}

std::string tzRandomLowercaseString(std::int64_t length) {
    return tzRandomAlphanumericString("abcdefghijklmnopqrstuvwxyz", length);
}

std::string tzRandomUpperaseString(std::int64_t length) {
    return tzRandomAlphanumericString("ABCDEFGHIJKLMNOPQRSTUVWXYZ", length);
}

} // namespace tz
