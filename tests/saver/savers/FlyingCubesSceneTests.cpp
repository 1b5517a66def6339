// The flying cubes' world without a GPU: the grid a scene makes, the rotation rates, the
// initial angles, the per-frame motion with wind, sway and wrap, the model matrix and the
// record the vertex function reads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <ostream>
#include <set>

#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/metal/Transmitter.hpp"
#include "saver/savers/flyingcubes/FlyingCubesScene.hpp"

namespace floxwyn {
namespace {

using emojis::EmojiIdentifier;

// The braces make a vector of one element holding the scalar; parentheses would make a vector of
// that many zeros.
EmojiIdentifier eid(std::uint32_t scalar) {
    return EmojiIdentifier(std::vector<std::uint32_t>{scalar});
}

// Emoji 1, 2, 3 ... in turn.
class CountingProvider final : public EmojiProvider {
public:
    // Reads before it advances, so the first take on a new provider gives emoji 1 and leaves 2 at
    // the head of the queue.
    EmojiIdentifier nextEmojiIdentifier() override {
        const auto current = queue0EmojiIdentifier();
        advanceToNextEmoji();
        return current;
    }
    EmojiIdentifier queue0EmojiIdentifier() override {
        return eid(static_cast<std::uint32_t>(next));
    }
    void advanceToNextEmoji() override { ++next; }
    void advanceToNextSack() override { next += 100; }
    int next = 1;
};

// A transmitter that hands out a new emoji at every take: numbers 0, 1, 2 ... for emoji
// 1 ... 3000.
struct Fixture {
    // The bundle lists emoji 1 to 3000 in order, so an emoji's number is its place in that list:
    // emoji 1 has number 0. The list has to be longer than the takes of one test; the largest grid
    // filled here has 1560 cells at a fill of 10 percent.
    Fixture() {
        std::vector<EmojiIdentifier> eids;
        for (std::uint32_t i = 1; i <= 3000; ++i)
            eids.push_back(eid(i));
        bundle = std::make_shared<emojis::MtlEmojiBrandTextureBundle>(
            std::vector<std::shared_ptr<plat::MTLTexture>>{}, emojis::Brand("Test"), eids,
            std::unordered_set<EmojiIdentifier>{});
        // No set interval is given and the emoji interval is eachEmoji, so time plays no part and
        // each take moves the provider on by one.
        transmitter = std::make_shared<Transmitter>(
            std::make_shared<CountingProvider>(), bundle,
            TransmitterSettings{std::nullopt, EmojiProgressInterval::eachEmoji});
    }
    std::shared_ptr<const emojis::MtlEmojiBrandTextureBundle> bundle;
    std::shared_ptr<Transmitter> transmitter;
};

// A baseline without turning, wind or sway. Each test switches on just the motion it measures, so
// a change in position or angle can come from nothing else.
FlyingCubesCanvasViewSettings still() {
    FlyingCubesCanvasViewSettings s;
    s.rotationRate = {0, 0, 0};
    s.rotationRandomizedInitial = false;
    s.windXFactor = s.windYFactor = 0;
    s.sinusXFactor = s.sinusYFactor = 0;
    s.fillPercentage = 100;
    return s;
}

// The first three values go into the scene, the other four are what must come out. Edge and
// spacing are in world units.
struct SceneCase {
    float aspect, heidthFactor, distanceFactor;
    float edge, spacing;
    std::int64_t columns, rows;

