/*
 * Translates text into emojis and groups emojis by letter, both from tables that map a character
 * to a comma-separated list. An Alphabet value picks the table for translate, while a language
 * code picks the one for alphabetEmojiGroups. Both split a list with pieces; translate takes one
 * entry for each character, the groups take all entries that pass the caller's filter.
 */
#include "emojis/catalogues/Alphabet.hpp"

#include "emojis/catalogues/AlphabetTables.hpp"
#include "emojis/catalogues/Emojis.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/Unicode.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <algorithm>

namespace emojis {

const std::vector<std::string>& Emojis::flags_country_strings() {
    return detail::flagsCountryStrings();
}

const std::vector<std::string>& Emojis::flags_more_strings() {
    return detail::flagsMoreStrings();
}

namespace {

// Keeps the order and any duplicates of the texts.
std::vector<Emoji> emojisOf(const std::vector<std::string>& texts) {
    std::vector<Emoji> result;
    result.reserve(texts.size());
    for (const auto& text : texts)
        result.push_back(Emoji::fromString(text));
    return result;
}

// Split at every ",", nothing trimmed or dropped.
std::vector<std::string> pieces(const std::string& list) {
    return tz::components(list, ",");
}

} // namespace

std::vector<Emoji> Emojis::flags() {
    return emojisOf(flags_country_strings());
}

std::vector<Emoji> Emojis::flags_more() {
    return emojisOf(flags_more_strings());
}

const AlphabetTable& alphabet(Alphabet alphabet) {
    // Static because the function returns a reference, which must outlive the call.
    static const AlphabetTable empty;
    switch (alphabet) {
    case Alphabet::none:
        return empty;
    case Alphabet::best:
        return detail::bestAlphabet();
    case Alphabet::german:
        return detail::germanAlphabet();
    case Alphabet::animal:
        return detail::animalAlphabet();
    case Alphabet::food:
        return detail::foodAlphabet();
    case Alphabet::flag:
        return detail::flagAlphabet();
    case Alphabet::visual:
        return detail::visualAlphabet();
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new enumerator is not handled.
    return empty;
}

std::string invalidCharacter(Alphabet alphabet, std::string_view inputCharacter) {
    // The table for none is empty, so every lookup in translate misses and ends here unless a
    // default is given: "ab" comes out as "AB".
    if (alphabet == Alphabet::none)
        return std::string(inputCharacter);
    return "➖";
}

const AlphabetTable& emojiAlphabet_de() {
    return detail::emojiAlphabet_de();
}

const AlphabetTable& emojiAlphabet_en() {
    return detail::emojiAlphabet_en();
}

// The match is exact, so "DE" or "en-US" gives false. A language added here also needs its table
// in alphabet() and alphabetEmojiGroups.
bool EmojiAlphabetTranslator::hasAlphabet(std::string_view language) {
    return language == "en" || language == "de";
}

// Returns a copy of the table, unlike the functions above, which return references.
std::optional<AlphabetTable> EmojiAlphabetTranslator::alphabet(std::string_view language) {
    if (language == "de")
        return emojiAlphabet_de();
    if (language == "en")
        return emojiAlphabet_en();
    return std::nullopt;
}

std::vector<EmojiGroup> EmojiAlphabetTranslator::alphabetEmojiGroups(
    std::string_view language, const std::function<bool(const Emoji&)>& truthHasEmoji) {
    // An unknown language is fatal, so callers check hasAlphabet first. Without this stop, the
    // choices below would treat it as English.
    if (!hasAlphabet(language))
        plat::fatalError("No alphabet for language " + std::string(language));
    const AlphabetTable& table = language == "de" ? emojiAlphabet_de() : emojiAlphabet_en();
    const std::string prefix = language == "de" ? "Emojis mit " : "Emojis with ";
    std::vector<EmojiGroup> groups;
    // The map keeps its keys in ascending text order.
    for (const auto& [key, list] : table) {
        std::vector<Emoji> kept;
        // Set only by emojis that pass the filter; a skin-toned one that is rejected does not mark
        // the group.
        bool toned = false;
        for (const auto& piece : pieces(list)) {
            Emoji emoji = Emoji::fromString(piece);
            if (!truthHasEmoji(emoji))
                continue;
            toned = toned || emoji.containsSkinToneScalar();
            kept.push_back(std::move(emoji));
        }
        std::string code = prefix + key;
        // Spaces inside the key change too: key "A" in English gives "Emojis", "with" and "A"
        // joined by tabs.
        std::replace(code.begin(), code.end(), ' ', '\t');
        EmojiGroup group(std::move(code), std::move(kept), toned);
        const auto characters = plat::unicode::characters(key);
        if (!characters.empty())
            group.highlightLetter = characters.front();
        // Added even when the filter kept nothing, so there is one group for each table key.
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string
EmojiAlphabetTranslator::translate(Alphabet alphabet, std::string_view text,
                                   const std::optional<std::string>& defaultCharacter,
                                   bool randomize, const std::optional<std::string>& separator,
                                   const std::set<std::string>& doNotTranslateCharacters) {
    const AlphabetTable& table = emojis::alphabet(alphabet);
    std::string result;
    bool first = true;
    // Uppercasing comes before every lookup, so doNotTranslateCharacters must hold uppercase
    // forms; a lowercase "a" in it never matches.
    for (const auto& character : plat::unicode::characters(plat::unicode::uppercased(text))) {
        std::string piece;
        if (doNotTranslateCharacters.contains(character)) {
            piece = character;
        } else if (const auto found = table.find(character); found != table.end()) {
            const auto choices = pieces(found->second);
            // The random choice is made for each occurrence, so a repeated letter can get
            // different emojis; otherwise the first entry of its list is used.
            piece = randomize ? *plat::randomElement(choices) : choices.front();
        } else {
            // An empty defaultCharacter still counts as given: the character disappears, but its
            // separator stays.
            piece = defaultCharacter ? *defaultCharacter : invalidCharacter(alphabet, character);
        }
        // The flag is used instead of testing for an empty result, since the first piece may
        // itself be empty. Three characters with separator "-" always give two separators.
        if (!first && separator)
            result += *separator;
        result += piece;
        first = false;
    }
    return result;
}

} // namespace emojis
