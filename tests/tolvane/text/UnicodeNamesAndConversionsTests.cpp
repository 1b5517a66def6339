/*
 * Checks Unicode naming, the building of characters from numbers, and the conversions between
 * strings and other values, mostly with tables of input and expected result. Text is spelled as
 * UTF-8 byte escapes, so composed and decomposed forms stay distinct in the source. Failure takes
 * two forms that callers must tell apart: parsers of text answer std::nullopt, while the builders
 * that take a number stop the process on a value that is no Unicode scalar. One test hands quoted
 * strings to a real shell and reads back what the command received.
 */
#include "tolvane/text/StringConversions.hpp"
#include "tolvane/text/StringTrimming.hpp"
#include "tolvane/text/UnicodeNames.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const std::string kThumbsMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, type 4
const std::string kFlagDE = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
const std::string kHeartOnFire = // heart, VS16, ZWJ, fire
    "\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x94\xA5";

TEST(UnicodeNames, NamesOfScalarsAndTexts) {
    EXPECT_EQ(tz::unicodeName(U'\U0001F600'), "GRINNING FACE");
    EXPECT_EQ(tz::unicodeName(U'a'), "LATIN SMALL LETTER A");
    EXPECT_EQ(tz::unicodeName(kThumbsMedium), "THUMBS UP SIGN,EMOJI MODIFIER FITZPATRICK TYPE-4");
    EXPECT_EQ(tz::unicodeName(""), "");
    // The list form gives one entry per scalar, where the text form above joins the same names
    // with a comma.
    EXPECT_EQ(tz::unicodeNames(kThumbsMedium, {}, {}),
              (Strings{"THUMBS UP SIGN", "EMOJI MODIFIER FITZPATRICK TYPE-4"}));
}

// The filter drops scalars that only shape an emoji: the skin tone modifier, the regional
// indicators of a flag, the variation selector and the joiner. A flag consists of nothing else, so
// its list is empty.
TEST(UnicodeNames, EmojiFilteredNames) {
    EXPECT_EQ(tz::unicodeNamesEmojiFiltered(kThumbsMedium), (Strings{"THUMBS UP SIGN"}));
    EXPECT_EQ(tz::unicodeNamesEmojiFiltered(kFlagDE), Strings{});
    EXPECT_EQ(tz::unicodeNamesEmojiFiltered(kHeartOnFire), (Strings{"HEAVY BLACK HEART", "FIRE"}));
    // Duplicates and order stay.
    EXPECT_EQ(tz::unicodeNamesEmojiFiltered("\xF0\x9F\x94\xA5"
                                            "a\xF0\x9F\x94\xA5"),
              (Strings{"FIRE", "LATIN SMALL LETTER A", "FIRE"}));
    // The second argument holds names to leave out, matched against the full name.
    EXPECT_EQ(tz::unicodeNames("ab", {"LATIN SMALL LETTER A"}, {}),
              (Strings{"LATIN SMALL LETTER B"}));
}

// The letter is the distance from 0x1F1E6 counted from "A": 0x1F1E9 is 3 further on, which gives
// "D". The values directly below and above the 26 indicators, and the plain letter A, give no
// result.
TEST(UnicodeNames, RegionalIndicatorLetters) {
    EXPECT_EQ(tz::regionalIndicatorLetter(0x1F1E9), "D");
    EXPECT_EQ(tz::regionalIndicatorLetter(0x1F1E6), "A");
    EXPECT_EQ(tz::regionalIndicatorLetter(0x1F1FF), "Z");
    EXPECT_EQ(tz::regionalIndicatorLetter(0x1F1E5), std::nullopt);
    EXPECT_EQ(tz::regionalIndicatorLetter(0x1F200), std::nullopt);
    EXPECT_EQ(tz::regionalIndicatorLetter(U'A'), std::nullopt);
}