    // GoogleTest finds this by argument-dependent lookup and prints the three inputs with a
    // failing case, instead of the raw bytes of the struct.
    friend void PrintTo(const SceneCase& c, std::ostream* os) {
        *os << c.aspect << " " << c.heidthFactor << " " << c.distanceFactor;
    }
};

class SceneTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneTest, TheGridCoversTheVisibleAreaWithACubeToSpareOnEachSide) {
    const auto& c = GetParam();
    const FlyingCubesScene scene(c.aspect, c.heidthFactor, c.distanceFactor);
    // The height seen at distance 1800 with a field of view of 45 degrees is 2 × 1800 ×
    // tan(22.5°), about 1491.17.
    const float v = 3600 * std::tan(22.5f * 3.14159265f / 180);
    EXPECT_NEAR(scene.visibleSize.height, v, 0.01);
    EXPECT_NEAR(scene.visibleSize.width, v * c.aspect, 0.01);
    EXPECT_NEAR(scene.cubeHeidth, c.edge, 0.05);
    EXPECT_NEAR(scene.cubesDistance, c.spacing, 0.05);
    // The expected counts equal the visible extent divided by the spacing, rounded up, plus 2. For
    // 16:9 with factors 1 and 2 that is 2651 / 536.82 = 4.94, so 5 + 2 = 7 columns, and 1491 /
    // 536.82 = 2.78, so 3 + 2 = 5 rows.
    EXPECT_EQ(scene.matrixSize, tz::MatrixSize(c.columns, c.rows));
    // The world is a whole number of spacings wide, so a cube that wraps from one edge to the
    // other lands on the grid again.
    EXPECT_FLOAT_EQ(scene.worldSize.width, scene.cubesDistance * static_cast<float>(c.columns));
    EXPECT_FLOAT_EQ(scene.worldSize.height, scene.cubesDistance * static_cast<float>(c.rows));
    EXPECT_EQ(scene.cameraFov, 45);
    EXPECT_EQ(scene.cameraPositionZ, -1800);
}

INSTANTIATE_TEST_SUITE_P(
    AspectsAndFactors, SceneTest,
    ::testing::Values(SceneCase{16.0f / 9, 1.0f, 2.0f, 268.41f, 536.82f, 7, 5},
                      SceneCase{16.0f / 9, 0.7f, 2.0f, 187.89f, 375.77f, 10, 6},
                      SceneCase{16.0f / 9, 2.0f, 2.0f, 536.82f, 1073.64f, 5, 4},
                      SceneCase{16.0f / 9, 0.1f, 1.7320508f, 26.84f, 46.49f, 60, 35},
                      SceneCase{4.0f / 3, 1.0f, 2.0f, 268.41f, 536.82f, 6, 5},
                      SceneCase{1.0f, 5.0f, 10.0f, 1342.05f, 13420.5f, 3, 3}));

TEST(FlyingCubesSceneDeathTest, FactorsThatMakeAnEndlessGridAndAZeroSwayPeriodStop) {
    // A zero in either factor makes the spacing 0, and no finite number of columns would cover the
    // view. Each death check runs its statement in a child process, so the test itself goes on.
    EXPECT_DEATH(FlyingCubesScene(16.0f / 9, 0.0f, 2.0f), "grid must be finite");
    EXPECT_DEATH(FlyingCubesScene(16.0f / 9, 1.0f, 0.0f), "grid must be finite");
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    CubeInstance cube({0, 0}, scene, 0);
    auto settings = still();
    // The sway factors are 0 here, yet the period is still checked: a period of 0 stops the update
    // even when the sway would move nothing.
    settings.sinusYDuration = 0;
    EXPECT_DEATH(cube.updateModel(1, settings, *f.transmitter), "sway periods must not be 0");
}

struct FillCase {
    float heidthFactor;
    float fill;
    bool everyCell;
};

// The cases give grids of 35, 60, 228 and 1560 cells. The first is asked for 10 percent and must
// still come out full, which shows that the fill percentage is ignored for a small grid.
TEST(FlyingCubesGridTest, SmallGridsAreFullAndLargerOnesFilledByChance) {
    // The seed makes the random fill repeatable. The generator is declared before the override
    // that uses it, so it is destroyed after it.
    plat::SeededRandomNumberGenerator generator(7);
    plat::ScopedRandomOverride seeded(generator);
    for (const auto& c : {FillCase{1.0f, 10, true}, FillCase{0.7f, 100, true},
                          FillCase{0.3f, 50, false}, FillCase{0.1f, 10, false}}) {
        // A new fixture for each case starts the emoji numbers at 0 again, which the comparison
        // with the cube's index below depends on.
        Fixture f;
        const FlyingCubesScene scene(16.0f / 9, c.heidthFactor, 2.0f);
        const auto cells =
            static_cast<std::size_t>(scene.matrixSize.width * scene.matrixSize.height);
        auto settings = still();
        settings.fillPercentage = c.fill;
        const auto cubes = makeCubeInstances(scene, settings, *f.transmitter, {0, 0, 0});
        if (c.everyCell) {
            ASSERT_EQ(cubes.size(), cells) << c.heidthFactor << " " << c.fill;
        } else {
            ASSERT_GT(cells, 200u);
            const double share = static_cast<double>(cubes.size()) / static_cast<double>(cells);
            // With 228 cells at 50 percent the standard deviation of the share is about 0.033, so
            // a tolerance of 0.07 is roughly two deviations; the fixed seed keeps the result from
            // varying between runs.
            EXPECT_NEAR(share, c.fill / 100, 0.07) << c.heidthFactor;
        }
        // Row by row; each cube with its own emoji on all six faces.
        for (std::size_t i = 1; i < cubes.size(); ++i) {
            const auto& a = cubes[i - 1].coordinate;
            const auto& b = cubes[i].coordinate;
            // The strict comparison also rejects two cubes in the same cell.
            EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x));
        }
        for (std::size_t i = 0; i < cubes.size(); ++i) {
            const auto& v = cubes[i].varyables;
            // The number equals the index even where cells stay empty, so an emoji may be taken
            // only for a cell that gets a cube.
            EXPECT_EQ(v.emojiNumberA, static_cast<std::int16_t>(i));
            EXPECT_TRUE(v.emojiNumberB == v.emojiNumberA && v.emojiNumberC == v.emojiNumberA &&
                        v.emojiNumberD == v.emojiNumberA && v.emojiNumberE == v.emojiNumberA &&
                        v.emojiNumberF == v.emojiNumberA);
            EXPECT_EQ(cubes[i].scale,
                      (plat::simd_float3{scene.cubeHeidth, scene.cubeHeidth, scene.cubeHeidth}));
            // The position stays at zero until the first updateModel, whatever the cell.
            EXPECT_EQ(cubes[i].position, (plat::simd_float3{0, 0, 0}));
        }
    }
}

