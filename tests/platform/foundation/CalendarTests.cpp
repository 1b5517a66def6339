/*
 * Checks calendar arithmetic and the date and duration formatters built around it. Instants are
 * mostly given as seconds since 1970 or built from a year, month and day in a named zone, then
 * turned into components or text and often read back. Zones and locales are set explicitly where
 * the result depends on them, and the dates sit on awkward spots such as clock changes and the end
 * of February.
 */
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plat::Calendar;
using plat::Date;
using plat::DateComponents;
using plat::ISO8601DateFormatter;
using Unit = plat::Calendar::Component;

namespace {

// An unknown name is recorded as a failure but does not stop the test; falling back to GMT avoids
// reading an empty optional.
plat::TimeZone zone(const char* name) {
    auto z = plat::TimeZone::fromIdentifier(name);
    EXPECT_TRUE(z) << name;
    return z.value_or(plat::TimeZone::gmt());
}

Calendar calendarIn(const char* name) {
    Calendar calendar(Calendar::Identifier::gregorian);
    calendar.setTimeZone(zone(name));
    return calendar;
}

// The time fields and the zone stay empty, so a calendar reads the result in its own zone, at the
// start of that day.
DateComponents ymd(int year, int month, int day) {
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return c;
}

} // namespace

TEST(Calendar, ComponentsBothWays) {
    const Calendar kathmandu = calendarIn("Asia/Kathmandu");
    // 2024-02-29 18:14:59.5 UTC is 2024-03-01 00:00 minus half a second in Kathmandu (+05:45).
    const Date date = Date::fromTimeIntervalSince1970(1709230499.5);
    // Fields are filled on request: era is not in this set and must stay empty, as checked below.
    const auto parts = kathmandu.dateComponents({Unit::year, Unit::month, Unit::day, Unit::hour,
                                                 Unit::minute, Unit::second, Unit::nanosecond,
                                                 Unit::weekday, Unit::quarter, Unit::timeZone},
                                                date);
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 2);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 23);
    EXPECT_EQ(parts.minute, 59);
    EXPECT_EQ(parts.second, 59);
    // Half a second is exact in binary, so the nanoseconds can be compared without a tolerance.
    EXPECT_EQ(parts.nanosecond, 500000000);
    EXPECT_EQ(parts.weekday, 5); // Thursday; Sunday is 1
    EXPECT_EQ(parts.quarter, 1);
    EXPECT_EQ(parts.timeZone, kathmandu.timeZone());
    EXPECT_FALSE(parts.era);
    // The way back must restore the half second too, and must cope with weekday and quarter being
    // given along with the date.
    EXPECT_EQ(kathmandu.date(parts), date);
    EXPECT_EQ(kathmandu.component(Unit::hour, date), 23);
    EXPECT_EQ(calendarIn("UTC").component(Unit::hour, date), 18);
    // Components that carry a zone are read in it.
    DateComponents utcNoon = ymd(2024, 3, 1);
    utcNoon.hour = 12;
    utcNoon.timeZone = plat::TimeZone::gmt();
    // Read in Kathmandu's zone instead, noon would fall 5 hours 45 minutes earlier, 20,700 seconds
    // below this value.
    EXPECT_EQ(kathmandu.date(utcNoon), Date::fromTimeIntervalSince1970(1709294400));
}

TEST(Calendar, DayStartsAndSkippedMidnights) {
    // São Paulo's clocks went from 00:00 to 01:00 on 2018-11-04: the day starts at 01:00 -02.
    const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
    const Date start = *saoPaulo.date(ymd(2018, 11, 4));
    EXPECT_EQ(start, Date::fromTimeIntervalSince1970(1541300400)); // 03:00 UTC
    // Five hours after the start it is 06:00 on the same day, and the answer must be 01:00, not
    // the midnight that was skipped.
    EXPECT_EQ(saoPaulo.startOfDay(start.addingTimeInterval(5 * 3600)), start);
    EXPECT_EQ(saoPaulo.component(Unit::hour, start), 1);
    // Adding keeps the time of day; a day back from the 5th's midnight lands on that start.
    DateComponents back;
    back.day = -1;
    const Date fifth = *saoPaulo.date(ymd(2018, 11, 5));
    EXPECT_EQ(saoPaulo.date(back, fifth), start);
    const Calendar berlin = calendarIn("Europe/Berlin");
    const Date april1 = *berlin.date(ymd(2024, 4, 1));
    // Berlin's clocks skipped an hour on 31 March 2024, so one calendar day back is 23 hours and
    // not 86400 seconds.
    EXPECT_EQ(april1.timeIntervalSince(*berlin.date(back, april1)), 23 * 3600.0);
    DateComponents month;
    month.month = 1;
    // There is no 31 February, so the day is cut to the last one of the month, the 29th in a leap
    // year.
    EXPECT_EQ(berlin.date(month, *berlin.date(ymd(2024, 1, 31))), berlin.date(ymd(2024, 2, 29)));
    EXPECT_EQ(berlin.date(month, *berlin.date(ymd(2024, 12, 15)), true),
              berlin.date(ymd(2024, 1, 15))); // wrapping leaves the year alone
}

