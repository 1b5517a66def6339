#include "tolvane/system/StringHash.hpp"

#include <gtest/gtest.h>

TEST(StringHash, FirstEightDigestBytesLittleEndian) {
    // SHA-512("") begins cf 83 e1 35 7e ef b8 bd; SHA-512("abc") begins dd af 35 a1 93 61 7a ba.
    EXPECT_EQ(tz::hashValue_tz(""), static_cast<std::int64_t>(0xbdb8ef7e35e183cfull));
    EXPECT_EQ(tz::hashValue_tz(""), -4775804079477521457);
    EXPECT_EQ(tz::hashValue_tz("abc"), -5009584348803518499);
    EXPECT_EQ(tz::hashValue_tz("abc"), tz::hashValue_tz(std::string("abc")));
    EXPECT_NE(tz::hashValue_tz("abc"), tz::hashValue_tz("abd"));
}
