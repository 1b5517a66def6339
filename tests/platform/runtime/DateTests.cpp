/*
 * Checks the text for a Date, held as seconds since 2001 began in UTC, before and after that
 * moment, around leap days and beyond the calendar's reach.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Date.hpp"

namespace {

TEST(DateTest, DescribesTheDateInUtcToTheSecond) {
    // Fractions go down to the earlier second, so -0.5 falls in the last second of 2000. 978307200
    // is the number of seconds from 1970 to 2001; subtracting it turns a Unix time into this form.
    const std::pair<double, const char*> cases[] = {
        {0, "2001-01-01 00:00:00 +0000"},
        {-3061152000.0, "1904-01-01 00:00:00 +0000"},
        {-0.5, "2000-12-31 23:59:59 +0000"},
        {59.999, "2001-01-01 00:00:59 +0000"},
        {-978307200.0, "1970-01-01 00:00:00 +0000"},
        {5097600 + 3600 + 120 + 3, "2001-03-01 01:02:03 +0000"}, // after February of 2001
        {951782400.0 - 978307200.0, "2000-02-29 00:00:00 +0000"},
        {1e11, "5169-11-16 09:46:40 +0000"},
        {-2e10, "1367-03-24 12:26:40 +0000"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(plat::describe(plat::Date{seconds}), text) << seconds;
    EXPECT_EQ(plat::describe(plat::Date{1e300}), "1e+300 seconds after 2001-01-01 00:00:00 +0000");
}

} // namespace
