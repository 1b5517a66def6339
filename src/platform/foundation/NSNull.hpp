#pragma once
// The platform's null object: the value JSON's null reads as. Every null equals every other.

namespace plat {

struct NSNull {
    friend constexpr bool operator==(NSNull, NSNull) { return true; }
};

} // namespace plat
