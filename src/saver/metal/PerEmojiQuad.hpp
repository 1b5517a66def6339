#pragma once
// The per-tile record of the emoji-quad shaders (96 bytes, read by "v_emojiQuad2" and
// "v_emojiQuad"): where the unit square goes, which slice it shows, and the colour of a quad
// without an image. The tile canvases place quads in their own pixel or point space; the
// projection maps that space to the easel.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/Geometry.hpp"
#include "platform/simd/simd.hpp"
#include "tolvane/values/ImageRotation.hpp"

namespace floxwyn {

struct PerEmojiQuad {
    // In either number: no image, the quad shows backgroundColor.
    static constexpr std::int16_t noImage = 32767;

    // Maps the unit square (0..1, 0..1) to the quad's place.
    plat::simd_float4x4 viewMatrix;
    std::int16_t emojiNumber = noImage;
    // Which bound bundle: 0 the brand's, 1 the fallback's.
    std::int16_t textureNumber = noImage;
    std::array<std::uint8_t, 12> padding{};
    // Straight r, g, b, a.
    plat::simd_float4 backgroundColor{0, 0, 0, 0};
};

static_assert(sizeof(PerEmojiQuad) == 96);
static_assert(offsetof(PerEmojiQuad, emojiNumber) == 64);
static_assert(offsetof(PerEmojiQuad, textureNumber) == 66);
static_assert(offsetof(PerEmojiQuad, backgroundColor) == 80);

namespace tileQuads {

plat::simd_float4x4 scaleMatrix(float x, float y);
plat::simd_float4x4 translationMatrix(float x, float y);
// Scale(side, side, 1) × Translate(column, rowFromBottom, 0) × the orientation of the unit
// square: the tile of that grid cell, turned or mirrored in place.
plat::simd_float4x4 tileMatrix(float side, std::int64_t column, std::int64_t rowFromBottom,
                               tz::ImageRotation rotation);
// Translate(−1, −1, 0) × Scale(2 / width, 2 / height, 1) × Translate(origin): the tile space,
// whose (0, 0) is the grid's lower-left corner, onto an easel of that size.
plat::simd_float4x4 projection(double width, double height, const plat::CGPoint& origin);

} // namespace tileQuads

} // namespace floxwyn
