#include "platform/runtime/Fatal.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(FatalDeathTest, FatalErrorWritesItsMessageAndLocation) {
    EXPECT_DEATH(plat::fatalError("Cannot find ei for 1F600"),
                 "FatalTests.cpp:[0-9]+: Fatal error: Cannot find ei for 1F600");
}

TEST(FatalDeathTest, PreconditionStopsOnlyWhenFalse) {
    plat::precondition(true, "never shown");
    EXPECT_DEATH(plat::precondition(false, "index out of range"),
                 "Precondition failed: index out of range");
}

TEST(FatalDeathTest, CheckedArithmeticStopsOnOverflow) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(plat::checkedAdd<std::int64_t>(max - 1, 1), max);
    EXPECT_EQ(plat::checkedMultiply<std::int64_t>(-3, 4), -12);
    EXPECT_DEATH(plat::checkedAdd<std::int64_t>(max, 1), "overflow in addition");
    EXPECT_DEATH(plat::checkedSubtract<std::int64_t>(min, 1), "overflow in subtraction");
    EXPECT_DEATH(plat::checkedMultiply<std::int64_t>(max / 2 + 1, 2), "overflow in multiplication");
    EXPECT_DEATH(plat::checkedNegate<std::int64_t>(min), "overflow");
    EXPECT_DEATH(plat::checkedDivide<std::int64_t>(min, -1), "overflow in division");
    EXPECT_DEATH(plat::checkedDivide<std::int64_t>(1, 0), "division by zero");
    EXPECT_DEATH(plat::checkedAdd<std::uint8_t>(200, 56), "overflow");
}

} // namespace
