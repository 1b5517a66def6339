#pragma once
// Random texts of a given number of characters drawn uniformly from a pool, through the
// system's random source (cryptographically secure unless a test installs a generator).

#include <cstdint>
#include <string>
#include <string_view>

namespace tz {

// length characters of letterPool (characters are user-perceived ones). A negative length, or
// an empty pool with a positive length, stops the program.
std::string tzRandomAlphanumericString(std::string_view letterPool, std::int64_t length);
// From a-z, A-Z and 0-9.
std::string tzRandomAlphanumericString(std::int64_t length);
// From the RFC 4648 base32 alphabet A-Z, 2-7.
std::string randomBase32(std::int64_t length);
std::string tzRandomLowercaseString(std::int64_t length);
std::string tzRandomUpperaseString(std::int64_t length);

} // namespace tz
