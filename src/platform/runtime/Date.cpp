/*
 * Reads the system clock and converts between civil dates and day counts from 1970-01-01 in
 * integer arithmetic. daysFromCivil and describe run the same scheme in opposite directions: years
 * begin in March and group into eras of 400 years, or 146097 days, and 719468 is the distance from
 * 0000-03-01 to 1970-01-01. describe also splits off the time of day.
 */
#include "platform/runtime/Date.hpp"

#include "platform/runtime/TextForms.hpp"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace plat {

Date Date::now() {
    const auto since1970 =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return fromTimeIntervalSince1970(since1970.count());
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month indexes the table unchecked, so it must be 1 to 12.
    return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count to the year before, which puts the leap day last: 2001-01-01
    // gives year 2000, doy 306 and 5 * 146097 + 306 - 719468 = 11323.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string describe(Date date) {
    // Rounds down, not toward zero: -0.5 becomes -1, which the borrow below turns into 1969-12-31
    // 23:59:59.
    const double since1970 = std::floor(date.timeIntervalSince1970());
    // Beyond about 292 billion years the days no longer fit the arithmetic below.
    if (!std::isfinite(since1970) || std::fabs(since1970) > 9.0e18) {
        return format("%g seconds after 2001-01-01 00:00:00 +0000",
                      date.timeIntervalSinceReferenceDate);
    }
    const auto seconds = static_cast<std::int64_t>(since1970);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to a proleptic Gregorian civil date.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing; the last term keeps day 146096, the era's last, in
    // year 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64
                  " +0000",
                  year, month, day, rest / 3600, rest / 60 % 60, rest % 60);
    return buffer;
}

} // namespace plat
