/*
 * Pins down how the UUID helpers lay out bytes, since a swapped half or a reversed integer would
 * still give a well-formed UUID. Most tests build a UUID from ascending bytes, so that a misplaced
 * byte shows in the result. The same big-endian layout runs through the halves, the integer parts
 * and the hashed UUIDs. Conversions from data or base64 report unusable input as an empty
 * optional, while a bad text literal ends the process.
 */
#include "tolvane/values/UUIDTolvane.hpp"

#include "platform/foundation/SHA512.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Fills the 16 bytes with first, first + 1 and so on; counting(1) holds 01 to 10 in hexadecimal.
// No two bytes are equal, so any change of order is visible.
plat::UUID counting(std::uint8_t first) {
    plat::UUID::Bytes bytes{};
    std::iota(bytes.begin(), bytes.end(), first);
    return plat::UUID(bytes);
}

} // namespace

TEST(UUIDHelpers, Halves) {
    plat::UUID uuid = counting(1);
    EXPECT_EQ(tz::upper(uuid), 0x0102030405060708ull);
    EXPECT_EQ(tz::lower(uuid), 0x090A0B0C0D0E0F10ull);
    tz::setLower(uuid, 0);
    EXPECT_EQ(tz::upper(uuid), 0x0102030405060708ull);
    EXPECT_EQ(uuid.uuidString(), "01020304-0506-0708-0000-000000000000");
    tz::setUpper(uuid, 0xFFEEDDCCBBAA9988ull);
    EXPECT_EQ(uuid.uuidString(), "FFEEDDCC-BBAA-9988-0000-000000000000");
}

TEST(UUIDHelpers, OrderByBytes) {
    // The first byte must decide: a is 0F FF FF..., b is 10 00 00.... A comparison that started
    // from the last byte would order them the other way round.
    plat::UUID::Bytes a{};
    a.fill(0xFF);
    a[0] = 0x0F;
    plat::UUID::Bytes b{};
    b[0] = 0x10;
    EXPECT_LT(plat::UUID(a), plat::UUID(b));
    EXPECT_FALSE(plat::UUID(b) < plat::UUID(a));
    EXPECT_FALSE(plat::UUID(a) < plat::UUID(a));
    // The upper halves are 0 and 1, so they settle the order although the first UUID has the
    // larger lower half.
    EXPECT_LT(tz::uuidFromText("00000000-0000-0000-FFFF-FFFFFFFFFFFF"),
              tz::uuidFromText("00000000-0000-0001-0000-000000000000"));
}

TEST(UUIDHelpers, TextWrittenInCode) {
    EXPECT_EQ(tz::uuidFromText("0123abcd-4567-89ef-fedc-ba9876543210").uuidString(),
              "0123ABCD-4567-89EF-FEDC-BA9876543210");
    EXPECT_DEATH(tz::uuidFromText("not-a-uuid"), "Invalid uuid string: not-a-uuid");
}

TEST(UUIDHelpers, BytesAndBase64) {
    // Twenty bytes 1 to 20: both helpers take the first sixteen and ignore the last four.
    std::vector<std::uint8_t> twenty(20);
    std::iota(twenty.begin(), twenty.end(), std::uint8_t{1});
    EXPECT_EQ(tz::uuidFromData(plat::Data(twenty)), counting(1));
    EXPECT_EQ(tz::makeUuidFromFirst16Bytes(plat::Data(twenty)), counting(1));
    // One byte short gives no UUID; nothing is padded.
    twenty.resize(15);
    EXPECT_EQ(tz::uuidFromData(plat::Data(twenty)), std::nullopt);
    EXPECT_EQ(tz::makeData(counting(1)).count(), 16u);
    EXPECT_EQ(tz::uuidFromData(tz::makeData(counting(7))), counting(7));

    const std::string zero = tz::makeBase64String(tz::uuidZero());
    // Sixteen bytes are 128 bits, which need 22 base64 characters of six bits; "==" fills the last
    // group of four.
    EXPECT_EQ(zero, std::string(22, 'A') + "==");
    EXPECT_EQ(tz::makeBase64String_trimmed(tz::uuidZero()), std::string(22, 'A'));
    EXPECT_EQ(tz::makeUuidFromBase64String(zero), tz::uuidZero());
    // The trimmed form does not read back: the reader wants the padding.
    EXPECT_EQ(tz::makeUuidFromBase64String(std::string(22, 'A')), std::nullopt);
    EXPECT_EQ(tz::makeUuidFromBase64String(tz::makeBase64String(counting(3))), counting(3));
    EXPECT_EQ(tz::makeUuidFromBase64String("AAAA"), std::nullopt); // three bytes only
}

TEST(UUIDHelpers, IntegerParts) {
    const std::uint64_t value = 0x0102030405060708ull;
    EXPECT_EQ(tz::makeArrayOfType<std::uint8_t>(value),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(tz::makeArrayOfType<std::uint32_t>(value),
              (std::vector<std::uint32_t>{0x01020304u, 0x05060708u}));
    EXPECT_EQ(tz::makeArrayOfType<std::uint64_t>(value), (std::vector<std::uint64_t>{value}));
    // -2 in 16 bits is FFFE; its parts FF and FE, most significant first, are -1 and -2 as signed
    // bytes.
    EXPECT_EQ(tz::makeArrayOfType<std::int8_t>(std::int16_t{-2}),
              (std::vector<std::int8_t>{-1, -2}));

    // An eight-byte value is repeated to fill sixteen: 1 to 8, then 1 to 8 again. Narrower values
    // repeat more often, four times for 32 bits and sixteen for 8 bits.
    plat::UUID::Bytes twice{};
    for (std::size_t i = 0; i < 16; ++i)
        twice[i] = static_cast<std::uint8_t>(i % 8 + 1);
    EXPECT_EQ(tz::hash_uuid(value), plat::UUID(twice));
    EXPECT_EQ(tz::hash_uuid(std::uint32_t{0xA1B2C3D4}).uuidString(),
              "A1B2C3D4-A1B2-C3D4-A1B2-C3D4A1B2C3D4");
    EXPECT_EQ(tz::hash_uuid(std::uint8_t{0x5A}).uuidString(),
              "5A5A5A5A-5A5A-5A5A-5A5A-5A5A5A5A5A5A");
}

TEST(UUIDHelpers, HashUuidFromTypeAndValue) {
    // A numeric type is not hashed: it becomes the upper half as it stands, so 7 gives seven zero
    // bytes and then 07.
    const plat::UUID numbered = tz::makeHashUuid(std::uint64_t{7}, "value");
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(numbered.bytes()[i], 0) << i;
    EXPECT_EQ(numbered.bytes()[7], 7);
    EXPECT_EQ(tz::makeHashUuid("type", "value"), tz::makeHashUuid("type", "value"));
    EXPECT_NE(tz::makeHashUuid("type", "value"), tz::makeHashUuid("type", "other"));

    // Bytes 0-7 are the first eight digest bytes of the type text reversed, 8-15 the value's.
    const auto typeDigest = plat::sha512(std::string_view("abc"));
    const auto valueDigest = plat::sha512(std::string_view(""));
    const plat::UUID hashed = tz::makeHashUuid("abc", "");
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(hashed.bytes()[i], typeDigest[7 - i]) << i;
        EXPECT_EQ(hashed.bytes()[8 + i], valueDigest[7 - i]) << i;
    }
}
