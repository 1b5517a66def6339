/*
 * Looks up the names of languages and regions through plat::Locale and checks that they come in
 * the language of the locale, not in that of the thing named. Codes without a name give nullopt.
 */
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LocaleLanguageNameTest, NamesInTheLocalesLanguage) {
    struct Case {
        std::string locale, code;
        std::optional<std::string> expected;
    };
    // A region or variant in the locale identifier does not get in the way: de_DE answers in
    // German, en_US_POSIX in English. The unknown "zz" and the empty code have no name.
    for (const Case& c : std::vector<Case>{{"en", "de", "German"},
                                           {"de", "en", "Englisch"},
                                           {"de_DE", "fr", "Französisch"},
                                           {"en_US_POSIX", "ja", "Japanese"},
                                           {"en", "zz", std::nullopt},
                                           {"en", "", std::nullopt}})
        EXPECT_EQ(plat::Locale(c.locale).localizedLanguageName(c.code), c.expected)
            << c.locale << " " << c.code;
}

} // namespace

namespace {

TEST(LocaleRegionNameTest, NamesInTheLocalesLanguage) {
    struct Case {
        std::string locale, code;
        std::optional<std::string> expected;
    };
    // "fr" with "CH" gives the French name, Suisse. "D_E" is refused, not read as "DE".
    for (const Case& c : std::vector<Case>{{"de", "DE", "Deutschland"},
                                           {"en", "DE", "Germany"},
                                           {"fr", "CH", "Suisse"},
                                           {"en", "QQ", std::nullopt},
                                           {"en", "", std::nullopt},
                                           {"en", "D_E", std::nullopt}})
        EXPECT_EQ(plat::Locale(c.locale).localizedRegionName(c.code), c.expected)
            << c.locale << " " << c.code;
}

} // namespace
