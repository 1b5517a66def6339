/*
 * Runs restrictedFormat over a table of formats and arguments and compares the text it returns.
 * Arguments go in order into %@, %s and %d, %% becomes one percent sign, and whatever else stands
 * in the format is copied.
 */
#include "saver/canvas/RestrictedFormat.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using floxwyn::restrictedFormat;
using floxwyn::RestrictedFormatArgument;

// Unknown directives use up no argument: in "%x %n %p %5s %1$@ %@" the final %@ still gets the
// first one, 2.0. A directive for which no argument is left stays as written.
TEST(RestrictedFormatTest, FillsOnlyTheThreeDirectivesAndLeavesTheRestStanding) {
    const std::vector<RestrictedFormatArgument> two{std::string("2.0"), std::string("https://x/")};
    const struct {
        std::string format;
        std::vector<RestrictedFormatArgument> arguments;
        std::string expected;
    } cases[] = {
        {"New version %@ available at %@", two, "New version 2.0 available at https://x/"},
        {"%s and %s", two, "2.0 and https://x/"},
        {"%d items", {std::int64_t{42}}, "42 items"},
        {"%@ of %d", {std::int64_t{-3}, std::int64_t{7}}, "-3 of 7"},
        // A text under %d is still only text.
        {"%d!", {std::string("%n%s")}, "%n%s!"},
        {"100%% done", {}, "100% done"},
        {"%@ %@ %@", two, "2.0 https://x/ %@"},
        {"%x %n %p %5s %1$@ %@", two, "%x %n %p %5s %1$@ 2.0"},
        {"ends with %", two, "ends with %"},
        {"%%%@", two, "%2.0"},
        {"", two, ""},
        {"no directives", two, "no directives"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restrictedFormat(c.format, c.arguments), c.expected) << c.format;
}

TEST(RestrictedFormatTest, ArgumentsAreNeverScannedForDirectives) {
    EXPECT_EQ(restrictedFormat("[%@] [%@]", {std::string("%@%s%d%%"), std::string("b")}),
              "[%@%s%d%%] [b]");
}

} // namespace