TEST(FlyingCubesGridTest, RotationRatesOfTenLieBetween64Point8And72AndZeroNeverTurns) {
    plat::SeededRandomNumberGenerator generator(11);
    plat::ScopedRandomOverride seeded(generator);
    float low = 1000, high = 0;
    for (int i = 0; i < 2000; ++i) {
        // The bounds fit a rate of 7.2 degrees per second for each step of the setting, scaled by
        // a random share from 0.9 to 1: 10 × 7.2 = 72 at the top and 0.9 × 72 = 64.8 at the
        // bottom.
        const auto rates = drawRotationRates({10, 0, 1});
        low = std::min(low, rates.x);
        high = std::max(high, rates.x);
        ASSERT_EQ(rates.y, 0);
        ASSERT_GE(rates.z, 0);
        ASSERT_LE(rates.z, 7.2f);
    }
    EXPECT_GE(low, 64.8f);
    EXPECT_LE(high, 72.0f);
    // Staying inside the bounds would also hold for a constant. These two checks require draws
    // within 0.4 of both ends, so the whole range must be in use.
    EXPECT_LT(low, 65.2f);
    EXPECT_GT(high, 71.6f);
}

TEST(FlyingCubesGridTest, PhasedCubesShareTheRatesAndInitialAnglesOnlyTurnAxesWithARate) {
    plat::SeededRandomNumberGenerator generator(5);
    plat::ScopedRandomOverride seeded(generator);
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    auto settings = still();
    settings.rotationRate = {10, 0, 3};
    settings.rotationRandomizedInitial = true;
    settings.rotationPhased = true;
    // Passed in as the drawn rates. The zero about y matches the zero in the settings, and 70 and
    // 20 are values that settings of 10 and 3 could have given.
    const plat::simd_float3 shared{70, 0, 20};
    auto cubes = makeCubeInstances(scene, settings, *f.transmitter, shared);
    std::set<float> xAngles;
    for (const auto& cube : cubes) {
        EXPECT_EQ(cube.rotationRate, shared);
        EXPECT_EQ(cube.rotation.y, 0) << "no rate about y, no initial angle";
        EXPECT_GE(cube.rotation.x, 0);
        // Initial angles are in radians and span half a turn, from 0 up to but not including pi.
        EXPECT_LT(cube.rotation.x, plat::floatPi);
        EXPECT_LT(cube.rotation.z, plat::floatPi);
        xAngles.insert(cube.rotation.x);
    }
    EXPECT_GT(xAngles.size(), cubes.size() / 2) << "angles are drawn per cube";

    settings.rotationPhased = false;
    settings.rotationRandomizedInitial = false;
    // The same shared rates are passed again, but with phasing off they must have no effect and
    // each cube draws its own from the settings.
    cubes = makeCubeInstances(scene, settings, *f.transmitter, shared);
    std::set<float> rates;
    for (const auto& cube : cubes) {
        EXPECT_EQ(cube.rotation, (plat::simd_float3{0, 0, 0}));
        EXPECT_EQ(cube.rotationRate.y, 0);
        rates.insert(cube.rotationRate.x);
    }
    EXPECT_GT(rates.size(), 1u) << "unphased cubes draw rates of their own";
}

