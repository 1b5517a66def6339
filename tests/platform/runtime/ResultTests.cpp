/*
 * Checks a result type that holds either a value or an error, and the conversion of C++ orderings
 * to a three-way enum. Reading a failed result with get() throws the stored error, while map and
 * mapError each change one side and pass the other through.
 */
#include "platform/runtime/ComparisonResult.hpp"
#include "platform/runtime/Result.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using IntResult = plat::Result<int, std::runtime_error>;

TEST(ResultTest, SuccessAndFailure) {
    const auto ok = IntResult::success(4);
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.get(), 4);
    const auto bad = IntResult::failure(std::runtime_error("boom"));
    EXPECT_FALSE(bad.isSuccess());
    // The inner catch checks the message and then throws again, because EXPECT_THROW must still
    // see the exception leave the block.
    EXPECT_THROW(
        {
            try {
                (void)bad.get();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "boom");
                throw;
            }
        },
        std::runtime_error);
}

TEST(ResultTest, MapAndMapError) {
    // map may change the value type, here from int to string.
    const auto doubled = IntResult::success(4).map([](int v) { return std::to_string(v * 2); });
    EXPECT_EQ(doubled.get(), "8");
    const auto failed = IntResult::failure(std::runtime_error("x")).map([](int v) { return v; });
    EXPECT_TRUE(failed.isFailure());
    const auto relabelled =
        IntResult::failure(std::runtime_error("x")).mapError([](const std::runtime_error& e) {
            return std::string("wrapped ") + e.what();
        });
    EXPECT_EQ(relabelled.error(), "wrapped x");
    // The error type becomes int here, yet the value 1 is carried over untouched.
    EXPECT_EQ(IntResult::success(1).mapError([](const auto&) { return 0; }).get(), 1);
}

TEST(ResultTest, ExceptionPointerIsRethrownAsItself) {
    using Any = plat::Result<int, std::exception_ptr>;
    // For a stored exception_ptr, get() must rethrow the exception it points to, not throw the
    // pointer.
    const auto bad = Any::failure(std::make_exception_ptr(std::out_of_range("r")));
    EXPECT_THROW((void)bad.get(), std::out_of_range);
}

TEST(ComparisonResultTest, RawValues) {
    EXPECT_EQ(static_cast<int>(plat::ComparisonResult::orderedAscending), -1);
    EXPECT_EQ(static_cast<int>(plat::NSComparisonResult::orderedSame), 0);
    EXPECT_EQ(static_cast<int>(plat::ComparisonResult::orderedDescending), 1);
    EXPECT_EQ(plat::comparisonResult(1 <=> 2), plat::ComparisonResult::orderedAscending);
    EXPECT_EQ(plat::comparisonResult(2 <=> 2), plat::ComparisonResult::orderedSame);
}

} // namespace
