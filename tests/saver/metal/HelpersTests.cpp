// Matrix transforms, projections, the unit-square orientations, circle and random points, the
// bucket helpers and the phase helpers.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Random.hpp"
#include "saver/metal/Float4x4Extensions.hpp"
#include "saver/metal/FloatSpanHelpers.hpp"
#include "saver/metal/PhaseHelpers.hpp"
#include "saver/metal/VectorExtensions.hpp"

using namespace floxwyn;
using plat::simd_float2;
using plat::simd_float3;
using plat::simd_float4;
using plat::simd_float4x4;

namespace {

// Exercises the small maths helpers by feeding them inputs whose results can be worked out by
// hand. The matrix tests build a transform, multiply column vectors by it and compare the lanes
// with expectNear, so they fix the multiplication order and the handedness as well as the numbers.
// The random helpers are checked by properties of each draw, such as radius or range. The death
// tests pin the message with which a helper stops on arguments that have no result.
constexpr float pi = 3.1415925f;

void expectNear(const simd_float4& a, const simd_float4& b, float tolerance = 1e-5f) {
    // The lanes are compared separately, so a failure names its lane and the rest are still
    // checked.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
    }
}

TEST(Matrices, TranslateChangesOnlyColumnThree) {
    simd_float4x4 m;
    // A new simd_float4x4 is the identity, so column 3 becomes the step itself and column 0 keeps
    // its unit x.
    translate(m, {1, 2, 3});
    EXPECT_EQ(m.columns[3], (simd_float4{1, 2, 3, 1}));
    EXPECT_EQ(m.columns[0], (simd_float4{1, 0, 0, 0}));
    // On a scaled matrix the step is scaled too: self × T(d).
    auto scaled = simd_float4x4::diagonal({2, 2, 2, 1});
    translate(scaled, {1, 2, 3});
    EXPECT_EQ(scaled.columns[3], (simd_float4{2, 4, 6, 1}));
}

TEST(Matrices, RotationsTurnCounterClockwiseAndOnlyTheInitialiserNormalises) {
    simd_float4x4 m;
    // A positive angle about +z takes +x to +y. Cosine and sine are rounded, hence expectNear and
    // not equality.
    rotate(m, pi / 2, {0, 0, 1});
    expectNear(m * simd_float4{1, 0, 0, 1}, {0, 1, 0, 1});
    // An axis of length 2 as given: not a rotation (lengths change).
    simd_float4x4 scaled;
    rotate(scaled, pi / 2, {0, 0, 2});
    const simd_float4 p = scaled * simd_float4{1, 0, 0, 1};
    // The start point has length 1, so a rotation would leave the difference at 0. Only the xyz
    // length is measured, because w is 1 throughout.
    EXPECT_GT(std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 1), 0.5f);
    const auto normalised = Float4x4::fromRotationAbout({0, 0, 2}, pi / 2);
    expectNear(normalised * simd_float4{1, 0, 0, 1}, {0, 1, 0, 1});
}

TEST(Matrices, ProjectionsMapTheirVolumesToDepthZeroToOne) {
    const auto ortho = Float4x4::orthogonalProjectionMatrixFrom(160, 90, 0.1f, 20000);
    // Half of 160 × 90 is (80, 45), so the near top right corner lands on (1, 1) at depth 0. Depth
    // grows along +z, from 0.1 to 20000.
    expectNear(ortho * simd_float4{80, 45, 0.1f, 1}, {1, 1, 0, 1});
    expectNear(ortho * simd_float4{-80, -45, 20000, 1}, {-1, -1, 1, 1}, 1e-4f);
    const auto perspective = Float4x4::perpectiveProjectionMatrixFrom(90, 2, 1, 100);
    for (const float z : {1.0f, 100.0f}) {
        // The depth is z / w after the projection: 0 on the near plane at 1 and 1 on the far plane
        // at 100.
        const simd_float4 clip = perspective * simd_float4{0, 0, z, 1};
        EXPECT_NEAR(clip.z / clip.w, z == 1 ? 0 : 1, 1e-5f) << z;
    }
    // Field of view 90°: at depth z, y = z reaches the top; the aspect ratio narrows x.
    const simd_float4 corner = perspective * simd_float4{20, 10, 10, 1};
    // With aspect 2 the half width at depth 10 is 2 × 10 = 20, so x = 20 is the right edge.
    EXPECT_NEAR(corner.x / corner.w, 1, 1e-5f);
    EXPECT_NEAR(corner.y / corner.w, 1, 1e-5f);
}

