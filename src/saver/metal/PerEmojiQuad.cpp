/*
 * Builds the matrices that place a tile's unit square in grid space and carry that space to the
 * easel. In each product the rightmost factor acts first.
 */
#include "saver/metal/PerEmojiQuad.hpp"

#include "saver/metal/Float4x4Extensions.hpp"

namespace floxwyn::tileQuads {

plat::simd_float4x4 scaleMatrix(float x, float y) {
    return plat::simd_float4x4::diagonal({x, y, 1, 1});
}

plat::simd_float4x4 translationMatrix(float x, float y) {
    plat::simd_float4x4 m = plat::matrix_identity_float4x4;
    translate(m, plat::simd_float3(x, y, 0));
    return m;
}

plat::simd_float4x4 tileMatrix(float side, std::int64_t column, std::int64_t rowFromBottom,
                               tz::ImageRotation rotation) {
    // The square is turned within itself, moved by whole cells, then scaled: side 80 and column 2
    // cover x from 160 to 240.
    return scaleMatrix(side, side) *
           translationMatrix(static_cast<float>(column), static_cast<float>(rowFromBottom)) *
           Float4x4rotationOf0to1Square().at(rotation);
}

plat::simd_float4x4 projection(double width, double height, const plat::CGPoint& origin) {
    // With width 800 and origin 0, x = 400 scales to 1 and shifts to 0, the middle.
    return translationMatrix(-1, -1) *
           scaleMatrix(static_cast<float>(2 / width), static_cast<float>(2 / height)) *
           translationMatrix(static_cast<float>(origin.x), static_cast<float>(origin.y));
}

} // namespace floxwyn::tileQuads