TEST(Calendar, Differences) {
    const Calendar utc = calendarIn("UTC");
    const Date from = *utc.date(ymd(2024, 1, 31));
    // 33 days, 3 hours and 61 seconds after 31 January, which is 4 March 2024 at 03:01:01.
    const Date to = from.addingTimeInterval(33 * 86400 + 3 * 3600 + 61);
    const auto d = utc.dateComponents(
        {Unit::month, Unit::day, Unit::hour, Unit::minute, Unit::second}, from, to);
    // Larger units are taken first. One month reaches 29 February and uses up 29 of the 33 days,
    // which leaves 4 for the day field.
    EXPECT_EQ(d.month, 1); // to 29 February
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.hour, 3);
    EXPECT_EQ(d.minute, 1);
    EXPECT_EQ(d.second, 1);
    const auto backwards = utc.dateComponents({Unit::hour, Unit::minute}, to, from);
    // With no day unit requested the days go into the hours: 33 * 24 + 3 = 795. Both fields carry
    // the minus sign, and the odd second is dropped because seconds were not requested.
    EXPECT_EQ(backwards.hour, -(33 * 24 + 3));
    EXPECT_EQ(backwards.minute, -1);
}

TEST(ISO8601DateFormatter, OptionsMakeTheirPatterns) {
    struct Case {
        std::uint32_t options;
        const char* pattern;
        const char* text; // of 2001-02-03 04:05:06.789 UTC
    };
    using F = ISO8601DateFormatter;
    // The separators depend on the options: the internet form has dashes, colons and a zone with a
    // colon (XXX), while single fields without separator options run together and use XX. Year and
    // day without a month mean the day of the year: 3 February is 31 + 3 = 034.
    const std::vector<Case> cases = {
        {F::withInternetDateTime, "yyyy-MM-dd'T'HH:mm:ssXXX", "2001-02-03T04:05:06Z"},
        {F::withInternetDateTime | F::withFractionalSeconds, "yyyy-MM-dd'T'HH:mm:ss.SSSXXX",
         "2001-02-03T04:05:06.789Z"},
        {F::withFullDate, "yyyy-MM-dd", "2001-02-03"},
        {F::withYear | F::withMonth | F::withDay | F::withTime | F::withTimeZone,
         "yyyyMMdd'T'HHmmssXX", "20010203T040506Z"},
        {F::withInternetDateTime | F::withSpaceBetweenDateAndTime, "yyyy-MM-dd HH:mm:ssXXX",
         "2001-02-03 04:05:06Z"},
        {F::withYear | F::withDay | F::withDashSeparatorInDate, "yyyy-DDD", "2001-034"},
        {F::withFullTime, "HH:mm:ssXXX", "04:05:06Z"},
    };
    // The .789 must be cut off, not rounded, where the pattern has no fraction: the seconds read
    // 06 and not 07.
    const Date date = Date::fromTimeIntervalSince1970(981173106.789);
    for (const auto& c : cases) {
        EXPECT_EQ(F::pattern(c.options), c.pattern);
        const auto formatter = F::make(c.options);
        EXPECT_EQ(formatter->string(date), c.text) << c.pattern;
    }
    EXPECT_EQ(F::make()->formatOptions(), static_cast<std::uint32_t>(F::withInternetDateTime));
}

TEST(ISO8601DateFormatter, ZonesAndStrictReading) {
    auto formatter = ISO8601DateFormatter::make();
    const Date date = Date::fromTimeIntervalSince1970(981173106);
    formatter->setTimeZone(zone("Asia/Kathmandu"));
    // 04:05:06 UTC plus 5:45 is 09:50:06.
    EXPECT_EQ(formatter->string(date), "2001-02-03T09:50:06+05:45");
    // The zone written in the text decides, not the formatter's own: all three name the same
    // instant, for example 01:05:06 at -03:00 is 04:05:06 UTC.
    for (const char* text :
         {"2001-02-03T04:05:06Z", "2001-02-03T09:50:06+05:45", "2001-02-03T01:05:06-03:00"})
        EXPECT_EQ(formatter->date(text), date) << text;
    // The text must match the whole pattern. A missing time or zone, a fraction that was not asked
    // for and trailing characters are all refused.
    for (const char* bad : {"2001-02-03", "2001-02-03T04:05:06", "2001-02-03T04:05:06.000Z",
                            "2001-02-03T04:05:06Zjunk", ""})
        EXPECT_FALSE(formatter->date(bad)) << bad;
    auto fractions = ISO8601DateFormatter::make(ISO8601DateFormatter::withInternetDateTime |
                                                ISO8601DateFormatter::withFractionalSeconds);
    EXPECT_EQ(fractions->date("2001-02-03T04:05:06.250Z"), date.addingTimeInterval(0.25));
    // Strictness works the other way as well: with the fraction option on, a text without a
    // fraction is refused.
    EXPECT_FALSE(fractions->date("2001-02-03T04:05:06Z"));
}

