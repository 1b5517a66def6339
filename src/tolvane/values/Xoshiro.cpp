/*
 * Seeds the four words from the random device and steps them once per output.
 */
#include "tolvane/values/Xoshiro.hpp"

#include "tolvane/values/DevRandom.hpp"

#include <bit>

namespace tz {

Xoshiro::Xoshiro()
    : state{} {
    DevRandom device;
    device.randomizeValue(state);
}

std::uint64_t Xoshiro::next() {
    auto& s = state;
    const std::uint64_t result = std::rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes, because s[2] needs its old value below.
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = std::rotl(s[3], 45);
    return result;
}

} // namespace tz
