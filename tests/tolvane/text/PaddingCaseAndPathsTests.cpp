/*
 * Checks small text helpers: padding, trimming, shortening, letter case, file names and paths,
 * plus the writing and reading of hexadecimal bytes. The functions are independent of each other,
 * and most expectations pin an edge: a text already long enough, an empty input, a character made
 * of several bytes, or a limit met exactly. Length and literal errors that stop the process are
 * covered by separate death tests that match the message.
 */
#include "tolvane/text/HexString.hpp"
#include "tolvane/text/HexStringLiteral.hpp"
#include "tolvane/text/StringCaseAndPaths.hpp"
#include "tolvane/text/StringPadding.hpp"
#include "tolvane/text/StringTrimming.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(StringPadding, ToALength) {
    EXPECT_EQ(tz::paddedLeft("42", 5, "0"), "00042");
    // Padding never shortens: a text beyond the wanted length comes back whole.
    EXPECT_EQ(tz::paddedLeft("123456", 5, "0"), "123456");
    EXPECT_EQ(tz::paddedRight("42", 5, "."), "42...");
    EXPECT_EQ(tz::paddedBoth("ab", 6, " "), "  ab  ");
    // Three characters are missing and cannot be split evenly, so one goes to the left and two to
    // the right.
    EXPECT_EQ(tz::paddedBoth("ab", 5, " "), " ab  ");
    EXPECT_EQ(tz::paddedLeft("x", 3, "ab"), "ababx"); // a whole pad text per missing character
    // The flag is 8 bytes and two scalars but counts as one character, so a length of 2 needs just
    // one dash.
    EXPECT_EQ(tz::paddedLeft("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2, "-"),
              "-\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
}

TEST(StringPadding, WithTemplates) {
    EXPECT_EQ(tz::paddedLeft("7", "000"), "007");
    EXPECT_EQ(tz::paddedRight("7", "000"), "700");
    EXPECT_EQ(tz::paddedRight("7", "xyz"), "7yz");
    // The text replaces the middle of the template: of the four characters left over, "ab" stays
    // in front and "de" behind.
    EXPECT_EQ(tz::paddedBoth("x", "abcde"), "abxde");
    EXPECT_EQ(tz::paddedBoth("xyz", "ab"), "xyz");
    // The flag selects the end at which the text is laid over the template: true starts at the
    // left, false aligns to the right. A text longer than the template replaces it completely.
    EXPECT_EQ(tz::overwritten("000", "7", true), "700");
    EXPECT_EQ(tz::overwritten("000", "7", false), "007");
    EXPECT_EQ(tz::overwritten("000", "1234", true), "1234");
    EXPECT_EQ(tz::overwritten("000", std::int64_t{42}, false), "042");
    EXPECT_EQ(tz::fill("abc", "-"), "---");
    EXPECT_EQ(tz::multiplyBy("ab", 3), "ababab");
    EXPECT_EQ(tz::multiplyBy("ab", 0), "");
}

TEST(StringTrimming, TrimStripAndShorten) {
    EXPECT_EQ(tz::stringByStrippingWhiteSpaces("a b  c"), "abc");
    EXPECT_EQ(tz::stringByTrimmingWhiteSpaces("  a b  "), "a b");
    // Newlines are not in the set trimmed here, so the outer ones stop the trimming and the inner
    // spaces stay.
    EXPECT_EQ(tz::stringByTrimmingWhiteSpaces("\n a \n"), "\n a \n");
    EXPECT_EQ(tz::stringByTrimmingWhiteSpacesAndNewlines("\n a \r\n"), "a");
    EXPECT_EQ(tz::stringByStrippingWhiteSpacesAndNewlines(" a\nb\t"), "ab");
    EXPECT_EQ(tz::stringByTrimmingWhiteSpaces("   "), "");
    // The limit counts the kept characters only, so the result has 3 + 3 = 6. In prefixEllipsis
    // below the ellipsis is part of the limit.
    EXPECT_EQ(tz::truncate("abcdef", 3, "..."), "abc...");
    EXPECT_EQ(tz::truncate("abc", 3, "..."), "abc");
    struct Case {
        std::int64_t n;
        const char* expected;
    };
    // For 4, three letters and the ellipsis are left, and for 1 only the ellipsis. From 6 on the
    // text fits and is unchanged, and zero or a negative limit gives an empty text.
    const Case cases[] = {{4, "abc\xE2\x80\xA6"}, {6, "abcdef"}, {7, "abcdef"},
                          {1, "\xE2\x80\xA6"},    {0, ""},       {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(tz::prefixEllipsis("abcdef", c.n), c.expected) << c.n;
    // The letter and its combining accent are one character, so both scalars are returned.
    EXPECT_EQ(tz::firstLetterString("e\xCC\x81x"), "e\xCC\x81");
    EXPECT_EQ(tz::firstLetterString(""), "");
    EXPECT_EQ(tz::stringWhenNotEmpty(""), std::nullopt);
    // The bound is inclusive: a text of exactly 3 characters passes with 3.
    EXPECT_EQ(tz::stringWhenMoreThan("abc", 3), "abc");
    EXPECT_EQ(tz::stringWhenMoreThan("ab", 3), std::nullopt);
    // This form reports a prefix that does not match, while the next one hands back the text
    // unchanged.
    EXPECT_EQ(tz::droppingPrefix_nil("file.png", "img"), std::nullopt);
    EXPECT_EQ(tz::droppingPrefix("file.png", "img"), "file.png");
    EXPECT_EQ(tz::droppingPrefix("imgfile", "img"), "file");
    std::string text = "prefix-name.png";
    tz::dropPrefix(text, "prefix-");
    tz::dropSuffix(text, ".png");
    EXPECT_EQ(text, "name");
}

TEST(StringCase, FirstLetter) {
    EXPECT_EQ(tz::capitalizingFirstLetter("hello World"), "Hello World");
    // The first letter is the digraph U+01C6, which becomes its title-case form U+01C5 and not the
    // full capital U+01C4. The literals are split because the letters a and b would otherwise be
    // read as further digits of the hex escape.
    EXPECT_EQ(tz::uppercasingFirstLetter("\xC7\x86"
                                         "ab"),
              "\xC7\x85"
              "ab");
    EXPECT_EQ(tz::lowercasingFirstLetter("HELLO"), "hELLO");
    EXPECT_EQ(tz::capitalizingFirstLetter(""), "");
    std::string text = "abc";
    tz::capitalizeFirstLetter(text);
    EXPECT_EQ(text, "Abc");
    tz::lowercaseFirstLetter(text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(tz::appending("a", "b", true), "ab");
    EXPECT_EQ(tz::appending("a", "b", false), "a");
    // The separator is added only together with a value, so an absent one leaves no dangling dash.
    EXPECT_EQ(tz::appending("a", std::optional<std::string>("x"), "-"), "a-x");
    EXPECT_EQ(tz::appending("a", std::optional<std::string>(), "-"), "a");
}

TEST(PathNames, FileNamesAndPaths) {
    using P = tz::ParsedFilename;
    EXPECT_EQ(tz::parseFilename("archive.tar.gz"), (P{"archive.tar", "gz"}));
    EXPECT_EQ(tz::parseFilename("README"), (P{"README", ""}));
    // The last dot splits the name even when it comes first, so a dot file has an empty name and
    // all its text as extension.
    EXPECT_EQ(tz::parseFilename(".profile"), (P{"", "profile"}));
    EXPECT_EQ(tz::tzAppendSuffixAtEndOfNameAndBeforeExtension("dir/image.png", "_small"),
              "dir/image_small.png");
    EXPECT_EQ(tz::tzAppendSuffixAtEndOfNameAndBeforeExtension("image", "_small"), "image_small");
    EXPECT_EQ(tz::stringByAppendingPathComponents("a", {"b", "c"}), "a/b/c");
    EXPECT_EQ(tz::stringByAppendingPathComponents("a/", {"b"}), "a/b");
    EXPECT_EQ(tz::stringByAppendingPathComponents("a", {}), "a");
    EXPECT_EQ(tz::stringByReplacingLastPathComponentWith("dir/old.png", "new.png"), "dir/new.png");
    EXPECT_EQ(tz::stringByReplacingLastPathComponentWith("old.png", "new.png"), "new.png");
    EXPECT_EQ(tz::stringByReplacingLastPathComponentWith("/old", "new"), "/new");
    EXPECT_EQ(tz::stringByReplacingPathExtension("dir/a.jpg", "png"), "dir/a.png");
    EXPECT_EQ(tz::stringByReplacingPathExtension("dir/a", "png"), "dir/a.png");
    // The trailing slash is dropped before the extension is added. Where no file name is left, as
    // for an empty path or the root, the result is empty.
    EXPECT_EQ(tz::stringByReplacingPathExtension("dir/", "png"), "dir.png");
    EXPECT_EQ(tz::stringByReplacingPathExtension("", "png"), "");
    EXPECT_EQ(tz::stringByReplacingPathExtension("/", "png"), "");
    // An extension containing a slash would add a path component, so it is refused with an empty
    // result.
    EXPECT_EQ(tz::tzStringByReplacingPathExtension("a.b", "c/d"), "");
    EXPECT_EQ(tz::tzStringWithLowercasedExtension("dir/A.PNG"), "dir/A.png");
    EXPECT_EQ(tz::tzStringWithLowercasedExtension("dir/README"), "dir/README");
}

TEST(HexDumps, BufferAndPointer) {
    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x10, 0xFF};
    EXPECT_EQ(tz::makeHexString(bytes, 2, std::nullopt, true), "00AB 10FF");
    EXPECT_EQ(tz::makeHexString(bytes), "00ab10ff");
    // The second argument is the group size in bytes and the third a limit on the bytes shown.
    // Three of four bytes give the dots; a limit of 4 cuts nothing off, so the next line has none.
    EXPECT_EQ(tz::makeHexString(bytes, 2, 3, true), "00AB 10...");
    EXPECT_EQ(tz::makeHexString(bytes, 2, 4, true), "00AB 10FF");
    EXPECT_EQ(tz::makeHexString(bytes, 1, std::nullopt, true), "00 AB 10 FF");
    EXPECT_EQ(tz::makeHexStringLength(bytes.data(), 4, std::nullopt, true), "00AB10FF");
    // Here the third argument is the group size and not a limit, unlike in makeHexString.
    EXPECT_EQ(tz::makeHexStringLength(bytes.data(), 4, 2, false), "00ab 10ff");
    EXPECT_EQ(tz::makeHexStringLength(bytes.data(), 0), "");
}

TEST(HexDumpsDeathTest, NegativeLengthStops) {
    const std::uint8_t byte = 0;
    EXPECT_DEATH(tz::makeHexStringLength(&byte, -1), "length must not be negative");
}

TEST(HexStringLiteral, GroupedLiterals) {
    const plat::Data deadbeef{0xDE, 0xAD, 0xBE, 0xEF};
    for (const char* text : {"DEADBEEF", "de ad be ef", "0xde_ad_be_ef", "0xDE 0xAD 0xBE 0xEF"})
        EXPECT_EQ(tz::HexStringLiteral(text).data(), deadbeef) << text;
    EXPECT_EQ(tz::HexStringLiteral("0x").data(), plat::Data{});
    EXPECT_EQ(tz::HexStringLiteral("").data(), plat::Data{});
    // Digits are taken in pairs and a single one at the end is dropped, so ABC gives AB and a lone
    // A gives no bytes.
    EXPECT_EQ(tz::HexStringLiteral("ABC").data(), (plat::Data{0xAB}));
    EXPECT_EQ(tz::HexStringLiteral("A").data(), plat::Data{});
    // 64 digits make exactly the 32 bytes that data32 insists on.
    const std::string thirtyTwo(64, 'f');
    EXPECT_EQ(tz::HexStringLiteral(thirtyTwo).data32().size(), 32u);
}

TEST(HexStringLiteralDeathTest, InvalidLiteralsStop) {
    EXPECT_DEATH(tz::HexStringLiteral("zz"), "not a hexadecimal literal");
    // The literal itself is valid and gives 2 bytes, so the stop comes from the size check in
    // data32.
    EXPECT_DEATH(tz::HexStringLiteral("abcd").data32(), "exactly 32 bytes");
}

TEST(HexStringLiteral, ByteSwappedBuffers) {
    const std::vector<std::uint32_t> one{0x01020304};
    // The bytes come out with the most significant first, 01 to 04. The swap works within the
    // width of one element, hence the separate 64-bit case.
    EXPECT_EQ(tz::from_byteSwapped(one), (plat::Data{1, 2, 3, 4}));
    const std::vector<std::uint64_t> wide{0x0102030405060708};
    EXPECT_EQ(tz::from_byteSwapped(wide), (plat::Data{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(tz::from_byteSwapped(std::vector<std::uint32_t>{}), plat::Data{});
}

} // namespace
