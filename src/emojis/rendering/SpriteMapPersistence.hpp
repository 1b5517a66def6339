#pragma once
// Sprite-map sets on disk: the reader (here) and the writer.
//
// A set with base name B is the files B.0.png, B.1.png ... in one folder, numbered without
// gaps, at most 9,999. Each plane is one PNG image of its tiles (row by row from the top-left,
// no spacing) with four PNG text entries: "Author" the grid as columns "x" rows (25x25),
// "Description" the identifiers of the tiles in tile order, each as the characters of its
// scalars, joined by single spaces, "Title" the brand name, and "Software" any text. The
// writer stores them as iTXt (UTF-8); the reader takes every PNG text chunk type.
//
// The reader trusts nothing in a file: a plane file above maximumPlaneFileSize is not read, a
// plane whose header claims more than the image decoder's limits, or whose pixels would take
// the set past maximumDecodedSetBytes, is not decoded; a grid side below 1 or wider than the
// image, and identifiers holding U+FE0E, U+FE0F or U+200D (the list names normalised
// identifiers), refuse the plane. A refused plane fails its whole set; every refusal is logged
// with the plane's path.

#include "emojis/rendering/SpriteMap.hpp"
#include "emojis/rendering/SpriteMapTexture.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <optional>

namespace emojis {

class SpriteMapMruCache;

class SpriteMapPersistence {
public:
    SpriteMapPersistence() = delete;

    static constexpr std::int64_t maximumPlaneCount = 9999;
    static constexpr std::uint64_t maximumPlaneFileSize = 256ull << 20;
    static constexpr std::uint64_t maximumDecodedSetBytes = 1ull << 30;

private:
    // Only the cache loads sets.
    friend class SpriteMapMruCache;

    // The set whose plane 0 is the file (its name ends in ".0.png"); nothing when the name,
    // the plane count or any plane is wrong.
    static std::optional<SpriteMap> loadSpriteMap(const plat::URL& fromIndexZeroPngUrl);
    // One plane; its decoded pixels are charged to the set's remaining byte budget.
    static std::optional<SpriteMapTexture> _loadSpriteMapTexture(const plat::URL& from,
                                                                 std::uint64_t& decodedBudget);
};

} // namespace emojis
