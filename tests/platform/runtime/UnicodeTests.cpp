/*
 * Checks UTF-8 text handling at the level of bytes, scalars and user-perceived characters.
 * Counting, splitting and cutting work on whole characters; the strict decoders refuse bad input
 * with std::nullopt, while the repair functions replace it with U+FFFD. Equality, hashing and
 * ordering treat canonically equivalent spellings as one text, which lets the hash and equality
 * types serve together in an unordered set.
 */
#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

namespace u = plat::unicode;
using ::testing::ElementsAre;

// One character in two spellings: the composed one is a single scalar in 2 bytes, the decomposed
// one is e plus a combining accent in 3 bytes.
const std::string composedE = "\u00e9";
const std::string decomposedE = "e\u0301";
// Three emoji held together by two zero-width joiners: 5 scalars and 4 + 3 + 4 + 3 + 4 = 18 bytes,
// yet one character.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
const std::string flag = "\U0001F1E9\U0001F1EA";
const std::string thumbsUpMediumSkin = "\U0001F44D\U0001F3FD";

// Converting char to std::uint8_t is modulo 256, so a byte such as 0xE9 arrives as 233 even where
// char is signed.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

struct CountCase {
    std::string text;
    std::size_t count;
};

TEST(UnicodeTest, CharacterCountIsInUserPerceivedCharacters) {
    // Carriage return plus line feed joins into one character, so a, the line break and b make 3,
    // but the reverse order stays two. Regional indicators pair up from the start, so two flags in
    // a row count as 2. An invalid byte counts as a character of its own.
    const CountCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},
        {"\n\r", 2},
        {composedE, 1},
        {decomposedE, 1},
        {"e\u0301\u0323", 1},
        {family, 1},
        {flag, 1},
        {flag + flag, 2},
        {thumbsUpMediumSkin, 1},
        {"\u2764\uFE0F", 1},
        {"\uD55C\uAE00", 2},
        {"a" + family + "b" + thumbsUpMediumSkin, 4},
        {"\xff\xfe", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u::characterCount(c.text), c.count) << c.text;
}

