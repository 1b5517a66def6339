#pragma once
// A three-valued flag, coded as its raw integer alone.

#include "platform/runtime/Coding.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tz {

enum class Tristate : std::int64_t { yes = 0, no = 1, unknown = 2 };

// Nothing for any value outside 0 to 2.
std::optional<Tristate> tristateFromRawValue(std::int64_t rawValue);
constexpr std::int64_t rawValue(Tristate t) {
    return static_cast<std::int64_t>(t);
}

// "yes", "no", "unknown"
std::string code(Tristate t);
// "1", "0", "?"
std::string makeString(Tristate t);
// "1", "_", "?"
std::string makeString2(Tristate t);

} // namespace tz

template <>
struct plat::Codable<tz::Tristate> {
    static void encode(const tz::Tristate& value, plat::Encoder& encoder);
    // An integer outside 0 to 2 is dataCorrupted.
    static tz::Tristate decode(plat::Decoder& decoder);
};