TEST(FlyingCubesMotionTest, TheWindMovesTheGridByWholeWorldSizesPerMinuteWrappedAroundZero) {
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    auto settings = still();
    settings.windXFactor = 3;
    settings.windYFactor = -1;
    CubeInstance cube({2, 1}, scene, 0);
    const float c = scene.cubesDistance;
    const auto [ww, wh] = std::pair{scene.worldSize.width, scene.worldSize.height};
    // 3600 frames make one minute. Frames 3599, 3600 and 4000 test the restart of the minute:
    // frame 4000 must give the same position as frame 400.
    for (const std::int64_t n : {0, 1, 600, 1799, 3599, 3600, 4000}) {
        cube.updateModel(n, settings, *f.transmitter);
        const float t = static_cast<float>(n % 3600) / 3600;
        // The remainder is rounded to nearest, so it lies between minus and plus half the world.
        // At frame 600, t is 1/6 and x is 1073.6 + 3757.7 × 0.5 = 2952.5, which wraps to -805.2.
        const float x = std::remainder(c * 2 + ww * t * 3, ww);
        const float y = std::remainder(c * 1 - wh * t, wh);
        EXPECT_NEAR(cube.position.x, x, 0.01) << n;
        EXPECT_NEAR(cube.position.y, y, 0.01) << n;
        // Half an edge back from zero puts one face of an unturned cube in the plane z = 0.
        EXPECT_EQ(cube.position.z, -scene.cubeHeidth / 2);
        EXPECT_LE(std::fabs(cube.position.x), ww / 2 + 0.01f);
        EXPECT_LE(std::fabs(cube.position.y), wh / 2 + 0.01f);
    }
}

TEST(FlyingCubesMotionTest, TheSwayFollowsSineAcrossAndCosineMinusOneUpwards) {
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    auto settings = still();
    settings.sinusXFactor = 0.5f;
    settings.sinusXDuration = 1800;
    settings.sinusYFactor = 0.3f;
    settings.sinusYDuration = 1200;
    CubeInstance cube({0, 0}, scene, 0);
    const auto [vw, vh] = std::pair{scene.visibleSize.width, scene.visibleSize.height};
    const auto ww = scene.worldSize.width, wh = scene.worldSize.height;
    // At frame 450 the sine is 1 and x is 2651 × 0.5 = 1325.5; frame 2250 is the same point one
    // period later. At frame 600 the cosine is -1 and y is 1491 × 0.3 × -2 = -894.7. Subtracting 1
    // from the cosine makes the sway start from no offset.
    for (const std::int64_t n : {0, 450, 900, 300, 600, 2250}) {
        cube.updateModel(n, settings, *f.transmitter);
        const float twoPi = 2 * plat::floatPi;
        EXPECT_NEAR(cube.position.x,
                    std::remainder(vw * 0.5f * std::sin(twoPi * (n % 1800) / 1800.0f), ww), 0.05)
            << n;
        EXPECT_NEAR(cube.position.y,
                    std::remainder(vh * 0.3f * (std::cos(twoPi * (n % 1200) / 1200.0f) - 1), wh),
                    0.05)
            << n;
    }
}

TEST(FlyingCubesMotionTest, AWrapAndTheFirstUpdateFarFromTheOriginTakeANewEmoji) {
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    auto settings = still();
    // Cell (0, 0) starts at the origin and keeps its emoji; cell (3, 0) lies 3 × 536.8 = 1610
    // across, beyond half the visible width (1325), and takes one at once.
    CubeInstance nearCube({0, 0}, scene, 7);
    CubeInstance farCube({3, 0}, scene, 7);
    nearCube.updateModel(0, settings, *f.transmitter);
    farCube.updateModel(0, settings, *f.transmitter);
    EXPECT_EQ(nearCube.varyables.emojiNumberA, 7);
    // Number 0 is the transmitter's first, so the near cube, updated before this one, has taken
    // nothing.
    EXPECT_EQ(farCube.varyables.emojiNumberA, 0);
    EXPECT_EQ(farCube.varyables.emojiNumberF, 0);

    // In a wind of one world width a minute, cell (0, 0) moves 0.27 units a frame and wraps
    // once, when it passes half the world width (3758 / 2 = 1879) at frame 1800.
    settings.windXFactor = 1;
    std::vector<std::int64_t> wraps;
    std::int16_t number = nearCube.varyables.emojiNumberA;
    for (std::int64_t n = 1; n < 3600; ++n) {
        nearCube.updateModel(n, settings, *f.transmitter);
        // A changed number stands for a wrap, because the transmitter does not repeat the numbers
        // it has given out.
        if (nearCube.varyables.emojiNumberA != number) {
            wraps.push_back(n);
            number = nearCube.varyables.emojiNumberA;
        }
    }
    ASSERT_EQ(wraps.size(), 1u);
    // At frame 1800 the cube is exactly half a world away, where float rounding decides on which
    // side it falls, hence one frame of tolerance.
    EXPECT_NEAR(static_cast<double>(wraps[0]), 1800, 1);
}

