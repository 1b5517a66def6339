#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

std::optional<StringsTable::Entries> parseText(std::string_view text,
                                               std::string* error = nullptr) {
    return StringsTable::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

std::vector<std::uint8_t> utf16(std::u16string_view text, bool bigEndian) {
    std::vector<std::uint8_t> bytes;
    const char16_t bom = 0xFEFF;
    for (char16_t unit : std::u16string(1, bom) + std::u16string(text)) {
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

TEST(StringsTable, ReadsPairsCommentsAndEscapes) {
    const auto entries = parseText(R"(/* Saver names
   over two lines */
"SaverName_rain" = "Emoji Rain";   // trailing comment
// a whole-line comment with "quotes" = "ignored";
"quote" = "say \"hi\" \\ back";
"controls" = "a\nb\tc\rd";
"unicode" = "caf\U00e9 \u263A";
"pair" = "\UD83D\UDE00";
"octal" = "\101\102";
unquoted_key = value.1;
"self";
"repeated" = "first";
"repeated" = "last";
"multi
line" = "ok";
"empty" = "";
)");
    ASSERT_TRUE(entries);
    const StringsTable::Entries expected{
        {"SaverName_rain", "Emoji Rain"},
        {"quote", "say \"hi\" \\ back"},
        {"controls", "a\nb\tc\rd"},
        {"unicode", "café ☺"},
        {"pair", "😀"},
        {"octal", "AB"},
        {"unquoted_key", "value.1"},
        {"self", "self"},
        {"repeated", "last"},
        {"multi\nline", "ok"},
        {"empty", ""},
    };
    EXPECT_EQ(*entries, expected);
}

TEST(StringsTable, ReadsUtf8AndUtf16Files) {
    const std::u16string text = u"/* c */ \"Grüße\" = \"😀 ok\";\n";
    const StringsTable::Entries expected{{"Grüße", "😀 ok"}};
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        const auto bytes = utf16(text, bigEndian);
        EXPECT_EQ(StringsTable::parse(bytes), expected);
    }
    EXPECT_EQ(parseText("\xEF\xBB\xBF\"Grüße\" = \"😀 ok\";"), expected);
    EXPECT_EQ(parseText("\"Grüße\" = \"😀 ok\";"), expected);
    EXPECT_EQ(parseText(""), StringsTable::Entries{});
    EXPECT_EQ(parseText("  // only a comment"), StringsTable::Entries{});
}

TEST(StringsTable, DamagedTablesGiveNothingAndAReason) {
    const std::string cases[] = {
        "\"a\" = \"b\"",         // no semicolon
        "\"a\" \"b\";",          // no equals sign
        "\"a\" = \"b;",          // unterminated text
        "/* open comment",       //
        "\"a\" = ;",             // no value
        "\"a\" = \"\\U12\";",    // short escape
        "\"a\" = \"\\UD83D\";",  // lone surrogate
        "\"a\" = \"\\UZZZZ\";",  // not hexadecimal
        "= \"b\";",              // no key
        "\"a\" = \"b\"; \x80",   // not UTF-8
        "\"a\" = \"\xC3\x28\";", // broken UTF-8 sequence
        "\"a\" = {\"b\"};",      // not a text
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string reason;
        EXPECT_FALSE(parseText(text, &reason));
        EXPECT_FALSE(reason.empty());
    }
    const std::vector<std::uint8_t> oddUtf16{0xFF, 0xFE, 0x41};
    EXPECT_FALSE(StringsTable::parse(oddUtf16));
}

TEST(StringsTable, ReportsTheLineOfAnError) {
    std::string reason;
    EXPECT_FALSE(parseText("\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";", &reason));
    EXPECT_NE(reason.find("line 3"), std::string::npos) << reason;
}

} // namespace
} // namespace plat
