#pragma once
// MT19937-64 with its published parameters and seeding. The 312 state words live inline, so a
// copy continues with exactly the same outputs.

#include "platform/runtime/Random.hpp"

#include <array>
#include <cstdint>

namespace tz {

class MersenneTwister final : public plat::RandomNumberGenerator {
public:
    static constexpr std::int64_t stateSize = 312;

    // Fills the state words directly from the random device.
    MersenneTwister();
    explicit MersenneTwister(std::uint64_t seed);

    std::uint64_t next() override;

    std::array<std::uint64_t, stateSize> state_internal;
    // 312 means the words are regenerated before the next output.
    std::int64_t index = stateSize;

private:
    void twist();
};

} // namespace tz
