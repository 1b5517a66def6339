/*
 * Checks a substitution between characters and emojis, from its table to text in both directions.
 * Encoding upper-cases the text and looks each character up; decoding maps emojis back, and
 * whatever the table lacks passes through. Several characters can share an emoji, so decoding
 * gives one agreed character and not always the original. The table is built for shared use, so
 * one test makes its calls from two threads.
 */
#include "emojis/rendering/EmojiRotTranslator.hpp"

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"

#include "platform/runtime/Unicode.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

using emojis::EmojiRotTranslator;

namespace {

TEST(EmojiRotTranslator, TheTableFollowsItsRules) {
    const auto& table = EmojiRotTranslator::cipher();
    // 26 capitals, 26 small letters, 10 digits and the 24 punctuation characters counted below add
    // up to 86, so every ASCII letter and digit has an entry.
    EXPECT_EQ(table.size(), 86u);
    const emojis::EmojiInfoManager database(emojis::builtInEmojiInfos());
    std::map<std::string, std::vector<std::string>> keysByEmoji;
    int punctuation = 0;
    for (const auto& [key, emoji] : table) {
        ASSERT_EQ(key.size(), 1u) << key;
        const char k = key[0];
        ASSERT_TRUE(k > ' ' && k <= '~') << key;
        if (!std::isalnum(static_cast<unsigned char>(k)))
            ++punctuation;
        if (std::islower(static_cast<unsigned char>(k))) {
            // A small letter must have the emoji of its capital; at() throws and fails the test if
            // the capital has no entry.
            EXPECT_EQ(emoji, table.at(std::string(1, static_cast<char>(std::toupper(k)))));
        }
        const auto scalars = plat::unicode::scalars(emoji);
        EXPECT_GE(scalars.size(), 1u);
        // Four is reached by joined emojis such as the bear used in the next test: base, joiner,
        // second symbol and variation selector.
        EXPECT_LE(scalars.size(), 4u) << key;
        EXPECT_FALSE(table.contains(emoji));
        EXPECT_EQ(plat::unicode::characterCount(emoji), 1u) << key;
        EXPECT_EQ(std::count(scalars.begin(), scalars.end(), U'\u20E3'), 0) << key; // no keycaps
        const auto row = database[emojis::Emoji::fromString(emoji)];
        ASSERT_TRUE(row.has_value()) << key << " " << emoji;
        EXPECT_EQ(row->status(), emojis::EmojiInfo3::Status::fullyQualified) << key;
        // Small letters share their capital's emoji by rule and would otherwise be counted as
        // aliases.
        if (!std::islower(static_cast<unsigned char>(k))) {
            keysByEmoji[emoji].push_back(key);
        }
    }
    EXPECT_EQ(punctuation, 24);
    // 56 decoding emoji: four of them also belong to one alias each.
    EXPECT_EQ(keysByEmoji.size(), 56u);
    int aliases = 0;
    for (const auto& [emoji, keys] : keysByEmoji)
        aliases += static_cast<int>(keys.size()) - 1;
    EXPECT_EQ(aliases, 4);
}

TEST(EmojiRotTranslator, EncodesAndDecodes) {
    const std::string apple = "\U0001F34E", bee = "\U0001F41D", one = "\U0001F947";
    const std::string bear = "\U0001F43B\u200D\u2744\uFE0F", moon = "\U0001F31C";
    struct Case {
        std::string text;
        std::optional<std::string> separator;
        std::string encoded, decoded;
    };
    // Decoding does not remove separators, it treats them as characters and separates them again:
    // apple, bar, bee becomes "A|||B". The sharp s upper-cases to two letters and so gives two
    // snakes. "[" is an alias that comes back as "(", while "~" is in no entry and stays.
    for (const Case& c : std::vector<Case>{
             {"", std::nullopt, "", ""},
             {"", std::string("|"), "", ""},
             {"ab1", std::nullopt, apple + bee + one, "AB1"},
             {"Ab 1", std::string("|"), apple + "|" + bee + "| |" + one, "A|||B||| |||1"},
             {"p~é", std::nullopt, bear + "~É", "P~É"},
             {"[a", std::nullopt, moon + apple, "(A"},
             {"ß", std::string(" "), "\U0001F40D \U0001F40D", "S   S"},
             {"\U0001F600a", std::nullopt, "\U0001F600" + apple, "\U0001F600A"},
         }) {
        const std::string encoded = EmojiRotTranslator::translateText(c.text, c.separator);
        EXPECT_EQ(encoded, c.encoded) << c.text;
        EXPECT_EQ(EmojiRotTranslator::translateEmojis(encoded, c.separator), c.decoded) << c.text;
    }
    // A joined sequence outside the table stays one character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_EQ(EmojiRotTranslator::translateEmojis(family + apple, std::string(",")), family + ",A");
}

TEST(EmojiRotTranslator, PrintsItsPairs) {
    ::testing::internal::CaptureStdout();
    EmojiRotTranslator::validateEmojiRotDictionary();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("pairs (count=86):\n", 0), 0u) << out.substr(0, 80);
    // One heading line and one line for each of the 86 entries.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 87);
}

TEST(EmojiRotTranslator, FirstUseFromTwoThreads) {
    std::string a, b;
    std::thread first([&] { a = EmojiRotTranslator::translateText("Hi"); });
    std::thread second([&] { b = EmojiRotTranslator::translateText("Hi"); });
    first.join();
    second.join();
    // Both strings are written by the threads, so they are read after the joins. The small "i"
    // takes the emoji of "I".
    EXPECT_EQ(a, "\U0001F3E0\U0001F366");
    EXPECT_EQ(a, b);
}

} // namespace
