// A sprite-map plane: a PNG whose text chunks give the grid, the identifiers and the title.
#include "FuzzSupport.hpp"
#include "emojis/rendering/SpriteMapMruCache.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const auto path = fuzz::writeInput("fuzz.0.png", data, size);
    // A cache of its own that keeps nothing: every run loads the file again.
    emojis::SpriteMapMruCache cache;
    (void)cache.spriteMap(plat::URL::fileURLWithPath(path.string()));
    return 0;
}
