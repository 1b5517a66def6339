/*
 * Builds matrices for column vectors, so in a product the right-hand factor acts first. translate
 * and rotate multiply a matrix in place on the right, which makes the new step act in the matrix's
 * own, already transformed axes. The projections return fresh matrices, and the square's
 * orientations are composed once from turns, mirrors and shifts.
 */
#include "saver/metal/Float4x4Extensions.hpp"

#include <cmath>

#include "tolvane/values/Angles.hpp"

namespace floxwyn {

namespace {

using plat::simd_float3;
using plat::simd_float4;
using plat::simd_float4x4;

// Rot(u, θ) by columns, with one sincos.
simd_float4x4 rotation(const simd_float3& u, float angle) {
    // u must have length 1, or the result is no pure rotation. With u = (0, 0, 1) and a quarter
    // turn, c is about 0 and s is 1, so the first column is (0, 1, 0, 0): +x goes to +y.
    float s = 0;
    float c = 0;
    plat::simd_sincos(angle, &s, &c);
    const float t = 1 - c;
    const float x = u.x;
    const float y = u.y;
    const float z = u.z;
    return simd_float4x4{
        {c + t * x * x, t * x * y + s * z, t * x * z - s * y, 0},
        {t * x * y - s * z, c + t * y * y, t * y * z + s * x, 0},
        {t * x * z + s * y, t * y * z - s * x, c + t * z * z, 0},
        {0, 0, 0, 1},
    };
}

simd_float4x4 translation(float x, float y) {
    simd_float4x4 m;
    m.columns[3] = {x, y, 0, 1};
    return m;
}

// Rotation about +z by a quarter turn, with the given sine (the −90° turn uses −sin 90°).
simd_float4x4 quarterTurn(float sine, float cosine) {
    return simd_float4x4{{cosine, sine, 0, 0}, {-sine, cosine, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

} // namespace

void translate(simd_float4x4& self, const simd_float3& direction) {
    // The shift runs along the matrix's own columns: if column 0 is (2, 0, 0, 0), a direction.x of
    // 3 moves the origin by 6.
    self.columns[3] = self.columns[0] * direction.x + self.columns[1] * direction.y +
                      self.columns[2] * direction.z + self.columns[3];
}

void rotate(simd_float4x4& self, float angle, const simd_float3& axis) {
    self = self * rotation(axis, angle);
}

simd_float4x4 Float4x4::fromRotationAbout(const simd_float3& axis, float angle) {
    const float inverseLength =
        plat::simd_rsqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    return rotation(axis * inverseLength, angle);
}

simd_float4x4 Float4x4::perpectiveProjectionMatrixFrom(float degreesFov, float aspectRatio,
                                                       float near, float far) {
    // The field of view is the vertical one: 90° gives ys = 1, and an aspect ratio of 2 then gives
    // xs = 0.5. The last row puts z into w, so with near 1 and far 3, zs is 1.5 and depth 2
    // becomes (3 − 1.5) / 2 = 0.75.
    const float ys = 1 / std::tan(tz::asRadians(degreesFov) * 0.5f);
    const float xs = ys / aspectRatio;
    const float zs = far / (far - near);
    return simd_float4x4::fromRows({xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zs, -near * zs},
                                   {0, 0, 1, 0});
}

simd_float4x4 Float4x4::orthogonalProjectionMatrixFrom(float width, float height, float near,
                                                       float far) {
    // w stays 1, so depth is linear: with near 1 and far 3, depth 2 becomes 0.5.
    return simd_float4x4::fromRows({2 / width, 0, 0, 0}, {0, 2 / height, 0, 0},
                                   {0, 0, 1 / (far - near), -near / (far - near)}, {0, 0, 0, 1});
}

const std::map<tz::ImageRotation, simd_float4x4>& Float4x4rotationOf0to1Square() {
    static const auto table = [] {
        using tz::ImageRotation;
        const float s90 = std::sin(tz::asRadiansf(std::int64_t{90}));
        const float c90 = std::cos(tz::asRadiansf(std::int64_t{90}));
        const float s180 = std::sin(tz::asRadiansf(std::int64_t{180}));
        const float c180 = std::cos(tz::asRadiansf(std::int64_t{180}));
        const simd_float4x4 left = quarterTurn(s90, c90);
        const simd_float4x4 half = quarterTurn(s180, c180);
        const simd_float4x4 right = quarterTurn(-s90, c90);
        const auto sx = simd_float4x4::diagonal({-1, 1, 1, 1});
        const auto sy = simd_float4x4::diagonal({1, -1, 1, 1});
        // A turn or mirror about the origin moves the square out of 0 ... 1, and the shift brings
        // it back: left takes (x, y) to (−y, x), then to (1 − y, x). flippedRight needs no shift,
        // as its turn and mirror together just swap x and y.
        return std::map<ImageRotation, simd_float4x4>{
            {ImageRotation::nune, simd_float4x4{}},
            {ImageRotation::left, translation(1, 0) * left},
            {ImageRotation::leftLeft, translation(1, 1) * half},
            {ImageRotation::right, translation(0, 1) * right},
            {ImageRotation::flipped, sx * translation(-1, 0)},
            {ImageRotation::flippedLeft, translation(1, 1) * left * sx},
            {ImageRotation::flippedLeftLeft, sy * translation(0, -1)},
            {ImageRotation::flippedRight, sy * right},
        };
    }();
    return table;
}

} // namespace floxwyn
