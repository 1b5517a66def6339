/*
 * Checks date helpers that list day starts backwards, test times of day against a window, round
 * and order dates, and supply fixed sample dates. The zone-dependent tests install a default time
 * zone for a scope and then build local times through the current calendar, so the zone has to be
 * set before any local time is made. Expected values are worked out by hand for clock changes,
 * negative times and missing dates. The sample dates are shared and assignable, so the last test
 * puts back what it changes.
 */
#include "tolvane/coding/DateArithmetic.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plat::Date;
using tz::ComparisonResult;
using Unit = plat::Calendar::Component;

namespace {

// The mix covers a zone without clock changes, zones on both sides of the equator, and Kathmandu,
// whose offset of 5 hours 45 minutes exposes code that assumes whole hours.
const char* const zones[] = {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Asia/Kathmandu"};

// An unknown name is recorded as a failure, and GMT takes its place so that the test can continue
// without dereferencing an empty optional.
plat::TimeZone zone(const char* name) {
    auto z = plat::TimeZone::fromIdentifier(name);
    EXPECT_TRUE(z) << name;
    return z.value_or(plat::TimeZone::gmt());
}

// A local time in the current zone.
Date local(int year, int month, int day, int hour, int minute) {
    // The calendar is fetched on every call, so the result follows whichever zone is in force at
    // that moment. Seconds are left unset.
    plat::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return *plat::Calendar::current().date(c);
}

// "2024-03-02T00:00:00+01:00": a day start as the zone writes it.
std::string localText(Date date) {
    // The zone is set explicitly so that the text shows the local offset; midnight in Berlin in
    // summer ends in "+02:00".
    auto f = plat::ISO8601DateFormatter::make();
    f->setTimeZone(plat::TimeZone::current());
    return f->string(date);
}

std::vector<std::string> localTexts(const std::vector<Date>& dates) {
    std::vector<std::string> out;
    for (Date d : dates)
        out.push_back(localText(d));
    return out;
}

} // namespace

// The list runs from the newest day backwards, so 2 March 2024 is followed by 1 March and then by
// 29 February.
TEST(DateArithmetic, DayListsThroughTheLeapDayInEveryZone) {
    for (const char* z : zones) {
        plat::ScopedDefaultTimeZone scoped(zone(z));
        const auto dates =
            tz::TzDateUtils::beginningOfDayDatesBackwards(3, local(2024, 3, 2, 15, 0));
        ASSERT_EQ(dates.size(), 3u) << z;
        // Has to come after the scoped zone, since the hours and minutes read below must be those
        // of the zone under test.
        const plat::Calendar calendar = plat::Calendar::current();
        const int days[] = {2, 1, 29};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(calendar.component(Unit::day, dates[i]), days[i]) << z;
            EXPECT_EQ(calendar.component(Unit::hour, dates[i]), 0) << z;
            EXPECT_EQ(calendar.component(Unit::minute, dates[i]), 0) << z;
        }
        // A minute before midnight still belongs to 29 February and gives the same start as the
        // list's last entry.
        EXPECT_EQ(tz::beginningOfDayDate(local(2024, 2, 29, 23, 59)), dates[2]) << z;
    }
}

