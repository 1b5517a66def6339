#pragma once
// Date and time-interval helpers: time units in seconds, sample dates, truncation and rounding,
// ordering that places an absent date first, time-of-day windows, day starts and lists of past
// day starts.
//
// Day starts are local midnights of the Gregorian calendar in the current zone; where a clock
// change skips midnight (America/Sao_Paulo on 2018-11-04) the day starts at its first instant,
// 01:00. The lists step back one calendar day at a time and take that day's start, so days of 23
// or 25 hours keep their midnights.

#include "tolvane/system/ComparisonResultTolvane.hpp"
#include "tolvane/system/TriCompare.hpp"

#include "platform/runtime/Date.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

namespace seconds {
inline constexpr double minute = 60;
inline constexpr double hour = 3600;
inline constexpr double day = 86400;
inline constexpr double week = 604800;
inline constexpr double year = 31536000; // 365 days
} // namespace seconds

constexpr double secondsFromYears(double years) {
    return years * seconds::year;
}
constexpr double secondsFromDays(double days) {
    return days * seconds::day;
}
constexpr double secondsFromMinutes(double minutes) {
    return minutes * 60;
}
constexpr double secondsFromMinutes(double minutes, double seconds) {
    return minutes * 60 + seconds;
}
constexpr double secondsFromHours(double hours, double minutes) {
    return (hours * 60 + minutes) * 60;
}
constexpr double secondsFromHours(double hours, double minutes, double seconds) {
    return (hours * 60 + minutes) * 60 + seconds;
}

// Sample dates, process-wide and assignable (one thread at a time).
plat::Date& sample_early2001();     // 2001-02-03 04:06:07 UTC
plat::Date& sample_summer1989();    // 1989-06-21 16:00:00 UTC
plat::Date& sample_xmas2010();      // 2010-12-24 16:00:00 UTC
plat::Date& sample_mauritius2018(); // 2018-03-21 16:00:00 UTC
plat::Date sample_xmas1975();       // 1975-12-06 19:00:00 UTC
// The first four as they were when this list was first asked for.
std::vector<plat::Date>& sample_array();

class DateLrror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Seconds since the reference date of an internet date-time ("2001-02-03T04:06:07Z"); throws
// DateLrror for any other text.
double sampleGenerateFrom(std::string_view text);

// On the seconds since 1970; rounding takes halves away from zero.
plat::Date date_floorToSeconds(plat::Date date);
plat::Date date_floorToMilliseconds(plat::Date date);
plat::Date date_roundToSeconds(plat::Date date);
plat::Date date_roundToMilliseconds(plat::Date date);

bool isEarlierThan(plat::Date date, plat::Date other);
bool isLaterThan(plat::Date date, plat::Date other);
// A date sorts after nothing; an absent date before every date, two absent ones the same.
ComparisonResult compare_tz(plat::Date date, std::optional<plat::Date> other);
ComparisonResult compare_tz(std::optional<plat::Date> date, std::optional<plat::Date> other);

// Whether the local time of day (hour * 100 + minute) lies in from ..< to, hhmm numbers; a
// window with to below from runs across midnight; equal bounds hold nothing.
bool tzIsTimeBetweenSlang(plat::Date date, int from, int to);

// The start of the anchor's day (of now when absent).
plat::Date beginningOfDayDate(std::optional<plat::Date> anchorDate);

struct TzDateUtils {
    // count day starts from the anchor's day backwards, newest first; none for a count below 1.
    static std::vector<plat::Date>
    beginningOfDayDatesBackwards(std::int64_t count, std::optional<plat::Date> anchorDate);
    // The same, with a trace on standard output: the start in UTC and in German full style,
    // then each day numbered from 1, and an arrow line with the seconds between two days that
    // are not 86,400 apart.
    static std::vector<plat::Date>
    beginningOfDayDatesBackwards_debug(std::int64_t count, std::optional<plat::Date> anchorDate);
};

} // namespace tz
