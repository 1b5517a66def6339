/*
 * Compares ByteCountFormatter's English texts with literal ones, for the static call that takes a
 * style and for objects with chosen units, zero padding and the exact count in brackets. The
 * tables concentrate on the places where the unit or the number of decimals changes.
 */
#include <gtest/gtest.h>

#include "platform/foundation/ByteCountFormatter.hpp"

using plat::ByteCountFormatter;
using Style = ByteCountFormatter::CountStyle;

namespace {

TEST(ByteCountFormatterTest, DefaultUnitsAndStyles) {
    struct Case {
        std::int64_t count;
        Style style;
        const char* text;
    };
    // 999999 rounds to 1,000 KB and must move up to 1 MB. Decimals grow with the unit: none for
    // KB, one for MB, two from GB on. In the binary style 1000 is below 1024 and stays in bytes.
    const Case cases[] = {
        {0, Style::file, "Zero KB"},
        {1, Style::file, "1 byte"},
        {999, Style::file, "999 bytes"},
        {1000, Style::file, "1 KB"},
        {1500, Style::file, "2 KB"},
        {1024, Style::memory, "1 KB"},
        {1000, Style::binary, "1,000 bytes"},
        {1500000, Style::decimal, "1.5 MB"},
        {1000000, Style::file, "1 MB"},
        {999999, Style::file, "1 MB"},
        {1234567, Style::file, "1.2 MB"},
        {3250000000, Style::file, "3.25 GB"},
        {5 * 1024LL * 1024 * 1024, Style::memory, "5 GB"},
        {-1500000, Style::file, "-1.5 MB"},
        {INT64_MAX, Style::file, "9.22 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteCountFormatter::string(c.count, c.style), c.text) << c.count;
}

TEST(ByteCountFormatterTest, AllowedUnitsAndZeroPadding) {
    const ByteCountFormatter mbOnly(ByteCountFormatter::useMB, Style::file, false);
    EXPECT_EQ(mbOnly.string(5000000000), "5,000 MB");
    EXPECT_EQ(mbOnly.string(0), "Zero MB");
    // The word Zero is kept for an exact zero; 400 bytes merely round to 0 MB.
    EXPECT_EQ(mbOnly.string(400), "0 MB");
    const ByteCountFormatter bytesOnly(ByteCountFormatter::useBytes, false);
    EXPECT_EQ(bytesOnly.string(123456), "123,456 bytes");
    EXPECT_EQ(bytesOnly.string(0), "Zero bytes");
    // Padding fills up to the unit's own decimals, so KB stays without any.
    const ByteCountFormatter padded(ByteCountFormatter::useAll, Style::file, true);
    EXPECT_EQ(padded.string(1000000), "1.0 MB");
    EXPECT_EQ(padded.string(2000000000), "2.00 GB");
    EXPECT_EQ(padded.string(2000), "2 KB");
    ByteCountFormatter numeric;
    numeric.allowsNonnumericFormatting = false;
    EXPECT_EQ(numeric.string(0), "0 bytes");
}

} // namespace

TEST(ByteCountFormatterTest, TheActualByteCountFollowsTextsNotInBytes) {
    ByteCountFormatter formatter(ByteCountFormatter::useAll, Style::file, false);
    formatter.includesActualByteCount = true;
    // INT64_MIN has no positive counterpart in 64 bits, so negating it as a signed number would
    // overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1500000, "1.5 MB (1,500,000 bytes)"},
        {2048, "2 KB (2,048 bytes)"},
        {999, "999 bytes"},
        {1, "1 byte"},
        {0, "Zero KB (0 bytes)"},
        {-1500, "-2 KB (-1,500 bytes)"},
        {INT64_MIN, "-9.22 EB (-9,223,372,036,854,775,808 bytes)"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(formatter.string(count), text) << count;
}
