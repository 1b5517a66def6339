/*
 * Builds a duck's model matrix from its placement, turning and scaling the quad about its own
 * centre before moving it.
 */
#include "saver/savers/duck/DuckPoscroal.hpp"

#include "saver/metal/Float4x4Extensions.hpp"

namespace floxwyn {

plat::simd_float4x4 DuckPoscroal::calculateEmojiMatrix(float z) const {
    const plat::simd_float2 shift = localPositionShift.value_or(plat::simd_float2{0, 0});
    plat::simd_float4x4 m;
    translate(m, plat::simd_float3{position.x + shift.x, position.y + shift.y, z});
    rotate(m, rotation, plat::simd_float3{0, 0, 1});
    // Scaling these two columns equals multiplying by S on the right; z stays unscaled.
    m.columns[0] = m.columns[0] * scale;
    m.columns[1] = m.columns[1] * scale;
    return m;
}

} // namespace floxwyn
