/*
 * Checks the exact text that left padding and hex dumps give. Both tests walk a table and compare
 * whole strings, so one changed space fails, and the rows sit at the edges of width, block size
 * and limit.
 */
#include "tolvane/text/HexString.hpp"
#include "tolvane/text/StringPadding.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(StringPaddedLeft, TemplateTextInFront) {
    struct Case {
        const char* text;
        const char* padding;
        const char* expected;
    };
    // The template's length is the target width: "42" is three short of "abcde", so the template's
    // first three characters, "abc", go in front. A text that is already long enough comes back
    // unchanged.
    const Case cases[] = {
        {"7", "000", "007"},
        {"42", "abcde", "abc42"},
        {"123", "000", "123"},
        {"12345", "000", "12345"},
        {"", "xy", "xy"},
        {"a", "", "a"},
        // Counted in user-perceived characters: a flag and a combining sequence are one each.
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81.",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
        {"x", "e\xCC\x81z", "e\xCC\x81x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::paddedLeft(std::string(c.text), c.padding), c.expected) << c.text;
}

TEST(HexString, BytesBlocksAndLimit) {
    const std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x0A, 0x10, 0x7f};
    struct Case {
        std::optional<std::int64_t> blockSize, limit;
        bool upper;
        const char* expected;
    };
    // The limit counts bytes, not digits: block size 2 with limit 3 gives "00ff 0a...". Dots
    // appear only when bytes are left out, so limit 5 on five bytes adds none. Block sizes of zero
    // or less mean no grouping.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, "00ff0a107f"},
        {std::nullopt, std::nullopt, true, "00FF0A107F"},
        {0, std::nullopt, false, "00ff0a107f"},
        {-2, std::nullopt, false, "00ff0a107f"},
        {2, std::nullopt, false, "00ff 0a10 7f"},
        {1, std::nullopt, true, "00 FF 0A 10 7F"},
        {2, 3, false, "00ff 0a..."},
        {std::nullopt, 5, false, "00ff0a107f"},
        {std::nullopt, 6, false, "00ff0a107f"},
        {std::nullopt, 1, false, "00..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::makeHexString(bytes, c.blockSize, c.limit, c.upper), c.expected);
    EXPECT_EQ(tz::makeHexString({}), "");
    EXPECT_EQ(tz::makeHexString({}, 2, 1), "");
    EXPECT_DEATH(tz::makeHexString(bytes, std::nullopt, 0), "limit must be at least 1");
}

} // namespace
