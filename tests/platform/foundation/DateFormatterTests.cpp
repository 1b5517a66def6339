/*
 * Checks time zones, locale lookup, date formatting and parsing, and the short text form of
 * durations. Most date tests format one fixed instant, sample, so the expected strings differ only
 * by pattern, zone or locale. The locale variables and the default time zone are shared by the
 * whole process, so tests change them only through scoped objects that undo the change.
 */
#include "platform/foundation/DateFormatter.hpp"
#include "platform/foundation/DurationFormat.hpp"
#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using plat::Date;
using plat::DateFormatter;
using plat::Locale;
using plat::TimeZone;

namespace {

// Sets the locale variables for one test and puts the old values back.
class ScopedLocaleEnvironment {
public:
    // Clears all three variables before setting LANG, because LC_ALL and LC_TIME take precedence
    // over it and would hide the value under test. A null lang leaves all three unset.
    explicit ScopedLocaleEnvironment(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv runs, since the pointer from getenv may not
            // survive a change to the environment.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        if (lang)
            ::setenv("LANG", lang, 1);
    }
    // A variable that was absent is unset again, not set to an empty string.
    ~ScopedLocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // One entry for each variable; nullopt means it was not set, which is different from set but
    // empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An unknown name is recorded as a failure, then GMT stands in so that the calling test can run on
// without an empty optional.
TimeZone zone(const char* name) {
    auto z = TimeZone::fromIdentifier(name);
    EXPECT_TRUE(z) << name;
    return z.value_or(TimeZone::gmt());
}

// 2024-03-05 14:07:09.123 UTC
const Date sample = Date::fromTimeIntervalSince1970(1709647629.123);

} // namespace

TEST(TimeZoneTest, KnownAndUnknownNamesAndOffsets) {
    EXPECT_FALSE(TimeZone::fromIdentifier("Nowhere/Atlantis"));
    // India is 5.5 hours ahead: 5.5 * 3600 = 19800.
    EXPECT_EQ(zone("Asia/Kolkata").secondsFromGMT(sample), 19800);
    EXPECT_EQ(zone("Europe/Berlin").secondsFromGMT(sample), 3600);
    // This instant falls in July 2024, so the same zone must give a different offset than for the
    // March sample.
    EXPECT_EQ(zone("Europe/Berlin").secondsFromGMT(Date::fromTimeIntervalSince1970(1720000000)),
              7200); // summer time
    {
        plat::ScopedDefaultTimeZone fixed(zone("Asia/Tokyo"));
        EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    }
    // The override ended with the block above, so the current zone must no longer be the one it
    // set.
    EXPECT_NE(TimeZone::current().identifier(), "Asia/Tokyo");
}

TEST(LocaleTest, CurrentComesFromTheEnvironment) {
    struct Case {
        const char* lang;
        const char* identifier;
    };
    // The encoding after "." and the modifier after "@" are cut off. "C" and an environment with
    // nothing set both lead to en_US_POSIX.
    for (const Case& c : {Case{"de_DE.UTF-8", "de_DE"}, Case{"C", "en_US_POSIX"},
                          Case{"fr_FR@euro", "fr_FR"}, Case{nullptr, "en_US_POSIX"}}) {
        ScopedLocaleEnvironment env(c.lang);
        EXPECT_EQ(Locale::current().identifier(), c.identifier);
    }
}

TEST(DateFormatterTest, FixedPatternsInAZone) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* expected;
    };
    // The sample is 14:07:09 UTC. Kolkata adds 5:30 and gives 19:37:09, New York is still on
    // winter time at -5 and gives 09:07:09, and Kiritimati at +14 is already at 04:07:09 on the
    // next day.
    const std::vector<Case> cases = {
        {"yyyy-MM-dd_HH-mm-ss", "UTC", "2024-03-05_14-07-09"},
        {"yyyy-MM-dd_HH-mm-ss", "Asia/Kolkata", "2024-03-05_19-37-09"},
        {"yyMMdd_HHmmss.SSS", "America/New_York", "240305_090709.123"},
        {"HH:mm:ss", "Pacific/Kiritimati", "04:07:09"},
        {"MMM EEE", "UTC", "Mar Tue"},
    };
    for (const auto& c : cases) {
        auto formatter = DateFormatter::make();
        formatter->setDateFormat(c.pattern);
        formatter->setTimeZone(zone(c.zone));
        EXPECT_EQ(formatter->string(sample), c.expected) << c.pattern << " " << c.zone;
    }
}

