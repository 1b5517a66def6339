/*
 * Fills a group's identifier list from its emoji and supplies the text form and the ordering by
 * code.
 */
#include "emojis/database/EmojiGroup.hpp"

#include "platform/runtime/Unicode.hpp"

namespace emojis {

EmojiGroup::EmojiGroup(std::string code, std::vector<Emoji> emojis_,
                       bool hasAtLeastOneSkinToneSupportingEmoji_)
    : hasAtLeastOneSkinToneSupportingEmoji(hasAtLeastOneSkinToneSupportingEmoji_)
    , emojis(std::move(emojis_))
    , code_(std::move(code)) {
    // Reads the member, not the parameter emojis_, which has been moved from by now; eids gets the
    // same order and count.
    eids.reserve(emojis.size());
    for (const Emoji& e : emojis)
        eids.push_back(e.eid());
}

std::string EmojiGroup::description() const {
    return "Subcategory(code=" + code_ + ", emojis count=" + std::to_string(emojis.size()) + ")";
}

std::strong_ordering operator<=>(const EmojiGroup& a, const EmojiGroup& b) {
    return plat::unicode::canonicalCompare(a.code_, b.code_);
}

} // namespace emojis
