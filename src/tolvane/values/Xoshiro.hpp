#pragma once
// xoshiro256**: a fast, seedable generator whose whole state is four words held inline, so a
// copy continues with exactly the same outputs.

#include "platform/runtime/Random.hpp"

#include <array>
#include <cstdint>

namespace tz {

class Xoshiro final : public plat::RandomNumberGenerator {
public:
    // Seeds from the random device.
    Xoshiro();
    // Takes the four words as the state; they must not all be zero.
    Xoshiro(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3)
        : state{s0, s1, s2, s3} {}

    std::uint64_t next() override;

    std::array<std::uint64_t, 4> state;
};

} // namespace tz