TEST(DateArithmetic, DayListsAcrossClockChanges) {
    struct Case {
        const char* zone;
        Date anchor; // noon UTC of the newest day
        std::vector<std::string> starts;
    };
    // Stepping back by 24 hours would fail here. From 1 April 00:00 +02:00 it lands on 30 March
    // 23:00 +01:00, skipping 31 March, which has only 23 hours. From 28 October 00:00 +01:00 it
    // lands on 27 October 01:00 +02:00, an hour after that day began.
    const std::vector<Case> cases = {
        {"Europe/Berlin",
         Date::fromTimeIntervalSince1970(1711972800), // 2024-04-01
         {"2024-04-01T00:00:00+02:00", "2024-03-31T00:00:00+01:00", "2024-03-30T00:00:00+01:00"}},
        {"Europe/Berlin",
         Date::fromTimeIntervalSince1970(1730116800), // 2024-10-28
         {"2024-10-28T00:00:00+01:00", "2024-10-27T00:00:00+02:00", "2024-10-26T00:00:00+02:00"}},
        // Midnight of 4 November 2018 never happened in São Paulo: that day starts at 01:00.
        {"America/Sao_Paulo",
         Date::fromTimeIntervalSince1970(1541419200), // 2018-11-05
         {"2018-11-05T00:00:00-02:00", "2018-11-04T01:00:00-02:00", "2018-11-03T00:00:00-03:00"}},
    };
    for (const auto& c : cases) {
        plat::ScopedDefaultTimeZone scoped(zone(c.zone));
        EXPECT_EQ(localTexts(tz::TzDateUtils::beginningOfDayDatesBackwards(3, c.anchor)), c.starts)
            << c.zone;
    }
    // The trace marks the 23- and 25-hour days with the arrow line.
    plat::ScopedDefaultTimeZone berlin(zone("Europe/Berlin"));
    testing::internal::CaptureStdout();
    const auto dates = tz::TzDateUtils::beginningOfDayDatesBackwards_debug(3, cases[0].anchor);
    // Ends the capture as well as returning the text, which must happen before the next capture
    // can start.
    const std::string spring = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dates, tz::TzDateUtils::beginningOfDayDatesBackwards(3, cases[0].anchor));
    // The first line shows the newest start in UTC: 22:00 on 31 March is midnight of 1 April at
    // +02:00. The arrow line gives the distance between two neighbouring starts when it is not a
    // normal day, here 23 * 3600 = 82800 seconds.
    EXPECT_EQ(spring, "2024-03-31 22:00:00 +0000 /// Montag, 1. April 2024 um 00:00:00 "
                      "Mitteleuropäische Sommerzeit\n"
                      "---------------------------------------\n"
                      "1: Montag, 1. April 2024 um 00:00:00 Mitteleuropäische Sommerzeit\n"
                      "2: Sonntag, 31. März 2024 um 00:00:00 Mitteleuropäische Normalzeit\n"
                      "----------------------> 82800.0\n"
                      "3: Samstag, 30. März 2024 um 00:00:00 Mitteleuropäische Normalzeit\n");
    testing::internal::CaptureStdout();
    tz::TzDateUtils::beginningOfDayDatesBackwards_debug(2, cases[1].anchor);
    const std::string autumn = testing::internal::GetCapturedStdout();
    // The autumn day has 25 hours, so its distance is 25 * 3600 = 90000 seconds.
    EXPECT_NE(autumn.find("\n----------------------> 90000.0\n"), std::string::npos) << autumn;
    // A count of zero or less gives an empty list and not an error.
    EXPECT_TRUE(tz::TzDateUtils::beginningOfDayDatesBackwards(0, cases[0].anchor).empty());
    EXPECT_TRUE(tz::TzDateUtils::beginningOfDayDatesBackwards(-4, cases[0].anchor).empty());
    // Without an anchor the list begins at the same day start that beginningOfDayDate gives
    // without a date.
    EXPECT_EQ(tz::TzDateUtils::beginningOfDayDatesBackwards(1, std::nullopt).front(),
              tz::beginningOfDayDate(std::nullopt));
}

// Window limits are written as hour * 100 + minute, so 2200 is 22:00. The start is inside and the
// end is not. A start later than the end wraps past midnight: for 2200 to 600, 23:15 and 5:59 are
// inside and 6:00 is outside. Equal limits give an empty window, and 2400 is accepted as the end
// of the day.
TEST(DateArithmetic, TimeOfDayWindows) {
    struct Case {
        int from, to, hour, minute;
        bool inside;
    };
    const std::vector<Case> cases = {
        {2200, 600, 23, 15, true},  {2200, 600, 5, 59, true},  {2200, 600, 6, 0, false},
        {2200, 600, 21, 59, false}, {2200, 600, 22, 0, true},  {900, 1700, 9, 0, true},
        {900, 1700, 17, 0, false},  {900, 1700, 16, 59, true}, {800, 800, 8, 0, false},
        {800, 800, 3, 0, false},    {0, 2400, 0, 0, true},
    };
    for (const char* z : zones) {
        plat::ScopedDefaultTimeZone scoped(zone(z));
        for (const auto& c : cases)
            EXPECT_EQ(tz::tzIsTimeBetweenSlang(local(2024, 6, 10, c.hour, c.minute), c.from, c.to),
                      c.inside)
                << z << " " << c.from << "-" << c.to << " at " << c.hour << ":" << c.minute;
    }
}

