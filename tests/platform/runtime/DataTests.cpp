/*
 * Checks Base64 in both directions: encoding with padding, a strict decoder that gives an empty
 * optional for malformed text, and a lenient one that skips characters outside the alphabet.
 */
#include "platform/runtime/Data.hpp"

#include <gtest/gtest.h>

namespace {

using plat::Data;

TEST(DataTest, Base64MatchesTheStandardVectors) {
    // Lengths 0 to 6 cover the three endings twice: a multiple of three bytes takes no padding,
    // one byte over takes two signs, two bytes over take one.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Data::fromString(plain).base64EncodedString(), encoded);
        const auto decoded = Data::fromBase64(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, Data::fromString(plain));
    }
}

TEST(DataTest, Base64OfAllByteValuesRoundTrips) {
    Data all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    const std::string text = all.base64EncodedString();
    // 256 is 3 * 85 + 1, so FF is left alone and gives /w==, after FC FD FE, which gives /P3+.
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
    EXPECT_EQ(Data::fromBase64(text), all);
}

TEST(DataTest, StrictBase64RefusesMalformedText) {
    // Missing, surplus or misplaced padding, text after padding, white space, and the minus sign
    // of the URL-safe alphabet.
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm 9v", "Zm9v\n",
                            "Zm-v", "Zm9v====", "=Zm9"})
        EXPECT_FALSE(Data::fromBase64(bad)) << bad;
}

TEST(DataTest, LenientBase64SkipsUnknownCharacters) {
    EXPECT_EQ(Data::fromBase64IgnoringUnknownCharacters("Zm9v\r\nYmFy"),
              Data::fromString("foobar"));
    EXPECT_EQ(Data::fromBase64IgnoringUnknownCharacters(" Zm 9v Yg== "), Data::fromString("foob"));
    // Skipping does not mend the length: after the full group Zm9v, the lone Y carries six bits,
    // too few for a byte.
    EXPECT_FALSE(Data::fromBase64IgnoringUnknownCharacters("Zm9vY"));
}

} // namespace
