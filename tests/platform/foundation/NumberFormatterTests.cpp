/*
 * Checks the text a formatter gives for an integer, by style and locale, from one table of cases.
 */
#include "platform/foundation/NumberFormatter.hpp"

#include <gtest/gtest.h>

namespace {

using plat::Locale;
using plat::NumberFormatter;
using Style = NumberFormatter::Style;

TEST(NumberFormatterTest, StylesInEnglishAndGerman) {
    struct Case {
        Style style;
        std::string locale;
        std::int64_t number;
        std::string expected;
    };
    // Percent multiplies by 100, so 5 gives 500%. Style none does not group digits, even for a
    // locale that groups them. INT64_MIN is there because its magnitude does not fit in an
    // int64_t, so negating it first would overflow.
    for (const Case& c : std::vector<Case>{
             {Style::none, "de", 1234567, "1234567"},
             {Style::none, "en", -5, "-5"},
             {Style::decimal, "en_US", 1234567, "1,234,567"},
             {Style::decimal, "de_DE", 1234567, "1.234.567"},
             {Style::percent, "en_US", 5, "500%"},
             {Style::scientific, "en_US", 1500, "1.5E3"},
             {Style::spellOut, "en_US", 42, "forty-two"},
             {Style::spellOut, "de", 3, "drei"},
             {Style::ordinal, "en_US", 2, "2nd"},
             {Style::decimal, "en_US", INT64_MIN, "-9,223,372,036,854,775,808"},
         }) {
        NumberFormatter formatter(c.style);
        formatter.setLocale(Locale(c.locale));
        EXPECT_EQ(formatter.string(c.number), c.expected) << c.locale << " " << c.number;
    }
}

} // namespace
