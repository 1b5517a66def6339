/*
 * Keeps one fixed brand list, built on the first call and shared by reference with every caller.
 */
#include "saver/canvas/WorldBrands.hpp"

namespace floxwyn {

const std::vector<emojis::Brand>& WorldBrands() {
    static const std::vector<emojis::Brand> brands{
        emojis::Brand::Apple(),   emojis::Brand::OpenMoji(),  emojis::Brand::JoyPixels(),
        emojis::Brand::Twemoji(), emojis::Brand::NotoEmoji(),
    };
    return brands;
}

} // namespace floxwyn
