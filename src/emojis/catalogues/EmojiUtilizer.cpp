/*
 * Expands a utilizer's listed emojis into the set it can show, and prepares two emoji sets for
 * comparison by identifier as well as by emoji.
 */
#include "emojis/catalogues/EmojiUtilizer.hpp"

namespace emojis {

std::unordered_set<Emoji> EmojiUtilizer::utilizer_gatherAll() const {
    std::unordered_set<Emoji> raw = utilizer_gatherAll_rawUnskintonized();
    if (!utilizer_doesSkintonize())
        return raw;
    // Being a set, it keeps one copy when two listed emojis yield the same variant.
    std::unordered_set<Emoji> all;
    for (const Emoji& emoji : raw)
        for (Emoji& variant :
             emoji.ifContainsSkinTone_complementaryEmojis_allSkinTonesWithoutNeutral())
            all.insert(std::move(variant));
    return all;
}

namespace {

std::unordered_set<EmojiIdentifier> eidsOf(const std::unordered_set<Emoji>& emojis) {
    std::unordered_set<EmojiIdentifier> eids;
    for (const Emoji& emoji : emojis)
        eids.insert(emoji.eid());
    return eids;
}

} // namespace

// The identifiers are read from this->left and this->right because the parameters are already
// moved from; this needs the sets declared before leftEid and rightEid.
EmojiComparison::EmojiComparison(std::string leftName, std::unordered_set<Emoji> left,
                                 std::string rightName, std::unordered_set<Emoji> right)
    : leftName(std::move(leftName))
    , rightName(std::move(rightName))
    , left(std::move(left))
    , right(std::move(right))
    , leftEid(eidsOf(this->left))
    , rightEid(eidsOf(this->right)) {}

} // namespace emojis
