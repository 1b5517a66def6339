/*
 * Checks that date formatters, RFC 822 parsing, duration texts and relative dates give the
 * expected text or instant under several time zones and languages. The tests steer the code
 * through process-wide state: the default time zone, and the environment variables that name the
 * user's language. Scope objects set that state, the calls under test run inside their lifetime,
 * and the destructors put the old state back, so these checks must not share the process with
 * other threads that depend on it. Expected values hang on fixed instants counted from 2001-01-01
 * 00:00 UTC or from 1970, except for the relative dates, which have to start from the real clock.
 */
#include "tolvane/coding/DateArithmetic.hpp"
#include "tolvane/coding/DateFormatterFactories.hpp"
#include "tolvane/coding/RelativeDateFormatter.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/TimeZone.hpp"
#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using plat::Date;
using Unit = plat::Calendar::Component;

namespace {

// The zones every date test runs in: São Paulo's clocks jumped over midnight on 2018-11-04,
// Kathmandu is 5:45 ahead, Berlin changes twice a year.
const char* const zones[] = {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Asia/Kathmandu"};
const char* const languages[] = {"en_US.UTF-8", "de_DE.UTF-8"};

// An unknown identifier records a failure naming the zone but doesn't stop the test: the caller
// gets GMT and carries on, so further mismatches may follow from that one cause.
plat::TimeZone zone(const char* name) {
    auto z = plat::TimeZone::fromIdentifier(name);
    EXPECT_TRUE(z) << name;
    return z.value_or(plat::TimeZone::gmt());
}

// Makes one language the user's for the length of a scope. LC_ALL and LC_TIME take precedence over
// LANG, so they are removed first; otherwise a machine that sets either would override the
// language under test.
class ScopedLang {
public:
    explicit ScopedLang(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied into a string before the variable goes, because the pointer from
            // getenv need not outlive a change to the environment. An empty optional marks a
            // variable that was unset, which the destructor must tell apart from one set to empty
            // text.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    ~ScopedLang() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Every zone and language in turn.
template <class Body>
void everywhere(Body body) {
    // Four zones by two languages give eight runs of the body. The language scope is rebuilt in
    // each inner turn and so restores the environment before the next one starts, and the trace
    // adds zone and language to any failure message.
    for (const char* z : zones) {
        plat::ScopedDefaultTimeZone scopedZone(zone(z));
        for (const char* lang : languages) {
            ScopedLang scopedLang(lang);
            SCOPED_TRACE(std::string(z) + " " + lang);
            body();
        }
    }
}

} // namespace

TEST(DateFactories, FixedFormattersPrintTheReferenceDateAlikeEverywhere) {
    everywhere([] {
        // Zero is midnight UTC on New Year's Day 2001. A formatter that wrongly followed the
        // default zone would show 05:45 in Kathmandu and the evening of 2000-12-31 in São Paulo,
        // so equal text in every run proves the fixed zone.
        const Date reference{0};
        EXPECT_EQ(tz::naiveISODateFormatter_withFractionalSeconds()->string(reference),
                  "2001-01-01T00:00:00.000Z");
        EXPECT_EQ(tz::naiveISODateFormatter_withoutFractionalSeconds()->string(reference),
                  "2001-01-01T00:00:00Z");
        EXPECT_EQ(tz::sqliteDateFormatter()->string(reference), "2001-01-01 00:00:00.000");
        EXPECT_EQ(tz::utcDateFormatter()->string(reference), "2001-01-01 00:00:00 UTC");
        // A quarter of a second is exact in binary, so .250 needs no rounding; the form without
        // fractions drops it and stays at second 1.
        EXPECT_EQ(tz::qIso_with(Date{1.25}), "2001-01-01T00:00:01.250Z");
        EXPECT_EQ(tz::qIso_without(Date{1.25}), "2001-01-01T00:00:01Z");
        EXPECT_EQ(tz::internetDateFormatter()->string(reference), "2001-01-01T00:00:00.000Z");
        EXPECT_EQ(tz::internetDateFormatter()->formatOptions(), 3955u);
        // The Z is quoted text: the fixed formatters read such text as UTC.
        EXPECT_EQ(
            tz::naiveISODateFormatter_withoutFractionalSeconds()->date("2001-01-01T01:00:00Z"),
            Date{3600});
        // Unlike the quoted Z, a numeric offset is applied here: 06:45 less 5:45 is 01:00 UTC,
        // which is 3600 seconds.
        EXPECT_EQ(tz::internetDateFormatter()->date("2001-01-01T06:45:00.000+05:45"), Date{3600});
    });
}

TEST(DateFactories, TheInternetFormatterCanBeReplaced) {
    const auto original = tz::internetDateFormatter();
    // The replacement is seen by every later caller in the process, so the original has to be put
    // back before the test ends. The missing .000 in the next check shows that the new formatter
    // is the one in use.
    tz::setInternetDateFormatter(plat::ISO8601DateFormatter::make());
    EXPECT_EQ(tz::internetDateFormatter()->string(Date{0}), "2001-01-01T00:00:00Z");
    tz::setInternetDateFormatter(original);
    EXPECT_EQ(tz::internetDateFormatter(), original);
}

TEST(DateFactories, Rfc822Dates) {
    struct Case {
        const char* text;
        std::optional<double> since1970;
    };
    // 1717504245 is 2024-06-04 12:30:45 UTC. Texts without seconds mean second 0, hence 45 less,
    // and 14:30:45 at +0200 is the same instant as 12:30:45 GMT.
    const std::vector<Case> cases = {
        {"Tue, 4 Jun 2024 12:30:45 GMT", 1717504245},
        {"tue, 4 jun 2024 12:30:45 gmt", 1717504245},
        {"Tue, 4 Jun 2024 12:30 GMT", 1717504200},
        {"Tue, 4 Jun 2024 12:30:45", 1717504245}, // no zone: GMT
        {"Tue, 4 Jun 2024 14:30:45 +0200", 1717504245},
        {"4 Jun 2024 12:30 GMT", 1717504200},
        {"4 jun 2024 12:30 gmt", 1717504200},
        {"4 Jun 2024 12:30:45", 1717504245},
        // A comma picks the weekday patterns, no comma the others.
        {"Tue 4 Jun 2024 12:30:45 GMT", std::nullopt},
        {"4 Jun, 2024 12:30 GMT", std::nullopt},
        {"2024-06-04 12:30:45", std::nullopt},
        {"", std::nullopt},
    };
    everywhere([&] {
        for (const auto& c : cases) {
            const auto date = tz::dateFromRFC822String(c.text);
            if (c.since1970) {
                // The assertion guards the dereference below it. It returns from the lambda only,
                // so the remaining zones and languages still run.
                ASSERT_TRUE(date) << c.text;
                EXPECT_EQ(date->timeIntervalSince1970(), *c.since1970) << c.text;
            } else {
                EXPECT_FALSE(date) << c.text;
            }
        }
    });
}

TEST(DateFactories, DurationTextsInTheUsersWords) {
    const Date from{1000};
    const Date to = from.addingTimeInterval(90 * 60);
    // The formatter is fetched once, before a language is chosen, and must still answer in English
    // and then in German. The language therefore has to be looked up when text is made, not when
    // the formatter is.
    const auto& formatter = *tz::dayHourMinuteSecond();
    EXPECT_EQ(tz::dayHourMinuteSecond(), tz::dayHourMinuteSecond());
    struct Case {
        const char* lang;
        const char* forwards;
    };
    for (const Case& c :
         {Case{"en_US.UTF-8", "1 hour, 30 minutes"}, Case{"de_DE.UTF-8", "1 Stunde, 30 Minuten"}}) {
        ScopedLang lang(c.lang);
        EXPECT_EQ(tz::string_orderSafe(formatter, from, to), c.forwards);
        // With the dates swapped, the span is worded as if it ran forwards and gets a single minus
        // in front, instead of a sign on each unit.
        EXPECT_EQ(tz::string_orderSafe(formatter, to, from), std::string("-") + c.forwards);
    }
    ScopedLang lang("en_US.UTF-8");
    EXPECT_EQ(tz::string_orderSafe(formatter, from, from), "0 seconds");
    // At most two units: days and hours of a longer span, the rest dropped.
    EXPECT_EQ(tz::string_orderSafe(formatter, from, from.addingTimeInterval(90061)),
              "1 day, 1 hour");
    // Each call gives a new formatter here, unlike the shared one above, so a caller can change
    // its own without affecting others. Minutes are the largest unit: 95 seconds are 1m 35s, while
    // 5400 stay 90m instead of turning into hours, and the zero seconds are left out.
    const auto minutes = tz::qMinutesSecondsFormatter();
    EXPECT_NE(minutes, tz::qMinutesSecondsFormatter());
    EXPECT_EQ(minutes->string(95.0), "1m 35s");
    EXPECT_EQ(minutes->string(5400.0), "90m");
    // A span can't be told in eras, so the formatter has no text to give and the fixed words stand
    // in for it.
    auto none = plat::DateComponentsFormatter::make();
    none->allowedUnits = {Unit::era};
    EXPECT_EQ(tz::string_orderSafe(*none, from, to), "cannot say");
}

TEST(DateFactories, ConveniencesAndComponents) {
    plat::ScopedDefaultTimeZone berlin(zone("Europe/Berlin"));
    // The second pattern replaces "yyyy" and the same call hands back the formatter. Berlin is an
    // hour ahead of UTC in January, hence 01:00.
    auto formatter = tz::tzSetFormatString(tz::dateFormatterWithFormatString("yyyy"), "HH:mm");
    EXPECT_EQ(formatter->string(Date{0}), "01:00");
    // A zone that is passed in wins over the default one; with none given, the default in force,
    // Berlin, applies.
    const auto styled =
        tz::dateFormatter(plat::DateFormatter::Style::shortStyle,
                          plat::DateFormatter::Style::noStyle, false, zone("Asia/Kathmandu"));
    EXPECT_EQ(styled->timeZone().identifier(), "Asia/Kathmandu");
    EXPECT_EQ(tz::dateFormatter(plat::DateFormatter::Style::shortStyle,
                                plat::DateFormatter::Style::noStyle, false, std::nullopt)
                  ->timeZone()
                  .identifier(),
              "Europe/Berlin");
    EXPECT_EQ(tz::iso8601DateFormatter(plat::ISO8601DateFormatter::withFullDate)->string(Date{0}),
              "2001-01-01");

    const auto one = tz::dateComponents(5, Unit::hour);
    EXPECT_EQ(one.hour, 5);
    EXPECT_FALSE(one.calendar);
    EXPECT_FALSE(one.timeZone);
    EXPECT_FALSE(one.day);
    // Values and units are paired by position. The day has no third value, so it stays empty
    // instead of becoming 0.
    const auto two = tz::dateComponents({2024, 6}, {Unit::year, Unit::month, Unit::day});
    EXPECT_EQ(two.year, 2024);
    EXPECT_EQ(two.month, 6);
    EXPECT_FALSE(two.day);
    // When a unit is named twice the later value wins, so day goes from 1 to 2. The 3 has no unit
    // left and is ignored.
    const auto twice = tz::dateComponents({1, 2, 3}, {Unit::day, Unit::day});
    EXPECT_EQ(twice.day, 2);
}

TEST(DateFactories, RelativeDatesPreferTheWordForToday) {
    using Style = plat::DateFormatter::Style;
    struct Case {
        const char* lang;
        const char* today;
        Style dateStyle;
        Style timeStyle;
    };
    // With a time, Persian's relative text joins date and time with another comma and a
    // right-to-left mark, also where no relative word stands (and with "، ساعت" in the long
    // styles): only the dates tell a relative word.
    const char* const persianToday = "\u0627\u0645\u0631\u0648\u0632";
    const Case cases[] = {
        {"en_US.UTF-8", "Today", Style::mediumStyle, Style::noStyle},
        {"de_DE.UTF-8", "heute", Style::mediumStyle, Style::noStyle},
        {"fa_IR.UTF-8", persianToday, Style::mediumStyle, Style::noStyle},
        {"en_US.UTF-8", "Today", Style::mediumStyle, Style::shortStyle},
        {"de_DE.UTF-8", "heute", Style::mediumStyle, Style::shortStyle},
        {"fa_IR.UTF-8", persianToday, Style::shortStyle, Style::shortStyle},
        {"fa_IR.UTF-8", persianToday, Style::mediumStyle, Style::shortStyle},
        {"fa_IR.UTF-8", persianToday, Style::longStyle, Style::mediumStyle},
        {"fa_IR.UTF-8", persianToday, Style::fullStyle, Style::shortStyle},
    };
    for (const char* z : zones) {
        plat::ScopedDefaultTimeZone scopedZone(zone(z));
        for (const Case& c : cases) {
            // The Persian rows differ only in their styles, so the trace needs the style numbers
            // to tell them apart.
            SCOPED_TRACE(std::string(z) + " " + c.lang + " " + std::to_string(int(c.dateStyle)) +
                         "/" + std::to_string(int(c.timeStyle)));
            ScopedLang lang(c.lang);
            const auto formatter =
                tz::RelativeDateFormatter::make("yyyy-MM-dd", c.dateStyle, c.timeStyle);
            const Date now = Date::now();
            const std::string today = formatter->string(now);
            EXPECT_EQ(today, formatter->df_relative->string(now));
            // Without a time the whole text is the word for today. With one, the time's form
            // varies by language, so the word need only occur somewhere in it.
            if (c.timeStyle == Style::noStyle)
                EXPECT_EQ(today, c.today);
            else
                EXPECT_NE(today.find(c.today), std::string::npos) << today;
            // Fourteen days back there is no relative word, so the custom pattern takes over. Its
            // text has ten characters, as in 2024-06-04; they are counted as characters because
            // Persian digits take two bytes each in UTF-8.
            const Date twoWeeksAgo = now.addingTimeInterval(-14 * tz::seconds::day);
            EXPECT_EQ(formatter->string(twoWeeksAgo), formatter->df_custom->string(twoWeeksAgo));
            EXPECT_EQ(plat::unicode::characterCount(formatter->string(twoWeeksAgo)), 10u);
        }
    }
}
