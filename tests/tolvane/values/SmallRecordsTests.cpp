/*
 * Exercises three small value types: a success-or-failure result, a pixel with an alpha channel,
 * and an image aspect ratio. The result tests read one object through its optionals, tuple, texts,
 * callbacks and trapping accessors, so that a disagreement between those views shows up. The
 * aspect ratio tests build values from a size or from a bare ratio, then compare and hash them by
 * the ratio alone. Zero and negative inputs have expected answers too.
 */
#include "tolvane/values/Pesult.hpp"
#include "tolvane/values/Pixel.hpp"
#include "tolvane/values/TzImageAspectRatio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using tz::TzImageAspect;
using tz::TzImageAspectRatio;

namespace {

// The fixed text matters: the failure tests look for it in the debug description and in the
// message of the trapping accessor.
struct Broken : std::exception {
    const char* what() const noexcept override { return "broken"; }
};

using Result = tz::Pesult<std::int64_t, Broken>;

} // namespace

TEST(Pesult, Success) {
    const Result result = Result::success(5);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.isFailure());
    EXPECT_EQ(result.value(), 5);
    EXPECT_FALSE(result.error());
    const auto [value, error] = result.tuple();
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(error);
    EXPECT_EQ(result.description(), "SUCCESS");
    EXPECT_EQ(result.debugDescription(), "SUCCESS: 5");
    EXPECT_EQ(result.valueValue(), 5);
    int successes = 0, failures = 0;
    // Adding the value instead of counting calls lets one total of 5 show both that the callback
    // ran once and that it received 5.
    result.onSuccess([&](const std::int64_t& v) { successes += static_cast<int>(v); },
                     [&](std::exception_ptr) { ++failures; });
    EXPECT_EQ(successes, 5);
    EXPECT_EQ(failures, 0);
    // Asking for the wrong case ends the process, and the message carries the held value. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(result.errorValue(), "success\\(5\\)");
}

TEST(Pesult, Failure) {
    const Result result = Result::failure(Broken());
    EXPECT_TRUE(result.isFailure());
    EXPECT_FALSE(result.value());
    ASSERT_TRUE(result.error());
    // The error is held as an exception pointer, so its type can only be checked by rethrowing it.
    EXPECT_THROW(std::rethrow_exception(*result.error()), Broken);
    EXPECT_EQ(result.description(), "FAILURE");
    EXPECT_EQ(result.debugDescription(), "FAILURE: broken");
    int successes = 0, failures = 0;
    result.onSuccess([&](const std::int64_t&) { ++successes; },
                     [&](std::exception_ptr e) {
                         ++failures;
                         EXPECT_THROW(std::rethrow_exception(e), Broken);
                     });
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_STREQ(result.errorValue().what(), "broken");
    EXPECT_DEATH(result.valueValue(), "failure\\(broken\\)");
    const auto anyError = tz::Pesult<std::string, tz::AnyTzError>::failure(tz::AnyTzError());
    EXPECT_EQ(anyError.debugDescription(), "FAILURE: AnyTzError()");
}

TEST(Pixel, OpaqueByDefault) {
    const tz::Pixel pixel(10, 20, 30);
    EXPECT_EQ(pixel.a, 255);
    EXPECT_EQ(pixel, tz::Pixel(10, 20, 30, 255));
    tz::Pixel changed(1, 2, 3, 4);
    changed.g = 9;
    EXPECT_EQ(changed, tz::Pixel(1, 9, 3, 4));
}

TEST(TzImageAspectRatio, AspectsAndDescriptions) {
    const auto hd = TzImageAspectRatio::fromSize({1920, 1080});
    EXPECT_DOUBLE_EQ(hd.value(), 1920.0 / 1080.0);
    EXPECT_EQ(hd.aspect(), TzImageAspect::horizontal);
    EXPECT_EQ(hd.description(), "TzImageAspectRatio(1.778, horizontal)");
    // The ratio of {0, 0} is NaN and that of {1, 0} is infinite; both count as horizontal, so only
    // a ratio of exactly 1 or below 1 gives another aspect.
    const std::pair<plat::CGSize, TzImageAspect> cases[] = {
        {{100, 100}, TzImageAspect::square},    {{100.5, 100}, TzImageAspect::horizontal},
        {{99.5, 100}, TzImageAspect::vertical}, {{0, 0}, TzImageAspect::horizontal}, // not a number
        {{1, 0}, TzImageAspect::horizontal},
    };
    for (const auto& [size, aspect] : cases)
        EXPECT_EQ(TzImageAspectRatio::fromSize(size).aspect(), aspect) << size.width;

    // A bare ratio has no size of its own, so one of height 100 stands in: 0.5 gives 50 x 100.
    const auto half = TzImageAspectRatio::fromRatio(0.5);
    EXPECT_EQ(half.sourceSize().width, 50);
    EXPECT_EQ(half.sourceSize().height, 100);
    EXPECT_EQ(half.description(), "TzImageAspectRatio(0.500, vertical)");
    // A width of -2 * 100 would be negative, so it is held at 0, while value() still reports -2.
    EXPECT_EQ(TzImageAspectRatio::fromRatio(-2).sourceSize().width, 0);
    EXPECT_EQ(TzImageAspectRatio::fromRatio(-2).value(), -2);
}

TEST(TzImageAspectRatio, ComparisonsIgnoreTheSourceSize) {
    EXPECT_EQ(TzImageAspectRatio::fromSize({200, 100}), TzImageAspectRatio::fromSize({400, 200}));
    const auto half = TzImageAspectRatio::fromRatio(0.5);
    const auto two = TzImageAspectRatio::fromRatio(2);
    EXPECT_TRUE(half.moreVerticalThan(two));
    EXPECT_FALSE(half.moreHorizontalThan(two));
    EXPECT_LT(half, two);
    EXPECT_GE(two, half);
    EXPECT_EQ(two.widthForHeight(90), 180);
    EXPECT_EQ(two.heightForWidth(90), 45);
    EXPECT_EQ(two.valueAsCGFloat(), 2);
    // 0.0 and -0.0 compare equal but differ in their bits, so the hash must not be taken from the
    // raw bits alone.
    EXPECT_EQ(std::hash<TzImageAspectRatio>{}(TzImageAspectRatio::fromRatio(0.0)),
              std::hash<TzImageAspectRatio>{}(TzImageAspectRatio::fromRatio(-0.0)));
    EXPECT_EQ((std::unordered_set<TzImageAspectRatio>{TzImageAspectRatio::fromSize({2, 1}),
                                                      TzImageAspectRatio::fromSize({4, 2})})
                  .size(),
              1u);
}
