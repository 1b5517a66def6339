#pragma once
// Transforms and projections of 4 × 4 float matrices (column-major, column 3 the translation),
// and the orientations of the unit square. π is the single-precision 3.1415925.

#include <map>

#include "platform/simd/simd.hpp"
#include "tolvane/values/ImageRotation.hpp"

namespace floxwyn {

// self = self × T(direction): only column 3 changes.
void translate(plat::simd_float4x4& self, const plat::simd_float3& direction);
// self = self × Rot(axis, angle), the axis taken as given (not normalised).
void rotate(plat::simd_float4x4& self, float angle, const plat::simd_float3& axis);

namespace Float4x4 {
// Rot(normalize(axis), angle): counter-clockwise seen from the axis's tip.
plat::simd_float4x4 fromRotationAbout(const plat::simd_float3& axis, float angle);
// View depth near → 0, far → 1, +z into the screen.
plat::simd_float4x4 perpectiveProjectionMatrixFrom(float degreesFov, float aspectRatio, float near,
                                                   float far);
// x in ±width/2 and y in ±height/2 → −1 ... 1; depth near → 0, far → 1.
plat::simd_float4x4 orthogonalProjectionMatrixFrom(float width, float height, float near,
                                                   float far);
} // namespace Float4x4

// Each orientation as a matrix that maps the unit square onto itself, turned or mirrored in
// place. Built on first use.
const std::map<tz::ImageRotation, plat::simd_float4x4>& Float4x4rotationOf0to1Square();

} // namespace floxwyn