TEST(UnicodeNames, ScalarsFromNumericText) {
    struct Case {
        const char* text;
        int base;
        std::optional<char32_t> expected;
    };
    // Parsing skips leading spaces, takes a sign and stops at the first character that is no
    // digit, so "65xyz" is 65, or "A". Without any digit the number is 0, and the result is U+0000
    // rather than nullopt. Nullopt is for numbers that are no scalar: the surrogates D800 to DFFF,
    // anything above 10FFFF, negatives, and values too large to hold.
    const Case cases[] = {
        {"1F600", 16, U'\U0001F600'},
        {"1f600", 16, U'\U0001F600'},
        {"D800", 16, std::nullopt},
        {"DFFF", 16, std::nullopt},
        {"E000", 16, U'\uE000'},
        {"110000", 16, std::nullopt},
        {"10FFFF", 16, U'\U0010FFFF'},
        {"zz", 10, U'\0'},
        {"", 10, U'\0'},
        {"  65", 10, U'A'},
        {"+65", 10, U'A'},
        {"65xyz", 10, U'A'},
        {"-1", 10, std::nullopt},
        {"0x41", 16, U'A'},
        {"99999999999999999999", 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::fromNumericString(c.text, c.base), c.expected) << c.text;
}

TEST(UnicodeNames, OneCharacterTexts) {
    EXPECT_EQ(tz::stringFromAscii(65), "A");
    EXPECT_EQ(tz::stringFromLatin1(0xE9), "\xC3\xA9");
    // Despite the name, values beyond ASCII are accepted and encoded as UTF-8, here in four bytes.
    EXPECT_EQ(tz::stringFromAscii(0x1F600), "\xF0\x9F\x98\x80");
    // The expected value is built with a length because a "\0" literal would be read as an empty C
    // string, while the result holds one zero byte.
    EXPECT_EQ(tz::stringFromAscii(0), std::string(1, '\0'));
    const std::vector<char32_t> scalars{U'e', U'\u0301', U'!'};
    // The scalars are encoded one after the other without composing: "e" and U+0301 stay two
    // scalars and do not become U+00E9.
    EXPECT_EQ(tz::stringFromScalars(scalars), "e\xCC\x81!");
}

// The suffix DeathTest in the suite name makes GoogleTest run this suite ahead of the ordinary
// ones.
TEST(UnicodeNamesDeathTest, NonScalarValuesStop) {
    EXPECT_DEATH(tz::stringFromAscii(0xD800), "not a Unicode scalar value");
    EXPECT_DEATH(tz::stringFromAscii(-1), "not a Unicode scalar value");
    EXPECT_DEATH(tz::stringFromLatin1(0x110000), "not a Unicode scalar value");
}

TEST(StringConversions, BooleansAndIntegers) {
    struct BoolCase {
        const char* text;
        std::optional<bool> value;
        bool forced, isTrue;
    };
    // Three readings of one text, which part where the text is not recognised: makeBool gives
    // nullopt, makeBoolForced false and isTrueString true. So "maybe" and even "" count as true
    // for isTrueString; it answers false just for the false words. Case is ignored, but spaces are
    // not trimmed.
    const BoolCase bools[] = {
        {"YES", true, true, true},
        {"No", false, false, false},
        {"", std::nullopt, false, true},
        {"2", std::nullopt, false, true},
        {"maybe", std::nullopt, false, true},
        {"FALSE", false, false, false},
        {"True", true, true, true},
        {"1", true, true, true},
        {"0", false, false, false},
        {" yes", std::nullopt, false, true},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(tz::makeBool(c.text), c.value) << c.text;
        EXPECT_EQ(tz::makeBoolForced(c.text), c.forced) << c.text;
        EXPECT_EQ(tz::isTrueString(c.text), c.isTrue) << c.text;
    }
    struct IntCase {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Unlike fromNumericString, makeInt needs the whole text to be a number, so a leading space or
    // a trailing letter gives nullopt. One above INT64_MAX also gives nullopt instead of wrapping
    // or clamping.
    const IntCase ints[] = {
        {"42", 42},
        {"+7", 7},
        {"-13", -13},
        {" 42", std::nullopt},
        {"", std::nullopt},
        {"4a", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(tz::makeInt(c.text), c.value) << c.text;
    EXPECT_EQ(tz::makeDouble("1.5"), 1.5);
    // Hexadecimal floating-point notation is accepted: 1 times 2 to the power 3 is 8.
    EXPECT_EQ(tz::makeDouble("0x1p3"), 8.0);
    EXPECT_EQ(tz::makeDouble("1.5 "), std::nullopt);
    EXPECT_EQ(tz::makeDouble(""), std::nullopt);
}

TEST(StringConversions, Escaping) {
    // Each backslash is doubled: the three in the input become six.
    EXPECT_EQ(tz::stringLiteralEncoded("a\\b\\\\"), "a\\\\b\\\\\\\\");
    // A single quote cannot stand inside single quotes in a shell, so the quoted part is closed,
    // an escaped quote follows, and a new quoted part opens. Empty text still needs '' to remain
    // an argument.
    EXPECT_EQ(tz::makeBashEscapedString("it's"), "'it'\\''s'");
    EXPECT_EQ(tz::makeBashEscapedString(""), "''");
    EXPECT_EQ(tz::makeBashEscapedString_alternative("it's"), tz::makeBashEscapedString("it's"));
}

TEST(StringConversions, ShellQuotedTextsReachTheCommandUnchanged) {
    // Each text holds something a shell would act on if the quoting let it through: a
    // substitution, a separator, a wildcard, a tab or a quote. The fifth would end the command
    // with status 3.
    const std::string texts[] = {"it's",        "$(echo x)", "`id`", "a b\tc",
                                 "'';exit 3;'", "\\\"",      "*",    "caf\xC3\xA9"};
    for (const std::string& text : texts) {
        for (const auto quote :
             {tz::makeBashEscapedString, tz::makeBashEscapedString_alternative}) {
            // With %s, printf copies its argument without reading escapes in it and adds no
            // newline, so the output can be compared byte for byte.
            const std::string command = "printf %s " + quote(text);
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string output;
            char buffer[256];
            std::size_t n;
            // The pipe is read until fread returns 0, so output longer than the buffer arrives
            // whole before pclose waits for the command.
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << command;
            EXPECT_EQ(output, text) << command;
        }
    }
}

TEST(StringConversions, CamelCaseWords) {
    struct Case {
        const char* text;
        Strings words;
    };
    // A capital after a small letter starts a word, and the last capital of a run goes with the
    // small letters after it: "parseURLString" gives "URL" and "String". A run at the very start
    // behaves differently, as "ABC" gives "A" and "BC". Underscores do not split, empty text gives
    // one empty word, and the accented capital counts as a capital.
    const Case cases[] = {
        {"splitSnakeCased", {"split", "Snake", "Cased"}},
        {"parseURLString", {"parse", "URL", "String"}},
        {"HelloWorld", {"Hello", "World"}},
        {"ABC", {"A", "BC"}},
        {"fooBAR", {"foo", "BAR"}},
        {"abc", {"abc"}},
        {"snake_case", {"snake_case"}},
        {"", {""}},
        {"a", {"a"}},
        {"aB", {"a", "B"}},
        {"\xC3\xA9t\xC3\xA9\xC3\x89t\xC3\xA9", {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::splitSnakeCased(c.text), c.words) << c.text;
}

TEST(StringConversions, XmlHeader) {
    EXPECT_EQ(tz::stripXmlHeader("<?xml version=\"1.0\"?>\n<!DOCTYPE plist>\n<plist/>"),
              "<plist/>");
    // Blank lines vanish as well, including the one after the final line break, and without a
    // DOCTYPE just the first line is removed.
    EXPECT_EQ(tz::stripXmlHeader("<?xml version=\"1.0\"?>\n<a>\n\n</a>\n"), "<a>\n</a>");
    // With only two lines the text is left alone, even though it begins with an XML header.
    EXPECT_EQ(tz::stripXmlHeader("<?xml version=\"1.0\"?>\n<a/>"), "<?xml version=\"1.0\"?>\n<a/>");
    EXPECT_EQ(tz::stripXmlHeader("<a>\n<b>\n<c>"), "<a>\n<b>\n<c>");
    // Carriage-return line ends make one line.
    const std::string crlf = "<?xml?>\r\n<!DOCTYPE x>\r\n<x/>";
    EXPECT_EQ(tz::stripXmlHeader(crlf), crlf);
}

TEST(StringConversions, CommonPrefixes) {
    using P = tz::CommonPrefix;
    struct Case {
        const char* a;
        const char* b;
        P expected;
    };
    // With a shared prefix, an empty rest becomes nullopt: "ab" and "abc" leave nothing and "c".
    // Without one, both rests are the full texts, so an empty input stays "" there. The last row
    // matches canonically equal characters, and the prefix keeps the bytes of the first text.
    const Case cases[] = {
        {"abcdef", "abcxyz", P{"abc", "def", "xyz"}},
        {"abc", "abc", P{"abc", std::nullopt, std::nullopt}},
        {"abc", "xyz", P{std::nullopt, "abc", "xyz"}},
        {"ab", "abc", P{"ab", std::nullopt, "c"}},
        {"", "a", P{std::nullopt, "", "a"}},
        {"e\xCC\x81x", "\xC3\xA9y", P{"e\xCC\x81", "x", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::hasCommonPrefix(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(StringConversions, PrefixAndSuffixHelpers) {
    EXPECT_EQ(tz::droppingSuffix("a.png", ".png"), "a");
    EXPECT_EQ(tz::droppingSuffix("a.jpg", ".png"), "a.jpg");
    EXPECT_EQ(tz::droppingSuffix_nil("a.jpg", ".png"), std::nullopt);
    // An empty suffix counts as found, so the whole text comes back and not nullopt.
    EXPECT_EQ(tz::droppingSuffix_nil("a.png", ""), "a.png");
    EXPECT_EQ(tz::ensuringPrefix("b", "a"), "ab");
    EXPECT_EQ(tz::ensuringPrefix("ab", "a"), "ab");
    EXPECT_EQ(tz::ensuringSuffix("a", "/"), "a/");
    EXPECT_EQ(tz::ensuringSuffix("a/", "/"), "a/");
    std::string text = "dir";
    tz::ensureSuffix(text, "/");
    tz::ensurePrefix(text, "/");
    EXPECT_EQ(text, "/dir/");
    // A suffix that is only part of the last character does not count.
    EXPECT_EQ(tz::droppingSuffix_nil("e\xCC\x81", "\xCC\x81"), std::nullopt);
}

TEST(StringConversions, OptionalsContainsFormatAndSort) {
    // The separator appears only when both sides are present.
    EXPECT_EQ(tz::combineTwoOptionals("a", "b", "-"), "a-b");
    EXPECT_EQ(tz::combineTwoOptionals("a", std::nullopt, "-"), "a");
    EXPECT_EQ(tz::combineTwoOptionals(std::nullopt, "b", "-"), "b");
    EXPECT_EQ(tz::combineTwoOptionals(std::nullopt, std::nullopt, "-"), std::nullopt);
    // With both flags on, case and accent are ignored. Switching off the last one makes "é" differ
    // from "e", and with both off "C" differs from "c". An empty search text is found in any case.
    EXPECT_TRUE(tz::tzContains("Caf\xC3\xA9", "cafe", true, true));
    EXPECT_FALSE(tz::tzContains("Caf\xC3\xA9", "cafe", true, false));
    EXPECT_FALSE(tz::tzContains("Caf\xC3\xA9", "caf", false, false));
    EXPECT_TRUE(tz::tzContains("anything", "", false, false));
    EXPECT_EQ(tz::withFormat("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    EXPECT_TRUE(tz::StringSort::incaseSensitive("apple", "Banana"));
    EXPECT_FALSE(tz::StringSort::incaseSensitive("Banana", "apple"));
    // Texts equal but for case are not less than each other, as a strict ordering for sorting
    // requires.
    EXPECT_FALSE(tz::StringSort::incaseSensitive("Apple", "apple"));
    // The function gets the whole text once; a call per character would give "aabb".
    EXPECT_EQ(tz::feskMap("ab", [](std::string s) { return s + s; }), "abab");
}

} // namespace
