/*
 * Sizes a cube grid from the aspect ratio and two factors, fills it with cubes, and advances every
 * cube one frame at a time. The scene is worked out once in its constructor and copied into each
 * cube, so a cube needs just the settings and the transmitter to move. Position is computed afresh
 * from the frame number, while rotation adds up from call to call, so repeating or skipping a
 * frame changes a cube's angles but not its place. Updating leaves the local world matrix alone;
 * the model matrix is calculated separately from position, rotation and scale.
 */
#include "saver/savers/flyingcubes/FlyingCubesScene.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "tolvane/values/Angles.hpp"

namespace floxwyn {

namespace {

// The visible height at the cubes' plane: 2 × 1800 × tan(22.5°).
float visibleHeight() {
    // About 1491 units.
    return std::tan(tz::asRadians(22.5f)) * 3600.0f;
}

// The check comes before the cast because converting an infinite or oversized float to an integer
// is undefined. The two extra cells make the world at least two distances longer than the visible
// length, so a cube's centre wraps at least one distance outside the visible edge.
std::int64_t cellsAlong(float length, float distance) {
    const float cells = std::ceil(length / distance);
    plat::precondition(std::isfinite(cells) && cells >= 0 && cells < 1e6f,
                       "The cube grid must be finite: positive cube factors are needed");
    return static_cast<std::int64_t>(cells) + 2;
}

// A rate of 5 draws 4 to 5 and gives 28.8 to 36 degrees per second. A rate of 0 draws -1 to 0,
// which the lower bound turns into standing still.
float degreesPerSecond(std::int32_t rate) {
    const float drawn =
        plat::randomInClosedRange<float>(static_cast<float>(rate) - 1.0f, static_cast<float>(rate));
    return std::max(drawn / 5.0f, 0.0f) * 36.0f;
}

} // namespace

FlyingCubesScene::FlyingCubesScene(float aspectRatio, float cubeHeidthFactor,
                                   float cubesDistanceFactor)
    : aspectRatio(aspectRatio)
    , cubeHeidthFactor(cubeHeidthFactor)
    , cubesDistanceFactor(cubesDistanceFactor) {
    const float v = visibleHeight();
    // With both factors at their defaults of 1 and 2, the cube is about 268 units and the distance
    // about 537. The height then needs 3 + 2 = 5 rows, and an aspect ratio of 16:9 needs 5 + 2 = 7
    // columns.
    cubeHeidth = v * 0.9f * cubeHeidthFactor / 5.0f;
    cubesDistance = cubeHeidth * cubesDistanceFactor;
    visibleSize = tz::FloatSize(v * aspectRatio, v);
    plat::precondition(cubesDistance > 0, "The cube grid must be finite: positive cube factors "
                                          "are needed");
    const std::int64_t columns = cellsAlong(v * aspectRatio, cubesDistance);
    const std::int64_t rows = cellsAlong(v, cubesDistance);
    matrixSize = tz::MatrixSize(columns, rows);
    worldSize = tz::FloatSize(cubesDistance * static_cast<float>(columns),
                              cubesDistance * static_cast<float>(rows));
}

void FlyingCubesInstanceVaryables::setAllEmojiNumbers(std::int16_t number) {
    emojiNumberA = emojiNumberB = emojiNumberC = emojiNumberD = emojiNumberE = emojiNumberF =
        number;
}

CubeInstance::CubeInstance(tz::MatrixCoordinate coordinate, const FlyingCubesScene& scene,
                           std::int16_t emojiNumber)
    : coordinate(coordinate)
    , scale{scene.cubeHeidth, scene.cubeHeidth, scene.cubeHeidth}
    , scene(scene) {
    varyables.setAllEmojiNumbers(emojiNumber);
}

void CubeInstance::updateModel(std::int64_t frameNumber,
                               const FlyingCubesCanvasViewSettings& settings,
                               Transmitter& transmitter) {
    // Both periods are divisors of an integer modulo below, where 0 would be undefined.
    plat::precondition(settings.sinusXDuration != 0 && settings.sinusYDuration != 0,
                       "The flying cubes' sway periods must not be 0");
    constexpr float twoPi = 2.0f * plat::floatPi;
    // Each call adds a sixtieth of a second's turn, whatever the frame number, so the rates hold
    // at 60 calls a second.
    for (std::size_t axis = 0; axis < 3; ++axis)
        rotation[axis] += tz::asRadians(rotationRate[axis] / 60.0f);

    const std::int64_t n = frameNumber;
    const float c = scene.cubesDistance;
    // The modulo is taken on integers, so large frame numbers lose no float precision. A whole
    // wind factor shifts the grid by whole world lengths in 3600 frames, so the restart of t
    // causes no jump.
    const float t = static_cast<float>(n % 3600) / 3600.0f;
    const float phaseX = static_cast<float>(n % settings.sinusXDuration) /
                         static_cast<float>(settings.sinusXDuration);
    const float phaseY = static_cast<float>(n % settings.sinusYDuration) /
                         static_cast<float>(settings.sinusYDuration);
    // The remainder lies between minus and plus half the world, which centres the grid on the
    // origin: with 5 columns, column 3 stands at 3 - 5 = -2 distances.
    const float x = std::remainder(
        c * static_cast<float>(coordinate.x) +
            scene.visibleSize.width * settings.sinusXFactor * std::sin(twoPi * phaseX) +
            scene.worldSize.width * t * static_cast<float>(settings.windXFactor),
        scene.worldSize.width);
    // Subtracting 1 from the cosine makes the vertical sway start at 0, as the sine does for x.
    const float y = std::remainder(
        c * static_cast<float>(coordinate.y) +
            scene.visibleSize.height * settings.sinusYFactor * (std::cos(twoPi * phaseY) - 1.0f) +
            scene.worldSize.height * t * static_cast<float>(settings.windYFactor),
        scene.worldSize.height);

    // Wrapping moves a cube by nearly a whole world length, which is more than half the visible
    // one. This must compare with the old position before it is overwritten.
    const bool wrapped = std::fabs(x - position.x) > scene.visibleSize.width / 2 ||
                         std::fabs(y - position.y) > scene.visibleSize.height / 2;
    position = {x, y, -scene.cubeHeidth / 2};
    if (wrapped)
        varyables.setAllEmojiNumbers(transmitter.transmitOne().second);
}

plat::simd_float4x4 CubeInstance::calculateModelMatrix() const {
    plat::simd_float4x4 m;
    translate(m, position);
    rotate(m, rotation.z, {0, 0, 1});
    rotate(m, rotation.y, {0, 1, 0});
    rotate(m, rotation.x, {1, 0, 0});
    // The scale is applied to a vertex first and the translation last, so the cube turns about its
    // own centre.
    return m * plat::simd_float4x4::diagonal({scale.x, scale.y, scale.z, 1});
}

plat::simd_float3 drawRotationRates(const std::array<std::int32_t, 3>& rotationRate) {
    plat::simd_float3 rates{0, 0, 0};
    for (std::size_t axis = 0; axis < 3; ++axis)
        rates[axis] = degreesPerSecond(rotationRate[axis]);
    return rates;
}

std::vector<CubeInstance> makeCubeInstances(const FlyingCubesScene& scene,
                                            const FlyingCubesCanvasViewSettings& settings,
                                            Transmitter& transmitter,
                                            const plat::simd_float3& sharedRotationRates) {
    const auto columns = scene.matrixSize.width;
    const auto rows = scene.matrixSize.height;
    const bool everyCell = columns * rows < 36;
    const auto fill = static_cast<std::int64_t>(settings.fillPercentage);
    std::vector<CubeInstance> cubes;
    cubes.reserve(static_cast<std::size_t>(columns * rows));
    for (std::int64_t row = 0; row < rows; ++row) {
        for (std::int64_t column = 0; column < columns; ++column) {
            // The draw is 0 to 99, so a fill of 100 keeps every cell and 0 keeps none. A 7 by 5
            // grid has 35 cells and skips the draw.
            if (!everyCell && plat::randomInClosedRange<std::int64_t>(0, 99) >= fill)
                continue;
            CubeInstance cube({column, row}, scene, transmitter.transmitOne().second);
            if (settings.rotationRandomizedInitial) {
                // An axis with rate 0 keeps the angle 0, so a cube that never turns about it is
                // not left tilted.
                for (std::size_t axis = 0; axis < 3; ++axis)
                    if (settings.rotationRate[axis] != 0)
                        cube.rotation[axis] = plat::randomInRange<float>(0.0f, plat::floatPi);
            }
            // Phased cubes share one set of rates; otherwise each cube draws its own.
            cube.rotationRate = settings.rotationPhased ? sharedRotationRates
                                                        : drawRotationRates(settings.rotationRate);
            cubes.push_back(std::move(cube));
        }
    }
    return cubes;
}

} // namespace floxwyn