// Flooring goes towards the past and not towards zero: -1.5 becomes -2, and -0.0004 becomes -1.
// Rounding takes halves away from zero, so 2.5 becomes 3 and -1.5 becomes -2.
TEST(DateArithmetic, TruncationRoundingAndOrdering) {
    struct Case {
        double t;
        double floorSeconds, floorMilliseconds, roundSeconds, roundMilliseconds;
    };
    const std::vector<Case> cases = {
        {12.3456, 12, 12.345, 12, 12.346},
        {-1.5, -2, -1.5, -2, -1.5},
        {2.5, 2, 2.5, 3, 2.5},
        {-0.0004, -1, -0.001, 0, -0.0},
    };
    for (const auto& c : cases) {
        const Date d = Date::fromTimeIntervalSince1970(c.t);
        EXPECT_DOUBLE_EQ(tz::date_floorToSeconds(d).timeIntervalSince1970(), c.floorSeconds) << c.t;
        // Most millisecond values have no exact binary form, so a small tolerance is used. It is a
        // thousandth of a millisecond, too small to hide a wrong digit.
        EXPECT_NEAR(tz::date_floorToMilliseconds(d).timeIntervalSince1970(), c.floorMilliseconds,
                    1e-6)
            << c.t;
        EXPECT_DOUBLE_EQ(tz::date_roundToSeconds(d).timeIntervalSince1970(), c.roundSeconds) << c.t;
        EXPECT_NEAR(tz::date_roundToMilliseconds(d).timeIntervalSince1970(), c.roundMilliseconds,
                    1e-6)
            << c.t;
    }
    const Date a{1};
    const Date b{2};
    EXPECT_TRUE(tz::isEarlierThan(a, b));
    // The comparison is strict: a date is not earlier than itself.
    EXPECT_FALSE(tz::isEarlierThan(a, a));
    EXPECT_TRUE(tz::isLaterThan(b, a));
    // A missing date sorts before every present one, whichever side it is on, and two missing
    // dates count as equal. This keeps the ordering consistent for lists with gaps.
    EXPECT_EQ(tz::compare_tz(a, std::nullopt), ComparisonResult::orderedDescending);
    EXPECT_EQ(tz::compare_tz(a, b), ComparisonResult::orderedAscending);
    EXPECT_EQ(tz::compare_tz(std::optional<Date>(), std::optional<Date>()),
              ComparisonResult::orderedSame);
    EXPECT_EQ(tz::compare_tz(std::optional<Date>(), std::optional<Date>(a)),
              ComparisonResult::orderedAscending);
    EXPECT_EQ(tz::compare_tz(std::optional<Date>(b), std::optional<Date>(a)),
              ComparisonResult::orderedDescending);
}

TEST(DateArithmetic, UnitsAndSamples) {
    // Evaluated by the compiler, so a wrong factor stops the build, and the helpers must stay
    // usable in constant expressions.
    static_assert(tz::secondsFromHours(1, 30) == 5400);
    static_assert(tz::secondsFromMinutes(2, 5) == 125);
    static_assert(tz::secondsFromHours(1, 2, 3) == 3723);
    // A year is taken as 365 days without a leap day: 365 * 86400 = 31536000.
    static_assert(tz::secondsFromYears(1) == 31536000 && tz::secondsFromDays(2) == 172800);
    static_assert(tz::secondsFromMinutes(3) == 180 && tz::seconds::week == 7 * tz::seconds::day);

    // Counted from the start of 2001 in UTC: 33 days are 2851200 seconds, and 4:06:07 adds 14767,
    // which makes 2865967.
    EXPECT_EQ(tz::sampleGenerateFrom("2001-02-03T04:06:07Z"), 2865967);
    EXPECT_EQ(tz::sample_early2001().timeIntervalSinceReferenceDate, 2865967);
    EXPECT_EQ(tz::sample_summer1989(), Date::fromTimeIntervalSince1970(614448000));
    EXPECT_EQ(tz::sample_xmas2010(), Date::fromTimeIntervalSince1970(1293206400));
    EXPECT_EQ(tz::sample_mauritius2018(), Date::fromTimeIntervalSince1970(1521648000));
    EXPECT_EQ(tz::sample_xmas1975().timeIntervalSince1970(), 187124400);
    const auto array = tz::sample_array();
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(array[1], tz::sample_summer1989());
    // Assignments last; the list keeps the values it was made from.
    const Date saved = tz::sample_early2001();
    // The function gives access to the shared date itself, so this assignment is seen by every
    // later caller. The list does not change with it, because it holds its own copies.
    tz::sample_early2001() = Date{5};
    EXPECT_EQ(tz::sample_array()[0], saved);
    // Restored so that other tests in the same process find the original sample.
    tz::sample_early2001() = saved;
    // Both a time and a zone are required: a date alone and a time without "Z" are refused by an
    // exception, not by an empty result.
    for (const char* bad : {"2001-02-03", "nope", "", "2001-02-03T04:06:07"})
        EXPECT_THROW(tz::sampleGenerateFrom(bad), tz::DateLrror) << bad;
}
