/*
 * Checks that numbers are written and read with a point whatever locale the process is in.
 * ProcessLocale puts the process under a locale with another separator; snprintf output, JSON
 * coding, formatting and parsing are then compared with what the C locale gives. A locale that
 * cannot be set up ends the test with a failed assertion instead of letting it pass untested.
 */
#include "platform/runtime/CLocale.hpp"

#include "platform/runtime/Date.hpp"
#include "platform/runtime/Geometry.hpp"
#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/TextForms.hpp"
#include "support/TestLocales.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::testing::ProcessLocale;

// What the C library prints for 2.5 on this thread now.
std::string printed() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    return text;
}

TEST(ScopedCLocaleTest, SwitchesOnlyTheCallingThreadAndNestsBack) {
    ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8";
    // Without a comma here, the later checks for a point would pass even if ScopedCLocale did
    // nothing.
    ASSERT_EQ(printed(), "2,5");
    {
        const plat::ScopedCLocale outer;
        EXPECT_EQ(printed(), "2.5");
        std::string elsewhere;
        // Joining at once finishes the write to elsewhere before it is read, while outer is still
        // in force on this thread.
        std::thread([&] { elsewhere = printed(); }).join();
        EXPECT_EQ(elsewhere, "2,5") << "another thread keeps the process's locale";
        {
            const plat::ScopedCLocale inner;
            EXPECT_EQ(printed(), "2.5");
        }
        // The end of inner must bring back what outer had set, not the locale of the process.
        EXPECT_EQ(printed(), "2.5");
    }
    EXPECT_EQ(printed(), "2,5");
}

// A coded value of numbers only.
struct Numbers {
    double a = 0;
    std::vector<double> b;
    double c = 0;
    // Doubles are compared exactly, so a digit lost in coding shows as a difference.
    friend bool operator==(const Numbers&, const Numbers&) = default;
    void encode(plat::Encoder& encoder) const {
        auto container = encoder.container();
        container.encode(a, "a");
        container.encode(b, "b");
        container.encode(c, "c");
    }
    static Numbers decode(plat::Decoder& decoder) {
        auto container = decoder.container();
        return {container.decode<double>("a"), container.decode<std::vector<double>>("b"),
                container.decode<double>("c")};
    }
};

// The runtime's own readers and writers of numbers in text, under locales whose decimal
// separator is not ".", against what they give in the C locale.
TEST(ScopedCLocaleTest, RuntimeTextsOfNumbersReadAndWriteAlikeInEveryLocale) {
    const std::string json = R"({"a":2.75,"b":[0.5,-3.5,1.25e-3],"c":1e300})";
    const Numbers numbers{2.75, {0.5, -3.5, 1.25e-3}, 1e300};
    // Made before the loop changes the locale, as the reference for each pass. The view is copied
    // into a string because the Data it looks into is a temporary.
    const std::string encodedInC(plat::JSONEncoder().encode(numbers).asStringView());
    ASSERT_EQ(encodedInC, R"({"a":2.75,"b":[0.5,-3.5,0.00125],"c":1e+300})");
    const plat::CGFloat inf = std::numeric_limits<plat::CGFloat>::infinity();
    for (const char* name : plat::testing::decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        // A locale that writes a point would make this pass prove nothing.
        ASSERT_NE(ProcessLocale::decimalSeparator(), ".");

        EXPECT_EQ(plat::JSONDecoder().decode<Numbers>(plat::Data::fromString(json)), numbers);
        EXPECT_EQ(plat::JSONEncoder().encode(numbers).asStringView(), encodedInC);
        // 1234.5 lies exactly halfway between 1.234e+03 and 1.235e+03, and the tie goes to the
        // even last digit.
        EXPECT_EQ(plat::format("%.2f|%g|%.3e", 2.75, 0.5, 1234.5), "2.75|0.5|1.234e+03");
        EXPECT_EQ(plat::describe(2.75), "2.75");
        EXPECT_EQ(plat::parseDouble("2.75"), 2.75);
        // The comma is refused even where the current locale uses it as the separator.
        EXPECT_EQ(plat::parseDouble("2,75"), std::nullopt);
        // A number too large for the type reads as infinity, as the platform reads it.
        const auto rect = plat::NSRectFromString("{{1.5, -2.25}, {1.5e999, -2.5e999}}");
        EXPECT_EQ(rect.origin.x, 1.5);
        EXPECT_EQ(rect.origin.y, -2.25);
        EXPECT_EQ(rect.size.width, inf);
        EXPECT_EQ(rect.size.height, -inf);
        EXPECT_EQ(plat::describe(plat::Date{1.5e300}),
                  "1.5e+300 seconds after 2001-01-01 00:00:00 +0000");
    }
}

} // namespace
