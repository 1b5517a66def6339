/*
 * Computes with dates as counts of seconds and, where days matter, through a calendar. Truncation
 * and rounding work on the count since 1970, while the assignable samples hold counts since the
 * 2001 reference date. Both day list methods of TzDateUtils share one routine, which takes the
 * anchor's day start from beginningOfDayDate and walks back from it. The samples and their list
 * are function-local statics returned by reference, so an assignment is seen by all later callers.
 */
#include "tolvane/coding/DateArithmetic.hpp"

#include "tolvane/console/ConsolePrint.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/runtime/TextForms.hpp"

#include <cmath>

namespace tz {
namespace {

using Unit = plat::Calendar::Component;

plat::Calendar gregorian() {
    return plat::Calendar(plat::Calendar::Identifier::gregorian);
}

plat::Date fromSince1970(double seconds) {
    return plat::Date::fromTimeIntervalSince1970(seconds);
}

// The next day start back from a day start.
plat::Date dayBefore(const plat::Calendar& calendar, plat::Date start) {
    plat::DateComponents step;
    // Example: from the day start 2018-11-04 01:00 in America/Sao_Paulo the step lands on
    // 2018-11-03 01:00, and startOfDay moves that to 00:00. If the calendar gives no date, 86,400
    // seconds are subtracted instead.
    step.day = -1;
    const plat::Date back =
        calendar.date(step, start).value_or(start.addingTimeInterval(-seconds::day));
    // Stepping keeps the time of day, which is not midnight after a day that began later.
    return calendar.startOfDay(back);
}

std::vector<plat::Date> dayStarts(std::int64_t count, std::optional<plat::Date> anchorDate) {
    std::vector<plat::Date> dates;
    if (count < 1)
        return dates;
    const plat::Calendar calendar = gregorian();
    plat::Date current = beginningOfDayDate(anchorDate);
    for (std::int64_t i = 0; i < count; ++i) {
        dates.push_back(current);
        // Each entry is derived from the one before it, so count entries take count - 1 steps and
        // none is made after the last.
        if (i + 1 < count)
            current = dayBefore(calendar, current);
    }
    return dates;
}

} // namespace

// Counted from 2001-01-01 00:00 UTC: 33 days are 2,851,200 seconds, and the remaining 14,767 are 4
// h 6 min 7 s.
plat::Date& sample_early2001() {
    static plat::Date date{2865967};
    return date;
}

// Negative because it lies before the reference date: 4,211 days and 8 hours earlier, hence 16:00.
plat::Date& sample_summer1989() {
    static plat::Date date{-363859200};
    return date;
}

plat::Date& sample_xmas2010() {
    static plat::Date date{314899200};
    return date;
}

plat::Date& sample_mauritius2018() {
    static plat::Date date{543340800};
    return date;
}

// Counted from 1970, unlike the samples above, and returned by value, so it cannot be reassigned:
// 2,165 days and 19 hours.
plat::Date sample_xmas1975() {
    return fromSince1970(187124400);
}

// Holds copies, so changing an element leaves the sample it came from as it was.
std::vector<plat::Date>& sample_array() {
    static std::vector<plat::Date> dates = {sample_early2001(), sample_summer1989(),
                                            sample_xmas2010(), sample_mauritius2018()};
    return dates;
}

double sampleGenerateFrom(std::string_view text) {
    const auto date = plat::ISO8601DateFormatter::make()->date(text);
    if (!date)
        throw DateLrror("Not an internet date-time: \"" + std::string(text) + "\"");
    // On the same scale as the sample constants: "2001-02-03T04:06:07Z" gives 2865967.
    return date->timeIntervalSinceReferenceDate;
}

// Floors towards the past, also before 1970: -0.25 becomes -1, not 0.
plat::Date date_floorToSeconds(plat::Date date) {
    return fromSince1970(std::floor(date.timeIntervalSince1970()));
}

// Scales to milliseconds and back: 1.2347 becomes 1234.7, then 1234, then 1.234.
plat::Date date_floorToMilliseconds(plat::Date date) {
    return fromSince1970(std::floor(date.timeIntervalSince1970() * 1000) / 1000);
}

plat::Date date_roundToSeconds(plat::Date date) {
    return fromSince1970(std::round(date.timeIntervalSince1970()));
}

// Same scaling as the floor, but 1.2347 becomes 1.235.
plat::Date date_roundToMilliseconds(plat::Date date) {
    return fromSince1970(std::round(date.timeIntervalSince1970() * 1000) / 1000);
}

bool isEarlierThan(plat::Date date, plat::Date other) {
    return date < other;
}

bool isLaterThan(plat::Date date, plat::Date other) {
    return date > other;
}

ComparisonResult compare_tz(plat::Date date, std::optional<plat::Date> other) {
    if (!other)
        return ComparisonResult::orderedDescending;
    return triCompare(date, *other);
}

ComparisonResult compare_tz(std::optional<plat::Date> date, std::optional<plat::Date> other) {
    return triCompare(date, other);
}

bool tzIsTimeBetweenSlang(plat::Date date, int from, int to) {
    const plat::Calendar calendar = plat::Calendar::current();
    const int value =
        calendar.component(Unit::hour, date) * 100 + calendar.component(Unit::minute, date);
    // Example for 2200 to 600: 23:30 is 2330 and passes the first test, 05:59 is 559 and passes
    // the second, 06:00 is 600 and fails both. Seconds are not looked at, so the window opens and
    // closes on whole minutes.
    if (to < from)
        return value >= from || value < to;
    return value >= from && value < to;
}

plat::Date beginningOfDayDate(std::optional<plat::Date> anchorDate) {
    const plat::Calendar calendar = gregorian();
    const plat::Date anchor = anchorDate.value_or(plat::Date::now());
    // Keeping only year, month and day drops the time, and the calendar rebuilds the date from
    // those. If it cannot, the anchor comes back unchanged, with its time of day.
    auto parts = calendar.dateComponents({Unit::year, Unit::month, Unit::day}, anchor);
    return calendar.date(parts).value_or(anchor);
}

std::vector<plat::Date>
TzDateUtils::beginningOfDayDatesBackwards(std::int64_t count,
                                          std::optional<plat::Date> anchorDate) {
    return dayStarts(count, anchorDate);
}

std::vector<plat::Date>
TzDateUtils::beginningOfDayDatesBackwards_debug(std::int64_t count,
                                                std::optional<plat::Date> anchorDate) {
    const auto dates = dayStarts(count, anchorDate);
    auto utc = plat::DateFormatter::make();
    utc->setDateFormat("yyyy-MM-dd HH:mm:ss Z");
    utc->setTimeZone(plat::TimeZone::gmt());
    auto full = plat::DateFormatter::make();
    full->setLocale(plat::Locale("de"));
    full->setDateStyle(plat::DateFormatter::Style::fullStyle);
    full->setTimeStyle(plat::DateFormatter::Style::fullStyle);
    const plat::Date start = beginningOfDayDate(anchorDate);
    printLine(utc->string(start) + " /// " + full->string(start));
    printLine(std::string(39, '-'));
    for (std::size_t i = 0; i < dates.size(); ++i) {
        printLine(std::to_string(i + 1) + ": " + full->string(dates[i]));
        if (i > 0) {
            // The list runs newest first, so the earlier index minus the later one is positive:
            // 82,800 for a day of 23 hours, 90,000 for one of 25.
            const double interval = dates[i - 1].timeIntervalSince(dates[i]);
            if (interval != seconds::day)
                printLine("----------------------> " + plat::describe(interval));
        }
    }
    return dates;
}

} // namespace tz
