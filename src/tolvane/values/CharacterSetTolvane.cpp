/*
 * Supplies fixed character sets and works with the URL component sets. Each named set is a
 * function-local static, built from a literal on the first call and then returned by reference.
 * The URL functions share one table of names and getters: one forms the union, the other prints
 * each entry. Printing goes through allCharacters, which expands a set's ranges into single texts.
 */
#include "tolvane/values/CharacterSetTolvane.hpp"

#include "platform/runtime/Unicode.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tz::characterSet {

const plat::CharacterSet& tzInvalidForFilesystem() {
    // Initialisation of a local static is thread-safe in C++, so simultaneous first calls still
    // build one set.
    static const plat::CharacterSet set = plat::CharacterSet::fromCharactersIn("():/\\%|\"<>?+&");
    return set;
}

const plat::CharacterSet& tzInvalidForFilesystem_weaker() {
    static const plat::CharacterSet set = plat::CharacterSet::fromCharactersIn(":/\\|\"<>?+");
    return set;
}

const plat::CharacterSet& tzInvalidForBashCharacterSet() {
    static const plat::CharacterSet set =
        plat::CharacterSet::fromCharactersIn("#!`():/\\%|\"<>?+&");
    return set;
}

const plat::CharacterSet& tzPortableForFilesystemCharacterSet() {
    static const plat::CharacterSet set = plat::CharacterSet::fromCharactersIn(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
    return set;
}

const plat::CharacterSet& base32() {
    static const plat::CharacterSet set = plat::CharacterSet::fromCharactersIn(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    return set;
}

const plat::CharacterSet& base64() {
    static const plat::CharacterSet set = plat::CharacterSet::fromCharactersIn(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
    return set;
}

const plat::CharacterSet& hex() {
    static const plat::CharacterSet set =
        plat::CharacterSet::fromCharactersIn("0123456789abcdefABCDEF");
    return set;
}

namespace {

// Holds getters rather than sets, so a set is fetched only when an entry is used. An entry added
// here joins both the union and the printout.
const std::pair<const char*, const plat::CharacterSet& (*)()> urlSets[] = {
    {"URLUserAllowedCharacterSet", &plat::CharacterSet::urlUserAllowed},
    {"URLPasswordAllowedCharacterSet", &plat::CharacterSet::urlPasswordAllowed},
    {"URLHostAllowedCharacterSet", &plat::CharacterSet::urlHostAllowed},
    {"URLPathAllowedCharacterSet", &plat::CharacterSet::urlPathAllowed},
    {"URLQueryAllowedCharacterSet", &plat::CharacterSet::urlQueryAllowed},
    {"URLFragmentAllowedCharacterSet", &plat::CharacterSet::urlFragmentAllowed},
};

} // namespace

plat::CharacterSet URLTolvaneAllCombinedAllowed() {
    plat::CharacterSet combined;
    for (const auto& entry : urlSets)
        combined = combined.unioned(entry.second());
    return combined;
}

std::vector<std::string> allCharacters(const plat::CharacterSet& set) {
    // The set is kept as ranges, so walking them visits members only: a plane without members
    // costs nothing.
    std::vector<std::string> characters;
    for (const auto& range : set.ranges()) {
        // The end is tested after the body because last is a member too; a range with first equal
        // to last yields one text.
        for (char32_t c = range.first;; ++c) {
            // Surrogates, U+D800 to U+DFFF, are not Unicode scalar values and have no valid UTF-8
            // form, so they are passed over.
            if (c < 0xD800 || c > 0xDFFF)
                characters.push_back(plat::unicode::fromScalar(c));
            if (c == range.last)
                break;
        }
    }
    return characters;
}

void debug_PrintUrlCharacterSets() {
    for (const auto& [name, set] : urlSets) {
        std::string members;
        for (const auto& character : allCharacters(set()))
            members += character;
        std::printf("%-30s is --> %s <--\n", name, members.c_str());
    }
    // Pushes the lines out now instead of leaving them in the stdio buffer.
    std::fflush(stdout);
}

} // namespace tz::characterSet
