#pragma once
// Alphabets of emojis: tables from a key (an upper-case letter; the visual alphabet also has
// "#", "*", "+", "-", the digits, "?" and "!") to the emojis standing for it, as one text
// separated by ",". The English and German language alphabets give the alphabet saver one
// group of emojis per letter.

#include "emojis/database/EmojiGroup.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace emojis {

enum class Alphabet { none, best, german, animal, food, flag, visual };

using AlphabetTable = std::map<std::string, std::string>;

// Empty for none.
const AlphabetTable& alphabet(Alphabet alphabet);
// For a character the alphabet cannot translate: the character itself for none, "➖" otherwise.
std::string invalidCharacter(Alphabet alphabet, std::string_view inputCharacter);

const AlphabetTable& emojiAlphabet_de();
const AlphabetTable& emojiAlphabet_en();

struct EmojiAlphabetTranslator {
    // True exactly for "en" and "de".
    static bool hasAlphabet(std::string_view language);
    static std::optional<AlphabetTable> alphabet(std::string_view language);
    // One group per key of the language alphabet, "A" to "Z", holding the emojis the predicate
    // accepts (a group may be empty). A language other than "en" and "de" stops the program.
    static std::vector<EmojiGroup>
    alphabetEmojiGroups(std::string_view language,
                        const std::function<bool(const Emoji&)>& truthHasEmoji);
    // Every character of the upper-cased text becomes an emoji of its key (a random one with
    // randomize, else the first), itself when listed in doNotTranslateCharacters, and the
    // default or invalidCharacter when the table lacks it; the pieces joined by the separator.
    static std::string translate(Alphabet alphabet, std::string_view text,
                                 const std::optional<std::string>& defaultCharacter, bool randomize,
                                 const std::optional<std::string>& separator,
                                 const std::set<std::string>& doNotTranslateCharacters);
};

} // namespace emojis
