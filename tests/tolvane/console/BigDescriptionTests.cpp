/*
 * Checks that a BigDescription puts an optional title before its "name: value" lines and joins
 * them with newlines, with no newline at the end.
 */
#include "tolvane/console/BigDescription.hpp"

#include <gtest/gtest.h>

TEST(BigDescription, TitleThenNameValueLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(tz::BigDescription(std::nullopt, {{"a", "1"}, {"b", ""}}).lines(),
              (Lines{"a: 1", "b: "}));
    // An empty title still takes a line, whereas an absent one takes none.
    EXPECT_EQ(tz::BigDescription("Title", {{"x", "y"}}).lines(), (Lines{"Title", "x: y"}));
    EXPECT_EQ(tz::BigDescription("", {}).lines(), (Lines{""}));
    EXPECT_TRUE(tz::BigDescription(std::nullopt, {}).lines().empty());
}

TEST(BigDescription, AppendsPresentValuesAndJoinsItsLines) {
    tz::BigDescription d("Settings");
    d.append("sound", "enabled");
    // An absent optional adds no entry, so two values remain after three appends.
    d.append("alert", std::optional<std::string>());
    d.append("badge", std::optional<std::string>("disabled"));
    EXPECT_EQ(d.values.size(), 2u);
    EXPECT_EQ(d.desc(), "Settings\nsound: enabled\nbadge: disabled");
    EXPECT_EQ(tz::BigDescription().desc(), "");
}
