/*
 * Encodes text as emojis and decodes it again from one authored list. The list is expanded into
 * the cipher table with lower-case letters and bracket aliases; decoding inverts that table after
 * dropping exactly those additions, because they repeat an emoji. Both directions then walk the
 * text character by character through joinedPieces. A round trip therefore loses detail: "a["
 * comes back as "A(".
 */
#include "emojis/rendering/EmojiRotTranslator.hpp"

#include "tolvane/system/Fatal.hpp"
#include "tolvane/values/SequenceRendering.hpp"

#include "platform/foundation/CharacterSet.hpp"
#include "platform/runtime/Unicode.hpp"

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace emojis {

namespace {

// One authored entry; in makeDecodingTable it also carries the table entries that survive the
// filter. The emoji may be several code points long, so it is a string and not a single scalar.
struct RotPair {
    std::string ascii;
    std::string emoji;
};

// Capitals and digits; each lower-case letter is added with its capital's emoji.
const std::vector<RotPair>& authoredPairs() {
    static const std::vector<RotPair> pairs{
        {"A", "\U0001F34E"},       {"B", "\U0001F41D"},
        {"C", "\U0001F408"},       {"D", "\U0001F42C"},
        {"E", "\U0001F418"},       {"F", "\U0001F438"},
        {"G", "\U0001F992"},       {"H", "\U0001F3E0"},
        {"I", "\U0001F366"},       {"J", "\U0001F579\uFE0F"},
        {"K", "\U0001F511"},       {"L", "\U0001F34B"},
        {"M", "\U0001F319"},       {"N", "\U0001F95C"},
        {"O", "\U0001F419"},       {"P", "\U0001F43B\u200D\u2744\uFE0F"},
        {"Q", "\U0001F451"},       {"R", "\U0001F308"},
        {"S", "\U0001F40D"},       {"T", "\U0001F32E"},
        {"U", "\u2602\uFE0F"},     {"V", "\U0001F3BB"},
        {"W", "\U0001F40B"},       {"X", "\u274C"},
        {"Y", "\U0001FA80"},       {"Z", "\U0001F993"},
        {"0", "\u2B55"},           {"1", "\U0001F947"},
        {"2", "\U0001F948"},       {"3", "\U0001F949"},
        {"4", "\U0001F340"},       {"5", "\U0001F590\uFE0F"},
        {"6", "\U0001F3B2"},       {"7", "\U0001F31F"},
        {"8", "\U0001F3B1"},       {"9", "\U0001F558"},
        {"!", "\u2757"},           {"\"", "\U0001F4AC"},
        {"#", "\U0001F522"},       {"$", "\U0001F4B2"},
        {"%", "\U0001F4AF"},       {"&", "\U0001F91D"},
        {"'", "\U0001F5E8\uFE0F"}, {"(", "\U0001F31C"},
        {")", "\U0001F31B"},       {"*", "\u2733\uFE0F"},
        {"+", "\u2795"},           {",", "\U0001FAB6"},
        {"-", "\u2796"},           {".", "\U0001F539"},
        {"/", "\U0001F4D0"},       {":", "\U0001F440"},
        {";", "\U0001F609"},       {"=", "\U0001F7F0"},
        {"?", "\u2753"},           {"@", "\U0001F300"},
    };
    return pairs;
}

// Brackets share the emoji of their round partners.
const std::vector<std::pair<std::string, std::string>>& aliases() {
    static const std::vector<std::pair<std::string, std::string>> pairs{
        {"[", "("}, {"]", ")"}, {"{", "("}, {"}", ")"}};
    return pairs;
}

// Derived from aliases(), so a new alias is left out of decoding without a second list to
// maintain.
const std::set<std::string>& excludedKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        for (const auto& [alias, partner] : aliases())
            k.insert(alias);
        return k;
    }();
    return keys;
}

// Keys must be non-empty and unique. Emplace does not overwrite, so a repeated key is reported
// through tz::fatal and never silently replaces the earlier emoji.
void add(EmojiRotTranslator::Table& table, const std::string& key, const std::string& emoji) {
    if (key.empty())
        tz::fatal("The rot table has an empty key");
    if (!table.emplace(key, emoji).second)
        tz::fatal("The rot table has the key \"" + key + "\" twice");
}

