/*
 * Tests the helpers that turn text into lists of emoji and such lists back into text. Input is
 * either split at separators or translated sign by sign, and values() reduces the results to code
 * points for comparison. Some helpers report odd input on standard output, so the tests capture it
 * around the call and compare it along with the result. The translated signs are also looked up in
 * Unicode's emoji-test.txt.
 */
#include "emojis/database/EmojiHelper.hpp"
#include "tolvane/text/CodePointStrings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using emojis::Emoji;
using emojis::EmojiHelper;
using V = std::vector<std::uint32_t>;

namespace {

std::vector<V> values(const std::vector<Emoji>& list) {
    std::vector<V> out;
    for (const Emoji& e : list)
        out.push_back(e.uint32s());
    return out;
}

// Each comma adds a piece, so the empty text still gives one emoji, which has no values. Pieces
// are not trimmed: the space in "a, b" becomes part of the second emoji.
TEST(EmojiHelper, CommaSeparatedKeepsEveryPiece) {
    EXPECT_EQ(values(EmojiHelper::emojisFrom_commaSeparatedString("")), (std::vector<V>{{}}));
    EXPECT_EQ(values(EmojiHelper::emojisFrom_commaSeparatedString("a,,b")),
              (std::vector<V>{{0x61}, {}, {0x62}}));
    EXPECT_EQ(values(EmojiHelper::emojisFrom_commaSeparatedString("a, b")),
              (std::vector<V>{{0x61}, {0x20, 0x62}}));
}

// Unlike the comma version, this one drops empty pieces, and the empty text gives an empty list
// without a warning. The separators are a set of single characters, so ";:" splits at either of
// them. The warning repeats the whole input, not the piece.
TEST(EmojiHelper, SeparatedSkipsEmptyPiecesWithAWarning) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<V> expected;
        std::string output;
    };
    const std::string warning =
        "❌ Warning: EmojiHelper.emojisFrom(string:) with empty component in emojis parameter "
        "string: ";
    const Case cases[] = {
        {"", ",", {}, ""},
        {",x", ",", {{0x78}}, warning + ",x\n"},
        {"\U0001F600;\u2764\uFE0F", ";", {{0x1F600}, {0x2764, 0xFE0F}}, ""},
        {"a;b:c", ";:", {{0x61}, {0x62}, {0x63}}, ""},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        auto got = EmojiHelper::emojisFrom_seperatedString(c.text, c.separators);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.text;
        EXPECT_EQ(values(got), c.expected) << c.text;
    }
    ::testing::internal::CaptureStdout();
    // Semicolon and space both separate here, so an empty piece lies between them: one warning,
    // two emoji.
    auto two = emojis::makeEmojis("\U0001F600; \U0001F601");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), warning + "\U0001F600; \U0001F601\n");
    EXPECT_EQ(values(two), (std::vector<V>{{0x1F600}, {0x1F601}}));
}

TEST(EmojiHelper, RegionalIndicatorsAndSigns) {
    struct Case {
        // A std::string and not a C string, because one case has a zero byte in the middle.
        std::string text;
        std::vector<V> expected;
        std::string output;
    };
    // Letters of either case map to 0x1F1E6 plus their distance from A, so H gives 0x1F1E6 + 7 =
    // 0x1F1ED. The translation goes byte by byte: U+00E9 is C3 A9 in UTF-8 and gives two 1F6AB
    // signs and two messages. A zero byte is skipped without a message.
    const Case cases[] = {
        {"Hi!", {{0x1F1ED}, {0x1F1EE}, {0x2757}}, ""},
        {"AZaz", {{0x1F1E6}, {0x1F1FF}, {0x1F1E6}, {0x1F1FF}}, ""},
        {"a1", {{0x1F1E6}, {0x1F6AB}}, "Could not map letter: 0x31\n"},
        {"\u00e9",
         {{0x1F6AB}, {0x1F6AB}},
         "Could not map letter: 0xc3\nCould not map letter: 0xa9\n"},
        {std::string("a\0b", 3), {{0x1F1E6}, {0x1F1E7}}, ""},
        {" #*+-?_",
         {{0x3030, 0xFE0F},
          {0x23, 0xFE0F, 0x20E3},
          {0x2A, 0xFE0F, 0x20E3},
          {0x2795},
          {0x2796},
          {0x2753},
          {0x25AA, 0xFE0F}},
         ""},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        auto got = EmojiHelper::translateToRegionalIndicatorEmojisString(c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.text;
        EXPECT_EQ(values(got), c.expected) << c.text;
    }
}

TEST(EmojiHelper, SignsAreFullyQualifiedUnicodeEmoji) {
    std::ifstream in(FLOXWYN_EMOJI_TEST_FILE);
    if (!in)
        GTEST_SKIP() << FLOXWYN_EMOJI_TEST_FILE << " is not installed";
    std::stringstream s;
    s << in.rdbuf();
    const std::string file = s.str();
    auto signs = EmojiHelper::translateToRegionalIndicatorEmojisString(" !#*+-?_");
    ASSERT_EQ(signs.size(), 8u);
    for (const Emoji& sign : signs) {
        // emoji-test.txt writes at least four digits per value.
        const std::string codes = "\n" + tz::fromUint32s(sign.uint32s(), true, "", " ", "0000");
        // The leading line feed ties the match to the start of a line, and the added space ends
        // the last value, so 2795 can't match the beginning of a longer number.
        std::size_t at = file.find(codes + " ");
        ASSERT_NE(at, std::string::npos) << sign.hex();
        // Starts one further because the match itself begins with a line feed, which would
        // otherwise be found as the end.
        std::size_t end = file.find('\n', at + 1);
        EXPECT_NE(file.substr(at, end - at).find("; fully-qualified"), std::string::npos)
            << sign.hex();
    }
}

TEST(EmojiHelper, SequenceTexts) {
    std::vector<Emoji> list{Emoji(V{0x1F600}), Emoji::fromString("\u2764\uFE0F")};
    EXPECT_EQ(emojis::emojisString(list), "\U0001F600\u2764\uFE0F");
    EXPECT_EQ(emojis::emojisStringC(list), "\U0001F600,\u2764\uFE0F");
    EXPECT_EQ(emojis::emojisStringCS(list), "\U0001F600, \u2764\uFE0F");
    EXPECT_EQ(emojis::emojisStringC({}), "");
    EXPECT_EQ(emojis::descs(list)[1], "\u2764\uFE0F [2764 FE0F]");
    EXPECT_EQ(emojis::strings(list)[0], "\U0001F600");
    // 0xD800 is a surrogate and has no character of its own, so its text is the replacement 1F41E.
    EXPECT_EQ(emojis::emojisStringCS(std::vector<emojis::EmojiIdentifier>{
                  emojis::EmojiIdentifier(V{0x41}), emojis::EmojiIdentifier(V{0xD800})}),
              "A, \U0001F41E");
    EXPECT_EQ(emojis::makeEmoji("ab").uint32s(), (V{0x61, 0x62}));
}

} // namespace
