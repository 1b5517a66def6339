#pragma once
// The emoji pictures of one strike of the emoji font: every answer comes from the strike whose
// pixels per em equal the source's size. The identifier lists are the bridge's, the same for
// every strike; pictures are cut out of the font's sbix bytes and decoded each time they are
// asked for. Not stored as files.

#include "emojis/sources/AppleColorEmojiFontBridge.hpp"
#include "emojis/sources/AssetSource.hpp"

#include <cstdint>
#include <string>

namespace emojis::AssetSourze {

class AppleColorEmoji final : public AssetSource {
public:
    // A size outside 0 ... 65535 stops the program: no strike can have it.
    AppleColorEmoji(AppleColorEmojiFontBridge bridge, std::int64_t size);

    std::string info() const override { return info_; }
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return bridge_.eids(); }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override {
        return bridge_.eids_set();
    }
    std::int64_t count() const override { return static_cast<std::int64_t>(bridge_.eids().size()); }
    const std::vector<std::string>& excessFilenames() const override {
        return bridge_.unhandledNames();
    }
    bool hasImage(const EmojiIdentifier& eid) const override {
        return bridge_.hasImageFor(eid, ppem_);
    }
    // None for bytes that do not decode (one error line).
    plat::NSImageRef image(const EmojiIdentifier& eid) const override;
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override;
    // Always throws assetsNotStoredAsIndividualFiles.
    plat::URL url(const EmojiIdentifier& eid) const override;
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override {
        return bridge_.dataFor(eid, ppem_);
    }

    const AppleColorEmojiFontBridge& bridge() const { return bridge_; }
    std::int64_t ppem() const { return ppem_; }

private:
    std::string info_;
    std::string code_;
    AppleColorEmojiFontBridge bridge_;
    std::int64_t ppem_;
};

} // namespace emojis::AssetSourze