EmojiRotTranslator::Table makeRotMapping() {
    EmojiRotTranslator::Table table;
    for (const RotPair& pair : authoredPairs()) {
        add(table, pair.ascii, pair.emoji);
        const std::string lower = plat::unicode::lowercased(pair.ascii);
        // Digits and punctuation lower-case to themselves; adding them again would trip the
        // duplicate check in add. For the same reason a lower-case letter must not be authored
        // beside its capital.
        if (lower != pair.ascii)
            add(table, lower, pair.emoji);
    }
    // Runs after the authored pairs because at() throws when the partner is not in the table yet.
    // An alias must therefore name an authored key.
    for (const auto& [alias, partner] : aliases())
        add(table, alias, table.at(partner));
    return table;
}

// Looks at the first scalar only; an empty key counts as not lower-case.
bool beginsWithLowercaseLetter(const std::string& key) {
    const std::vector<char32_t> scalars = plat::unicode::scalars(key);
    return !scalars.empty() && plat::CharacterSet::lowercaseLetters().contains(scalars.front());
}

// Inverts the cipher, which works only if the remaining emojis are distinct. Of the 86 entries, 26
// lower-case letters and 4 brackets drop out, leaving 56. Giving a new key an emoji already in use
// ends in tz::fatal here, at the first decoding, while encoding would still accept it.
std::unordered_map<std::string, std::string> makeDecodingTable() {
    std::vector<RotPair> kept;
    for (const auto& [key, emoji] : EmojiRotTranslator::cipher())
        if (!beginsWithLowercaseLetter(key) && !excludedKeys().contains(key))
            kept.push_back({key, emoji});
    std::unordered_map<std::string, std::string> decoding;
    for (const RotPair& pair : kept)
        if (!decoding.emplace(pair.emoji, pair.ascii).second)
            tz::fatal("The rot table gives " + pair.emoji + " to both \"" +
                      decoding.at(pair.emoji) + "\" and \"" + pair.ascii + "\"");
    return decoding;
}

// Splits the text into user-perceived characters and joins what lookup returns for each. The
// separator goes between pieces, never at the ends, and also around characters that pass through
// unchanged: "A B" with "-" gives A's emoji, "-", a space, "-", B's emoji. Empty text gives an
// empty string.
template <class Lookup>
std::string joinedPieces(std::string_view text, const std::optional<std::string>& separator,
                         Lookup&& lookup) {
    std::string result;
    bool first = true;
    for (const std::string& character : plat::unicode::characters(text)) {
        if (!first && separator)
            result += *separator;
        first = false;
        result += lookup(character);
    }
    return result;
}

} // namespace

const EmojiRotTranslator::Table& EmojiRotTranslator::cipher() {
    static const Table rotMapping = makeRotMapping();
    return rotMapping;
}

std::string EmojiRotTranslator::translateText(std::string_view text,
                                              const std::optional<std::string>& separator) {
    const Table& table = cipher();
    // Upper-casing can lengthen the text: "ß" becomes "SS" and yields the S emoji twice. ASCII
    // letters reach the lookup as capitals, so the table's lower-case entries matter only to code
    // that reads cipher() itself.
    return joinedPieces(plat::unicode::uppercased(text), separator,
                        [&](const std::string& character) {
                            const auto found = table.find(character);
                            return found == table.end() ? character : found->second;
                        });
}

std::string EmojiRotTranslator::translateEmojis(std::string_view emojis,
                                                const std::optional<std::string>& separator) {
    // Built anew for each call, unlike the cipher; the lambda borrows it, which is fine as
    // joinedPieces finishes before it goes away.
    const auto decoding = makeDecodingTable();
    return joinedPieces(emojis, separator, [&](const std::string& character) {
        const auto found = decoding.find(character);
        return found == decoding.end() ? character : found->second;
    });
}

void EmojiRotTranslator::validateEmojiRotDictionary() {
    std::vector<std::pair<std::string, std::string>> pairs(cipher().begin(), cipher().end());
    tz::tzPrind(pairs, std::string("pairs"));
}

} // namespace emojis
