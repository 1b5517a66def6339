/*
 * Holds four independent byte channels compared one by one, so a pixel built from r, g and b alone
 * equals the same colours with a given as 255.
 */
#pragma once
// One RGBA pixel of four bytes.

#include <cstdint>

namespace tz {

struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : r(r)
        , g(g)
        , b(b)
        , a(a) {}
    // Opaque.
    Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b)
        : r(r)
        , g(g)
        , b(b)
        , a(255) {}

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

} // namespace tz
