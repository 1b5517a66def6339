// The shared pieces of the bitmap scripts' pipes: gaps when every weight is 0 or no row is free,
// and columns for pictures narrower, as wide as and wider than the grid.

#include <gtest/gtest.h>

#include "platform/runtime/Random.hpp"
#include "saver/savers/words/RenderScriptPipe.hpp"

namespace floxwyn {
namespace {

// Every bounded draw is its lowest value (a word of 0 would be rejected for ever).
class LowestGenerator final : public plat::RandomNumberGenerator {
public:
    std::uint64_t next() override { return 1; }
};

TEST(RenderScriptPipe, GapsAreZeroWithoutWeightOrWithoutFreeRows) {
    LowestGenerator lowest;
    {
        plat::ScopedRandomOverride random(lowest);
        EXPECT_EQ(renderScriptPipe::gaps(3, 20), (std::vector<std::int64_t>{0, 0, 0, 0}));
    }
    for (const std::int64_t free : {0, -4}) {
        const auto gaps = renderScriptPipe::gaps(2, free);
        EXPECT_EQ(gaps, (std::vector<std::int64_t>{0, 0, 0})) << free;
    }
    // Weights share the free rows, each cut toward zero.
    for (int i = 0; i < 100; ++i) {
        const auto gaps = renderScriptPipe::gaps(2, 11);
        ASSERT_EQ(gaps.size(), 3u);
        EXPECT_LE(gaps[0] + gaps[1] + gaps[2], 11);
        EXPECT_GE(gaps[0] + gaps[1] + gaps[2], 11 - 2);
    }
}

TEST(RenderScriptPipe, ColumnsStayInsideTheGridOrShowACutOfAWiderPicture) {
    for (int i = 0; i < 200; ++i) {
        const auto narrow = renderScriptPipe::columnOffset(10, 4);
        EXPECT_TRUE(narrow >= 0 && narrow <= 6) << narrow;
        EXPECT_EQ(renderScriptPipe::columnOffset(10, 10), 0);
        const auto wide = renderScriptPipe::columnOffset(10, 13);
        EXPECT_TRUE(wide >= -3 && wide <= 0) << wide;
    }
    EXPECT_EQ(renderScriptPipe::pixelsPerVuelta(5, 6), 1);
    EXPECT_EQ(renderScriptPipe::pixelsPerVuelta(0, 12), 1);
    EXPECT_EQ(renderScriptPipe::pixelsPerVuelta(60, 6), 10);
}

} // namespace
} // namespace floxwyn
