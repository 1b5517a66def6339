// The vector library: GPU layouts, column-major products and the lane-wise arithmetic.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/simd/simd.hpp"

using namespace plat;

namespace {

TEST(Simd, LayoutsAreTheGpus) {
    static_assert(offsetof(simd_float4x4, columns) == 0);
    // A float3 is followed by the next field at byte 16, as in a std430 struct.
    struct Record {
        simd_float3 a;
        float b;
    };
    static_assert(offsetof(Record, b) == 16);
    // Each inner brace fills one column, so 5 is the top of column 1. Copied out in memory order
    // it must land in floats[4], and a row-major layout would put 2 there instead.
    const simd_float4x4 m{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    float floats[16];
    std::memcpy(floats, &m, sizeof floats);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(floats[i], float(i + 1)) << "column-major element " << i;
    }
}

TEST(Simd, ColumnThreeTranslatesAndTheRightFactorAppliesFirst) {
    const simd_float4x4 translate{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    // The uneven factors keep the two orders apart: on x, scaling first gives 1 * 2 + 10 = 12,
    // translating first gives (1 + 10) * 2 = 22. Small whole numbers are exact in float, which
    // lets the products be compared with ==.
    const auto scale = simd_float4x4::diagonal({2, 3, 4, 1});
    const simd_float4 ones{1, 1, 1, 1};
    EXPECT_EQ(translate * ones, (simd_float4{11, 21, 31, 1}));
    // Scale, then translate.
    EXPECT_EQ((translate * scale) * ones, (simd_float4{12, 23, 34, 1}));
    // Translate, then scale.
    EXPECT_EQ((scale * translate) * ones, (simd_float4{22, 63, 124, 1}));
    EXPECT_EQ(matrix_identity_float4x4 * scale, scale);
    EXPECT_EQ(simd_transpose(simd_transpose(translate)), translate);
    // Written by rows, the offsets sit at the end of each row, and they must end up together in
    // column 3.
    const auto fromRows =
        simd_float4x4::fromRows({1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1});
    EXPECT_EQ(fromRows, translate);
}

TEST(Simd, LanewiseArithmeticAndLengths) {
    EXPECT_EQ((simd_float2{1, 2} + simd_float2{3, 4}), (simd_float2{4, 6}));
    EXPECT_EQ((simd_float3{1, 2, 3} * 2.0f), (simd_float3{2, 4, 6}));
    EXPECT_EQ((2.0f * simd_float4{1, 2, 3, 4}), (simd_float4{2, 4, 6, 8}));
    EXPECT_EQ((simd_float3{4, 6, 8} / simd_float3{2, 3, 4}), (simd_float3{2, 2, 2}));
    EXPECT_EQ((-simd_float2{1, -2}), (simd_float2{-1, 2}));
    simd_float3 v{1, 1, 1};
    v += simd_float3{1, 2, 3};
    EXPECT_EQ(v, (simd_float3{2, 3, 4}));
    EXPECT_FLOAT_EQ(simd_length(simd_float3{3, 4, 0}), 5.0f);
    const auto n = simd_normalize(simd_float3{0, 0, 2});
    EXPECT_FLOAT_EQ(n.z, 1.0f);
    // The order of the operands matters: y cross x would give (0, 0, -1).
    EXPECT_EQ(simd_cross(simd_float3{1, 0, 0}, simd_float3{0, 1, 0}), (simd_float3{0, 0, 1}));
    float s = 0;
    // Starts away from the expected 1, so the check fails if the call leaves it unwritten.
    float c = 0;
    simd_sincos(0, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
}

} // namespace
