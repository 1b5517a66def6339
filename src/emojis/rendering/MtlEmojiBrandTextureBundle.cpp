/*
 * Keeps a brand's textures with its ordered identifier list and turns an identifier into its place
 * in that list. The constructor indexes and checks the list once, and the const queries rely on
 * that.
 */
#include "emojis/rendering/MtlEmojiBrandTextureBundle.hpp"

#include "platform/runtime/Fatal.hpp"

#include <limits>

namespace emojis {

MtlEmojiBrandTextureBundle::MtlEmojiBrandTextureBundle(
    std::vector<std::shared_ptr<plat::MTLTexture>> metalTextures, Brand brand,
    std::vector<EmojiIdentifier> eids, std::unordered_set<EmojiIdentifier> eids_missing)
    : metalTextures_(std::move(metalTextures))
    , brand_(std::move(brand))
    , eids_(std::move(eids))
    , eids_missing_(std::move(eids_missing)) {
    // The parameters are moved from by now, so the body reads only the members.
    eid2absolutePosition_.reserve(eids_.size());
    for (std::size_t i = 0; i < eids_.size(); ++i)
        if (!eid2absolutePosition_.emplace(eids_[i], static_cast<std::int64_t>(i)).second)
            plat::preconditionFailure("MtlEmojiBrandTextureBundle of " + brand_.name() + ": " +
                                      eids_[i].description() + " listed twice");
    for (const auto& eid : eids_missing_)
        if (!eid2absolutePosition_.contains(eid))
            plat::preconditionFailure("MtlEmojiBrandTextureBundle of " + brand_.name() +
                                      ": missing " + eid.description() + " is not listed");
}

std::vector<EmojiIdentifier> MtlEmojiBrandTextureBundle::eids_notMissing() const {
    std::vector<EmojiIdentifier> result;
    // The unsigned subtraction cannot wrap: the constructor requires every missing identifier to
    // be listed, and the list has no repeats. 5 listed with 2 missing reserves 3.
    result.reserve(eids_.size() - eids_missing_.size());
    for (const auto& eid : eids_)
        if (!eids_missing_.contains(eid))
            result.push_back(eid);
    return result;
}

std::optional<std::int16_t>
MtlEmojiBrandTextureBundle::emojiNumber(const EmojiIdentifier& eid) const {
    const auto found = eid2absolutePosition_.find(eid);
    // Position 32767 is the last one returned; 32768 gives nothing, just like an unlisted
    // identifier. A missing identifier still gets its number.
    if (found == eid2absolutePosition_.end() ||
        found->second > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(found->second);
}

} // namespace emojis