TEST(Matrices, TheUnitSquareOrientationsMapTheSquareOntoItself) {
    using tz::ImageRotation;
    struct Case {
        ImageRotation rotation;
        // The expected map written out as a plain function; the lambdas below capture nothing and
        // so convert to this pointer. The flipped variants mirror x first and turn afterwards:
        // flippedLeft is left(1 - x, y) = (1 - y, 1 - x).
        simd_float2 (*maps)(float, float);
    };
    const Case cases[] = {
        {ImageRotation::nune,
         [](float x, float y) {
             return simd_float2{x, y};
         }},
        {ImageRotation::left,
         [](float x, float y) {
             return simd_float2{1 - y, x};
         }},
        {ImageRotation::leftLeft,
         [](float x, float y) {
             return simd_float2{1 - x, 1 - y};
         }},
        {ImageRotation::right,
         [](float x, float y) {
             return simd_float2{y, 1 - x};
         }},
        {ImageRotation::flipped,
         [](float x, float y) {
             return simd_float2{1 - x, y};
         }},
        {ImageRotation::flippedLeft,
         [](float x, float y) {
             return simd_float2{1 - y, 1 - x};
         }},
        {ImageRotation::flippedLeftLeft,
         [](float x, float y) {
             return simd_float2{x, 1 - y};
         }},
        {ImageRotation::flippedRight,
         [](float x, float y) {
             return simd_float2{y, x};
         }},
    };
    const auto& table = Float4x4rotationOf0to1Square();
    // The eight cases below name eight different rotations, so with this size no entry of the
    // table goes unchecked.
    EXPECT_EQ(table.size(), 8u);
    for (const Case& c : cases) {
        // Three points that are not on one line fix an affine map of the plane, so two corners and
        // one inner point are enough to tell the orientations apart.
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.25f, 0.75f}}) {
            const simd_float4 p = table.at(c.rotation) * simd_float4{x, y, 0, 1};
            const simd_float2 want = c.maps(x, y);
            EXPECT_NEAR(p.x, want.x, 1e-6f) << int(c.rotation) << " (" << x << "," << y << ")";
            EXPECT_NEAR(p.y, want.y, 1e-6f) << int(c.rotation) << " (" << x << "," << y << ")";
        }
    }
}

TEST(Vectors, CirclePointsLanesAndInterpolation) {
    // The fraction runs from +y towards +x: 0 is the top and a quarter turn is (radius, 0).
    const simd_float2 quarter = Float2::circlePoint(0.25f, 1);
    EXPECT_NEAR(quarter.x, 1, 1e-6f);
    EXPECT_NEAR(quarter.y, 0, 1e-6f);
    const simd_float2 top = Float2::circlePoint(0, 2);
    EXPECT_EQ(top, (simd_float2{0, 2}));
    for (int i = 0; i < 200; ++i) {
        const simd_float2 on = Float2::circleRandomPoint(3);
        // This point lies on the circle itself, the area point below anywhere within it; the
        // tolerance allows for rounding in the radius.
        EXPECT_NEAR(std::hypot(on.x, on.y), 3, 1e-5f);
        const simd_float2 in = Float2::circleAreaRandomPoint(3);
        EXPECT_LE(std::hypot(in.x, in.y), 3 + 1e-5f);
        const simd_float3 r = Float3::random0to1();
        EXPECT_TRUE(r.x >= 0 && r.x <= 1 && r.y >= 0 && r.y <= 1 && r.z >= 0 && r.z <= 1);
    }
    simd_float3 v = makeFloat3({1, 2}, 3);
    EXPECT_EQ(v, (simd_float3{1, 2, 3}));
    // Only x and y are replaced; z keeps its 3.
    setXy(v, {5, 6});
    EXPECT_EQ(v, (simd_float3{5, 6, 3}));
    EXPECT_EQ(xy(v), (simd_float2{5, 6}));
    // The fraction comes first: a quarter of the way from 0 to 4 and from 0 to 8. These values are
    // exact in binary, so equality holds.
    EXPECT_EQ(lerp(0.25f, simd_float2{0, 0}, simd_float2{4, 8}), (simd_float2{1, 2}));
}

