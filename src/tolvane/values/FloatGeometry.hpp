#pragma once
// Sizes, points, rectangles and insets in 32-bit floating point, for geometry off the cell grid
// (screen, scene and emoji sizes). Plain values without equality: compare their fields.

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace tz {

struct FloatSize {
    float width = 0;
    float height = 0;

    constexpr FloatSize() = default;
    constexpr FloatSize(float width, float height)
        : width(width)
        , height(height) {}

    // The smaller side: height when height < width, otherwise width.
    float heidthMin() const { return height < width ? height : width; }
    // The larger side: height when width <= height, otherwise width.
    float heidthMax() const { return width <= height ? height : width; }
    // Half the diagonal: the radius of the circle through the four corners.
    float umkreisRadius() const;
    FloatSize inseted(const FloatSize& other) const {
        return {width - other.width, height - other.height};
    }

    FloatSize& operator/=(float divisor) {
        width /= divisor;
        height /= divisor;
        return *this;
    }
    FloatSize& operator*=(float factor) {
        width *= factor;
        height *= factor;
        return *this;
    }
};

inline FloatSize operator/(FloatSize size, float divisor) {
    return size /= divisor;
}
inline FloatSize operator*(FloatSize size, float factor) {
    return size *= factor;
}
inline FloatSize operator-(const FloatSize& size) {
    return {-size.width, -size.height};
}

struct FloatPoint {
    float x = 0;
    float y = 0;

    constexpr FloatPoint() = default;
    constexpr FloatPoint(float x, float y)
        : x(x)
        , y(y) {}
};

struct FloatRect {
    FloatPoint origin;
    FloatSize size;

    constexpr FloatRect() = default;
    constexpr FloatRect(FloatPoint origin, FloatSize size)
        : origin(origin)
        , size(size) {}
};

struct FloatInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;

    constexpr FloatInsets() = default;
    constexpr FloatInsets(float top, float left, float bottom, float right)
        : top(top)
        , left(left)
        , bottom(bottom)
        , right(right) {}

    static const FloatInsets zero;
};

inline constexpr FloatInsets FloatInsets::zero{0, 0, 0, 0};

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Any integer as a Float, rounded to nearest. Integers of up to 64 bits go through their value
// as a 64-bit signed or unsigned integer, wider ones through the general conversion.
template <std::integral T>
requires(!std::same_as<T, bool>) float f(T value) {
    static_assert(sizeof(T) <= 8);
    if constexpr (std::is_signed_v<T>)
        return static_cast<float>(static_cast<std::int64_t>(value));
    else
        return static_cast<float>(static_cast<std::uint64_t>(value));
}
inline float f(Int128 value) {
    return static_cast<float>(value);
}
inline float f(UInt128 value) {
    return static_cast<float>(value);
}

} // namespace tz
