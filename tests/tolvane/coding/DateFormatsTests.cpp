/*
 * Checks the texts that the date styles and fixed stamps print, the cache of formatters by
 * pattern, the expiry text, and how styles are saved as JSON and compared. Three fixed instants
 * run through most tests, and their expected texts are local times in the fixture's zone. Some
 * tests change the language or the zone on top of that for a scope, since fixed forms must ignore
 * the first and stamps must follow the second. Tests that need the present moment read the clock
 * and allow for the time that passes before the code under test reads it too.
 */
#include "tolvane/coding/DateFormatStyles.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/coding/FeskCodable.hpp"

#include "platform/foundation/TimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using plat::Date;

namespace {

// Every test here runs in Asia/Kolkata (UTC+05:30): the styles keep the zone they first meet.
class DateFormatsTest : public testing::Test {
protected:
    // As a member, the scope opens before the test body and closes after it. Googletest builds a
    // new fixture for each test, so the previous default zone returns in between.
    plat::ScopedDefaultTimeZone zone_{*plat::TimeZone::fromIdentifier("Asia/Kolkata")};
};

class ScopedLang {
public:
    explicit ScopedLang(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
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

// Local times in Kolkata.
const Date march5 = Date::fromTimeIntervalSince1970(1709627829.123);  // 2024-03-05 14:07:09.123
// 03:35:03 UTC plus 5:30. The nearest double lies just under .007, at about .00699997, so the
// expected 007 also shows that milliseconds aren't simply cut off, which would give 006.
const Date newYear = Date::fromTimeIntervalSince1970(1735702503.007); // 2025-01-01 09:05:03.007
// In UTC this is still 18:30 on 2024-12-31, so a style using the wrong zone would get even the
// year wrong.
const Date midnight = Date::fromTimeIntervalSince1970(1735669800.0);  // 2025-01-01 00:00:00.000

} // namespace

TEST_F(DateFormatsTest, StylesPrintTheirFields) {
    struct Case {
        Date date;
        std::string (*getter)(Date);
        const char* expected;
    };
    // The January date brings out the zero padding, with 7 milliseconds printed as 007, and
    // midnight must read hour 00, not 24. File names join the milliseconds with an underscore, the
    // human form with a point.
    const std::vector<Case> cases = {
        {march5, tz::feskFilename, "240305_140709"},
        {march5, tz::feskFilename_with, "240305_140709_123"},
        {march5, tz::feskHuman, "24-03-05_14:07_09"},
        {march5, tz::feskHuman_with, "24-03-05_14:07_09.123"},
        {march5, tz::feskHour, "140709"},
        {newYear, tz::feskFilename, "250101_090503"},
        {newYear, tz::feskFilename_with, "250101_090503_007"},
        {newYear, tz::feskHuman_with, "25-01-01_09:05_03.007"},
        {midnight, tz::feskHour, "000000"},
        {midnight, tz::feskHuman, "25-01-01_00:00_00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.getter(c.date), c.expected) << c.expected;
    EXPECT_EQ(tz::formatted(newYear, tz::FeskFilename::feskFilename_with), "250101_090503_007");
    // German writes decimals with a comma, yet the point before the milliseconds must survive the
    // change of locale.
    EXPECT_EQ(tz::FeskHuman(true).locale(plat::Locale("de_DE")).format(newYear),
              "25-01-01_09:05_03.007");
}

TEST_F(DateFormatsTest, FixedStampsKeepTheirFormWhateverTheLanguage) {
    // Arabic and Thai are the hard cases: a formatter that followed the user's language could
    // print other digits, or count years in the Buddhist calendar, where 2025 is 2568.
    for (const char* lang : {"en_US.UTF-8", "ar_EG.UTF-8", "th_TH.UTF-8", "de_DE.UTF-8"}) {
        ScopedLang scoped(lang);
        EXPECT_EQ(tz::qYyyyMmDdHhMmSs(newYear), "2025-01-01_09-05-03") << lang;
        EXPECT_EQ(tz::qFormat_yyyy_MM_dd_HH_mm_ss(newYear), "2025-01-01_09-05-03");
        EXPECT_EQ(tz::qEasy(newYear), "2025-01-01_0905");
        EXPECT_EQ(tz::qFormat_yyyy__MM__dd_HHmm(newYear), "2025-01-01_0905");
        EXPECT_EQ(tz::qEasy2(newYear), "2025-01-01_090503");
        EXPECT_EQ(tz::qFormat_yyyy__MM__dd_HHmmss(newYear), "2025-01-01_090503");
        EXPECT_EQ(tz::qEasy3(newYear), "2025-01-01_090503.007");
        EXPECT_EQ(tz::qFormat_yyyy__MM__dd_HHmmss__SSS(newYear), "2025-01-01_090503.007");
        EXPECT_EQ(tz::qEasyTime(newYear), "09-05-03");
        EXPECT_EQ(tz::qFormat_HH__mm__ss1(newYear), "09-05-03");
        EXPECT_EQ(tz::qEasyTime2(midnight), "00:00:00");
        EXPECT_EQ(tz::qFormat_HH__mm__ss2(newYear), "09:05:03");
        EXPECT_EQ(tz::feskFilename(newYear), "250101_090503");
    }
}

TEST_F(DateFormatsTest, StampsFollowTheCurrentZone) {
    // This scope nests inside the fixture's and wins while it lasts: 09:05:03 in Kolkata is
    // 03:35:03 UTC. Stamps thus take the default zone at the time of the call.
    plat::ScopedDefaultTimeZone utc(plat::TimeZone::gmt());
    EXPECT_EQ(tz::qYyyyMmDdHhMmSs(newYear), "2025-01-01_03-35-03");
}

TEST_F(DateFormatsTest, NowStampsHaveTheirPatterns) {
    const auto time = tz::tzNowStringTime();
    const auto full = tz::tzNowStringWithSeconds();
    // The sizes are asserted first because the checks below index into the texts. Eight characters
    // are a time such as 09-05-03; nineteen are a ten-character date, the underscore and that
    // time.
    ASSERT_EQ(time.size(), 8u) << time;
    ASSERT_EQ(full.size(), 19u) << full;
    EXPECT_EQ(time[2], '-');
    EXPECT_EQ(full[10], '_');
    // Both read the clock: the date part names today unless midnight passed in between.
    EXPECT_EQ(full.substr(0, 10), tz::qYyyyMmDdHhMmSs(Date::now()).substr(0, 10));
}

TEST_F(DateFormatsTest, PatternCacheKeepsOneFormatterPerPattern) {
    // The results are compared as pointers, since equal patterns must yield the very same object.
    // That object is shared by all who ask for the pattern, so changing it would change their
    // output too.
    const auto first = tz::dateFormatterFrom("yyyy-MM-dd_HHmm");
    EXPECT_EQ(first, tz::dateFormatterFrom("yyyy-MM-dd_HHmm"));
    EXPECT_EQ(first->dateFormat(), "yyyy-MM-dd_HHmm");
    const auto other = tz::dateFormatterFrom("yy/MM");
    EXPECT_EQ(other, tz::dateFormatterFrom("yy/MM"));
    EXPECT_NE(other, first);
    EXPECT_EQ(tz::qFormat(newYear, "yy/MM"), "25/01");
    EXPECT_EQ(tz::qFormat(newYear, *other), "25/01");
    EXPECT_EQ(tz::formatWith(newYear, *first), "2025-01-01_0905");
    EXPECT_EQ(other->dateFormat(), "yy/MM"); // formatting leaves it as it was
}

TEST_F(DateFormatsTest, FallbackFormattersPutAPointBeforeTheMilliseconds) {
    // The style itself prints 250101_090503_007 for this instant, so the two ways of naming a file
    // differ in the character before the milliseconds.
    EXPECT_EQ(tz::HelperStorage::df_feskFilename().string(newYear), "250101_090503");
    EXPECT_EQ(tz::HelperStorage::df_feskFilenameWith().string(newYear), "250101_090503.007");
}

TEST_F(DateFormatsTest, ExpiryNamesTheDateAndTheTimeLeft) {
    ScopedLang scoped("en_US.UTF-8");
    struct Case {
        double ahead;
        const char* left;
    };
    // The extra .3 seconds cover the delay until the style reads the clock: 7503.3 less a little
    // still holds 7503 whole seconds, which is 2 hours, 5 minutes and 3 seconds. Units that come
    // to zero are left out, so 7200.3 is just 2 hr.
    for (const Case& c :
         {Case{7503.3, "2 hr, 5 min, 3 sec"}, Case{7200.3, "2 hr"}, Case{63.3, "1 min, 3 sec"}}) {
        const Date date = Date::now().addingTimeInterval(c.ahead);
        EXPECT_EQ(tz::formatted(date, tz::FeskExpiry::feskExpiry),
                  tz::feskFilename(date) + " (in " + c.left + ")");
    }
}

TEST_F(DateFormatsTest, StylesEncodeAndDecode) {
    EXPECT_EQ(tz::feskEncoded_string(tz::FeskFilename(true), tz::FeskEncodableStyle::plain),
              R"({"withFractionalSeconds":true})");
    EXPECT_EQ(tz::feskEncoded_string(tz::FeskHour{}, tz::FeskEncodableStyle::plain), "{}");
    EXPECT_EQ(tz::feskEncoded_string(tz::FeskExpiry{}, tz::FeskEncodableStyle::plain), "{}");
    const auto decoded = tz::feskDecode<tz::FeskFilename>(R"({"withFractionalSeconds":true})");
    EXPECT_EQ(decoded, tz::FeskFilename::feskFilename_with);
    EXPECT_EQ(decoded.format(newYear), "250101_090503_007");
    EXPECT_EQ(tz::feskDecode<tz::FeskHuman>(R"({"withFractionalSeconds":false})"),
              tz::FeskHuman::feskHuman);
    // The flag has no default on reading: a missing key is an error, and so is a text in place of
    // the boolean.
    EXPECT_THROW(tz::feskDecode<tz::FeskHuman>("{}"), plat::DecodingError);
    EXPECT_THROW(tz::feskDecode<tz::FeskFilename>(R"({"withFractionalSeconds":"yes"})"),
                 plat::DecodingError);
    // Nothing is read, so any JSON will do.
    EXPECT_EQ(tz::feskDecode<tz::FeskHour>("[1, 2]"), tz::FeskHour{});
    EXPECT_EQ(tz::feskDecode<tz::FeskExpiry>("42"), tz::FeskExpiry{});
}

TEST_F(DateFormatsTest, EqualityAndHashGoByTheFlag) {
    EXPECT_EQ(tz::FeskFilename(true), tz::FeskFilename::feskFilename_with);
    EXPECT_NE(tz::FeskFilename(true), tz::FeskFilename(false));
    // Unequal values may normally share a hash. This check asks for more, namely that the flag
    // goes into it.
    EXPECT_NE(std::hash<tz::FeskFilename>{}(tz::FeskFilename(true)),
              std::hash<tz::FeskFilename>{}(tz::FeskFilename(false)));
    EXPECT_EQ(tz::FeskHour{}, tz::FeskHour::feskHour);
}
