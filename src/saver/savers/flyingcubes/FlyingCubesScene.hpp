#pragma once
// The world of the flying cubes: a grid of cubes in the plane z = 0, seen from 1800 units away
// with a vertical field of view of 45 degrees, drifting in a wind, swaying on sine curves and
// wrapping around the grid's edges. A cube that wraps takes a new emoji.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/simd/simd.hpp"
#include "saver/metal/Transmitter.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasViewSettings.hpp"
#include "tolvane/values/FloatGeometry.hpp"
#include "tolvane/values/MatrixCoordinate.hpp"
#include "tolvane/values/MatrixSize.hpp"

namespace floxwyn {

struct FlyingCubesScene {
    float cameraFov = 45;
    float cameraPositionZ = -1800;
    float aspectRatio = 1;
    float cubeHeidth = 0;
    float cubeHeidthFactor = 1;
    float cubesDistanceFactor = 2;
    tz::FloatSize visibleSize;
    tz::FloatSize worldSize;
    float cubesDistance = 0;
    tz::MatrixSize matrixSize;

    // Both factors must be positive and finite, else the grid is endless (a stop).
    FlyingCubesScene(float aspectRatio, float cubeHeidthFactor, float cubesDistanceFactor);
};

// One cube as the vertex function reads it: 76 bytes at a stride of 80. One emoji number per
// face; the canvas gives all six the same.
struct FlyingCubesInstanceVaryables {
    plat::simd_float4x4 localWorldMatrix;
    std::int16_t emojiNumberA = 0;
    std::int16_t emojiNumberB = 0;
    std::int16_t emojiNumberC = 0;
    std::int16_t emojiNumberD = 0;
    std::int16_t emojiNumberE = 0;
    std::int16_t emojiNumberF = 0;

    void setAllEmojiNumbers(std::int16_t number);
};

static_assert(sizeof(FlyingCubesInstanceVaryables) == 80);
static_assert(alignof(FlyingCubesInstanceVaryables) == 16);
static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberA) == 64);
static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberF) == 74);

class CubeInstance final {
public:
    CubeInstance(tz::MatrixCoordinate coordinate, const FlyingCubesScene& scene,
                 std::int16_t emojiNumber);

    FlyingCubesInstanceVaryables varyables;
    tz::MatrixCoordinate coordinate;
    plat::simd_float3 position{0, 0, 0};
    plat::simd_float3 scale{0, 0, 0};
    // Radians.
    plat::simd_float3 rotation{0, 0, 0};
    // Degrees per second.
    plat::simd_float3 rotationRate{0, 0, 0};
    FlyingCubesScene scene;

    // Advances the cube to frame n. The sine periods must not be 0.
    void updateModel(std::int64_t frameNumber, const FlyingCubesCanvasViewSettings& settings,
                     Transmitter& transmitter);
    // T(position) × Rz × Ry × Rx × S(scale).
    plat::simd_float4x4 calculateModelMatrix() const;
};

// Per axis: a draw from r − 1 ... r, divided by 5, at least 0, times 36 degrees per second.
plat::simd_float3 drawRotationRates(const std::array<std::int32_t, 3>& rotationRate);

// The cubes of the scene's grid, row by row: each cell filled with the settings' chance (every
// cell of a grid under 36 cells), each cube with one emoji of the transmitter on all faces.
std::vector<CubeInstance> makeCubeInstances(const FlyingCubesScene& scene,
                                            const FlyingCubesCanvasViewSettings& settings,
                                            Transmitter& transmitter,
                                            const plat::simd_float3& sharedRotationRates);

} // namespace floxwyn
