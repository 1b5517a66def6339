#pragma once
// XXH3 64-bit hashes (the xxHash library's XXH3_64bits, seed 0): fast digests for telling
// damaged bytes from intact ones, not for security.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace plat {

std::uint64_t xxh3(std::span<const std::uint8_t> bytes);

// The same hash over bytes given in pieces.
class XXH3Hasher final {
public:
    XXH3Hasher();
    ~XXH3Hasher();
    XXH3Hasher(XXH3Hasher&&) noexcept;
    XXH3Hasher& operator=(XXH3Hasher&&) noexcept;

    void update(std::span<const std::uint8_t> bytes);
    // The hash of every byte given so far; more may follow.
    std::uint64_t digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace plat