TEST(FlyingCubesMotionTest, EachFrameTurnsByTheRateInDegreesPerSecondOverSixty) {
    Fixture f;
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    CubeInstance cube({0, 0}, scene, 0);
    // Set on the cube itself, because the settings from still() have a rate of 0; the cube must
    // turn by its own rate. 60 degrees per second is 1 degree a frame, and frame 0 counts as a
    // turn too.
    cube.rotationRate = {60, 0, 120};
    for (std::int64_t n = 0; n < 90; ++n)
        cube.updateModel(n, still(), *f.transmitter);
    // 90 frames: 90 and 180 degrees.
    EXPECT_NEAR(cube.rotation.x, plat::floatPi / 2, 1e-4);
    EXPECT_EQ(cube.rotation.y, 0);
    EXPECT_NEAR(cube.rotation.z, plat::floatPi, 1e-4);
}

TEST(FlyingCubesModelTest, TheModelMatrixIsTranslationTimesZYXRotationsTimesScale) {
    const FlyingCubesScene scene(16.0f / 9, 1.0f, 2.0f);
    CubeInstance cube({0, 0}, scene, 0);
    // The three parts are set by hand, so the matrix is tested without going through updateModel.
    cube.position = {100, -50, -134};
    cube.rotation = {0.3f, -1.1f, 2.0f};
    cube.scale = {10, 20, 30};
    const auto m = cube.calculateModelMatrix();

    plat::simd_float4x4 t;
    // Matrices are indexed by column first, so the translation is the fourth column.
    t[3] = {100, -50, -134, 1};
    const auto expected = t * Float4x4::fromRotationAbout({0, 0, 1}, 2.0f) *
                          Float4x4::fromRotationAbout({0, 1, 0}, -1.1f) *
                          Float4x4::fromRotationAbout({1, 0, 0}, 0.3f) *
                          plat::simd_float4x4::diagonal({10, 20, 30, 1});
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t r = 0; r < 4; ++r)
            EXPECT_NEAR(m[c][r], expected[c][r], 1e-3) << c << "," << r;
    // The unit cube's corner (0.5, 0.5, 0.5) lands where the three steps put it.
    const auto corner = m * plat::simd_float4{0.5f, 0.5f, 0.5f, 1};
    // The vector is the corner after scaling, 0.5 × 10, 20 and 30. The brackets then apply x, y
    // and z rotation and last the translation, so a wrong order shows up as a wrong point.
    const auto byHand =
        t * (Float4x4::fromRotationAbout({0, 0, 1}, 2.0f) *
             (Float4x4::fromRotationAbout({0, 1, 0}, -1.1f) *
              (Float4x4::fromRotationAbout({1, 0, 0}, 0.3f) * plat::simd_float4{5, 10, 15, 1})));
    EXPECT_NEAR(corner.x, byHand.x, 1e-3);
    EXPECT_NEAR(corner.y, byHand.y, 1e-3);
    EXPECT_NEAR(corner.z, byHand.z, 1e-3);
}

TEST(FlyingCubesModelTest, TheRecordIsAMatrixAndSixNumbersAtAStrideOf80) {
    // A matrix of 64 bytes and six 16-bit numbers make 76 bytes, which the matrix's 16-byte
    // alignment rounds up to 80. Moving a field would make the vertex function read the wrong
    // bytes, so the layout is checked at compile time.
    static_assert(sizeof(FlyingCubesInstanceVaryables) == 80);
    static_assert(offsetof(FlyingCubesInstanceVaryables, localWorldMatrix) == 0);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberA) == 64);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberB) == 66);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberC) == 68);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberD) == 70);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberE) == 72);
    static_assert(offsetof(FlyingCubesInstanceVaryables, emojiNumberF) == 74);
    FlyingCubesInstanceVaryables v;
    // 32767 is the largest value a signed 16-bit number holds.
    v.setAllEmojiNumbers(32767);
    EXPECT_EQ(v.emojiNumberC, 32767);
    EXPECT_EQ(v.localWorldMatrix, plat::matrix_identity_float4x4);
}

} // namespace
} // namespace floxwyn
