#pragma once
// Emoji images of an asset source as scene textures, kept in one bounded cache that every scene
// of a physics canvas shares. Keys are the source's code, "-" and the identifier's file name, so
// one identifier has a texture per source; a texture costs its pixels / 100.
//
// An identifier the source reports but cannot deliver counts as missing (logged once per key)
// and is not cached. When the fallback chain finds nothing either, a grey disc made once stands
// in (logged once per source). Main thread only.

#include <memory>
#include <set>
#include <string>

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/sources/AssetSource.hpp"
#include "platform/foundation/NSCache.hpp"
#include "platform/spritekit/SKTexture.hpp"

namespace floxwyn {

class SpriteKitEmojiTextureCacher final {
public:
    static constexpr const char* cacheName = "WombrelTextureCache";
    static constexpr std::int64_t cacheCountLimit = 5000;
    static constexpr std::int64_t cacheTotalCostLimit = 13'429'760;

    explicit SpriteKitEmojiTextureCacher(bool retina);
    // Only made for a display kind: stops the program.
    SpriteKitEmojiTextureCacher();

    // Nothing when the source has no image for the identifier.
    std::shared_ptr<plat::SKTexture> texture(const emojis::EmojiIdentifier& eid,
                                             const emojis::AnyAssetSource& az);
    // The identifier, else U+1F490, else the source's first identifier, else the placeholder.
    std::shared_ptr<plat::SKTexture> texture_fallback(const emojis::EmojiIdentifier& eid,
                                                      const emojis::AnyAssetSource& az);

    static std::string cacheKey(const emojis::EmojiIdentifier& eid,
                                const emojis::AnyAssetSource& az);
    // Pixels / 100, the remainder dropped.
    static std::int64_t cost(const plat::CGImage& image);

    plat::NSCache<std::string, plat::SKTexture>& cache() { return cache_; }
    double scaleFactor() const { return scaleFactor_; }

private:
    plat::NSCache<std::string, plat::SKTexture> cache_;
    double scaleFactor_;
    std::set<std::string> undeliveredKeys_;
    std::set<std::string> sourcesWithoutAnyImage_;
};

} // namespace floxwyn
