/*
 * Checks how identifiers are made, written, parsed and ordered. A default-constructed UUID draws
 * random bytes, and a ScopedRandomOverride makes that draw repeatable. fromString and uuidString
 * convert between the bytes and the 36-character text, and a refused text gives an empty result.
 */
#include "platform/runtime/UUID.hpp"

#include "platform/runtime/Random.hpp"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

using plat::UUID;

TEST(UUIDTest, RandomIdentifiersAreVersion4) {
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 200; ++i) {
        const UUID id;
        // The high four bits of byte 6 hold the version, and the top two bits of byte 8 hold the
        // variant, binary 10.
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
        const std::string text = id.uuidString();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 comes after 8 + 1 + 4 + 1 characters, so this is the version digit.
        EXPECT_EQ(text[14], '4');
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTest, SeededRandomGivesTheSameIdentifier) {
    plat::SeededRandomNumberGenerator a(42);
    plat::SeededRandomNumberGenerator b(42);
    // These initial values are random and get replaced below; they draw nothing from a or b, as no
    // override is in force yet.
    UUID first, second;
    {
        plat::ScopedRandomOverride scope(a);
        first = UUID();
    }
    {
        plat::ScopedRandomOverride scope(b);
        second = UUID();
    }
    EXPECT_EQ(first, second);
}

TEST(UUIDTest, ParsesEitherCaseAndWritesUpperCase) {
    const auto id = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(id->bytes()[0], 0xE6);
    EXPECT_EQ(id->bytes()[15], 0x5F);
    EXPECT_EQ(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), id);
}

TEST(UUIDTest, RefusesAnythingButTheCanonicalForm) {
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
          "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
          " 621E1F8-C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
}

TEST(UUIDTest, OrderedByBytes) {
    // The last byte of low exceeds that of high, so the order must be decided from the first byte.
    const auto low = *UUID::fromString("00000000-0000-0000-0000-0000000000FF");
    const auto high = *UUID::fromString("01000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_NE(low, high);
}

} // namespace