// The two instants pull in opposite directions. Simply cutting the double just below .007 would
// print .006, while rounding .9999 to milliseconds would give 1000 and spill into the next second.
TEST(DateFormatterTest, MidnightIsHourZeroAndMillisecondsSurviveBinaryFractions) {
    auto formatter = DateFormatter::make();
    formatter->setDateFormat("HH:mm:ss.SSS");
    formatter->setTimeZone(TimeZone::gmt());
    // 2025-01-01 00:05:03.007: the double is a hair below .007.
    EXPECT_EQ(formatter->string(Date::fromTimeIntervalSince1970(1735689903.007)), "00:05:03.007");
    EXPECT_EQ(formatter->string(Date::fromTimeIntervalSince1970(1735689903.9999)),
              "00:05:03.999"); // truncated, not carried into the seconds
}

TEST(DateFormatterTest, FixedPatternsIgnoreTheUsersLocale) {
    // These locales would show if they leaked in: Thai usage counts Buddhist years, 2567 for 2024,
    // and Arabic and Persian have digits of their own.
    for (const char* lang : {"ar_EG.UTF-8", "th_TH.UTF-8", "de_DE.UTF-8", "fa_IR"}) {
        ScopedLocaleEnvironment env(lang);
        auto formatter = DateFormatter::make();
        formatter->setDateFormat("yyyy-MM-dd_HH-mm-ss");
        formatter->setTimeZone(TimeZone::gmt());
        EXPECT_EQ(formatter->string(sample), "2024-03-05_14-07-09") << lang;
    }
}

TEST(DateFormatterTest, StylesFollowTheLocale) {
    // The environment is restored when the lambda returns, before string() is called. The
    // formatter must therefore have taken its locale by then; reading it only while formatting
    // would pick up the outer settings.
    auto formatter = [](const char* lang) {
        ScopedLocaleEnvironment env(lang);
        auto f = DateFormatter::make();
        f->setTimeZone(TimeZone::gmt());
        f->setDateStyle(DateFormatter::Style::shortStyle);
        return f;
    };
    EXPECT_EQ(formatter("de_DE.UTF-8")->string(sample), "05.03.24");
    EXPECT_EQ(formatter("en_US.UTF-8")->string(sample), "3/5/24");
    // With neither a pattern nor a style set, the result is an empty string.
    auto none = DateFormatter::make();
    EXPECT_EQ(none->string(sample), "");
}

TEST(DateFormatterTest, ParsesStrictly) {
    auto formatter = DateFormatter::make();
    formatter->setDateFormat("yyyy-MM-dd_HH-mm-ss");
    formatter->setTimeZone(zone("Asia/Kolkata"));
    const auto parsed = formatter->date("2024-03-05_19-37-09");
    ASSERT_TRUE(parsed);
    // 19:37:09 in Kolkata is 14:07:09 UTC. The pattern has no fraction, so the result is a whole
    // second.
    EXPECT_DOUBLE_EQ(parsed->timeIntervalSince1970(), 1709647629.0);
    // The whole input must match: a missing time and a trailing "x" both fail. Month 13 is refused
    // and does not roll over into the next year.
    for (const char* bad : {"", "2024-03-05", "2024-03-05_19-37-09x", "2024-13-05_19-37-09"})
        EXPECT_FALSE(formatter->date(bad)) << bad;
}

TEST(DurationFormatTest, AbbreviatedUnitsWithoutZeros) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // 7503 is 2 * 3600 + 5 * 60 + 3. Seconds are rounded before the split, so 59.6 becomes 60 and
    // prints as "1 min". Units that are zero are left out, unless all are, as for 0.2, where "0
    // sec" remains.
    const std::vector<Case> cases = {
        {7503, "2 hr, 5 min, 3 sec"},
        {7200, "2 hr"},
        {3603.4, "1 hr, 3 sec"},
        {59.6, "1 min"},
        {0.2, "0 sec"},
        {45, "45 sec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::formatAbbreviatedHoursMinutesSeconds(c.seconds, Locale("en_US")),
                  c.expected)
            << c.seconds;
}
