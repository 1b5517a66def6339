#pragma once
// The image source of an emoji type stored as a sprite-map set, made from the URL of the
// set's plane 0. Every answer but the texts, url and the fixed fields asks the shared sprite-map
// cache for the set, at every call: the source keeps no planes, so only the cache's few most
// recent sets stay in memory. Tiles come at the set's tile size; not stored as files.
//
// A set that cannot be loaded is logged once ("Cannot create SpriteMap from " and the URL);
// from then on the source answers as an empty one and asks the cache no more, so a texture
// build does not reload a broken set for every identifier.
//
// eids and eids_set are handed out by reference: the source keeps the identifier lists (not
// the planes) it last answered with, shared by its copies. Should a reload bring other
// identifiers, the lists already handed out stay alive with the source.

#include "emojis/rendering/SpriteMap.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "platform/foundation/URL.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace emojis::AssetSourze {

class SpriteMap final : public AssetSource {
public:
    // Loads nothing.
    explicit SpriteMap(plat::URL url);

    // "SpriteMap " + the path.
    std::string info() const override { return info_; }
    // "sm_" + the file name (sm_MoApple_72.0.png).
    std::string code() const override { return code_; }
    bool isStoredAsIndividualFiles() const override { return false; }
    const std::vector<EmojiIdentifier>& eids() const override;
    const std::unordered_set<EmojiIdentifier>& eids_set() const override;
    std::int64_t count() const override;
    const std::vector<std::string>& excessFilenames() const override;
    bool hasImage(const EmojiIdentifier& eid) const override;
    // The tile, its size in points its size in pixels.
    plat::NSImageRef image(const EmojiIdentifier& eid) const override;
    plat::CGImageRef cgImage(const EmojiIdentifier& eid) const override;
    // Always throws assetsNotStoredAsIndividualFiles.
    plat::URL url(const EmojiIdentifier& eid) const override;
    std::optional<plat::Data> pngData(const EmojiIdentifier& eid) const override;

    // Plane 0 of the set.
    const plat::URL& url() const { return url_; }

private:
    struct Lists {
        std::mutex mutex;
        bool broken = false;
        std::shared_ptr<const std::vector<EmojiIdentifier>> eids;
        std::shared_ptr<const std::unordered_set<EmojiIdentifier>> eids_set;
        // The cached map's list last found equal to eids, so equality is checked once a load.
        std::weak_ptr<const std::vector<EmojiIdentifier>> comparedEids;
        std::vector<std::shared_ptr<const void>> retired;
    };

    static std::optional<emojis::SpriteMap> _cachedSpriteMap(const plat::URL& url);
    // The cached map, or nothing once the set has failed to load.
    std::optional<emojis::SpriteMap> spriteMap() const;
    // The lists to hand out for the map, taken over when they changed.
    std::pair<const std::vector<EmojiIdentifier>*, const std::unordered_set<EmojiIdentifier>*>
    listsFor(const emojis::SpriteMap& map) const;

    plat::URL url_;
    std::string info_;
    std::string code_;
    std::shared_ptr<Lists> lists_;
};

} // namespace emojis::AssetSourze
