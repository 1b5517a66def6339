#pragma once
// AppKit edge insets: top, left, bottom, right.

#include "platform/runtime/Geometry.hpp"

namespace plat {

struct NSEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;

    static const NSEdgeInsets zero;

    friend constexpr bool operator==(const NSEdgeInsets&, const NSEdgeInsets&) = default;
};

inline constexpr NSEdgeInsets NSEdgeInsets::zero{0, 0, 0, 0};

} // namespace plat
