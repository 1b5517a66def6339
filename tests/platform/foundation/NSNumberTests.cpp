/*
 * Checks NSNumber by tables of values: the type code it reports, its ordering across integer and
 * floating forms, its conversion to narrower types and its text. The last test reads texts into
 * numbers through NSDecimalNumber. Integers and floating values follow different rules throughout:
 * integers keep all 64 bits when compared and wrap when narrowed, floating values clamp, and NaN
 * has a fixed place in the order.
 */
#include "platform/foundation/NSDecimalNumber.hpp"
#include "platform/foundation/NSNumber.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using plat::ComparisonResult;
using plat::NSNumber;

TEST(NSNumber, TypeCodesOfEveryWidth) {
    struct Case {
        NSNumber number;
        const char* code;
        plat::CFNumberType type;
    };
    // Unsigned values report the next wider signed type, which can hold them: a uint8_t of 200
    // becomes "s". For 64 bits there is none wider, so 5 reports "q" and only a value beyond the
    // signed range reports "Q", with the CF type still sInt64.
    const std::vector<Case> cases{
        {NSNumber::numberWithBool(true), "c", plat::CFNumberType::charType},
        {NSNumber(std::int8_t{1}), "c", plat::CFNumberType::sInt8},
        {NSNumber(std::int16_t{1}), "s", plat::CFNumberType::sInt16},
        {NSNumber(std::int32_t{1}), "i", plat::CFNumberType::sInt32},
        {NSNumber(std::int64_t{1}), "q", plat::CFNumberType::sInt64},
        {NSNumber(std::uint8_t{200}), "s", plat::CFNumberType::sInt16},
        {NSNumber(std::uint16_t{60000}), "i", plat::CFNumberType::sInt32},
        {NSNumber(std::uint32_t{4000000000u}), "q", plat::CFNumberType::sInt64},
        {NSNumber(std::uint64_t{5}), "q", plat::CFNumberType::sInt64},
        {NSNumber(std::numeric_limits<std::uint64_t>::max()), "Q", plat::CFNumberType::sInt64},
        {NSNumber(1.5f), "f", plat::CFNumberType::float32},
        {NSNumber(1.5), "d", plat::CFNumberType::float64},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.number.objCType(), c.code) << c.number.stringValue();
        EXPECT_EQ(c.number.cfNumberType(), static_cast<int>(c.type)) << c.number.stringValue();
    }
    // A boolean and an int8_t share the code "c"; the type ID is what tells them apart.
    EXPECT_EQ(NSNumber::numberWithBool(true).cfTypeID(), plat::CFBooleanGetTypeID());
    EXPECT_EQ(NSNumber(std::int8_t{1}).cfTypeID(), plat::CFNumberGetTypeID());
}

TEST(NSNumber, CompareAcrossIntegerAndFloatingForms) {
    const auto big = std::numeric_limits<std::int64_t>::max();
    const auto huge = std::numeric_limits<std::uint64_t>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        NSNumber a, b;
        ComparisonResult expected;
    };
    // Converting both sides to double would lose the low bits: 2^64 - 1 would round up to 2^64 and
    // compare the same. 0.1f is about 0.1000000015, hence above the double 0.1. NaN equals itself
    // and sorts below everything else, even negative infinity, which keeps the order usable for
    // sorting.
    const std::vector<Case> cases{
        {NSNumber(std::int64_t{1}), NSNumber(1.0), ComparisonResult::orderedSame},
        {NSNumber(std::int64_t{1}), NSNumber(1.5), ComparisonResult::orderedAscending},
        {NSNumber(std::int64_t{-2}), NSNumber(-1.5), ComparisonResult::orderedAscending},
        {NSNumber(std::int64_t{-1}), NSNumber(-1.5), ComparisonResult::orderedDescending},
        {NSNumber::numberWithBool(true), NSNumber(std::int64_t{1}), ComparisonResult::orderedSame},
        // 2^63 - 1 is not 2^63, though both are the same double.
        {NSNumber(big), NSNumber(0x1p63), ComparisonResult::orderedAscending},
        {NSNumber(big - 1), NSNumber(big), ComparisonResult::orderedAscending},
        {NSNumber(huge), NSNumber(0x1p64), ComparisonResult::orderedAscending},
        {NSNumber(huge), NSNumber(big), ComparisonResult::orderedDescending},
        {NSNumber(std::uint64_t{1} << 63), NSNumber(0x1p63), ComparisonResult::orderedSame},
        {NSNumber(std::int64_t{-1}), NSNumber(huge), ComparisonResult::orderedAscending},
        {NSNumber(std::int64_t{5}), NSNumber(inf), ComparisonResult::orderedAscending},
        {NSNumber(std::int64_t{5}), NSNumber(-inf), ComparisonResult::orderedDescending},
        {NSNumber(0.1f), NSNumber(0.1), ComparisonResult::orderedDescending},
        {NSNumber(nan), NSNumber(nan), ComparisonResult::orderedSame},
        {NSNumber(nan), NSNumber(-inf), ComparisonResult::orderedAscending},
        {NSNumber(std::int64_t{0}), NSNumber(nan), ComparisonResult::orderedDescending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.expected) << c.a.stringValue() << " vs " << c.b.stringValue();
        // Swapping the operands must flip the result. Negating the integer works because ascending
        // and descending lie on opposite sides of zero and same is zero.
        EXPECT_EQ(static_cast<int>(c.b.compare(c.a)), -static_cast<int>(c.expected))
            << c.b.stringValue() << " vs " << c.a.stringValue();
    }
    EXPECT_EQ(NSNumber(std::int64_t{1}), NSNumber(1.0));
}

