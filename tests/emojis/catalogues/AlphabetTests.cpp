// The built-in flag lists and alphabets, checked against Unicode's own emoji files, and the
// translator's texts and groups.

#include "emojis/catalogues/Alphabet.hpp"
#include "emojis/catalogues/Emojis.hpp"
#include "platform/runtime/Random.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace emojis {
namespace {

// Every sequence of the file, by its identifier.
std::map<EmojiIdentifier, std::vector<std::uint32_t>> sequencesOf(const std::string& path) {
    // The result is keyed by eid() of the whole sequence, and emplace keeps the first entry when
    // two lines give the same identifier. A later spelling of that emoji is therefore dropped, and
    // isListedEmoji compares against the first one.
    std::map<EmojiIdentifier, std::vector<std::uint32_t>> sequences;
    std::ifstream in(path);
    // This is EXPECT and not ASSERT because a function that returns a value cannot use ASSERT.
    // With an unreadable file the map stays empty, so the lookups made by later tests fail too.
    EXPECT_TRUE(in) << path;
    std::string line;
    while (std::getline(in, line)) {
        // The trailing remark is cut before the semicolon is looked for, so a semicolon inside a
        // remark cannot pass for the field separator. Without a '#', find gives npos and substr
        // keeps the whole line.
        line = line.substr(0, line.find('#'));
        const auto semicolon = line.find(';');
        // Blank lines and lines that held only a remark end here, as nothing with a semicolon is
        // left of them.
        if (semicolon == std::string::npos)
            continue;
        std::istringstream codes(line.substr(0, semicolon));
        std::vector<std::uint32_t> values;
        std::string hex;
        // The tokens are read in base 16, so the field "1F44D 1F3FD" becomes {0x1F44D, 0x1F3FD}.
        // stoul throws on a token that does not begin with a number.
        while (codes >> hex)
            values.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
        if (!values.empty())
            sequences.emplace(Emoji(values).eid(), values);
    }
    return sequences;
}

const auto& emojiTest() {
    // The function-local static parses the file on the first call and is then shared by the tests
    // of this process. An unreadable file is thus reported once, in whichever test asks first.
    static const auto sequences = sequencesOf("/usr/share/unicode/emoji/emoji-test.txt");
    return sequences;
}

const auto& zwjSequences() {
    static const auto sequences = sequencesOf("/usr/share/unicode/emoji/emoji-zwj-sequences.txt");
    return sequences;
}

// The text is one emoji of Unicode's list, with its joiners when it is a joined sequence.
::testing::AssertionResult isListedEmoji(const std::string& text) {
    // Membership is decided by identifier and the joiners are then counted separately. An entry
    // that is found but carries a different number of U+200D than the listed sequence is still
    // refused.
    const Emoji emoji = Emoji::fromString(text);
    if (!emojiTest().contains(emoji.eid()))
        return ::testing::AssertionFailure() << text << " (" << emoji.hex() << ") is no emoji";
    // Emojis missing from the joined list, such as a single code point, skip the joiner comparison
    // and pass on the first lookup alone.
    if (const auto zwj = zwjSequences().find(emoji.eid()); zwj != zwjSequences().end()) {
        const auto joiners = [](const std::vector<std::uint32_t>& values) {
            return std::count(values.begin(), values.end(), 0x200Du);
        };
        if (joiners(emoji.uint32s()) != joiners(zwj->second))
            return ::testing::AssertionFailure()
                   << text << " (" << emoji.hex() << ") lost its joiners";
    }
    return ::testing::AssertionSuccess();
}

TEST(BuiltInEmojiLists, FlagsAreUnicodeFlags) {
    // The sizes are asserted, not merely expected, because the fixed indices 55, 3 and 5 below
    // would read out of range in a shorter list.
    ASSERT_EQ(Emojis::flags_country_strings().size(), 260u);
    ASSERT_EQ(Emojis::flags_more_strings().size(), 7u);
    EXPECT_EQ(Emojis::flags().size(), 260u);
    EXPECT_EQ(Emojis::flags_more().size(), 7u);
    // A list of 260 entries could still hold one flag twice; the set shrinks below 260 in that
    // case.
    std::set<std::string> distinct;
    for (const auto& flag : Emojis::flags_country_strings()) {
        EXPECT_TRUE(isListedEmoji(flag));
        distinct.insert(flag);
    }
    EXPECT_EQ(distinct.size(), 260u);
    for (const auto& flag : Emojis::flags_more_strings())
        EXPECT_TRUE(isListedEmoji(flag));
    EXPECT_EQ(Emojis::flags_country_strings().front(), "🇦🇶");
    // This entry is one emoji of seven code points: the black flag, five tag characters and the
    // closing tag U+E007F. Losing any of them would leave a plain black flag or a broken sequence.
    EXPECT_EQ(Emojis::flags_country_strings()[55], "🏴\U000E0067\U000E0062\U000E0065\U000E006E"
                                                   "\U000E0067\U000E007F");
    EXPECT_EQ(Emojis::flags_country_strings().back(), "🇹🇫");
    EXPECT_EQ(Emojis::flags_more_strings()[3], "🏳️\u200D🌈");
    EXPECT_EQ(Emojis::flags_more()[5].string(), "🏴\u200D☠️");
}

TEST(BuiltInEmojiLists, EveryAlphabetEntryIsAUnicodeEmoji) {
    // The tables are held by address, so building this list copies none of them.
    const std::vector<std::pair<const char*, const AlphabetTable*>> tables{
        {"best", &alphabet(Alphabet::best)},
        {"german", &alphabet(Alphabet::german)},
        {"animal", &alphabet(Alphabet::animal)},
        {"food", &alphabet(Alphabet::food)},
        {"flag", &alphabet(Alphabet::flag)},
        {"visual", &alphabet(Alphabet::visual)},
        {"de", &emojiAlphabet_de()},
        {"en", &emojiAlphabet_en()}};
    for (const auto& [name, table] : tables) {
        // The failure text of isListedEmoji names only the emoji; the trace adds the table it came
        // from.
        SCOPED_TRACE(name);
        // The name is wrapped in std::string because comparing two char pointers would compare
        // addresses. The visual table has 16 keys more than the 26 of the others.
        EXPECT_EQ(table->size(), std::string(name) == "visual" ? 42u : 26u);
        for (const auto& [key, list] : *table)
            for (const auto& piece : tz::components(list, ",")) {
                // The visual alphabet's Z: a circled letter that has no emoji form.
                if (piece != "Ⓩ") {
                    EXPECT_TRUE(isListedEmoji(piece)) << "key " << key;
                }
            }
    }
    EXPECT_TRUE(alphabet(Alphabet::none).empty());
    EXPECT_EQ(alphabet(Alphabet::best).at("R"), "🌈,🏳️\u200D🌈,🤖,🚀,🌹");
    EXPECT_EQ(tz::components(emojiAlphabet_en().at("M"), ",").size(), 63u);
    EXPECT_EQ(alphabet(Alphabet::visual).at("Z"), "💤,Ⓩ");
}

TEST(EmojiAlphabetTranslator, GroupsPerLetterOfTheLanguage) {
    // This filter accepts everything, so the group sizes below are those of the full English
    // lists.
    const auto all = [](const Emoji&) { return true; };
    const auto en = EmojiAlphabetTranslator::alphabetEmojiGroups("en", all);
    ASSERT_EQ(en.size(), 26u);
    EXPECT_EQ(en.front().code(), "Emojis\twith\tA");
    EXPECT_EQ(en.front().emojis.size(), 26u);
    EXPECT_EQ(en.back().code(), "Emojis\twith\tZ");
    EXPECT_EQ(en.back().emojis.size(), 3u);
    EXPECT_EQ(en.front().highlightLetter, "A");
    // A's list holds 👼🏽 and 🧑🏽.
    EXPECT_TRUE(en.front().hasAtLeastOneSkinToneSupportingEmoji);
    // Groups follow the alphabet, so index 23 is the letter 'A' + 23, which is X.
    EXPECT_FALSE(en[23].hasAtLeastOneSkinToneSupportingEmoji); // X: ❌, ❎
    for (std::size_t i = 0; i < en.size(); ++i)
        EXPECT_EQ(en[i].highlightLetter, std::string(1, char('A' + i)));

    // The filter turns away emojis that contain a tone modifier, and the flag must then be false
    // in every group. It is therefore worked out from the emojis that passed, not from the
    // letter's whole list.
    const auto de = EmojiAlphabetTranslator::alphabetEmojiGroups(
        "de", [](const Emoji& emoji) { return !emoji.containsSkinToneScalar(); });
    ASSERT_EQ(de.size(), 26u);
    EXPECT_EQ(de[8].code(), "Emojis\tmit\tI");
    for (const auto& group : de) {
        EXPECT_FALSE(group.hasAtLeastOneSkinToneSupportingEmoji);
        // Both lists describe the same emojis, so filtering has to leave them equally long.
        EXPECT_EQ(group.eids.size(), group.emojis.size());
    }
    // Every emoji rejected: still 26 groups, all empty.
    const auto none =
        EmojiAlphabetTranslator::alphabetEmojiGroups("en", [](const Emoji&) { return false; });
    ASSERT_EQ(none.size(), 26u);
    for (const auto& group : none)
        EXPECT_TRUE(group.emojis.empty());
}

// Language codes are matched by exact case, so "EN" has no alphabet. For an unknown language
// alphabet() answers nullopt, whereas alphabetEmojiGroups ends the process; callers need
// hasAlphabet first.
TEST(EmojiAlphabetTranslator, OnlyEnglishAndGermanHaveAlphabets) {
    EXPECT_TRUE(EmojiAlphabetTranslator::hasAlphabet("en"));
    EXPECT_TRUE(EmojiAlphabetTranslator::hasAlphabet("de"));
    EXPECT_FALSE(EmojiAlphabetTranslator::hasAlphabet("fr"));
    EXPECT_FALSE(EmojiAlphabetTranslator::hasAlphabet("EN"));
    EXPECT_EQ(EmojiAlphabetTranslator::alphabet("de"), emojiAlphabet_de());
    EXPECT_EQ(EmojiAlphabetTranslator::alphabet("fr"), std::nullopt);
    // The statement runs in a child process, so its death does not end the test run. The text is
    // matched as a pattern against what the child wrote to standard error.
    EXPECT_DEATH(
        EmojiAlphabetTranslator::alphabetEmojiGroups("fr", [](const Emoji&) { return true; }),
        "No alphabet for language fr");
}

struct TranslateCase {
    const char* name;
    Alphabet alphabet;
    std::string text;
    std::optional<std::string> defaultCharacter;
    std::optional<std::string> separator;
    // Characters listed here are kept as text. They are given in upper case, because the text is
    // upper-cased before the comparison: "ab" with {"B"} ends in "B".
    std::set<std::string> untranslated;
    std::string expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name instead
    // of the raw bytes of the struct.
    friend void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }
};

class TranslateTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateTest, CharactersBecomeTheFirstEmojiOfTheirKey) {
    const auto& c = GetParam();
    // The false switches random choice off, so the first emoji of a key's list is taken and the
    // expected texts are fixed.
    EXPECT_EQ(EmojiAlphabetTranslator::translate(c.alphabet, c.text, c.defaultCharacter, false,
                                                 c.separator, c.untranslated),
              c.expected);
}

// In the German case "ab" becomes A and B, giving 🚘 and 🖇 with the separator only between them. A
// character without a key becomes the alphabet's own replacement, ➖ in German and the character
// itself in none, unless a default such as "?" is given. The last argument names each test after
// its case, so those names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Texts, TranslateTest,
    ::testing::Values(
        TranslateCase{"LowerCaseThroughUpper", Alphabet::german, "ab", {}, " ", {}, "🚘 🖇"},
        TranslateCase{"DigitInGerman", Alphabet::german, "7", {}, {}, {}, "➖"},
        TranslateCase{"DigitInNone", Alphabet::none, "7", {}, {}, {}, "7"},
        TranslateCase{"NoneUpperCases", Alphabet::none, "ab", {}, {}, {}, "AB"},
        TranslateCase{"Default", Alphabet::german, "a1", std::string("?"), {}, {}, "🚘?"},
        TranslateCase{"Untranslated", Alphabet::german, "ab", {}, "-", {"B"}, "🚘-B"},
        TranslateCase{"VisualSigns", Alphabet::visual, "#1!", {}, {}, {}, "#️⃣1️⃣❗️"},
        TranslateCase{"Empty", Alphabet::best, "", {}, " ", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmojiAlphabetTranslator, RandomizedPiecesComeFromTheKeysList) {
    // The fixed seed makes the 200 draws repeatable. The generator is declared before the override
    // and so outlives it, as locals are destroyed in reverse order.
    plat::SeededRandomNumberGenerator generator(7);
    plat::ScopedRandomOverride override(generator);
    const auto choices = tz::components(alphabet(Alphabet::animal).at("B"), ",");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto piece = EmojiAlphabetTranslator::translate(Alphabet::animal, "b", std::nullopt,
                                                              true, std::nullopt, {});
        EXPECT_NE(std::find(choices.begin(), choices.end(), piece), choices.end()) << piece;
        seen.insert(piece);
    }
    // Membership alone would also hold if the first emoji came back each time; more than four
    // different pieces show that a choice is really made.
    EXPECT_GT(seen.size(), 4u);
    EXPECT_EQ(alphabet(Alphabet::flag).at("X"), "⚔");
    EXPECT_EQ(invalidCharacter(Alphabet::food, "1"), "➖");
    EXPECT_EQ(invalidCharacter(Alphabet::none, "1"), "1");
}

} // namespace
} // namespace emojis
