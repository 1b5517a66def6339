#pragma once
// The placeholder source: for each emoji of a list, a tile drawn on request, never stored: a
// blue square with the emoji in the middle and its scalar values in hexadecimal over it, one
// per line from the top. Not stored as files.

#include "emojis/database/Emoji.hpp"
#include "emojis/sources/AssetSource.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace emojis {

struct VospelDrawing {
    // A tile of heidth × heidth pixels; heidth must be at least 1.
    static plat::CGImageRef draw(const Emoji& emoji, std::int64_t inHeidth);
    // The point size of the code text: floor(heidth / max(scalar count, 4)).
    static std::int64_t codeFontSize(const Emoji& emoji, std::int64_t inHeidth);
};

namespace AssetSourze {

class Vospel final : public AssetSource {
public:
    // Of two emojis with one identifier the first stays (one error line). A heidth below 1
    // stops the program: no tile can be drawn for it.
    Vospel(const std::vector<Emoji>& emojis, std::int64_t heidth);

    std::string info() const override { return info_; }
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override { return eids_; }
    const std::unordered_set<EmojiIdentifier>& eids_set() const override { return eids_set_; }
    std::int64_t count() const override { return static_cast<std::int64_t>(eids_.size()); }
    const std::vector<std::string>& excessFilenames() const override { return excessFilenames_; }
    bool hasImage(const EmojiIdentifier& eid) const override { return eids_set_.contains(eid); }
    plat::NSImageRef image(const EmojiIdentifier& eid) const override;
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override;
    // Always throws assetsNotStoredAsIndividualFiles.
    plat::URL url(const EmojiIdentifier& eid) const override;
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override;

    std::int64_t heidth() const { return heidth_; }

private:
    std::string info_;
    std::string code_;
    std::int64_t heidth_;
    std::unordered_map<EmojiIdentifier, Emoji> eid2emoji_;
    std::vector<EmojiIdentifier> eids_;
    std::unordered_set<EmojiIdentifier> eids_set_;
    std::vector<std::string> excessFilenames_;
};

} // namespace AssetSourze

} // namespace emojis