TEST(DateComponentsFormatter, StylesUnitsAndZeros) {
    struct Case {
        plat::DateComponentsFormatter::UnitsStyle style;
        int maximumUnits;
        double seconds;
        const char* english;
    };
    using S = plat::DateComponentsFormatter::UnitsStyle;
    // A maximum of 0 means no limit. 90061 seconds are 1 day, 1 hour, 1 minute and 1 second, cut
    // to the largest two or one by the limit. Zero units disappear in 3601, yet a total of zero
    // still shows the smallest unit. The minus sign stands once, in front of the first unit.
    const std::vector<Case> cases = {
        {S::full, 0, 5400, "1 hour, 30 minutes"},
        {S::full, 0, 3601, "1 hour, 1 second"},
        {S::full, 2, 90061, "1 day, 1 hour"},
        {S::full, 1, 90061, "1 day"},
        {S::short_, 0, 5400, "1 hr, 30 min"},
        {S::abbreviated, 0, 5400, "1h 30m"},
        {S::spellOut, 0, 3725, "one hour, two minutes, five seconds"},
        {S::positional, 0, 3725, "1:02:05"},
        {S::positional, 0, 65, "1:05"},
        {S::full, 0, 0, "0 seconds"},
        {S::full, 0, -5400, "-1 hour, 30 minutes"},
    };
    for (const auto& c : cases) {
        // A new formatter for each row, so that no setting carries over from the row before.
        auto formatter = plat::DateComponentsFormatter::make();
        formatter->allowedUnits = {Unit::day, Unit::hour, Unit::minute, Unit::second};
        formatter->unitsStyle = c.style;
        formatter->maximumUnitCount = c.maximumUnits;
        formatter->locale = plat::Locale("en_US");
        formatter->calendar.setTimeZone(plat::TimeZone::gmt());
        EXPECT_EQ(formatter->string(c.seconds), c.english) << c.english;
    }
    // From here on one formatter is changed step by step and settings stay in force, so the order
    // of the checks matters.
    auto formatter = plat::DateComponentsFormatter::make();
    formatter->allowedUnits = {Unit::hour, Unit::minute, Unit::second};
    formatter->unitsStyle = S::abbreviated;
    formatter->locale = plat::Locale("de");
    formatter->zeroFormattingBehavior = plat::DateComponentsFormatter::none;
    // 3605 seconds are 1 hour, 0 minutes and 5 seconds; with none the empty minutes are shown,
    // with dropAll they vanish.
    EXPECT_EQ(formatter->string(3605.0), "1 Std., 0 Min. und 5 Sek.");
    formatter->zeroFormattingBehavior = plat::DateComponentsFormatter::dropAll;
    EXPECT_EQ(formatter->string(3605.0), "1 Std., 5 Sek.");
    formatter->locale = plat::Locale("en_US");
    formatter->includesApproximationPhrase = true;
    formatter->includesTimeRemainingPhrase = true;
    // The abbreviated style and dropAll still apply, so 300 seconds shrink to 5m between the two
    // phrases.
    EXPECT_EQ(formatter->string(300.0), "About 5m remaining");
    formatter->includesApproximationPhrase = formatter->includesTimeRemainingPhrase = false;
    formatter->allowsFractionalUnits = true;
    // Hours are the single unit allowed, so the remaining 30 minutes can appear only as a
    // fraction: 5400 / 3600 = 1.5.
    formatter->allowedUnits = {Unit::hour};
    EXPECT_EQ(formatter->string(5400.0), "1.5h");
    formatter->allowedUnits = {Unit::era};
    // A length of time cannot be counted in eras, so there is no text at all rather than an empty
    // one.
    EXPECT_FALSE(formatter->string(5400.0));
}

TEST(DateFormatter, RelativeWordsForNearbyDays) {
    auto formatter = plat::DateFormatter::make();
    formatter->setLocale(plat::Locale("en_US"));
    // With a date style and no time style the relative word is the whole text, which allows an
    // exact comparison.
    formatter->setDateStyle(plat::DateFormatter::Style::mediumStyle);
    formatter->setDoesRelativeDateFormatting(true);
    const Date now = Date::now();
    EXPECT_EQ(formatter->string(now), "Today");
    EXPECT_EQ(formatter->string(now.addingTimeInterval(-86400)), "Yesterday");
    EXPECT_EQ(formatter->string(now.addingTimeInterval(86400)), "Tomorrow");
    EXPECT_TRUE(formatter->doesRelativeDateFormatting());
    formatter->setDoesRelativeDateFormatting(false);
    // Turning the option off must take effect on a formatter that has already produced relative
    // words.
    EXPECT_NE(formatter->string(now), "Today");
    // Without a date style there is nothing to replace.
    auto timeOnly = plat::DateFormatter::make();
    timeOnly->setLocale(plat::Locale("en_US"));
    timeOnly->setTimeStyle(plat::DateFormatter::Style::shortStyle);
    timeOnly->setDoesRelativeDateFormatting(true);
    EXPECT_EQ(timeOnly->string(now).find("Today"), std::string::npos);
}
