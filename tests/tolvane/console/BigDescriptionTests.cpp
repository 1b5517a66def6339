#include "tolvane/console/BigDescription.hpp"

#include <gtest/gtest.h>

TEST(BigDescription, TitleThenNameValueLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(tz::BigDescription(std::nullopt, {{"a", "1"}, {"b", ""}}).lines(),
              (Lines{"a: 1", "b: "}));
    EXPECT_EQ(tz::BigDescription("Title", {{"x", "y"}}).lines(), (Lines{"Title", "x: y"}));
    EXPECT_EQ(tz::BigDescription("", {}).lines(), (Lines{""}));
    EXPECT_TRUE(tz::BigDescription(std::nullopt, {}).lines().empty());
}
