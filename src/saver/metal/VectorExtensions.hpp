#pragma once
// Helpers on the float vectors: lanes, interpolation, points on and in circles, random points.
// Angles grow from straight up (+y) towards +x. π is the single-precision 3.1415925.

#include "platform/simd/simd.hpp"
#include "tolvane/values/FloatGeometry.hpp"

namespace floxwyn {

// (xy.x, xy.y, z).
plat::simd_float3 makeFloat3(const plat::simd_float2& xy, float z);
plat::simd_float2 xy(const plat::simd_float3& v);
// Sets the first two lanes, keeping z.
void setXy(plat::simd_float3& v, const plat::simd_float2& xy);

// a + (b − a) × p.
plat::simd_float2 lerp(float p, const plat::simd_float2& between, const plat::simd_float2& and_);

namespace Float2 {
// (r·sin 2πp, r·cos 2πp).
plat::simd_float2 circlePoint(float percentage, float radius);
// Uniform over the disc of the radius.
plat::simd_float2 circleAreaRandomPoint(float radius);
// A random point on the circle of the radius.
plat::simd_float2 circleRandomPoint(float radius);
} // namespace Float2

namespace Float3 {
// Three independent draws from 0 ... 1.
plat::simd_float3 random0to1();
} // namespace Float3

namespace Float {
// The midpoint when b ≤ a, without drawing; else a draw from a ... b.
float random_in_safe(float a, float b);
} // namespace Float

// A random point on the border of the w × h rectangle centred on the origin: a coin picks the
// pair of sides (vertical or horizontal), whatever their lengths.
plat::simd_float2 randomRectPosition(const tz::FloatSize& size);

} // namespace floxwyn
