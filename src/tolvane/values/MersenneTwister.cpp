/*
 * Produces 64-bit random words from a block of 312 state words: next scrambles and hands out one
 * per call, and twist rebuilds the block in place once it is used up.
 */
#include "tolvane/values/MersenneTwister.hpp"

#include "tolvane/values/DevRandom.hpp"

namespace tz {

namespace {
constexpr std::size_t n = MersenneTwister::stateSize;
constexpr std::size_t middle = 156;
constexpr std::uint64_t matrixA = 0xB5026F5AA96619E9ULL;
constexpr std::uint64_t upperMask = 0xFFFFFFFF80000000ULL;
constexpr std::uint64_t lowerMask = 0x7FFFFFFFULL;
} // namespace

MersenneTwister::MersenneTwister()
    : state_internal{} {
    DevRandom device;
    device.randomizeValue(state_internal);
}

MersenneTwister::MersenneTwister(std::uint64_t seed)
    : state_internal{} {
    state_internal[0] = seed;
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint64_t previous = state_internal[i - 1];
        state_internal[i] = 6364136223846793005ULL * (previous ^ (previous >> 62)) + i;
    }
}

void MersenneTwister::twist() {
    auto& mt = state_internal;
    for (std::size_t i = 0; i < n; ++i) {
        // Joins the top 33 bits of this word with the low 31 of the next one.
        const std::uint64_t x = (mt[i] & upperMask) | (mt[(i + 1) % n] & lowerMask);
        std::uint64_t shifted = x >> 1;
        if (x & 1)
            shifted ^= matrixA;
        // The pass works in place: from i = 156 on, the index wraps to words already rewritten in
        // this pass, so the order matters.
        mt[i] = mt[(i + middle) % n] ^ shifted;
    }
    index = 0;
}

std::uint64_t MersenneTwister::next() {
    if (index >= stateSize)
        twist();
    std::uint64_t x = state_internal[static_cast<std::size_t>(index++)];
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= x >> 43;
    return x;
}

} // namespace tz