TEST(Vectors, SafeRangesAndRectangleBorders) {
    // Reversed bounds do not stop the program but give the middle, (3 + 1) / 2 = 2, and an empty
    // range gives its one value.
    EXPECT_EQ(Float::random_in_safe(3, 1), 2);
    EXPECT_EQ(Float::random_in_safe(2, 2), 2);
    std::size_t vertical = 0;
    for (int i = 0; i < 400; ++i) {
        const float x = Float::random_in_safe(-1, 1);
        EXPECT_TRUE(x >= -1 && x <= 1);
        const simd_float2 p = randomRectPosition({100, 10});
        // The rectangle is centred on the origin, so its sides lie at x = ±50 and y = ±5. The
        // fixed coordinate is exactly the half size, which allows ==.
        const bool onVertical = std::fabs(p.x) == 50 && std::fabs(p.y) <= 5;
        const bool onHorizontal = std::fabs(p.y) == 5 && std::fabs(p.x) <= 50;
        EXPECT_TRUE(onVertical || onHorizontal) << p.x << "," << p.y;
        // A corner satisfies both tests and is counted as vertical.
        vertical += onVertical;
    }
    // Each pair of sides half the time, however short the vertical sides are.
    EXPECT_GT(vertical, 140u);
    // The expected count is 200 with a standard deviation of 10, so the limits are six deviations
    // away. Choosing by side length would give about 400 × 20 / 220 = 36.
    EXPECT_LT(vertical, 260u);
}

TEST(Spans, BucketsAndDistributedPositions) {
    // Four buckets over 8 are 2 wide and the result is a bucket's middle: 1 for bucket 0, 7 for
    // bucket 3.
    EXPECT_EQ(bucketedFloat(8.0f, 0, 4), 1.0f);
    EXPECT_EQ(bucketedFloat(8.0, 3, 4), 7.0);
    // Three positions span -5 to 5 with both ends included, so the step is 10 / (3 - 1) = 5.
    EXPECT_EQ(distributedFloat(5.0f, 0, 3), -5.0f);
    EXPECT_EQ(distributedFloat(5.0f, 1, 3), 0.0f);
    EXPECT_EQ(distributedFloat(5.0f, 2, 3), 5.0f);
    for (int i = 0; i < 50; ++i) {
        const float b = randomBucketFloat(8.0f, 4);
        EXPECT_TRUE(b == 1 || b == 3 || b == 5 || b == 7) << b;
        const double d = randomDistributedFloat(5.0, 3);
        EXPECT_TRUE(d == -5 || d == 0 || d == 5) << d;
    }
}

TEST(SpansDeathTest, TooFewBucketsOrPositionsStop) {
    EXPECT_DEATH(bucketedFloat(8.0f, 0, 0), "fewer than one bucket");
    // One position leaves no step, since the span would be divided by 1 - 1 = 0.
    EXPECT_DEATH(distributedFloat(8.0f, 0, 1), "fewer than two positions");
    EXPECT_DEATH(randomDistributedFloat(8.0f, 1), "fewer than two positions");
}

TEST(Phases, FractionsBouncesAndWaves) {
    struct Case {
        float (*helper)(std::int64_t, std::int64_t, std::int64_t, std::int64_t);
        // With t = c + k × b and r = t mod a, a is the period and r / a the phase. For k = 10 and
        // a = 4, r = 2 and the phase is 0.5; perc_n stretches it to 2 × 0.5 - 1 = 0, and
        // perc_bounce takes the size of that.
        std::int64_t k, a, b, c;
        float expected;
    };
    const Case cases[] = {
        {perc, 10, 4, 1, 0, 0.5f},
        {perc_bounce, 10, 4, 1, 0, 0.0f},
        {perc_n, 10, 4, 1, 0, 0.0f},
        {perc_n, 0, 4, 1, 0, -1.0f},
        {perc_bounce, 0, 4, 1, 0, 1.0f},
        {perc_sin01_half, 5, 10, 1, 0, 1.0f},
        {perc_cos01_half, 0, 10, 1, 0, 1.0f},
        {perc_cos01_half, 5, 10, 1, 0, 0.5f},
        {perc_sin, 1, 4, 1, 0, 1.0f},
        {perc_cos, 2, 4, 1, 0, -1.0f},
        {perc_sin01, 3, 4, 1, 0, 0.0f},
        {perc_cos01, 0, 4, 1, 0, 1.0f},
        // c shifts and b speeds up: t = 1 + 3 × 2 = 7, r = 7 mod 4 = 3.
        {perc, 3, 4, 2, 1, 0.75f},
        // The remainder takes the sign of t.
        {perc, -1, 4, 1, 0, -0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.helper(c.k, c.a, c.b, c.c), c.expected, 1e-6f)
            << "k " << c.k << " a " << c.a << " b " << c.b << " c " << c.c;
    }
}

TEST(PhasesDeathTest, AZeroPeriodOrAnOverflowStops) {
    EXPECT_DEATH(perc(1, 0, 1, 0), "period 0");
    // 2^62 × 4 = 2^64 overflows in the product; in the next line the product is 1 and adding it to
    // the largest value overflows.
    EXPECT_DEATH(perc(std::int64_t{1} << 62, 7, 4, 0), "overflow");
    EXPECT_DEATH(perc(1, 7, 1, std::numeric_limits<std::int64_t>::max()), "overflow");
}

} // namespace
