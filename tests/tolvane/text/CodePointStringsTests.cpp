/*
 * Checks conversions between text and numeric notations: lists of hexadecimal scalars, UTF-8 bytes
 * or UTF-16 units, HTML entities, integers in a given radix and four-character codes packed into
 * 32 bits. Formatting and parsing are tested apart and then joined in round trips. Parsing has two
 * stages, first text to numbers and then numbers to scalars, and each stage has its own way of
 * treating bad input.
 */
#include "tolvane/text/CodePointStrings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kEAcute = "\xC3\xA9";             // U+00E9
const std::string kGrinning = "\xF0\x9F\x98\x80";   // U+1F600
const std::string kMediumSkin = "\xF0\x9F\x8F\xBB"; // U+1F3FB

TEST(CodePointStrings, RepresentationsOfOneText) {
    struct Case {
        std::string got, expected;
    };
    const std::string text = "A" + kEAcute + kGrinning;
    // The last argument of the scalar form is a padding template: 41 becomes 0041, 1f600 is
    // already longer and stays whole, and 1 under "xyz" becomes xy1. The UTF-8 form writes two
    // digits per byte, giving 0x0A, where makeUtf8HexString gives 0xa. In UTF-16, U+1F600 less
    // 0x10000 is 0xF600, which splits into D83D and DE00.
    const Case cases[] = {
        {tz::scalarsHexRepresentation(text, false, "-"), "41-e9-1f600"},
        {tz::scalarsHexRepresentation(text, true, "U+", " "), "U+41 U+E9 U+1F600"},
        {tz::scalarsHexRepresentation(text, false, "", "-", "0000"), "0041-00e9-1f600"},
        {tz::scalarsHexRepresentation("\x01", false, "", "", "xyz"), "xy1"},
        {tz::scalarsHtmlEntitiesRepresentation(text, ""), "&#65;&#233;&#128512;"},
        {tz::utf8HexStringRepresentation(kEAcute, false, "", ","), "c3,a9"},
        {tz::utf8HexStringRepresentation("\n" + kEAcute, true, "0x", " "), "0x0A 0xC3 0xA9"},
        {tz::utf16HexStringRepresentation(kGrinning, true, "", " "), "D83D DE00"},
        {tz::utf16HexStringRepresentation("A" + kEAcute, false, "\\u", ""), "\\u0041\\u00e9"},
        {tz::makeUtf8HexString(kEAcute), "0xc3 0xa9"},
        {tz::makeUtf8HexString("\n"), "0xa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(CodePointStrings, EmptyTextGivesEmptyRepresentations) {
    EXPECT_EQ(tz::scalarsHexRepresentation("", false, "-"), "");
    // Prefix and padding belong to an item, so without items neither appears.
    EXPECT_EQ(tz::scalarsHexRepresentation("", false, "p", "-", "00"), "");
    EXPECT_EQ(tz::scalarsHtmlEntitiesRepresentation("", ","), "");
    EXPECT_EQ(tz::utf8HexStringRepresentation("", false, "", ","), "");
    EXPECT_EQ(tz::utf16HexStringRepresentation("", false, "", ","), "");
    EXPECT_EQ(tz::makeUtf8HexString(""), "");
    // Parsing differs from formatting here: an empty text is a failure, not an empty list, because
    // an item without digits is invalid.
    EXPECT_EQ(tz::stringFromScalarsHexString("", "", "-"), std::nullopt);
    EXPECT_EQ(tz::uint32sFromHexString("", "", "-"), std::nullopt);
}

TEST(CodePointStrings, FromUint32s) {
    const std::vector<std::uint32_t> values{0x1F600, 0xA9, 0};
    EXPECT_EQ(tz::fromUint32s(values, false, "", "-"), "1f600-a9-0");
    // Zero still yields a digit, and the template widens it to 0000. The prefix is put in front
    // after padding.
    EXPECT_EQ(tz::fromUint32s(values, true, "U+", " ", "0000"), "U+1F600 U+00A9 U+0000");
    EXPECT_EQ(tz::fromUint32s({}, true, "U+", " "), "");
}

TEST(CodePointStrings, ParsingHexLists) {
    using Values = std::vector<std::uint32_t>;
    struct Case {
        const char* text;
        const char* prefix;
        const char* separator;
        std::optional<Values> expected;
    };
    // The limit is the value, not the number of digits: fourteen digits that amount to 1 pass,
    // while 100000000 needs 33 bits and fails. Surrogates and numbers above 10FFFF are accepted at
    // this stage. Every item needs the prefix and at least one digit, so leading, doubled and
    // trailing separators fail the whole list, as do signs and spaces.
    const Case cases[] = {
        {"1f600-1f3fb", "", "-", Values{0x1F600, 0x1F3FB}},
        {"1F600", "", "-", Values{0x1F600}},
        {"1f600-", "", "-", std::nullopt},
        {"1f600--1f3fb", "", "-", std::nullopt},
        {"-1f600", "", "-", std::nullopt},
        {"d800", "", "-", Values{0xD800}},
        {"110000", "", "-", Values{0x110000}},
        {"ffffffff", "", "-", Values{0xFFFFFFFF}},
        {"100000000", "", "-", std::nullopt},
        {"00000000000001", "", "-", Values{1}},
        {"U+41 U+42", "U+", " ", Values{0x41, 0x42}},
        {"U+41 42", "U+", " ", std::nullopt},
        {"U+", "U+", " ", std::nullopt},
        {"1g", "", "-", std::nullopt},
        {"+1", "", "-", std::nullopt},
        {" 1", "", "-", std::nullopt},
        {"a::b", "", "::", Values{0xA, 0xB}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::uint32sFromHexString(c.text, c.prefix, c.separator), c.expected) << c.text;
}

TEST(CodePointStrings, ParsingToTextDropsNonScalars) {
    EXPECT_EQ(tz::stringFromScalarsHexString("1f600-1f3fb", "", "-"), kGrinning + kMediumSkin);
    EXPECT_EQ(tz::stringFromScalarsHexString("U+41 U+42", "U+", " "), "AB");
    EXPECT_EQ(tz::stringFromScalarsHexString("d800", "", "-"), "");
    EXPECT_EQ(tz::stringFromScalarsHexString("110000", "", "-"), "");
    // DFFF is a valid number but no scalar, so it alone is left out and its neighbours join up. An
    // item that is not hexadecimal, as in the last line, rejects the whole text instead.
    EXPECT_EQ(tz::stringFromScalarsHexString("41-dfff-42", "", "-"), "AB");
    EXPECT_EQ(tz::stringFromScalarsHexString("41-zz", "", "-"), std::nullopt);
}

// The two scalars form one visible character but are written as two items, so splitting by
// character would break this form.
TEST(CodePointStrings, RoundTripOfEmojiIdentifiersForm) {
    const std::string emoji = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, medium skin tone
    const std::string form = tz::scalarsHexRepresentation(emoji, false, "", "-");
    EXPECT_EQ(form, "1f44d-1f3fd");
    EXPECT_EQ(tz::stringFromScalarsHexString(form, "", "-"), emoji);
}

TEST(CodePointStrings, RadixString) {
    struct Case {
        std::int64_t value;
        int radix;
        bool upper;
        std::int64_t minimumLength;
        const char* expected;
    };
    // Zero gives one digit even with a minimum length of 0. The sign counts towards the length and
    // the zeros go in front of it, so -5 at length 4 becomes 00-5.
    const Case cases[] = {
        {255, 16, false, 1, "ff"}, {255, 16, false, 2, "ff"},   {255, 16, false, 4, "00ff"},
        {255, 16, true, 0, "FF"},  {0, 10, false, 0, "0"},      {0, 2, false, 3, "000"},
        {5, 2, false, 0, "101"},   {-255, 16, false, 0, "-ff"}, {-5, 10, false, 4, "00-5"},
        {35, 36, false, 0, "z"},   {35, 36, true, 0, "Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::radixString(c.value, c.radix, c.upper, c.minimumLength), c.expected)
            << c.value << " " << c.radix;
    // The magnitude of this value, 2 to the power of 63, does not fit the signed type, so it
    // cannot be obtained by plain negation.
    EXPECT_EQ(tz::radixString(std::numeric_limits<std::int64_t>::min(), 16), "-8000000000000000");
    EXPECT_EQ(tz::radixString(std::numeric_limits<std::uint64_t>::max(), 16), "ffffffffffffffff");
}

TEST(CodePointStringsDeathTest, RadixOutsideTwoToThirtySixStops) {
    // 1 and 37 lie just outside the range; both accepted ends, 2 and 36, appear in the table
    // above.
    EXPECT_DEATH(tz::radixString(1, 1), "radix must lie in 2...36");
    EXPECT_DEATH(tz::radixString(1, 37), "radix must lie in 2...36");
}

TEST(CodePointStrings, FourCharCodes) {
    struct Case {
        std::string text;
        std::uint32_t code;
    };
    // Each scalar shifts the code up by 8 bits, so the first character ends in the top byte, and
    // short texts are filled with spaces (0x20) at the end. In the last row five scalars go
    // through four places: the e is pushed out and only the low byte of U+0301, 01, stays on top.
    const Case cases[] = {
        {"sbix", 0x73626978},
        {"ab", 0x61622020},
        {"abcdef", 0x61626364},
        {"", 0x20202020},
        {"abc", 0x61626320}, // three characters: four spaces are added, the first kept
        {kEAcute + "abc", 0xE9616263},
        // One character of two scalars contributes both; the earliest byte falls off the top.
        {"e\xCC\x81"
         "abc",
         0x01616263},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::fourCharCode(c.text), c.code) << c.text;
    EXPECT_EQ(tz::fourCharCodeString(0x73626978), "sbix");
    // Each byte becomes one scalar, so E9 turns into a two-byte UTF-8 letter, and the trailing
    // spaces are kept rather than trimmed.
    EXPECT_EQ(tz::fourCharCodeString(0x41E92020), "A" + kEAcute + "  ");
    EXPECT_EQ(tz::fourCharCode(tz::fourCharCodeString(0x6D6F6F76)), 0x6D6F6F76u);
}

TEST(CodePointStrings, NonVisibleAsciiTable) {
    const auto& codes = tz::AsciiCode::nonVisibles();
    ASSERT_EQ(codes.size(), 34u);
    // Index and code agree only for the first 33 entries. The last entry, at index 33, holds code
    // 127, so the table cannot be indexed by code throughout.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_EQ(codes[i].int_, static_cast<std::int64_t>(i));
    EXPECT_EQ(codes[0], (tz::AsciiCode{0, "NUL", "null"}));
    EXPECT_EQ(codes[13], (tz::AsciiCode{13, "CR", "enter / carriage return"}));
    EXPECT_EQ(codes[23], (tz::AsciiCode{23, "ETB", "end of trans. block"}));
    EXPECT_EQ(codes[32], (tz::AsciiCode{32, "SPA", "space"}));
    EXPECT_EQ(codes[33], (tz::AsciiCode{127, "DEL", "delete"}));
}

} // namespace
