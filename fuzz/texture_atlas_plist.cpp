// The texture-atlas property lists (the sprite maps' lists of images and subimages).
#include "FuzzSupport.hpp"
#include "emojis/rendering/TextureAtlasPlistHelper.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const auto images = emojis::TextureAtlasPlistHelper::parsePlist(plat::Data(data, size));
    if (!images)
        return 0;
    for (const auto& image : *images)
        (void)image.description();
    // What was read is written as a list that reads back the same.
    const auto again = emojis::TextureAtlasPlistHelper::parsePlist(
        emojis::TextureAtlasPlistHelper::plistData(*images));
    if (!again || again->size() != images->size())
        std::abort();
    return 0;
}
