/*
 * Checks a 128-bit value made of two unsigned 64-bit halves, high and low, in its various outer
 * forms: plain hex, dashed UUID text, 16 bytes, platform UUIDs and JSON. High comes first in
 * texts, bytes, ordering and random draws, and low comes first only in the JSON object. The
 * optional readers return nothing on bad input, while the forced ones stop the process with a
 * message. Round trips tie the forms together, so changing the byte or digit order in one of them
 * breaks several tests.
 */
#include "tolvane/values/QInt128.hpp"

#include "platform/runtime/JSONCoding.hpp"
#include "platform/runtime/Random.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using tz::QInt128;

TEST(QInt128, Texts) {
    const QInt128 value(1, 2);
    EXPECT_EQ(value.makeString(), "00000000000000010000000000000002");
    EXPECT_EQ(value.description(), value.makeString());
    EXPECT_EQ(value.makeUuidString(), "00000000-0000-0001-0000-000000000002");

    const auto read = QInt128::fromUuidString("0123ABCD-4567-89EF-FEDC-BA9876543210");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->high, 0x0123ABCD456789EFull);
    EXPECT_EQ(read->low, 0xFEDCBA9876543210ull);
    EXPECT_EQ(read->makeUuidString(), "0123ABCD-4567-89EF-FEDC-BA9876543210");
    // Plain text is lower case and UUID text upper case, so the two cannot be compared as strings
    // even without the dashes.
    EXPECT_EQ(read->makeString(), "0123abcd456789effedcba9876543210");
    // The short forms are the first and the last eight characters of the UUID text, upper case
    // included.
    EXPECT_EQ(read->makeUuidShortstring(), "0123ABCD");
    EXPECT_EQ(read->makeUuidShortstring_end(), "76543210");
    EXPECT_EQ(QInt128::fromUuidString("0123abcd-4567-89ef-fedc-ba9876543210"), read);
    // The UUID reader needs the dashes, and fromString refuses them; neither accepts the other's
    // format.
    EXPECT_EQ(QInt128::fromUuidString("0123ABCD456789EFFEDCBA9876543210"), std::nullopt);
}

