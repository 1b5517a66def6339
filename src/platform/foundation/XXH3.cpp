/*
 * Hashes bytes with the xxHash library, in one call or piece by piece, where a single
 * heap-allocated library state carries the running hash from update() to digest() and goes along
 * when the hasher is moved.
 */
#include "platform/foundation/XXH3.hpp"

#include <xxhash.h>

#include "platform/runtime/Fatal.hpp"

namespace plat {

std::uint64_t xxh3(std::span<const std::uint8_t> bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

struct XXH3Hasher::State {
    State()
        : state(XXH3_createState()) {
        if (!state || XXH3_64bits_reset(state) != XXH_OK)
            fatalError("XXH3: no hash state");
    }
    ~State() { XXH3_freeState(state); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    XXH3_state_t* state;
};

XXH3Hasher::XXH3Hasher()
    : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
XXH3Hasher::~XXH3Hasher() = default;
XXH3Hasher::XXH3Hasher(XXH3Hasher&&) noexcept = default;
XXH3Hasher& XXH3Hasher::operator=(XXH3Hasher&&) noexcept = default;

void XXH3Hasher::update(std::span<const std::uint8_t> bytes) {
    precondition(state_ != nullptr, "XXH3Hasher used after a move");
    // An empty span may hold a null pointer; it adds nothing to the hash, so the library never
    // sees it.
    if (!bytes.empty())
        XXH3_64bits_update(state_->state, bytes.data(), bytes.size());
}

std::uint64_t XXH3Hasher::digest() const {
    precondition(state_ != nullptr, "XXH3Hasher used after a move");
    return XXH3_64bits_digest(state_->state);
}

} // namespace plat
