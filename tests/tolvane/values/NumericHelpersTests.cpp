/*
 * Pins the exact results of the small numeric helpers: rounding, decimal, hex and binary texts,
 * padding, durations and angles. The cases sit where two plausible implementations would differ,
 * such as ties, negative values, the smallest integer, byte order and overflow in narrow types.
 * Rounding that returns a number and formatting that returns text follow different tie rules, so
 * one cannot stand in for the other.
 */
#include "tolvane/values/Angles.hpp"
#include "tolvane/values/DoubleHelpers.hpp"
#include "tolvane/values/DurationUnits.hpp"
#include "tolvane/values/IntegerTexts.hpp"
#include "tolvane/values/ValuePadding.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// The value is scaled, rounded to a whole number and scaled back: 0.125 * 100 = 12.5 becomes 13,
// then 0.13. The tie is judged on the product as stored, so -1.005 * 100 falls just short of
// -100.5 and gives -1.0.
TEST(Rounding, HalvesAwayFromZeroOnTheBinaryProduct) {
    EXPECT_DOUBLE_EQ(tz::roundedTo2f(0.125), 0.13);
    EXPECT_DOUBLE_EQ(tz::roundedTo2f(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(tz::roundedTo2f(-1.005), -1.0);
    EXPECT_DOUBLE_EQ(tz::roundedTo3f(2.0005), 2.001);
    EXPECT_DOUBLE_EQ(tz::roundedTo3f(-0.0004), -0.0);
    // Negative places round to the left of the point: 1234.5 / 10 = 123.45 becomes 123, then 1230.
    EXPECT_DOUBLE_EQ(tz::roundedToPlaces(1234.5, -1), 1230);
    EXPECT_DOUBLE_EQ(tz::roundedToPlaces(1234.5, 0), 1235);
    EXPECT_DOUBLE_EQ(tz::roundedToPlaces(1.23456, 4), 1.2346);
    double value = 0.125;
    tz::roundTo2f(value);
    EXPECT_DOUBLE_EQ(value, 0.13);
    value = 1.23456;
    tz::roundTo3f(value);
    EXPECT_DOUBLE_EQ(value, 1.235);
    value = 1550;
    tz::roundToPlaces(value, -2);
    EXPECT_DOUBLE_EQ(value, 1600);
}

TEST(FixedDecimalTexts, Table) {
    struct Case {
        std::string actual, expected;
    };
    // Texts are rounded from the exact binary value, and true ties go to the even digit: 2.5 gives
    // "2" and 3.5 gives "4". 0.005 is stored slightly above its decimal value, so it rounds up. A
    // float is widened first, which exposes its error in 0.1000000015.
    const Case cases[] = {
        {tz::qNice(1.0), "1.00"},
        {tz::qNice(2.675), "2.67"}, // 2.675 is 2.67499999... in binary
        {tz::qNice0(2.5), "2"},
        {tz::qNice0(3.5), "4"},
        {tz::qNice1(-0.04), "-0.0"},
        {tz::qNice2(0.005), "0.01"},
        {tz::qNice3(1234.5678), "1234.568"},
        {tz::qNice10(0.1), "0.1000000000"},
        {tz::qNice10(0.1f), "0.1000000015"},
        {tz::qNice(1e6f), "1000000.00"},
        {tz::qNice(-INFINITY), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Durations, WholeUnits) {
    EXPECT_DOUBLE_EQ(tz::durationMinutes(2).seconds, 120);
    EXPECT_DOUBLE_EQ(tz::durationHours(std::int64_t{3}).seconds, 10800);
    EXPECT_DOUBLE_EQ(tz::durationDays(1).seconds, 86400);
    // A year is a flat 365 days, 365 * 86400 seconds, with no allowance for leap years.
    EXPECT_DOUBLE_EQ(tz::durationYears(1).seconds, 31536000);
    EXPECT_DOUBLE_EQ(tz::durationMinutes(-1).seconds, -60);
    // The product is formed in the argument's type.
    EXPECT_DEATH(tz::durationMinutes(std::int8_t{3}), "overflow");
    // 100 * 31536000 is 3153600000, above the 32-bit limit of 2147483647. In the same way 3 * 60 =
    // 180 does not fit in 8 bits. Callers with narrow types must widen them first.
    EXPECT_DEATH(tz::durationYears(std::int32_t{100}), "overflow");
}

TEST(Angles, Conversions) {
    EXPECT_DOUBLE_EQ(tz::asRadians(std::int64_t{180}), M_PI);
    EXPECT_DOUBLE_EQ(tz::asDegrees(std::int64_t{0}), 0);
    EXPECT_DOUBLE_EQ(tz::asRadians(90.0), M_PI / 2);
    EXPECT_DOUBLE_EQ(tz::asDegrees(M_PI), 180);
    EXPECT_FLOAT_EQ(tz::asRadians(180.0f), plat::floatPi);
    EXPECT_FLOAT_EQ(tz::asDegrees(plat::floatPi), 180.0f);
    // These two compare exactly, whereas the float checks above tolerate a few units in the last
    // place.
    EXPECT_EQ(tz::asRadiansf(std::int64_t{180}), plat::floatPi);
    EXPECT_EQ(tz::asRadiansf(180.0), plat::floatPi);
}

TEST(HexTexts, NumbersAndBytes) {
    EXPECT_EQ(tz::makeHexString(255), "FF");
    EXPECT_EQ(tz::makeHexString(0), "0");
    EXPECT_EQ(tz::makeHexString(-255), "-FF");
    // The magnitude 2^63 does not fit a signed 64-bit integer, so the digits cannot come from
    // simply negating the value.
    EXPECT_EQ(tz::makeHexString(INT64_MIN), "-8000000000000000");
    EXPECT_EQ(tz::makeHexString(UINT64_MAX), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(tz::hex(255), "0xff");
    EXPECT_EQ(tz::hex(0), "0x0");
    // The sign follows the "0x" prefix instead of leading the text.
    EXPECT_EQ(tz::hex(-26), "0x-1a");
    EXPECT_EQ(tz::hex(std::uint8_t{200}), "0xc8");

    // A second argument, even an empty one, switches from digits to a dump of the bytes in memory
    // order, lowest byte first here. The arguments are bytes per group, a byte limit and upper
    // case.
    EXPECT_EQ(tz::makeHexString(std::uint32_t{0x0A0B0C0D}, std::nullopt), "0d0c0b0a");
    EXPECT_EQ(tz::makeHexString(std::uint32_t{0x0A0B0C0D}, 2, std::nullopt, true), "0D0C 0B0A");
    EXPECT_EQ(tz::makeHexString(std::uint32_t{0x0A0B0C0D}, 1, 3), "0d 0c 0b...");
    // A group size of 0 puts in no spaces, and a limit equal to the size adds no dots. -2 is
    // 0xFFFE, stored as fe ff.
    EXPECT_EQ(tz::makeHexString(std::int16_t{-2}, 0, 2), "feff");
    // Floating-point values give their bytes even with one argument: 1.0 is 0x3FF0000000000000.
    EXPECT_EQ(tz::makeHexString(1.0), "000000000000f03f");
    EXPECT_EQ(tz::makeHexString(1.0f, 2, std::nullopt, true), "0000 803F");
    EXPECT_DEATH(tz::makeHexString(std::uint32_t{1}, std::nullopt, 0), "limit");
}

TEST(BinaryTexts, BytesMostSignificantFirst) {
    EXPECT_EQ(tz::makeBinaryString(std::uint16_t{258}, " "), "00000001 00000010");
    EXPECT_EQ(tz::makeBinaryString(std::int8_t{5}, " "), "00000101");
    EXPECT_EQ(tz::makeBinaryString(std::int16_t{-1}, "|"), "11111111|11111111");
    EXPECT_EQ(tz::makeBinaryString(std::uint32_t{0x80000001}, ""),
              "10000000000000000000000000000001");
    // The symbols are substituted one after the other. The seven zeros first become "1", and then
    // every "1", old and new, becomes "x".
    EXPECT_EQ(tz::makeBinaryStringZeroesAndOnes(std::uint8_t{1}, {"1", "x"}), "xxxxxxxx");
    EXPECT_EQ(tz::makeBinaryStringZeroesAndOnes(std::uint8_t{0xA5}, {".", "#"}), "#.#..#.#");
}

TEST(BinaryTexts, ReversedBits) {
    EXPECT_EQ(tz::reversedBits(std::uint8_t{1}), 128);
    // Bit 0 moves to bit 7, the sign bit of an 8-bit integer, which gives -128.
    EXPECT_EQ(tz::reversedBits(std::int8_t{1}), std::int8_t{-128});
    EXPECT_EQ(tz::reversedBits(std::uint16_t{0x00F0}), 0x0F00);
    EXPECT_EQ(tz::reversedBits(std::uint64_t{1}), std::uint64_t{1} << 63);
    EXPECT_EQ(tz::reversedBits(std::uint32_t{0x12345678}), 0x1E6A2C48u);
}

TEST(ValuePadding, Table) {
    struct Case {
        std::string actual, expected;
    };
    // The width counts characters, not bytes, so an "e" with a combining accent counts as one. The
    // whole pad text is repeated for each missing character: 7 at width 4 lacks three and gets
    // "ab" three times. With padding on both sides the odd one goes right, so 42 at width 5 gets
    // one star before and two after. When the pad is given without a width, it acts as a mask
    // whose length is the width.
    const Case cases[] = {
        {tz::paddedLeft(42, 5, "0"), "00042"},
        {tz::paddedBoth(42, 6, "*"), "**42**"},
        {tz::paddedBoth(42, 5, "*"), "*42**"},
        {tz::paddedRight(123, 2, "-"), "123"},
        {tz::paddedRight(123, 5, "-"), "123--"},
        {tz::paddedLeft(7, 4, "ab"), "ababab7"},
        {tz::paddedLeft(7, -3, "ab"), "7"},
        {tz::paddedLeft(std::string("\xC3\xA9t\xC3\xA9"), 4, "_"), "_\xC3\xA9t\xC3\xA9"},
        {tz::paddedLeft(std::string("e\xCC\x81"), 3, "."), "..e\xCC\x81"},
        {tz::paddedRight(2.5, 5, " "), "2.5  "},
        {tz::paddedLeft(7, "000"), "007"},
        {tz::paddedLeft(12345, "000"), "12345"},
        {tz::paddedLeft(true, 6, " "), "  true"},
        {tz::paddedLeft(false, 6, " "), " false"},
        {tz::paddedRight(true, 6, "."), "true.."},
        {tz::paddedBoth(false, 8, "-"), "-false--"},
        {tz::paddedLeft(true, "______"), "__true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

} // namespace