TEST(QInt128, ReadsThirtyTwoDigits) {
    const QInt128 expected(0x0123ABCD456789EFull, 0xFEDCBA9876543210ull);
    // The text must have 32 characters and is read as two 16-character halves. A sign takes up one
    // of the 16 places, so "+123ABCD456789EF" is a valid high half with 15 digits. A minus sign is
    // accepted only before zero, because the halves are unsigned.
    const std::pair<const char*, std::optional<QInt128>> cases[] = {
        {"0123ABCD456789EFFEDCBA9876543210", expected},
        {"0123abcd456789effedcba9876543210", expected},
        {"0123ABCD-4567-89EF-FEDC-BA9876543210", std::nullopt},
        {"+123ABCD456789EFFEDCBA9876543210", QInt128(0x123ABCD456789EFull, expected.low)},
        {"-000000000000000FEDCBA9876543210", QInt128(0, expected.low)},
        {"-000000000000001FEDCBA9876543210", std::nullopt},
        {"0123ABCD456789EFFEDCBA987654321", std::nullopt},
        {"0123ABCD456789EFFEDCBA98765432100", std::nullopt},
        {"0123ABCD456789EGFEDCBA9876543210", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(QInt128::fromString(text), value) << text;
}

TEST(QInt128, ForcedFormsStopWithTheirMessages) {
    EXPECT_EQ(QInt128::fromString_forced("00000000000000010000000000000002"), QInt128(1, 2));
    // The pattern is a regular expression, so the full stop and the parentheses below are escaped.
    // The length is checked before any digit is read.
    EXPECT_DEATH(QInt128::fromString_forced("abc"), "abc is not a uuid! Length is not 32\\.");
    // Here the length is right and only the high half is bad, yet the message quotes both halves.
    EXPECT_DEATH(QInt128::fromString_forced("000000000000000x0000000000000002"),
                 "000000000000000x0000000000000002 is not a uuid! Could not "
                 "UInt64\\(000000000000000x\\) or UInt64\\(0000000000000002\\)");
    EXPECT_EQ(QInt128::fromUuidStringForced("00000000-0000-0001-0000-000000000002"), QInt128(1, 2));
    EXPECT_DEATH(QInt128::fromUuidStringForced("nope"), "Invalid uuid string: nope");
}

TEST(QInt128, BytesAndUuids) {
    const QInt128 value(0x0123ABCD456789EFull, 0xFEDCBA9876543210ull);
    const auto bytes = value.makeBytes();
    ASSERT_EQ(bytes.size(), 16u);
    // Bytes run from the most significant end: 0 to 7 hold high and 8 to 15 hold low, whatever the
    // byte order of the machine.
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x23);
    EXPECT_EQ(bytes[2], 0xAB);
    EXPECT_EQ(bytes[14], 0x32);
    EXPECT_EQ(bytes[15], 0x10);
    EXPECT_EQ(value.makeBytes2(), bytes);
    EXPECT_EQ(value.makeData(), plat::Data(bytes));
    EXPECT_EQ(QInt128::fromData(value.makeData()), value);
    EXPECT_EQ(QInt128::fromBytes(bytes), value);
    // Exactly 16 bytes are required; 15 are not padded and 17 are not cut.
    auto shorter = bytes;
    shorter.pop_back();
    EXPECT_EQ(QInt128::fromBytes(shorter), std::nullopt);
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(QInt128::fromData(plat::Data(longer)), std::nullopt);

    EXPECT_EQ(value.makeUuid().uuidString(), value.makeUuidString());
    EXPECT_EQ(QInt128(value.makeUuid()), value);
    EXPECT_EQ(plat::UUID(value.makeUuid_t()), value.makeUuid());
    const QInt128 made = QInt128::factory();
    // Index 14 is the first digit of the third group, after 8 + 1 + 4 + 1 characters, where a UUID
    // keeps its version.
    EXPECT_EQ(made.makeUuid().uuidString()[14], '4'); // a version 4 UUID
}

TEST(QInt128, RandomTakesHighThenLow) {
    // Two generators with the same seed give the same words: one feeds the code under test and the
    // other predicts its draws.
    plat::SeededRandomNumberGenerator words(99);
    plat::SeededRandomNumberGenerator replay(99);
    // The override has to be in place before random() is called, and it lasts until the end of the
    // test.
    plat::ScopedRandomOverride scoped(words);
    const QInt128 value = QInt128::random();
    EXPECT_EQ(value.high, replay.next());
    EXPECT_EQ(value.low, replay.next());
}

TEST(QInt128, OrderAndHashing) {
    // With low at its maximum and high at 0, the value is still below (1, 0), so high decides
    // first and low only breaks ties.
    const QInt128 big(0, std::numeric_limits<std::uint64_t>::max());
    EXPECT_LT(big, QInt128(1, 0));
    EXPECT_GT(QInt128(1, 0), big);
    EXPECT_LT(QInt128(1, 0), QInt128(1, 1));
    const std::unordered_set<QInt128> set{QInt128(1, 2), QInt128(1, 2), QInt128(2, 1)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(QInt128, StoredForm) {
    // A high half with all bits set is above the signed 64-bit range, so it would be lost if the
    // number were stored or read as signed.
    const QInt128 value(0xFFFFFFFFFFFFFFFFull, 5);
    const plat::Data json = plat::JSONEncoder().encode(value);
    EXPECT_EQ(json.asStringView(), "{\"low\":5,\"high\":18446744073709551615}");
    EXPECT_EQ(plat::JSONDecoder().decode<QInt128>(json), value);
    // Both keys must be present as unsigned numbers. The hex text that fromString accepts is not a
    // stored form.
    for (const char* bad : {"{\"low\":5}", "{\"low\":5,\"high\":-1}", "{\"low\":\"5\",\"high\":1}",
                            "\"00000000000000010000000000000002\""})
        EXPECT_THROW(plat::JSONDecoder().decode<QInt128>(plat::Data::fromString(bad)),
                     plat::DecodingError)
            << bad;
}

TEST(QInt128, JoinedTexts) {
    const std::vector<QInt128> values{QInt128(1, 2), QInt128(0xABCDEF0123456789ull, 0)};
    EXPECT_EQ(tz::joinedUuidStrings(values),
              "00000000-0000-0001-0000-000000000002,ABCDEF01-2345-6789-0000-000000000000");
    // This joins the eight-character short forms, with a comma and no space.
    EXPECT_EQ(tz::joinedUuidSubstrings(values), "00000000,ABCDEF01");
    EXPECT_EQ(tz::joinedUuidStrings({}), "");
}
