// The grid animator base: what its default operations do to the grid, and its abstract step.

#include <gtest/gtest.h>

#include "saver/savers/grid/MatrixAnimator.hpp"
#include "tolvane/values/TransformationMatrix.hpp"

namespace floxwyn {
namespace {

// The grid starts with one emoji and a horizontal flip, so a setup that cleared cells, or that
// left the transform alone, would fail here.
TEST(MatrixAnimator, TheBaseSetupOnlyResetsTheTransformAndCannotChangeBags) {
    MatrixAnimator animator(emojis::EmojiManagers{}, SaverTiming(30, 2));
    EXPECT_FALSE(animator.canAdvanceToNextBag());
    EXPECT_EQ(animator.timing, SaverTiming(30, 2));
    MatrixAnimator::EmojiMatrix grid(3, 2, std::nullopt);
    grid.set({2, 1}, emojis::EmojiIdentifier({0x1F600}));
    grid.setTransform(tz::TransformationMatrix::makeDirection(
        tz::TransformationMatrix::Direction::flipHorizontal, grid.originalSize()));
    // This copy serves both later comparisons: the emoji at column 2, row 1 must outlast setup,
    // and also nextUp and advanceToNextBag, which do nothing to the cells in the base class.
    const auto before = grid.array();
    animator.setup(grid);
    EXPECT_EQ(grid.transform(), tz::TransformationMatrix::identity);
    EXPECT_EQ(grid.array(), before);
    animator.nextUp(grid, 5);
    animator.advanceToNextBag();
    EXPECT_EQ(grid.array(), before);
}

// EXPECT_DEATH runs the step in a child process and matches its error output, so the abort does
// not end the test run.
TEST(MatrixAnimatorDeathTest, TheBaseStepIsAbstract) {
    MatrixAnimator animator(emojis::EmojiManagers{}, SaverTiming::sixtyFps);
    MatrixAnimator::EmojiMatrix grid(1, 1, std::nullopt);
    EXPECT_DEATH(animator.animateStep(grid, 0), "abstract method");
}

} // namespace
} // namespace floxwyn
