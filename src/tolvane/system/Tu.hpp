#pragma once
// A constant switch for code paths, written inline with the reason the path is on or off:
// `if (tz::tu("list all emoji groups").false_)`. The reason is dropped; the values never change.
// (`true` and `false` are keywords, hence the trailing underscores.)

#include <string_view>

namespace tz {

struct tu {
    constexpr explicit tu(std::string_view) {}
    static constexpr bool always = true;
    static constexpr bool true_ = true;
    static constexpr bool false_ = false;
};

} // namespace tz
