#pragma once
// Switches for code paths (q::t and q::f read better than literals where a path is turned on
// or off on purpose) and a sleep.

namespace tz::q {

inline constexpr bool t = true;
inline constexpr bool f = false;

// Blocks the calling thread for the given number of seconds; zero, negative or NaN return at
// once.
void sleep(double seconds);

} // namespace tz::q
