#pragma once
// A loaded sprite-map set: its planes combined, with the plane and tile of every identifier.
// A value: copies share the planes' images and every table. The tables are built once; a
// lookup is one hash lookup and one crop that shares the plane's pixels.

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/rendering/SpriteMapTexture.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace emojis {

class SpriteMap {
public:
    struct TextureIndexPath {
        std::int64_t textureNumber = 0; // the plane
        std::int64_t emojiNumber = 0;   // the tile in that plane
        friend bool operator==(const TextureIndexPath&, const TextureIndexPath&) = default;
    };

    // Absolute positions count 625 tiles per plane, whatever the planes' grids.
    static constexpr std::int64_t absolutePositionsPerTexture = 625;

    // Plane 0 gives the tile size, the brand name and the code. An identifier listed more than
    // once is found at its last place; eids keeps every place. Stops for an empty list.
    explicit SpriteMap(std::vector<SpriteMapTexture> textures);

    plat::CGSize emojiSize() const { return emojiSize_; }
    const std::vector<EmojiIdentifier>& eids() const { return *eids_; }
    // The same list, to keep it alive without the planes.
    const std::shared_ptr<const std::vector<EmojiIdentifier>>& sharedEids() const { return eids_; }
    const std::unordered_map<EmojiIdentifier, TextureIndexPath>& eid2textureIndexPaths() const {
        return tables_->eid2textureIndexPaths;
    }
    const std::unordered_map<EmojiIdentifier, std::int64_t>& eid2absolutePosition() const {
        return tables_->eid2absolutePosition;
    }
    const std::string& brandName() const { return brandName_; }
    // brandName + "_" + plane 0's tile width ("Apple_160").
    const std::string& code() const { return code_; }
    const std::vector<SpriteMapTexture>& textures() const { return *textures_; }

    // The identifier's tile, sharing its plane's pixels. Nothing, with a default-level log
    // line, when the map lacks the identifier or its tile is not wholly inside its plane.
    plat::CGImageRef cgImageFor(const EmojiIdentifier& eid) const;
    // That tile as an image whose size in points is its size in pixels.
    plat::NSImageRef nsImageFor(const EmojiIdentifier& eid) const;
    bool contains(const EmojiIdentifier& eid) const;
    // "SpriteMap(brand=Apple, emojis.count=635, textures.count=2)", counting distinct
    // identifiers.
    std::string description() const;

private:
    struct Tables {
        std::unordered_map<EmojiIdentifier, TextureIndexPath> eid2textureIndexPaths;
        std::unordered_map<EmojiIdentifier, std::int64_t> eid2absolutePosition;
    };

    plat::CGSize emojiSize_;
    std::shared_ptr<const std::vector<EmojiIdentifier>> eids_;
    std::shared_ptr<const Tables> tables_;
    std::string brandName_;
    std::string code_;
    std::shared_ptr<const std::vector<SpriteMapTexture>> textures_;
};

} // namespace emojis
