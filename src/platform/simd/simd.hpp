/*
 * Builds vector and matrix arithmetic from plain named lanes, without processor intrinsics, so
 * nearly all of it can also run at compile time. Macro-generated lane-wise operators come first,
 * and scaling, dot products, normalising and mixing follow; the matrix product is in turn four
 * matrix-by-vector products. Templates constrained by SimdVector serve all three widths where the
 * formula does not depend on the lane count. Roots, sine and cosine come from the standard
 * library, and the functions that use them are not constexpr.
 */
#pragma once
// The platform's small vector library, header only: float vectors of two, three and four lanes
// and the column-major 4 × 4 float matrix, with their arithmetic, and the single-precision
// functions the callers use.
//
// Layouts are the GPU's: simd_float2 is 8 bytes (alignment 8); simd_float3 and simd_float4
// are 16 bytes (alignment 16; the hidden fourth lane of a simd_float3 is 0 and never read);
// simd_float4x4 is four simd_float4 columns, 64 bytes. A point p is transformed as M × p, and
// in A × B the transform B applies first.

#include <cmath>
#include <concepts>
#include <cstddef>

namespace plat {

// Two floats alone would align to 4 bytes. With the explicit alignment, a simd_float2 that follows
// a single float in a struct sits at offset 8, not 4.
struct alignas(8) simd_float2 {
    float x = 0;
    float y = 0;

