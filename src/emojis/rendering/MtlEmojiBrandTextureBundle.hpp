#pragma once
// The GPU textures of one brand: 2-D array textures of 160 × 160 RGBA slices, at most 1,875
// slices each, and the numbering of its identifiers. The emoji number of an identifier is its
// position n in eids; its slice is slice n mod 1,875 of texture n / 1,875. Fixed once made.

#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/rendering/EmojiNumberLookup.hpp"
#include "platform/gpu/MTLTexture.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace emojis {

class MtlEmojiBrandTextureBundle final : public EmojiNumberLookup {
public:
    static constexpr std::int64_t EmojiHeidth = 160;
    static inline const plat::CGSize EmojiSize{160, 160};
    static constexpr std::int64_t slicesPerTexture = 1875;

    // eids must not repeat an identifier and eids_missing must be a subset of it (both stop
    // the program otherwise: the numbering would be ambiguous).
    MtlEmojiBrandTextureBundle(std::vector<std::shared_ptr<plat::MTLTexture>> metalTextures,
                               Brand brand, std::vector<EmojiIdentifier> eids,
                               std::unordered_set<EmojiIdentifier> eids_missing);

    const std::vector<std::shared_ptr<plat::MTLTexture>>& metalTextures() const {
        return metalTextures_;
    }
    const Brand& brand() const { return brand_; }
    const std::vector<EmojiIdentifier>& eids() const { return eids_; }
    const std::unordered_map<EmojiIdentifier, std::int64_t>& eid2absolutePosition() const {
        return eid2absolutePosition_;
    }
    const std::unordered_set<EmojiIdentifier>& eids_missing() const { return eids_missing_; }

    // eids without the missing ones, in slice order.
    std::vector<EmojiIdentifier> eids_notMissing() const;
    // Nothing for an identifier not held, and for positions past 32,767.
    std::optional<std::int16_t> emojiNumber(const EmojiIdentifier& eid) const override;
    std::int64_t totalEmojisCount() const override {
        return static_cast<std::int64_t>(eid2absolutePosition_.size());
    }

private:
    std::vector<std::shared_ptr<plat::MTLTexture>> metalTextures_;
    Brand brand_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_map<EmojiIdentifier, std::int64_t> eid2absolutePosition_;
    std::unordered_set<EmojiIdentifier> eids_missing_;
};

} // namespace emojis
