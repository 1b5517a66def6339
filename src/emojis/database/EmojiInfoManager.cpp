/*
 * Indexes the database rows once at construction, then answers lookups, classifies emoji and
 * converts rows between skin tones. The rows go into a list in sort order and into maps by emoji,
 * by identifier and by subgroup; the methods after the constructor are const and read these. The
 * subscript operators return a copy or nothing, while the forced forms return a reference and
 * require a hit. Skin tone conversion derives a new identifier and ends in such a forced lookup.
 */
#include "emojis/database/EmojiInfoManager.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Fatal.hpp"
#include "tolvane/system/OptionalTolvane.hpp"

#include <algorithm>

namespace emojis {

namespace {

const plat::Logger& logger() {
    // Created on the first call, so it does not depend on the order in which globals are
    // initialized.
    static const plat::Logger logger = emojisLogger("EmojiInfoManager");
    return logger;
}

template <class Map, class Key>
std::optional<EmojiInfo3> lookup(const Map& map, const Key& key) {
    auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

} // namespace

EmojiInfoManager::EmojiInfoManager(const std::vector<EmojiInfo3>& emojiInfos)
    : all_(emojiInfos) {
    // Stable, so rows sharing a sort index keep their input order. eids_ is filled afterwards and
    // lines up with all_ index by index.
    std::stable_sort(all_.begin(), all_.end(), EmojiInfo3::Sort::bySortIndex);
    eids_.reserve(all_.size());
    for (const EmojiInfo3& info : all_)
        eids_.push_back(info.emoji().eid());
    eids_set_.insert(eids_.begin(), eids_.end());
    real2emojiInfo_.reserve(emojiInfos.size());
    eid2emojiInfo_.reserve(emojiInfos.size());
    // Walks the input order, not the sorted one, and a later row replaces an earlier one with the
    // same key. Two rows with one identifier both stay in all_, but the map keeps the second.
    for (const EmojiInfo3& info : emojiInfos) {
        real2emojiInfo_.insert_or_assign(info.emoji(), info);
        eid2emojiInfo_.insert_or_assign(info.emoji().eid(), info);
        auto it = subgroupsMap_.find(info.subgroup());
        if (it != subgroupsMap_.end()) {
            // A group derives eids only in its constructor, so a further emoji has to be added to
            // both lists to keep them level.
            it->second.emojis.push_back(info.emoji());
            it->second.eids.push_back(info.emoji().eid());
            // Once true the flag stays true: one row with skin tones marks the whole subgroup.
            it->second.hasAtLeastOneSkinToneSupportingEmoji =
                it->second.hasAtLeastOneSkinToneSupportingEmoji || info.supportsSkinTones();
        } else {
            subgroupsMap_.emplace(info.subgroup(), EmojiGroup(info.subgroup(), {info.emoji()},
                                                              info.supportsSkinTones()));
        }
    }
    subgroups_.reserve(subgroupsMap_.size());
    // Copies the groups, so this must follow the loop that completes them.
    for (const auto& [code, group] : subgroupsMap_)
        subgroups_.push_back(group);
    std::sort(subgroups_.begin(), subgroups_.end());
}

const EmojiInfo3& EmojiInfoManager::fallBackEmojiInfo() const {
    plat::precondition(!all_.empty(), "EmojiInfoManager.fallBackEmojiInfo without rows");
    // The row with the lowest sort index, or the first of these in the input on a tie.
    return all_.front();
}

// The checks run from the closest match to the loosest: the emoji itself, its identifier, then an
// identifier built afresh from its scalar values. The last can only add a hit when the emoji
// carries a different identifier from the one its scalars give.
EmojiInfoManager::Fundort EmojiInfoManager::classify(const Emoji& emoji) const {
    if (real2emojiInfo_.contains(emoji))
        return Fundort::truth;
    if (eid2emojiInfo_.contains(emoji.eid()))
        return Fundort::identifiers;
    if (eid2emojiInfo_.contains(Emoji(emoji.uint32s()).eid()))
        return Fundort::broken;
    return Fundort::notFound;
}

EmojiInfoManager::Classification
EmojiInfoManager::classify(const std::vector<Emoji>& emojis) const {
    Classification out;
    for (const Emoji& emoji : emojis) {
        switch (classify(emoji)) {
        case Fundort::truth:
            out.reals.insert(emoji);
            break;
        case Fundort::identifiers:
            out.inEids.insert(emoji);
            break;
        case Fundort::broken:
            out.brokens.insert(emoji);
            break;
        case Fundort::notFound:
            out.notFounds.insert(emoji);
            break;
        }
    }
    return out;
}

bool EmojiInfoManager::isAvailable(const Emoji& emoji) const {
    return real2emojiInfo_.contains(emoji);
}

std::optional<EmojiInfo3> EmojiInfoManager::operator[](const Emoji& emoji) const {
    return lookup(real2emojiInfo_, emoji);
}

const EmojiInfo3& EmojiInfoManager::forced(const Emoji& emoji) const {
    auto it = real2emojiInfo_.find(emoji);
    if (it == real2emojiInfo_.end())
        plat::fatalError("Cannot find ei for " + emoji.description());
    return it->second;
}

std::optional<EmojiInfo3> EmojiInfoManager::operator[](const std::optional<Emoji>& emoji) const {
    if (!emoji)
        return std::nullopt;
    // The unwrapped value picks the plain Emoji overload, so this does not call itself.
    return (*this)[*emoji];
}

bool EmojiInfoManager::isAvailable(const EmojiIdentifier& eid) const {
    return eid2emojiInfo_.contains(eid);
}

const EmojiInfo3& EmojiInfoManager::forced(const EmojiIdentifier& eid) const {
    auto it = eid2emojiInfo_.find(eid);
    if (it == eid2emojiInfo_.end()) {
        std::optional<EmojiInfo3> none;
        tz::forced(none, "Cannod find ei for " + eid.string() + " " + eid.hex_bracketed());
    }
    return it->second;
}

std::optional<EmojiInfo3> EmojiInfoManager::operator[](const EmojiIdentifier& eid) const {
    return lookup(eid2emojiInfo_, eid);
}

std::optional<EmojiInfo3>
EmojiInfoManager::operator[](const std::optional<EmojiIdentifier>& eid) const {
    if (!eid)
        return std::nullopt;
    return (*this)[*eid];
}

// Converts only a row with exactly one skin tone; with none or several it logs and returns the row
// unchanged. The conversion edits the identifier, where the tone sits at index 1, right after the
// base.
EmojiInfo3 EmojiInfoManager::get(const EmojiInfo3& emojiInfo, SkinTone inSkinTone) const {
    const auto& tones = emojiInfo.skinTones();
    if (tones.size() == 2)
        logger().error("Does not support emojis with more than one skin tone: %s", emojiInfo);
    if (tones.empty()) {
        logger().error("Tried to convert emojiInfo without skintone: %s", emojiInfo);
        return emojiInfo;
    }
    if (tones.size() > 1) {
        logger().error("Tried to convert emojiInfo with multiple skintone: %s", emojiInfo);
        return emojiInfo;
    }
    const SkinTone own = tones.front();
    if (own == inSkinTone)
        return emojiInfo;
    std::vector<std::uint32_t> values = emojiInfo.emoji().eid().uint32s();
    if (inSkinTone == SkinTone::neutral) {
        // A data error in a row that is too short: no conversion.
        if (values.size() < 2)
            return emojiInfo;
        // {1F44B, 1F3FD} becomes {1F44B}.
        values.erase(values.begin() + 1);
    } else if (own == SkinTone::neutral) {
        if (values.empty())
            return emojiInfo;
        // The values after the base move up: {1F469, 1F4BB} with tone 1F3FD becomes {1F469, 1F3FD,
        // 1F4BB}. The first branch has taken the neutral target, so the dereference here and below
        // only meets real tones.
        values.insert(values.begin() + 1, *SkinToneInfo::uint32(inSkinTone));
    } else {
        if (values.size() < 2)
            return emojiInfo;
        values[1] = *SkinToneInfo::uint32(inSkinTone);
    }
    // The converted form must be a row of its own, because forced requires a hit.
    return forced(EmojiIdentifier(std::move(values)));
}

} // namespace emojis