TEST(NSNumber, AccessorsWrapIntegersAndSaturateFloatingValues) {
    const NSNumber n300(std::int64_t{300});
    // Integers keep their low bits: 300 - 256 is 44, and further down 70000 - 65536 is 4464.
    EXPECT_EQ(n300.charValue(), 44);
    EXPECT_EQ(n300.unsignedCharValue(), 44);
    EXPECT_EQ(NSNumber(std::int64_t{-1}).unsignedIntValue(), 4294967295u);
    EXPECT_EQ(NSNumber(std::int64_t{-1}).unsignedLongLongValue(),
              std::numeric_limits<std::uint64_t>::max());
    // All 64 bits are set, which reads as -1 when signed.
    EXPECT_EQ(NSNumber(std::numeric_limits<std::uint64_t>::max()).longLongValue(), -1);
    EXPECT_EQ(NSNumber(std::int64_t{70000}).shortValue(), 4464);

    const NSNumber big(1e300);
    // A floating value out of range stops at the nearest limit of the target type, where an
    // integer would wrap.
    EXPECT_EQ(big.charValue(), 127);
    EXPECT_EQ(big.unsignedShortValue(), 65535);
    EXPECT_EQ(big.longLongValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(big.unsignedLongLongValue(), std::numeric_limits<std::uint64_t>::max());
    // float has an infinity, so the overflow goes there and not to the largest finite float.
    EXPECT_EQ(big.floatValue(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(NSNumber(-1e300).intValue(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(NSNumber(-1e300).floatValue(), -std::numeric_limits<float>::infinity());
    // Below the range of an unsigned type the nearest limit is 0. Within the range the fraction is
    // cut off towards zero, so -3.9 gives -3.
    EXPECT_EQ(NSNumber(-3.5).unsignedIntValue(), 0u);
    EXPECT_EQ(NSNumber(-3.9).intValue(), -3);
    EXPECT_EQ(NSNumber(3.9).unsignedCharValue(), 3);
    const NSNumber nan(std::numeric_limits<double>::quiet_NaN());
    // NaN has no nearest limit; it converts to 0 and counts as false.
    EXPECT_EQ(nan.intValue(), 0);
    EXPECT_EQ(nan.unsignedLongLongValue(), 0u);
    EXPECT_FALSE(nan.boolValue());
    EXPECT_TRUE(NSNumber(0.5).boolValue());
    EXPECT_FALSE(NSNumber(-0.0).boolValue());
    // The shift binds tighter than the bar, so this is 2^53 + 1. A double cannot hold it, and the
    // tie rounds to the even neighbour, 2^53.
    EXPECT_EQ(NSNumber(std::int64_t{1} << 53 | 1).doubleValue(), 0x1p53);
}

TEST(NSNumber, StringValueAsTheJsonEncoderWritesNumbers) {
    struct Case {
        NSNumber number;
        const char* text;
    };
    // Whole doubles are written out in full at 1e16 but with an exponent at 1e17. A float gives
    // the shortest text for its own precision, so 0.1f is "0.1" and not the digits of the widened
    // double. Negative zero keeps its sign.
    const std::vector<Case> cases{
        {NSNumber(1.0), "1"},
        {NSNumber(12.5), "12.5"},
        {NSNumber(1e-05), "1e-05"},
        {NSNumber(1e16), "10000000000000000"},
        {NSNumber(1e17), "1e+17"},
        {NSNumber(-0.0), "-0"},
        {NSNumber(0.1f), "0.1"},
        {NSNumber(0.1), "0.1"},
        {NSNumber(std::numeric_limits<double>::quiet_NaN()), "nan"},
        {NSNumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {NSNumber(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {NSNumber::numberWithBool(true), "1"},
        {NSNumber::numberWithBool(false), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.number.stringValue(), c.text);
}

TEST(NSDecimalNumber, ReadsTheWholeTextOrNothing) {
    struct Case {
        const char* text;
        double value; // NaN: not a number
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Nothing around the number is tolerated, not even a space, and the words inf and nan are
    // refused like other text. 1e400 has a valid form but exceeds the range of double and gives
    // NaN, not infinity.
    const std::vector<Case> cases{
        {"12.5", 12.5}, {"-3", -3},     {"+4", 4},    {".5", 0.5},  {"5.", 5},
        {"1e3", 1000},  {"2E-2", 0.02}, {"", nan},    {"abc", nan}, {"12abc", nan},
        {" 1", nan},    {"1 ", nan},    {"1,5", nan}, {"inf", nan}, {"nan", nan},
        {"0x10", nan},  {"1e", nan},    {"-", nan},   {".", nan},   {"1e400", nan},
    };
    for (const auto& c : cases) {
        const NSNumber number = plat::NSDecimalNumber::fromString(c.text);
        // NaN is unequal even to itself, so EXPECT_EQ could not pass for the refused texts.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(number.doubleValue())) << c.text;
        else
            EXPECT_EQ(number.doubleValue(), c.value) << c.text;
    }
}
