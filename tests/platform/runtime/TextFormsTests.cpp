/*
 * Pins down the exact texts that values turn into and the exact texts that numbers are read from.
 * Tables pair an input with its expected output, and single checks cover containers, printf-style
 * formatting and the narrower integer types. The two directions meet in the read-back test, where
 * what describe writes goes through parseDouble and must return the same value. Parsing reports a
 * refusal as std::nullopt, while a radix outside its range ends the process.
 */
#include "platform/runtime/TextForms.hpp"

#include "support/TestLocales.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct DoubleCase {
    double value;
    const char* text;
};

TEST(TextFormsTest, DoubleTexts) {
    // The digits are the fewest that identify the double, so 0.1 + 0.2 needs seventeen. Non-zero
    // values are written plainly from 0.0001 up to 2^54 in magnitude; outside that range the
    // exponent has a sign and at least two digits. Zero keeps its sign, which a numeric comparison
    // would miss because -0.0 == 0.0, and NaN loses it.
    const DoubleCase cases[] = {
        {50.0, "50.0"},
        {-50.0, "-50.0"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e-7, "1e-07"},
        {-2.5e-7, "-2.5e-07"},
        {1e16, "10000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},      // 2^53
        {18014398509481984.0, "18014398509481984.0"},    // 2^54, the last plain one
        {18014398509481988.0, "1.8014398509481988e+16"}, // the next double after 2^54
        {1e17, "1e+17"},
        {-1e17, "-1e+17"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::describe(c.value), c.text) << "for " << c.text;
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(TextFormsTest, FloatTextsUseSinglePrecisionDigits) {
    // The digits are chosen for float itself: 0.1f widened to double would read
    // 0.10000000149011612. The upper limit of plain notation moves with the precision to 2^25,
    // above which adjacent floats are 4 apart, just as doubles are above 2^54.
    const FloatCase cases[] = {
        {0.1f, "0.1"},
        {50.0f, "50.0"},
        {-0.0f, "-0.0"},
        {plat::floatPi, "3.1415925"},
        {1e-5f, "1e-05"},
        {33554432.0f, "33554432.0"},    // 2^25, the last plain one
        {33554436.0f, "3.3554436e+07"}, // the next float after 2^25
        {FLT_MAX, "3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::describe(c.value), c.text) << "for " << c.text;
}

TEST(TextFormsTest, DoubleTextsReadBackToTheSameValue) {
    // The last value is 1.0000000000000002, one bit above 1.0, and would collapse to 1.0 if a
    // digit were lost.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             2.0 / 3.0 * 1e-300,
                             6.02214076e23,
                             -9.87654321e-5,
                             4.35,
                             std::nextafter(1.0, 2.0)};
    for (double v : values) {
        const auto back = plat::parseDouble(plat::describe(v));
        ASSERT_TRUE(back.has_value()) << plat::describe(v);
        EXPECT_EQ(*back, v) << plat::describe(v);
    }
}

TEST(TextFormsTest, IntegersBooleansOptionalsAndArrays) {
    EXPECT_EQ(plat::describe(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(plat::describe(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // std::uint8_t is usually an alias of unsigned char, so the value must come out as a number
    // and not as a character.
    EXPECT_EQ(plat::describe(static_cast<std::uint8_t>(200)), "200");
    EXPECT_EQ(plat::describe(-7), "-7");
    EXPECT_EQ(plat::describe(true), "true");
    EXPECT_EQ(plat::describe(false), "false");

    EXPECT_EQ(plat::describe(std::optional<int>(3)), "Optional(3)");
    EXPECT_EQ(plat::describe(std::optional<double>(1.0)), "Optional(1.0)");
    EXPECT_EQ(plat::describe(std::optional<int>()), "nil");
    EXPECT_EQ(plat::describe(std::optional<std::string>("a")), "Optional(\"a\")");
    // The outer optional holds an inner one that is empty, so the result is Optional(nil); a bare
    // nil would mean that the outer level is empty.
    EXPECT_EQ(plat::describe(std::optional<std::optional<int>>(std::optional<int>())),
              "Optional(nil)");

    EXPECT_EQ(plat::describe(std::vector<int>{1, 2}), "[1, 2]");
    EXPECT_EQ(plat::describe(std::vector<int>{}), "[]");
    EXPECT_EQ(plat::describe(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]");
    EXPECT_EQ(plat::describe(std::vector<double>{0.5, 2.0}), "[0.5, 2.0]");
    EXPECT_EQ(plat::describe(std::vector<std::optional<int>>{1, std::nullopt}),
              "[Optional(1), nil]");
    EXPECT_EQ(plat::describe(std::vector<std::vector<std::string>>{{"x"}, {}}), "[[\"x\"], []]");

    // A text on its own is unchanged; inside a collection it is quoted and escaped.
    EXPECT_EQ(plat::describe(std::string("say \"hi\"")), "say \"hi\"");
    // Quote, newline and backslash gain an escape, while the non-ASCII letter passes through as it
    // is.
    EXPECT_EQ(plat::describe(std::vector<std::string>{"say \"hi\"\n", "a\\b", "\u00e9"}),
              "[\"say \\\"hi\\\"\\n\", \"a\\\\b\", \"\u00e9\"]");
}

TEST(TextFormsTest, FormatIsPrintfStyle) {
    EXPECT_EQ(plat::format("%d-%s-%.2f", 42, "x", 2.5), "42-x-2.50");
    EXPECT_EQ(plat::format("%05.1f|%-4d|%x", 3.14159, 7, 255), "003.1|7   |ff");
    EXPECT_EQ(plat::format("%s", ""), "");
    const std::string longText(5000, 'z');
    EXPECT_EQ(plat::format("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(TextFormsTest, FormatAndParsingIgnoreTheProcessLocale) {
    for (const char* name : plat::testing::decimalSeparatorLocales) {
        SCOPED_TRACE(name);
        plat::testing::ProcessLocale locale(name);
        ASSERT_TRUE(locale.active()) << "localedef could not make " << name;
        const std::string separator = plat::testing::ProcessLocale::decimalSeparator();
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        // Proves that the C library now writes the other separator; without this, the checks below
        // could pass in a locale that had no effect.
        ASSERT_EQ(probe, "1" + separator + "5") << "the locale did not take effect";

        EXPECT_EQ(plat::format("%.1f", 1.5), "1.5");
        // 1234.5 is exact in binary and lies halfway between 1.234e+03 and 1.235e+03, so the
        // default rounding picks the even digit 4.
        EXPECT_EQ(plat::format("%g|%.3e", 0.25, 1234.5), "0.25|1.234e+03");
        EXPECT_EQ(plat::describe(1.5), "1.5");
        EXPECT_EQ(plat::parseDouble("1.5"), 1.5);
        // The locale's own separator is not part of the accepted syntax, so such a text is refused
        // and not read as 1 or 1.5.
        EXPECT_EQ(plat::parseDouble("1" + separator + "5"), std::nullopt);
        // The caller's locale is back once formatting is done.
        std::snprintf(probe, sizeof probe, "%.1f", 2.5);
        EXPECT_EQ(probe, "2" + separator + "5");
    }
}

struct IntCase {
    const char* text;
    int radix;
    std::optional<std::int64_t> value;
};

TEST(TextFormsTest, IntegerParsing) {
    // The whole text must be an optional sign and at least one digit valid in the radix. Letters
    // of either case serve as digits above 9, so zz in radix 36 is 35 * 36 + 35 = 1295 and -fF in
    // radix 16 is -(15 * 16 + 15) = -255. The negative side reaches one further than the positive,
    // so 2^63 is accepted only with a minus sign.
    const IntCase cases[] = {
        {"5", 10, 5},
        {"+5", 10, 5},
        {"-5", 10, -5},
        {"-0", 10, 0},
        {"007", 10, 7},
        {"9223372036854775807", 10, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", 10, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 10, std::nullopt},
        {"-9223372036854775809", 10, std::nullopt},
        {"99999999999999999999999", 10, std::nullopt},
        {" 5", 10, std::nullopt},
        {"5 ", 10, std::nullopt},
        {"", 10, std::nullopt},
        {"-", 10, std::nullopt},
        {"+", 10, std::nullopt},
        {"+-5", 10, std::nullopt},
        {"1.0", 10, std::nullopt},
        {"1e3", 10, std::nullopt},
        {"0x10", 16, std::nullopt},
        {"1F600", 16, 0x1F600},
        {"1f600", 16, 0x1F600},
        {"-fF", 16, -255},
        {"g", 16, std::nullopt},
        {"zz", 36, 36 * 35 + 35},
        {"Zz", 36, 36 * 35 + 35},
        {"101", 2, 5},
        {"102", 2, std::nullopt},
        {"7fffffffffffffff", 16, std::numeric_limits<std::int64_t>::max()},
        {"8000000000000000", 16, std::nullopt},
        {"-8000000000000000", 16, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::parseInt(c.text, c.radix), c.value)
            << "\"" << c.text << "\" radix " << c.radix;
}

TEST(TextFormsTest, NarrowAndUnsignedIntegerParsing) {
    EXPECT_EQ(plat::parseUInt("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(plat::parseUInt("18446744073709551616"), std::nullopt);
    EXPECT_EQ(plat::parseUInt("-1"), std::nullopt);
    EXPECT_EQ(plat::parseUInt("+ff", 16), 255u);
    EXPECT_EQ(plat::parseInteger<std::int8_t>("-128"), std::int8_t{-128});
    // The range is that of the requested type: 128 fits in 64 bits but would turn into -128 in
    // eight.
    EXPECT_EQ(plat::parseInteger<std::int8_t>("128"), std::nullopt);
    EXPECT_EQ(plat::parseInteger<std::uint16_t>("65535"), std::uint16_t{65535});
    EXPECT_EQ(plat::parseInteger<std::uint16_t>("65536"), std::nullopt);
    EXPECT_EQ(plat::parseInteger<int>("12", 8), 10);
}

TEST(TextFormsDeathTest, RadixOutsideTwoToThirtySixStops) {
    // 1 and 37 are the nearest values outside the range. EXPECT_DEATH runs the call in a child
    // process and matches the message against its error output.
    EXPECT_DEATH((void)plat::parseInt("1", 1), "Radix must be between 2 and 36");
    EXPECT_DEATH((void)plat::parseUInt("1", 37), "Radix must be between 2 and 36");
}

TEST(TextFormsTest, FloatingPointParsing) {
    EXPECT_EQ(plat::parseDouble("1e5"), 1e5);
    EXPECT_EQ(plat::parseDouble("-0.25"), -0.25);
    EXPECT_EQ(plat::parseDouble("0x1p3"), 8.0);
    EXPECT_EQ(plat::parseDouble(".5"), 0.5);
    EXPECT_EQ(plat::parseDouble("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(plat::parseDouble("-infinity"), -std::numeric_limits<double>::infinity());
    ASSERT_TRUE(plat::parseDouble("nan").has_value());
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(*plat::parseDouble("nan")));
    // Too large a magnitude gives infinity, unlike the integer parsers, which refuse an overflow.
    EXPECT_EQ(plat::parseDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(plat::parseFloat("0.1"), 0.1f);
    EXPECT_EQ(plat::parseFloat("3.1415925"), plat::floatPi);

    for (const char* bad : {"", " 1", "1 ", "1.5x", "abc", "1,5", "--1", "e5"})
        EXPECT_EQ(plat::parseDouble(bad), std::nullopt) << "\"" << bad << "\"";
    // The explicit length 3 takes in the NUL and the 2 after it, so a parser that stopped at the
    // NUL and returned 1 would be caught. The literal is split because \0 followed directly by 2
    // would be read as one octal escape.
    EXPECT_EQ(plat::parseDouble(std::string_view("1\0"
                                                 "2",
                                                 3)),
              std::nullopt);
    // A view need not be terminated: only its own characters are read.
    const std::string digits = "12345";
    EXPECT_EQ(plat::parseDouble(std::string_view(digits).substr(0, 2)), 12.0);
}

TEST(TextFormsTest, FloatPiIsTheSinglePrecisionValue) {
    // Rounded down, one step below the nearest float to pi.
    EXPECT_LT(static_cast<double>(plat::floatPi), 3.14159265358979323846);
    // One step up from floatPi is the nearest float, about 3.1415927, which lies above pi.
    EXPECT_EQ(std::nextafter(plat::floatPi, 4.0f), static_cast<float>(3.14159265358979323846));
    EXPECT_EQ(plat::describe(plat::floatPi), "3.1415925");
    EXPECT_EQ(plat::describe(plat::doublePi), "3.141592653589793");
}

} // namespace
