#pragma once
// How much a console tool says: level 0 says nothing extra, each level above adds one more tier.
// A negative level makes every flag false, `not` included.

#include <cstdint>

namespace tz {

struct Verbosity {
    std::int64_t level = 0;

    constexpr Verbosity() = default;
    explicit constexpr Verbosity(std::int64_t level)
        : level(level) {}

    static const Verbosity none;

    constexpr bool not_() const { return level == 0; }
    constexpr bool exists() const { return level > 0; }
    constexpr bool verbose() const { return level > 0; }
    constexpr bool l1() const { return level > 0; }
    constexpr bool verbose2() const { return level > 1; }
    constexpr bool l2() const { return level > 1; }
    constexpr bool verbose3() const { return level > 2; }
    constexpr bool l3() const { return level > 2; }
    constexpr bool verbose4() const { return level > 3; }
    constexpr bool l4() const { return level > 3; }
    constexpr bool verbose5() const { return level > 4; }
    constexpr bool l5() const { return level > 4; }
    constexpr bool verbose6() const { return level > 5; }
    constexpr bool l6() const { return level > 5; }

    friend constexpr bool operator==(const Verbosity&, const Verbosity&) = default;
};

inline constexpr Verbosity Verbosity::none{0};

} // namespace tz
