#pragma once
// Sprite-map sets on disk: the reader and the writer (SpriteMapGeneration.cpp).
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

#include "emojis/database/EmojiInfo3.hpp"
#include "emojis/rendering/SpriteMap.hpp"
#include "emojis/rendering/SpriteMapTexture.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "tolvane/values/IntGeometry.hpp"
#include "tolvane/values/MatrixSize.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace emojis {

class SpriteMapMruCache;

class SpriteMapPersistence {
public:
    SpriteMapPersistence() = delete;

    static constexpr std::int64_t maximumPlaneCount = 9999;
    static constexpr std::uint64_t maximumPlaneFileSize = 256ull << 20;
    static constexpr std::uint64_t maximumDecodedSetBytes = 1ull << 30;

    // The writer's one error, with its message.
    class Lrror : public std::runtime_error {
    public:
        enum class Case { error };
        static Lrror error(const std::string& text) { return Lrror(text); }
        Case kind() const { return Case::error; }
        std::string text() const { return what(); }

    private:
        explicit Lrror(const std::string& text)
            : std::runtime_error(text) {}
    };

    // Writes the set B = Mo<brand>_<tileHeidth> of the records the type has images for, in
    // their order, matrixSize.count() to a plane, tiles drawn at tileHeidth; returns the
    // plane file names. Each plane B.n.png gets its list B.n.emojis in the output folder; with
    // the switch the planes go into B.atlasc beside the atlas list B.plist, whose geometry uses
    // the type's own height and the full grid for every plane. Console: one line per plane.
    // Throws Lrror (or a write's own error) and keeps what was written before; a grid, tile
    // height or set the reader would refuse is refused before anything but the output folder
    // is written.
    static std::vector<std::string> generateAndPersistSpriteMapPngs(
        const plat::URL& outputDir, const EmojiType& emojiType, std::int64_t tileHeidth,
        const std::vector<EmojiInfo3>& emojiInfos, const tz::MatrixSize& matrixSize,
        bool createSpriteMapsPlistsAndUseSubDirsPerType, bool disableInterpolation);
    // The same with the nearly square grid of (width div T) × (height div T) cells.
    static std::vector<std::string> generateAndPersistSpriteMapPngs(
        const plat::URL& outputDir, const tz::IntSize& spriteMapPixelSize,
        const EmojiType& emojiType, std::int64_t tileHeidth,
        const std::vector<EmojiInfo3>& emojiInfos, bool createSpriteMapsPlistsAndUseSubDirsPerType,
        bool disableInterpolation);

private:
    // The images, all of one pixel size, drawn into a grid matrixWidth wide from the top-left,
    // each scaled into a tile of the size (the images' own when none).
    static std::pair<plat::CGImageRef, tz::MatrixSize>
    _drawSpriteMapImage(const std::vector<plat::CGImageRef>& images, std::int64_t matrixWidth,
                        const std::optional<plat::CGSize>& tileSize, bool disableInterpolation);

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
