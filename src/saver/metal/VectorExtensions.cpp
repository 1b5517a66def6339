/*
 * Converts between vector sizes, interpolates and makes points on circles, discs and rectangles.
 * The circle functions share one convention, sine for x and cosine for y. randomRectPosition draws
 * through Float::random_in_safe, so a rectangle with a side of 0 is allowed.
 */
#include "saver/metal/VectorExtensions.hpp"

#include <cmath>

#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/values/RandomDraws.hpp"

namespace floxwyn {

namespace {

constexpr float twoPi = 2 * plat::floatPi;

} // namespace

plat::simd_float3 makeFloat3(const plat::simd_float2& xy, float z) {
    return {xy.x, xy.y, z};
}

plat::simd_float2 xy(const plat::simd_float3& v) {
    return {v.x, v.y};
}

void setXy(plat::simd_float3& v, const plat::simd_float2& xy) {
    v.x = xy.x;
    v.y = xy.y;
}

plat::simd_float2 lerp(float p, const plat::simd_float2& between, const plat::simd_float2& and_) {
    // p is not clamped: 0.25 between 2 and 6 gives 3, and 1.5 runs past the end to 8.
    return between + (and_ - between) * p;
}

plat::simd_float2 Float2::circlePoint(float percentage, float radius) {
    const float angle = twoPi * percentage;
    // A percentage of 0.25 gives about (radius, 0).
    return {radius * std::sin(angle), radius * std::cos(angle)};
}

plat::simd_float2 Float2::circleAreaRandomPoint(float radius) {
    // The root evens out the density, since area grows with the square of the radius: draws up to
    // 0.25 land within half the radius, which holds a quarter of the area.
    const float rho = radius * std::sqrt(plat::randomInClosedRange<float>(0.0f, 1.0f));
    const float angle = plat::randomInRange<float>(0.0f, twoPi);
    return {rho * std::sin(angle), rho * std::cos(angle)};
}

plat::simd_float2 Float2::circleRandomPoint(float radius) {
    // One angle for both coordinates, so that the point lies on the circle.
    const float angle = plat::randomInRange<float>(0.0f, twoPi);
    return {radius * std::sin(angle), radius * std::cos(angle)};
}

plat::simd_float3 Float3::random0to1() {
    const float x = plat::randomInClosedRange<float>(0.0f, 1.0f);
    const float y = plat::randomInClosedRange<float>(0.0f, 1.0f);
    const float z = plat::randomInClosedRange<float>(0.0f, 1.0f);
    return {x, y, z};
}

float Float::random_in_safe(float a, float b) {
    // Equal or reversed bounds never reach the draw: a = 5, b = 3 gives 4.
    if (b <= a) {
        return (a + b) * 0.5f;
    }
    return plat::randomInClosedRange<float>(a, b);
}

plat::simd_float2 randomRectPosition(const tz::FloatSize& size) {
    const float w = size.width;
    const float h = size.height;
    // Left or right side: x is half the width with a random sign and y runs free, so a 4 × 2
    // rectangle may give (−2, 0.3).
    if (plat::randomBool()) {
        const float x = tz::randomSign(w / 2);
        return {x, Float::random_in_safe(-h / 2, h / 2)};
    }
    const float x = Float::random_in_safe(-w / 2, w / 2);
    return {x, tz::randomSign(h / 2)};
}

} // namespace floxwyn
