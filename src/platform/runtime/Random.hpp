#pragma once
// The random source of the whole system and the draws made from it.
//
// Every draw takes its words from a RandomNumberGenerator; by default the system generator
// (getrandom, cryptographically secure, fetched in blocks for each thread). Tests install a
// deterministic generator for their thread with ScopedRandomOverride, so draw sequences are
// reproducible. The draw algorithms are exact, so a seeded sequence of words always gives the
// same values:
// - a bounded integer draw, for every width of integer, is the high 64 bits of a whole 64-bit
//   word times the bound, rejecting a low part below (2^64 - bound) mod bound; a closed range
//   covering every value of the type takes one raw word (its low bits);
// - a floating-point draw scales a (significand + 1)-bit integer by ulp/2; the half-open draw
//   redraws when rounding reaches the upper bound, the closed draw picks the upper bound when
//   the integer equals 2^(significand + 1);
// - the Boolean draw is bit 17 of a word being 0;
// - the shuffle is Fisher-Yates from the front; a random element draws an index below count.

#include "platform/runtime/Fatal.hpp"

#include <concepts>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace plat {

__extension__ typedef unsigned __int128 UInt128;

class RandomNumberGenerator {
public:
    virtual ~RandomNumberGenerator() = default;
    virtual std::uint64_t next() = 0;
};

// The generator of the current thread: the system generator unless a test installed another.
RandomNumberGenerator& systemRandom();

// Installs a generator for the current thread for the lifetime of the object; nests.
class ScopedRandomOverride {
public:
    explicit ScopedRandomOverride(RandomNumberGenerator& generator);
    ~ScopedRandomOverride();
    ScopedRandomOverride(const ScopedRandomOverride&) = delete;
    ScopedRandomOverride& operator=(const ScopedRandomOverride&) = delete;

private:
    RandomNumberGenerator* previous_;
};

// A small deterministic generator (SplitMix64) for tests and seeded runs.
class SeededRandomNumberGenerator final : public RandomNumberGenerator {
public:
    explicit SeededRandomNumberGenerator(std::uint64_t seed)
        : state_(seed) {}
    std::uint64_t next() override;

private:
    std::uint64_t state_;
};

// Words of the width of T, taken from the low bits of a 64-bit word.
template <std::unsigned_integral T>
T nextWord(RandomNumberGenerator& generator) {
    return static_cast<T>(generator.next());
}

// A uniform draw in 0 ..< upperBound; upperBound must not be 0.
template <std::unsigned_integral T>
T nextBelow(T upperBound, RandomNumberGenerator& generator = systemRandom()) {
    static_assert(std::numeric_limits<T>::digits <= 64);
    precondition(upperBound != 0, "upperBound cannot be zero.");
    // Narrower types draw with whole words too: a draw depends on all 64 bits of its word.
    const auto bound = static_cast<std::uint64_t>(upperBound);
    auto multiply = [bound](std::uint64_t word) { return static_cast<UInt128>(word) * bound; };
    UInt128 m = multiply(generator.next());
    if (static_cast<std::uint64_t>(m) < bound) {
        const std::uint64_t threshold = (std::uint64_t(0) - bound) % bound;
        while (static_cast<std::uint64_t>(m) < threshold)
            m = multiply(generator.next());
    }
    return static_cast<T>(m >> 64);
}

// A uniform integer in lower ..< upper; the range must not be empty.
template <std::integral T>
T randomInRange(T lower, T upper, RandomNumberGenerator& generator = systemRandom()) {
    precondition(lower < upper, "Can't get random value with an empty range");
    using U = std::make_unsigned_t<T>;
    const U delta = static_cast<U>(static_cast<U>(upper) - static_cast<U>(lower));
    return static_cast<T>(static_cast<U>(lower) + nextBelow<U>(delta, generator));
}

// A uniform integer in lower ... upper; lower must not exceed upper.
template <std::integral T>
T randomInClosedRange(T lower, T upper, RandomNumberGenerator& generator = systemRandom()) {
    precondition(lower <= upper, "Can't get random value with an empty range");
    using U = std::make_unsigned_t<T>;
    U delta = static_cast<U>(static_cast<U>(upper) - static_cast<U>(lower));
    if (delta == std::numeric_limits<U>::max())
        return static_cast<T>(nextWord<U>(generator));
    delta = static_cast<U>(delta + 1);
    return static_cast<T>(static_cast<U>(lower) + nextBelow<U>(delta, generator));
}

namespace detail {
template <std::floating_point T>
using RawSignificand = std::conditional_t<(sizeof(T) <= 4), std::uint32_t, std::uint64_t>;
template <std::floating_point T>
constexpr int significandBits = std::numeric_limits<T>::digits - 1;
} // namespace detail

// A uniform value in lower ..< upper; the range must be non-empty and finite.
template <std::floating_point T>
T randomInRange(T lower, T upper, RandomNumberGenerator& generator = systemRandom()) {
    precondition(lower < upper, "Can't get random value with an empty range");
    const T delta = upper - lower;
    precondition(delta - delta == 0, "There is no uniform distribution on an infinite range");
    using Raw = detail::RawSignificand<T>;
    constexpr Raw maxSignificand = Raw(1) << (detail::significandBits<T> + 1);
    for (;;) {
        const Raw raw = static_cast<Raw>(nextWord<Raw>(generator) & (maxSignificand - 1));
        const T unit = static_cast<T>(raw) * (std::numeric_limits<T>::epsilon() / 2);
        const T value = delta * unit + lower;
        if (value != upper)
            return value;
    }
}

// A uniform value in lower ... upper; lower must not exceed upper, the range must be finite.
template <std::floating_point T>
T randomInClosedRange(T lower, T upper, RandomNumberGenerator& generator = systemRandom()) {
    precondition(lower <= upper, "Can't get random value with an empty range");
    const T delta = upper - lower;
    precondition(delta - delta == 0, "There is no uniform distribution on an infinite range");
    using Raw = detail::RawSignificand<T>;
    constexpr Raw maxSignificand = Raw(1) << (detail::significandBits<T> + 1);
    const Raw raw = nextBelow<Raw>(maxSignificand + 1, generator);
    if (raw == maxSignificand)
        return upper;
    const T unit = static_cast<T>(raw) * (std::numeric_limits<T>::epsilon() / 2);
    return delta * unit + lower;
}

inline bool randomBool(RandomNumberGenerator& generator = systemRandom()) {
    return ((generator.next() >> 17) & 1) == 0;
}

template <class Container>
void shuffle(Container& items, RandomNumberGenerator& generator = systemRandom()) {
    using std::begin;
    using std::size;
    auto amount = static_cast<std::int64_t>(size(items));
    if (amount <= 1)
        return;
    auto current = begin(items);
    while (amount > 1) {
        const auto offset = randomInRange<std::int64_t>(0, amount, generator);
        --amount;
        using std::swap;
        swap(*current, *std::next(current, offset));
        ++current;
    }
}

template <class Container>
auto randomElement(const Container& items, RandomNumberGenerator& generator = systemRandom())
    -> std::optional<std::remove_cvref_t<decltype(*std::begin(items))>> {
    using std::size;
    const auto count = static_cast<std::int64_t>(size(items));
    if (count == 0)
        return std::nullopt;
    const auto index = randomInRange<std::int64_t>(0, count, generator);
    return *std::next(std::begin(items), index);
}

} // namespace plat
