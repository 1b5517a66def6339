// Separator boxes and progress bars: natural sizes and the filled share of the bar.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/appkit/NSBox.hpp"
#include "platform/appkit/NSProgressIndicator.hpp"

namespace plat {
namespace {

TEST(NSBox, ASeparatorIsOnePointAcrossItsLongerSide) {
    NSBox box(CGRect(0, 0, 200, 5));
    EXPECT_EQ(box.intrinsicContentSize().height, NSView::noIntrinsicMetric);
    box.setBoxType(NSBoxType::separator);
    EXPECT_EQ(box.intrinsicContentSize().width, NSView::noIntrinsicMetric);
    EXPECT_EQ(box.intrinsicContentSize().height, 1);
    NSBox vertical(CGRect(0, 0, 5, 200));
    vertical.setBoxType(NSBoxType::separator);
    EXPECT_EQ(vertical.intrinsicContentSize().width, 1);
    EXPECT_EQ(vertical.intrinsicContentSize().height, NSView::noIntrinsicMetric);
}

// The share is (value - min) / (max - min), held between 0 and 1: for 50 to 150, a value of 100
// gives 50 / 100 = 0.5. An empty range would divide by zero and NaN has no place in the range, so
// both count as nothing filled.
TEST(NSProgressIndicator, TheFilledShareIsTheClampedValueInTheRange) {
    struct Case {
        double min, max, value;
        bool indeterminate;
        double expected;
    } cases[] = {
        {0, 100, 0, false, 0},
        {0, 100, 25, false, 0.25},
        {0, 100, 100, false, 1},
        {0, 100, 150, false, 1},
        {0, 100, -5, false, 0},
        {50, 150, 100, false, 0.5},
        {0, 100, 40, true, 0},                                        // indeterminate
        {10, 10, 10, false, 0},                                       // empty range
        {0, 100, std::numeric_limits<double>::quiet_NaN(), false, 0}, // no value
    };
    for (const auto& c : cases) {
        NSProgressIndicator bar;
        // Set in each case because a new bar starts out indeterminate, which would make every
        // share 0.
        bar.setIndeterminate(c.indeterminate);
        bar.setMinValue(c.min);
        bar.setMaxValue(c.max);
        bar.setDoubleValue(c.value);
        EXPECT_DOUBLE_EQ(bar.filledFraction(), c.expected)
            << c.min << " " << c.max << " " << c.value;
    }
    NSProgressIndicator bar;
    EXPECT_TRUE(bar.isIndeterminate());
    EXPECT_EQ(bar.intrinsicContentSize().height, 20);
}

} // namespace
} // namespace plat
