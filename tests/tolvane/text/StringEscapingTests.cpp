/*
 * Covers text conversions in both directions: escaping for JSON, source literals and HTML,
 * decoding of HTML entities, and cleaning of file names. A second part replaces, strips, keeps or
 * finds characters and substrings, with ranges given as half-open byte offsets. Escapes are
 * checked against fixed results and, for JSON and HTML, by reading them back. Input that cannot be
 * decoded is expected to come through unchanged instead of raising an error.
 */
#include "tolvane/text/StringEscaping.hpp"

#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using plat::CharacterSet;

TEST(StringEscaping, JsonEscapes) {
    struct Case {
        std::string text, expected;
    };
    // Quotes, backslashes and control characters are escaped, the latter in the short form where
    // JSON has one and otherwise as four lowercase hex digits. The slash, 0x7F and non-ASCII
    // letters pass unchanged. The case with the NUL gives its length, since the string would
    // otherwise end there.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a\tb", "a\\tb"},
        {"\r\n", "\\r\\n"},
        {"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
        {"\b\f", "\\b\\f"},
        {std::string("\x01\x1F\0", 3), "\\u0001\\u001f\\u0000"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"\x7F", "\x7F"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::stringEncodedForJson(c.text), c.expected) << c.text;
}

TEST(StringEscaping, JsonEscapedTextOfEveryLatinScalarParsesBack) {
    std::string all;
    for (char32_t c = 0; c <= 0xFF; ++c) {
        const std::string one = plat::unicode::fromScalar(c);
        all += one;
        // Each scalar is tried alone, then in the middle and at the end of a longer text, so an
        // escape that swallowed its neighbour would show up.
        for (const std::string& text : {one, "x" + one + "y" + one}) {
            const std::string document = "\"" + tz::stringEncodedForJson(text) + "\"";
            nlohmann::json parsed;
            // A failed parse must end the test here, because reading a string from the empty value
            // would throw.
            ASSERT_NO_THROW(parsed = nlohmann::json::parse(document))
                << "U+" << std::hex << static_cast<std::uint32_t>(c);
            EXPECT_EQ(parsed.get<std::string>(), text)
                << "U+" << std::hex << static_cast<std::uint32_t>(c);
        }
    }
    EXPECT_EQ(nlohmann::json::parse("\"" + tz::stringEncodedForJson(all) + "\"").get<std::string>(),
              all);
}

TEST(StringEscaping, SourceLiteralAndLiteralized) {
    EXPECT_EQ(tz::stringPreparedToBeUseInSourceStringLiteral("a\r\nb"), "a\\r\\nb");
    EXPECT_EQ(tz::stringPreparedToBeUseInSourceStringLiteral("\"\\\t'"), "\\\"\\\\\\t'");
    // Other control characters are not escaped in this form, and the single quote above is kept
    // too. The literalized form below does escape the single quote and the NUL.
    EXPECT_EQ(tz::stringPreparedToBeUseInSourceStringLiteral("\x01"), "\x01");
    // The length 8 carries the text past its embedded NUL.
    EXPECT_EQ(tz::literalized(std::string("\\\0\t\n\r\"'x", 8)), "\\\\\\0\\t\\n\\r\\\"\\'x");
    // A backslash followed by n stays two characters: the backslash doubled, n kept.
    EXPECT_EQ(tz::literalized("\\n"), "\\\\n");
    std::string text = "it's";
    // Changes its argument in place.
    tz::literalize(text);
    EXPECT_EQ(text, "it\\'s");
}

TEST(StringEscaping, HtmlEscaping) {
    EXPECT_EQ(tz::stringByEscapingHtml("&\"'<>"), "&amp;&quot;&#39;&lt;&gt;");
    // An entity already in the text is escaped again. Decoding once then gives back exactly the
    // original text.
    EXPECT_EQ(tz::stringByEscapingHtml("a &amp; b"), "a &amp;amp; b");
    EXPECT_EQ(tz::decodeHTML(tz::stringByEscapingHtml("<a href='x'>&</a>")), "<a href='x'>&</a>");
}

TEST(StringEscaping, HtmlDecoding) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // An entity runs from an ampersand to the next semicolon, and whatever cannot be resolved
    // stays as written. That covers unknown names, a missing semicolon, surrogates such as D800,
    // values above 10FFFF and numbers too long to hold. The whole name is looked up, so "&sup1;"
    // is not mistaken for "&sup;" plus a rest.
    const Case cases[] = {
        {"&amp;", "&"},
        {"&#39;", "'"},
        {"&#x41;", "A"},
        {"&#X41;&#65;", "AA"},
        {"&apos;", "'"},
        {"&eacute;t&eacute;", "\xC3\xA9t\xC3\xA9"},
        {"&sup1;&sup;", "\xC2\xB9\xE2\x8A\x83"},
        {"&Omega;&omega;", "\xCE\xA9\xCF\x89"},
        {"&euro;&hearts;", "\xE2\x82\xAC\xE2\x99\xA5"},
        {"&nosuch;", "&nosuch;"},
        {"&AMP;", "&AMP;"}, // names are case-sensitive
        {"a & b", "a & b"},
        {"fish & chips; peas", "fish & chips; peas"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#;&#x;", "&#;&#x;"}, // no digits: as written
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#x1F600;!", "\xF0\x9F\x98\x80!"},
        {"&#65x;", "A"},      // reading stops at the first non-digit
        {"&&amp;", "&&amp;"}, // "&&amp;" is one entity, not in the table
        {"x&lt", "x&lt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::decodeHTML(c.text), c.expected) << c.text;
}

TEST(StringEscaping, FileNames) {
    EXPECT_EQ(tz::sanetizeFilename("a/b:c?.txt"), "a_b_c_.txt");
    // Each refused character gets its own underscore, so the six at the end give six and the
    // length is kept. The weaker form below lets parentheses, percent sign and ampersand through.
    EXPECT_EQ(tz::sanetizeFilename("(x)%y&z|\"<>+\\"), "_x__y_z______");
    EXPECT_EQ(tz::sanetizeFilename_weaker("(x)%y&z|\"<>+\\"), "(x)%y&z______");
    EXPECT_EQ(tz::sanetizeFilename("caf\xC3\xA9.png"), "caf\xC3\xA9.png");
}

TEST(StringEscaping, SetReplacementStrippingKeeping) {
    const auto& spaces = CharacterSet::whitespaces();
    // A run of set characters is replaced once here, but character by character in the next call.
    EXPECT_EQ(tz::stringByReplacingContinuousCharacterFromSet("a  b", spaces, "-"), "a-b");
    EXPECT_EQ(tz::stringByReplacingCharacterFromSet("a  b", spaces, "-"), "a--b");
    EXPECT_EQ(tz::stringByReplacingContinuousCharacterFromSet(" a \t b ", spaces, ""), "ab");
    // Set characters at both ends vanish without a replacement, and only the inner run turns into
    // the separator.
    EXPECT_EQ(tz::stringByStrippingCharactersInSet("  a  b  ", spaces, "-"), "a-b");
    // The mirror case: the characters in the set stay, and each inner run of others becomes one
    // separator.
    EXPECT_EQ(tz::stringByKeepingCharactersInSet("--ab12cd--", CharacterSet::letters(), "+"),
              "ab+cd");
    EXPECT_EQ(tz::stringByKeepingCharactersInSet("", CharacterSet::letters(), "+"), "");
    // A combining mark in the set is found on its own.
    EXPECT_EQ(tz::stringByReplacingCharacterFromSet("e\xCC\x81",
                                                    CharacterSet::fromRange(0x301, 0x301), ""),
              "e");
}

TEST(StringEscaping, RangeSearches) {
    using R = tz::TextRange;
    EXPECT_EQ(tz::rangesOf("abcabc", "bc"), (std::vector<R>{{1, 3}, {4, 6}}));
    // The search goes on after the end of a match, so matches never overlap and the one at 1 is
    // not reported.
    EXPECT_EQ(tz::rangesOf("aaaa", "aa"), (std::vector<R>{{0, 2}, {2, 4}}));
    EXPECT_EQ(tz::rangesOf("abc", ""), std::vector<R>{});
    EXPECT_EQ(tz::rangesOf("abcabc", "bc", R{2, 6}), (std::vector<R>{{4, 6}}));
    // The second match would end at 6, outside the searched range, so it does not count.
    EXPECT_EQ(tz::rangesOf("abcabc", "bc", R{0, 5}), (std::vector<R>{{1, 3}}));
    // The first e and its accent form one character in bytes 0 to 2, so only the plain e at byte 3
    // is found.
    EXPECT_EQ(tz::rangesOf("e\xCC\x81"
                           "e",
                           "e"),
              (std::vector<R>{{3, 4}}));
    // Neighbouring digits are reported one by one and not joined into a range.
    EXPECT_EQ(tz::rangesOfCharactersIn("a1b22", CharacterSet::decimalDigits()),
              (std::vector<R>{{1, 2}, {3, 4}, {4, 5}}));
    EXPECT_EQ(tz::rangesOfCharactersIn("a1b22", CharacterSet::decimalDigits(), R{2, 4}),
              (std::vector<R>{{3, 4}}));
}

TEST(StringEscaping, ReplacementMapsHaveAFixedOrder) {
    // "ab" is replaced before "a", whatever order the map holds them in.
    const std::map<std::string, std::string> ordered{{"a", "1"}, {"ab", "2"}};
    const std::vector<std::pair<std::string, std::string>> reversed{{"a", "1"}, {"ab", "2"}};
    // With "a" replaced first the result would be "1b1b 1", and "ab" would never be found.
    EXPECT_EQ(tz::stringByReplacingOccurrences("abab a", ordered), "22 1");
    EXPECT_EQ(tz::stringByReplacingOccurrences("abab a", reversed), "22 1");
    // An empty key is passed over, since it would match everywhere.
    EXPECT_EQ(tz::stringByReplacingOccurrences("x", {{"", "y"}}), "x");
    int calls = 0;
    const std::vector<std::pair<std::string, std::function<std::string()>>> lazy{
        {"$", [&] { return std::to_string(++calls); }}};
    // The function is called anew for each occurrence, from left to right, and not once per key.
    EXPECT_EQ(tz::stringByReplacingOccurrences_lazy("$-$-$", lazy), "1-2-3");
    EXPECT_EQ(calls, 3);
}

} // namespace
