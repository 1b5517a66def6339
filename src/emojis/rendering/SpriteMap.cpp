/*
 * Combines the planes of a set into lookup tables and cuts single tiles out of them. The
 * constructor numbers planes and tiles by their place in the lists; cgImageFor() turns an
 * identifier into such a pair, the pair into a grid coordinate and that into a crop, and
 * nsImageFor() wraps the result. The tables are not changed after construction, which lets copies
 * share them.
 */
#include "emojis/rendering/SpriteMap.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "tolvane/system/Fatal.hpp"

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("SpriteMap");
    return log;
}

} // namespace

SpriteMap::SpriteMap(std::vector<SpriteMapTexture> textures) {
    // Checked first because front() on an empty vector is undefined.
    tz::precondition(!textures.empty(), "a sprite map needs at least one plane");
    const SpriteMapTexture& first = textures.front();
    emojiSize_ = first.emojiSize();
    brandName_ = first.brandName();
    // Width over columns gives the tile width: 4,000 px across 25 columns is 160.
    code_ = brandName_ + "_" +
            std::to_string(static_cast<std::int64_t>(first.image()->width()) /
                           first.matrixSize().width);

    auto eids = std::make_shared<std::vector<EmojiIdentifier>>();
    auto tables = std::make_shared<Tables>();
    for (std::size_t t = 0; t < textures.size(); ++t) {
        const auto& planeEids = textures[t].eids();
        eids->insert(eids->end(), planeEids.begin(), planeEids.end());
        for (std::size_t e = 0; e < planeEids.size(); ++e) {
            const TextureIndexPath path{static_cast<std::int64_t>(t), static_cast<std::int64_t>(e)};
            // insert_or_assign lets a later place replace an earlier one in both tables, which
            // keeps them in step. Tile 9 of plane 1 gets the absolute position 1 * 625 + 9 = 634.
            tables->eid2textureIndexPaths.insert_or_assign(planeEids[e], path);
            tables->eid2absolutePosition.insert_or_assign(
                planeEids[e], path.textureNumber * absolutePositionsPerTexture + path.emojiNumber);
        }
    }
    eids_ = std::move(eids);
    tables_ = std::move(tables);
    // Moved last because everything above reads the vector.
    textures_ = std::make_shared<const std::vector<SpriteMapTexture>>(std::move(textures));
}

plat::CGImageRef SpriteMap::cgImageFor(const EmojiIdentifier& eid) const {
    const auto found = tables_->eid2textureIndexPaths.find(eid);
    if (found == tables_->eid2textureIndexPaths.end()) {
        logger().notice("Eid %s not found in spritemap %s", eid.hex_bracketed(), description());
        return nullptr;
    }
    const SpriteMapTexture& plane =
        (*textures_)[static_cast<std::size_t>(found->second.textureNumber)];
    auto tile = plane.cg(plane.matrixSize().coordinateForIndex(found->second.emojiNumber));
    if (!tile)
        logger().notice("Eid %s lies outside its plane in spritemap %s", eid.hex_bracketed(),
                        description());
    return tile;
}

plat::NSImageRef SpriteMap::nsImageFor(const EmojiIdentifier& eid) const {
    auto tile = cgImageFor(eid);
    // A null tile has no width to read; cgImageFor() has already logged the reason.
    if (!tile)
        return nullptr;
    return plat::NSImage::withCGImage(tile,
                                      plat::CGSize{static_cast<plat::CGFloat>(tile->width()),
                                                   static_cast<plat::CGFloat>(tile->height())});
}

bool SpriteMap::contains(const EmojiIdentifier& eid) const {
    return tables_->eid2textureIndexPaths.contains(eid);
}

std::string SpriteMap::description() const {
    return "SpriteMap(brand=" + brandName_ +
           ", emojis.count=" + std::to_string(tables_->eid2textureIndexPaths.size()) +
           ", textures.count=" + std::to_string(textures_->size()) + ")";
}

} // namespace emojis