    constexpr simd_float2() = default;
    constexpr simd_float2(float x, float y)
        : x(x)
        , y(y) {}
    // Lanes are chosen by comparison, since stepping a pointer from one member to the next is not
    // allowed in a constant expression. The index is not checked: anything but 0 gives y.
    constexpr float& operator[](std::size_t i) { return i == 0 ? x : y; }
    constexpr float operator[](std::size_t i) const { return i == 0 ? x : y; }
    friend constexpr bool operator==(simd_float2, simd_float2) = default;
};

struct alignas(16) simd_float3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr simd_float3() = default;
    constexpr simd_float3(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z) {}
    constexpr float& operator[](std::size_t i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](std::size_t i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Written out rather than defaulted so that the hidden lane takes no part in equality.
    friend constexpr bool operator==(const simd_float3& a, const simd_float3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    // The hidden fourth lane: 0, never read.
    float hidden = 0;
};

struct alignas(16) simd_float4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr simd_float4() = default;
    constexpr simd_float4(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w) {}
    // Widens a three-lane vector. By the usual convention w is 1 for a point, which a matrix's
    // fourth column then moves, and 0 for a direction, which it does not.
    constexpr simd_float4(const simd_float3& xyz, float w)
        : x(xyz.x)
        , y(xyz.y)
        , z(xyz.z)
        , w(w) {}
    constexpr float& operator[](std::size_t i) {
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](std::size_t i) const {
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    // Drops w without dividing by it, so a point that went through a perspective matrix needs that
    // division first.
    constexpr simd_float3 xyz() const { return {x, y, z}; }
    friend constexpr bool operator==(simd_float4, simd_float4) = default;
};

// Naming the exact types keeps scalars and matrices out of the templates below.
template <class V>
concept SimdVector =
    std::same_as<V, simd_float2> || std::same_as<V, simd_float3> || std::same_as<V, simd_float4>;

// A changed member or alignment stops the build here, before data laid out for the GPU could
// shift.
static_assert(sizeof(simd_float2) == 8 && alignof(simd_float2) == 8);
static_assert(sizeof(simd_float3) == 16 && alignof(simd_float3) == 16);
static_assert(sizeof(simd_float4) == 16 && alignof(simd_float4) == 16);

// Lane-wise arithmetic, and scaling by a scalar on either side.
#define PLAT_SIMD_LANEWISE(T, ...)                                                                 \
    constexpr T operator+(T a, const T& b) {                                                       \
        return T{__VA_ARGS__(+)};                                                                  \
    }                                                                                              \
    constexpr T operator-(T a, const T& b) {                                                       \
        return T{__VA_ARGS__(-)};                                                                  \
    }                                                                                              \
    constexpr T operator*(T a, const T& b) {                                                       \
        return T{__VA_ARGS__(*)};                                                                  \
    }                                                                                              \
    constexpr T operator/(T a, const T& b) {                                                       \
        return T{__VA_ARGS__(/)};                                                                  \
    }

// Each list puts the operator between matching lanes: LANES2(+) becomes a.x + b.x, a.y + b.y,
// which fills the braces of T{...}.
#define PLAT_SIMD_LANES2(op) a.x op b.x, a.y op b.y
#define PLAT_SIMD_LANES3(op) a.x op b.x, a.y op b.y, a.z op b.z
#define PLAT_SIMD_LANES4(op) a.x op b.x, a.y op b.y, a.z op b.z, a.w op b.w
// The list macro is passed by name, and the generator applies it once per operator, so each of
// these lines defines four operators. For simd_float3 only three lanes are computed; hidden keeps
// its initial 0, even in a division.
PLAT_SIMD_LANEWISE(simd_float2, PLAT_SIMD_LANES2)
PLAT_SIMD_LANEWISE(simd_float3, PLAT_SIMD_LANES3)
PLAT_SIMD_LANEWISE(simd_float4, PLAT_SIMD_LANES4)
#undef PLAT_SIMD_LANES2
#undef PLAT_SIMD_LANES3
#undef PLAT_SIMD_LANES4
#undef PLAT_SIMD_LANEWISE

constexpr simd_float2 operator*(simd_float2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr simd_float3 operator*(const simd_float3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr simd_float4 operator*(const simd_float4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
template <SimdVector V>
constexpr V operator*(float s, const V& v) {
    return v * s;
}
// Each lane is divided, not multiplied by 1 / s, which would round twice and could differ in the
// last bit.
constexpr simd_float2 operator/(simd_float2 v, float s) {
    return {v.x / s, v.y / s};
}
constexpr simd_float3 operator/(const simd_float3& v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr simd_float4 operator/(const simd_float4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
constexpr simd_float2 operator-(simd_float2 v) {
    return {-v.x, -v.y};
}
constexpr simd_float3 operator-(const simd_float3& v) {
    return {-v.x, -v.y, -v.z};
}
constexpr simd_float4 operator-(const simd_float4& v) {
    return {-v.x, -v.y, -v.z, -v.w};
}

// The sum is a complete new value before it is assigned, so a += a works.
template <SimdVector V>
constexpr V& operator+=(V& a, const V& b) {
    return a = a + b;
}
template <SimdVector V>
constexpr V& operator-=(V& a, const V& b) {
    return a = a - b;
}
template <SimdVector V>
constexpr V& operator*=(V& a, float s) {
    return a = a * s;
}

constexpr float simd_dot(simd_float2 a, simd_float2 b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float simd_dot(const simd_float3& a, const simd_float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float simd_dot(const simd_float4& a, const simd_float4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Right-handed: {1, 0, 0} with {0, 1, 0} gives {0, 0, 1}. Swapping the arguments negates the
// result, and parallel vectors give zero.
constexpr simd_float3 simd_cross(const simd_float3& a, const simd_float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// 1 / √x in single precision.
inline float simd_rsqrt(float x) {
    return 1.0f / std::sqrt(x);
}
// {3, 4} gives √25 = 5. The squares are formed in float, so lanes beyond about 1.8e19 overflow to
// infinity.
template <SimdVector V>
inline float simd_length(const V& v) {
    return std::sqrt(simd_dot(v, v));
}
// The vector scaled by the reciprocal square root of its squared length.
template <SimdVector V>
inline V simd_normalize(const V& v) {
    // {3, 4} is scaled by 1 / √25 = 0.2 to about {0.6, 0.8}. The vector must not be zero: the
    // factor would be infinite, and 0 times infinity is NaN.
    return v * simd_rsqrt(simd_dot(v, v));
}
// t is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range
// extrapolate. Between 10 and 20, t = 0.25 gives 12.5.
template <SimdVector V>
constexpr V simd_mix(const V& a, const V& b, float t) {
    return a + (b - a) * t;
}

struct simd_float4x4 {
    simd_float4 columns[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // The identity.
    constexpr simd_float4x4() = default;
    constexpr simd_float4x4(const simd_float4& c0, const simd_float4& c1, const simd_float4& c2,
                            const simd_float4& c3)
        : columns{c0, c1, c2, c3} {}
    // The diagonal matrix of the four values.
    static constexpr simd_float4x4 diagonal(const simd_float4& d) {
        return {{d.x, 0, 0, 0}, {0, d.y, 0, 0}, {0, 0, d.z, 0}, {0, 0, 0, d.w}};
    }
    // From rows, as matrices are written on paper.
    static constexpr simd_float4x4 fromRows(const simd_float4& r0, const simd_float4& r1,
                                            const simd_float4& r2, const simd_float4& r3) {
        // Column 0 collects the x of every row, column 1 the y, and so on. Rows ending in 5, 6, 7
        // and 1 therefore yield {5, 6, 7, 1} as the last column, where a translation lives.
        return {{r0.x, r1.x, r2.x, r3.x},
                {r0.y, r1.y, r2.y, r3.y},
                {r0.z, r1.z, r2.z, r3.z},
                {r0.w, r1.w, r2.w, r3.w}};
    }

    // Indexing is column first, then row: m[3][0] is the x translation. The column must be 0 to 3,
    // as it goes straight to the array.
    constexpr simd_float4& operator[](std::size_t column) { return columns[column]; }
    constexpr const simd_float4& operator[](std::size_t column) const { return columns[column]; }
    friend constexpr bool operator==(const simd_float4x4& a, const simd_float4x4& b) {
        return a.columns[0] == b.columns[0] && a.columns[1] == b.columns[1] &&
               a.columns[2] == b.columns[2] && a.columns[3] == b.columns[3];
    }
};

static_assert(sizeof(simd_float4x4) == 64 && alignof(simd_float4x4) == 16);

inline constexpr simd_float4x4 matrix_identity_float4x4{};

// The result is the columns weighted by the lanes of v. With the identity's first three columns
// and {5, 6, 7, 1} as the fourth, {1, 2, 3, 1} becomes {6, 8, 10, 1}.
constexpr simd_float4 operator*(const simd_float4x4& m, const simd_float4& v) {
    return m.columns[0] * v.x + m.columns[1] * v.y + m.columns[2] * v.z + m.columns[3] * v.w;
}
// Each column of the product is a applied to that column of b, which is why b acts first and why
// the order of the operands matters.
constexpr simd_float4x4 operator*(const simd_float4x4& a, const simd_float4x4& b) {
    return {a * b.columns[0], a * b.columns[1], a * b.columns[2], a * b.columns[3]};
}
// b goes on the right, so it acts on a point before whatever a already held.
constexpr simd_float4x4& operator*=(simd_float4x4& a, const simd_float4x4& b) {
    return a = a * b;
}
constexpr simd_float4x4 simd_mul(const simd_float4x4& a, const simd_float4x4& b) {
    return a * b;
}
constexpr simd_float4 simd_mul(const simd_float4x4& m, const simd_float4& v) {
    return m * v;
}
// Handing the columns over as rows swaps the two indices. For a pure rotation the result is also
// the inverse.
constexpr simd_float4x4 simd_transpose(const simd_float4x4& m) {
    return simd_float4x4::fromRows(m.columns[0], m.columns[1], m.columns[2], m.columns[3]);
}

// Single-precision sine and cosine of one angle at once.
inline void simd_sincos(float angle, float* sine, float* cosine) {
    *sine = std::sin(angle);
    *cosine = std::cos(angle);
}

} // namespace plat
