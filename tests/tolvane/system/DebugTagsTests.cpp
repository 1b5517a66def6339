/*
 * Checks the short tags made from an object identifier (hex digits or an emoji), three tests that
 * tell boolean numbers from other numbers, and the raw bytes of numbers. One test takes the
 * identity of a real heap object; the others build identifiers from fixed values, so the expected
 * tag can be worked out by hand.
 */
#include "tolvane/system/DebugTags.hpp"
#include "tolvane/system/NumericTolvane.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

using namespace tz;
using plat::NSNumber;
using plat::ObjectIdentifier;

const std::string badge = "📛";

TEST(DebugTags, LastDigitsTable) {
    struct Case {
        std::uint64_t value;
        std::int64_t digits;
        std::string expected;
    };
    // The value is written in hex with leading zeros and cut from the right: 291 is 0x123, so 5
    // digits give 00123 and 2 digits give 23. A count of zero or less yields an empty text,
    // without even the badge.
    const std::vector<Case> cases{
        {291, 5, badge + "00123"},
        {291, 2, badge + "23"},
        {255, 16, badge + "00000000000000ff"},
        {0, 3, badge + "000"},
        {0x2C0F0, 5, badge + "2c0f0"},
        {0xABCDEF123, 5, badge + "ef123"},
        {0xFFFFFFFFFFFFFFFF, 16, badge + "ffffffffffffffff"},
        {0xFFFFFFFFFFFFFFFF, 15, badge + "fffffffffffffff"},
        {0x1234, 1, badge + "4"},
        {291, 0, ""},
        {291, -3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(last(ObjectIdentifier::fromValue(c.value), c.digits), c.expected)
            << c.value << " " << c.digits;
    const auto id = ObjectIdentifier::fromValue(0x1234);
    // Without a count, five digits are taken. Counts above 16 act like 16, the full width of a
    // 64-bit value in hex.
    EXPECT_EQ(last(id), last(id, 5));
    EXPECT_EQ(last(id, 17), last(id, 16));
    EXPECT_EQ(last(id, 1000), last(id, 16));
}

TEST(DebugTags, IdentityOfAnObject) {
    const auto object = std::make_shared<int>(1);
    const ObjectIdentifier id(object);
    EXPECT_EQ(value(id), reinterpret_cast<std::uintptr_t>(object.get()));
    EXPECT_EQ(id, ObjectIdentifier(static_cast<const void*>(object.get())));
}

TEST(DebugTags, EmojifyByBitsFourToSeven) {
    const auto& strings = emojifyStrings();
    ASSERT_EQ(strings.size(), 16u);
    EXPECT_EQ(strings[0], "🤡");
    EXPECT_EQ(strings[15], "🌌");
    // The second hex digit from the right picks the emoji: 0x2F gives index 2, and 0x1234567F05
    // ends in 05, so it gives index 0.
    EXPECT_EQ(emojify(ObjectIdentifier::fromValue(0x2F)), "💝");
    EXPECT_EQ(emojify(ObjectIdentifier::fromValue(0xF0)), "🌌");
    EXPECT_EQ(emojify(ObjectIdentifier::fromValue(0x1234567F05)), "🤡");
    // The bits around the index are set on purpose, to show that they do not affect the choice.
    for (std::uint64_t i = 0; i < 16; ++i)
        EXPECT_EQ(emojify(ObjectIdentifier::fromValue(0xAB00 | (i << 4) | 0xF)), strings[i]);
}

TEST(DebugTags, Emojify2ByTheHashMagnitude) {
    EXPECT_EQ(detail::emojifyForHash(-53), "💟");
    EXPECT_EQ(detail::emojifyForHash(53), "💟");
    // The smallest 64-bit value has no positive counterpart, so its magnitude cannot be had by
    // plain negation. Its low bits are all zero and those of the largest value all one, which fits
    // the first and last emoji.
    EXPECT_EQ(detail::emojifyForHash(std::numeric_limits<std::int64_t>::min()), "🤡");
    EXPECT_EQ(detail::emojifyForHash(std::numeric_limits<std::int64_t>::max()), "🌌");
    const auto id = ObjectIdentifier::fromValue(0x5000);
    EXPECT_EQ(emojify2(id), detail::emojifyForHash(id.hashValue()));
}

TEST(NumberBooleans, ThreeTests) {
    struct Case {
        const char* name;
        NSNumber number;
        bool isBool, isBool2, isBool3;
    };
    // The tests disagree on the Int8 row alone: the third one takes an Int8 for a boolean.
    const std::vector<Case> cases{
        {"true", NSNumber::numberWithBool(true), true, true, true},
        {"false", NSNumber::numberWithBool(false), true, true, true},
        {"Int 1", NSNumber(std::int64_t{1}), false, false, false},
        {"Int8 1", NSNumber(std::int8_t{1}), false, false, true},
        {"Int32 0", NSNumber(std::int32_t{0}), false, false, false},
        {"Double 1", NSNumber(1.0), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tzIsBool(c.number), c.isBool) << c.name;
        EXPECT_EQ(tzIsBool2(c.number), c.isBool2) << c.name;
        EXPECT_EQ(tzIsBool3Bool(c.number), c.isBool3) << c.name;
    }
    EXPECT_STREQ(NSNumber(std::int64_t{1}).objCType(), "q");
}

TEST(NumberBytes, RawBytesInProcessorOrder) {
    // The high byte comes first here, while makeData below gives the low byte first: the 32-bit 1
    // becomes 01 00 00 00.
    EXPECT_EQ(bytes(std::uint16_t{0x1234}), (std::array<std::uint8_t, 2>{0x12, 0x34}));
    EXPECT_EQ(makeData(std::int32_t{1}), (plat::Data{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(makeData(1.0), (plat::Data{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}));
    EXPECT_EQ(makeData_alternative(std::int32_t{1}), makeData(std::int32_t{1}));
    EXPECT_EQ(makeData_alternative(1.0), makeData(1.0));
    EXPECT_EQ(makeData(std::uint8_t{0xAB}), (plat::Data{0xAB}));
    EXPECT_EQ(makeData(std::int64_t{-2}).count(), 8u);
    EXPECT_EQ(makeData(1.0f), (plat::Data{0x00, 0x00, 0x80, 0x3F}));
}

} // namespace
