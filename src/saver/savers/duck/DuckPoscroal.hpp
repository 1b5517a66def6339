#pragma once
// A duck's placement (position, scale, rotation, alpha) and the per-instance record the sprite
// shaders read, 80 bytes apart in a canvas's object buffer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/simd/simd.hpp"

namespace floxwyn {

struct DuckPoscroal {
    // z is overwritten with the draw depth each frame.
    plat::simd_float3 position;
    std::optional<plat::simd_float2> localPositionShift;
    // Edge length of the drawn square; the quad is 1 × 1.
    float scale = 1;
    // Radians, counter-clockwise about the view axis.
    float rotation = 0;
    float alpha = 0;

    // T(x + shift.x, y + shift.y, z) × Rz(rotation) × S(scale, scale, 1); position.z is unused.
    plat::simd_float4x4 calculateEmojiMatrix(float z) const;
};

struct alignas(16) DuuseInstanceVaryables {
    plat::simd_float4x4 localWorldMatrix;
    std::int16_t emojiNumber = 0;
    float alpha = 0;
};

static_assert(sizeof(DuuseInstanceVaryables) == 80 && alignof(DuuseInstanceVaryables) == 16);
static_assert(offsetof(DuuseInstanceVaryables, emojiNumber) == 64);
static_assert(offsetof(DuuseInstanceVaryables, alpha) == 68);

// Records lie this many bytes apart in the object buffer.
inline constexpr std::size_t duuseRecordStride = 80;

} // namespace floxwyn