TEST(UnicodeTest, CountingFromSeveralThreadsAtOnce) {
    const std::string text = "x" + family + decomposedE + flag + thumbsUpMediumSkin;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    // The threads share text read-only and write only to the atomic counter, so the test adds no
    // data race of its own.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (u::characterCount(text) != 5)
                    ++wrong;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(UnicodeTest, CharactersAndBoundaries) {
    const std::string text = "a" + decomposedE + family + "\r\n";
    EXPECT_THAT(u::characters(text), ElementsAre("a", decomposedE, family, "\r\n"));
    // Boundaries are byte offsets and include both ends. With 1, 3, 18 and 2 bytes per character
    // they are 0, 1, 4, 22 and 24.
    EXPECT_THAT(u::characterBoundaries(text),
                ElementsAre(0u, 1u, 1u + decomposedE.size(),
                            1u + decomposedE.size() + family.size(), text.size()));
    EXPECT_THAT(u::characterBoundaries(""), ElementsAre(0u));
    // Offsets refer to the bytes given, even around an invalid byte.
    EXPECT_THAT(u::characterBoundaries("a\xff"
                                       "b"),
                ElementsAre(0u, 1u, 2u, 3u));
    // The pieces come back repaired, so unlike the offsets above they need not have the length of
    // the input bytes.
    EXPECT_THAT(u::characters("a\xff"), ElementsAre("a", "\uFFFD"));

    EXPECT_EQ(u::prefixCharacters(text, 2), "a" + decomposedE);
    EXPECT_EQ(u::prefixCharacters(text, 0), "");
    EXPECT_EQ(u::prefixCharacters(text, 99), text);
    EXPECT_EQ(u::dropFirstCharacters(text, 2), family + "\r\n");
    EXPECT_EQ(u::dropFirstCharacters(text, 99), "");
    EXPECT_EQ(u::prefixCharacters(flag + flag, 1), flag);
}

TEST(UnicodeTest, ScalarsAndRepair) {
    EXPECT_THAT(u::scalars("a" + composedE + "\U0001F600"),
                ElementsAre(U'a', U'\u00e9', U'\U0001F600'));
    EXPECT_EQ(u::fromScalars({U'a', U'\u00e9', U'\U0001F600'}), "a" + composedE + "\U0001F600");
    EXPECT_EQ(u::fromScalar(0x1F1E9), "\U0001F1E9");
    // Surrogates and values past U+10FFFF are not scalars and have no UTF-8 form, so the
    // replacement character takes their place.
    EXPECT_EQ(u::fromScalar(0xD800), "\uFFFD");
    EXPECT_EQ(u::fromScalar(0x110000), "\uFFFD");

    struct RepairCase {
        std::string bytes;
        std::string repaired;
    };
    // A truncated but otherwise well-formed start is replaced as one unit, whereas bytes that
    // cannot belong to a sequence are replaced one by one.
    const RepairCase cases[] = {
        {"plain", "plain"},
        {"a\xff"
         "b",
         "a\uFFFD"
         "b"},
        {"\xe2\x82", "\uFFFD"},                           // truncated sequence: one replacement
        {"\xc0\xaf", "\uFFFD\uFFFD"},                     // overlong "/"
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"x\xe2\x82\xac", "x\u20ac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u::repairUtf8(c.bytes), c.repaired);
        // A text is valid exactly when the repair leaves it unchanged.
        EXPECT_EQ(u::isValidUtf8(c.bytes), c.bytes == c.repaired);
    }
    EXPECT_EQ(u::scalars("\xff"), std::vector<char32_t>{0xFFFD});
}

TEST(UnicodeTest, StrictAndLenientDecoding) {
    EXPECT_EQ(u::decodeUtf8(bytes("caf\u00e9")), "caf\u00e9");
    EXPECT_EQ(u::decodeUtf8(bytes(std::string("a\0b", 3))), std::string("a\0b", 3));
    EXPECT_EQ(u::decodeUtf8(bytes("caf\xe9")), std::nullopt);
    EXPECT_EQ(u::decodeUtf8({}), "");

    EXPECT_EQ(u::decodeAscii(bytes("Hello~")), "Hello~");
    EXPECT_EQ(u::decodeAscii(bytes("caf\u00e9")), std::nullopt);

    EXPECT_EQ(u::decodeLatin1(bytes("caf\xe9 \xff")), "caf\u00e9 \u00ff");

    // Every byte is a character: ASCII unchanged, the upper half by the Mac OS Roman table.
    EXPECT_EQ(u::decodeMacRoman(bytes(std::string("caf\x8e \xa9\0\xdb\xf0\xff", 10))),
              std::string("caf\u00e9 \u00a9\0\u20ac\uf8ff\u02c7", 17));
}

TEST(UnicodeTest, Utf16RoundTripAndByteOrder) {
    const std::string text = "A\u00e9\U0001F600";
    // U+1F600 needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00.
    const std::vector<std::uint8_t> big = {0x00, 0x41, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00};
    const std::vector<std::uint8_t> little = {0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(u::encodeUtf16(text, true), big);
    EXPECT_EQ(u::encodeUtf16(text, false), little);
    EXPECT_EQ(u::decodeUtf16(big, true), text);
    EXPECT_EQ(u::decodeUtf16(little, false), text);

    auto withMark = u::encodeUtf16(text, false, true);
    EXPECT_EQ((std::vector<std::uint8_t>(withMark.begin(), withMark.begin() + 2)),
              (std::vector<std::uint8_t>{0xFF, 0xFE}));
    // The mark overrides the order asked for, and is dropped.
    EXPECT_EQ(u::decodeUtf16(withMark, true, true), text);
    EXPECT_EQ(u::decodeUtf16(u::encodeUtf16(text, true, true), false, true), text);
    // Without BOM handling the mark is an ordinary U+FEFF.
    EXPECT_EQ(u::decodeUtf16(withMark, false), "\uFEFF" + text);

    const std::vector<std::uint8_t> odd = {0x00, 0x41, 0x00};
    const std::vector<std::uint8_t> loneHigh = {0xD8, 0x3D, 0x00, 0x41};
    const std::vector<std::uint8_t> loneLow = {0xDE, 0x00};
    const std::vector<std::uint8_t> endsHigh = {0x00, 0x41, 0xD8, 0x3D};
    // An odd byte count or an unpaired surrogate refuses the whole input; no replacement character
    // is put in.
    for (const auto& bad : {odd, loneHigh, loneLow, endsHigh})
        EXPECT_EQ(u::decodeUtf16(bad, true), std::nullopt);
}

TEST(UnicodeTest, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    EXPECT_TRUE(u::canonicalEquals(composedE, decomposedE));
    EXPECT_EQ(u::canonicalHash(composedE), u::canonicalHash(decomposedE));
    EXPECT_EQ(u::canonicalCompare(composedE, decomposedE), std::strong_ordering::equal);
    // Combining marks in either order of canonical class.
    EXPECT_TRUE(u::canonicalEquals("q\u0307\u0323", "q\u0323\u0307"));
    EXPECT_FALSE(u::canonicalEquals("e", composedE));
    EXPECT_FALSE(u::canonicalEquals(composedE, "E\u0301"));

    EXPECT_EQ(u::nfc(decomposedE), composedE);
    EXPECT_EQ(u::nfd(composedE), decomposedE);

    std::unordered_set<std::string, u::CanonicalHash, u::CanonicalEqual> set;
    // The second insertion finds this element only if equivalent spellings hash alike, since the
    // set looks for equal keys by their hash.
    set.insert(composedE);
    EXPECT_FALSE(set.insert(decomposedE).second);
    EXPECT_EQ(set.size(), 1u);
}

TEST(UnicodeTest, OrderingIsByScalarsOfTheComposedForm) {
    EXPECT_EQ(u::canonicalCompare("a", "b"), std::strong_ordering::less);
    EXPECT_EQ(u::canonicalCompare("b", "a"), std::strong_ordering::greater);
    EXPECT_EQ(u::canonicalCompare("Z", "a"), std::strong_ordering::less);
    EXPECT_EQ(u::canonicalCompare("ab", "abc"), std::strong_ordering::less);
    // U+00E9 composed sorts after "f"; the decomposed spelling sorts the same way.
    EXPECT_EQ(u::canonicalCompare(decomposedE, "f"), std::strong_ordering::greater);
    // Byte order must be unsigned: U+00E9 sorts after U+007A.
    EXPECT_EQ(u::canonicalCompare(composedE, "z"), std::strong_ordering::greater);
    // Comparing UTF-16 units would reverse this pair, because U+10000 starts with the surrogate
    // 0xD800, which is below 0xFFFF.
    EXPECT_EQ(u::canonicalCompare("\uFFFF", "\U00010000"), std::strong_ordering::less);

    std::vector<std::string> words = {"b", decomposedE, "a", "f", "\u00e8"};
    // std::sort needs a strict weak order; testing for less alone makes equivalent spellings count
    // as equal.
    std::sort(words.begin(), words.end(), [](const std::string& x, const std::string& y) {
        return u::canonicalCompare(x, y) < 0;
    });
    EXPECT_THAT(words, ElementsAre("a", "b", "f", "\u00e8", decomposedE));
}

struct CaseCase {
    std::string text;
    std::string upper;
    std::string lower;
};

TEST(UnicodeTest, FullLocaleIndependentCasing) {
    const CaseCase cases[] = {
        {"stra\u00dfe", "STRASSE", "stra\u00dfe"},
        {"Hello World", "HELLO WORLD", "hello world"},
        {"\u00e9t\u00e9", "\u00c9T\u00c9", "\u00e9t\u00e9"},
        {"\u0130stanbul", "\u0130STANBUL", "i\u0307stanbul"}, // root rules, not Turkish
        {"i", "I", "i"},
        {"\u1F00\u0345", "\u1F08\u0399", "\u1F00\u0345"},
        {"\U0001F600 ok", "\U0001F600 OK", "\U0001F600 ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u::uppercased(c.text), c.upper) << c.text;
        EXPECT_EQ(u::lowercased(c.text), c.lower) << c.text;
    }
    // A long text whose upper-case form outgrows the first buffer.
    const std::string manySharpS = [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "\u00df";
        return s;
    }();
    EXPECT_EQ(u::uppercased(manySharpS), std::string(200, 'S'));

    EXPECT_EQ(u::capitalized("hello wORLD"), "Hello World");
    EXPECT_TRUE(u::caseInsensitiveEquals("STRASSE", "stra\u00dfe"));
    // Needs case folding and normalization together, since the accents are spelled differently on
    // the two sides.
    EXPECT_TRUE(u::caseInsensitiveEquals("\u00c9t\u00e9", "E\u0301T" + decomposedE));
    EXPECT_FALSE(u::caseInsensitiveEquals("abc", "abd"));
}

TEST(UnicodeTest, CharacterProperties) {
    EXPECT_TRUE(u::isLetter(U'a'));
    EXPECT_TRUE(u::isLetter(U'\u00e9'));
    EXPECT_TRUE(u::isLetter(U'\u4e2d'));
    EXPECT_FALSE(u::isLetter(U'1'));
    EXPECT_FALSE(u::isLetter(U'\U0001F600'));

    EXPECT_TRUE(u::isDigit(U'7'));
    EXPECT_TRUE(u::isDigit(U'\u0663')); // Arabic-Indic three
    EXPECT_FALSE(u::isDigit(U'\u00bd'));

    EXPECT_TRUE(u::isWhitespace(U' '));
    EXPECT_TRUE(u::isWhitespace(U'\u00a0'));
    EXPECT_TRUE(u::isWhitespace(U'\n'));
    // The zero width space is a format character in Unicode, not white space.
    EXPECT_FALSE(u::isWhitespace(U'\u200b'));

    EXPECT_TRUE(u::isNewline(U'\n'));
    EXPECT_TRUE(u::isNewline(U'\u2028'));
    EXPECT_FALSE(u::isNewline(U' '));

    EXPECT_TRUE(u::isPunctuation(U'!'));
    EXPECT_TRUE(u::isPunctuation(U'\u00bf'));
    EXPECT_FALSE(u::isPunctuation(U'+'));

    EXPECT_TRUE(u::isUppercase(U'A'));
    EXPECT_FALSE(u::isUppercase(U'a'));
    EXPECT_TRUE(u::isLowercase(U'\u00df'));
    EXPECT_TRUE(u::isAlphanumeric(U'\u0301'));
    EXPECT_TRUE(u::isAlphanumeric(U'9'));
    EXPECT_FALSE(u::isAlphanumeric(U'-'));

    EXPECT_TRUE(u::isEmoji(U'\U0001F600'));
    EXPECT_TRUE(u::isEmoji(U'#')); // a keycap base
    EXPECT_FALSE(u::isEmojiPresentation(U'#'));
    EXPECT_TRUE(u::isEmojiPresentation(U'\U0001F600'));
    EXPECT_FALSE(u::isEmoji(U'a'));

    EXPECT_EQ(u::generalCategory(U'A'), 1u);      // upper-case letter
    EXPECT_EQ(u::generalCategory(U'\u0301'), 6u); // non-spacing mark
    EXPECT_EQ(u::generalCategory(0x110000), 0u);  // unassigned
    // A value far beyond U+10FFFF still gets a plain false.
    EXPECT_FALSE(u::isLetter(0xFFFFFFFF));
}

} // namespace
