#pragma once
// An emoji written in the system font into a square image of 160 x 160 pixels, centred. The
// colour face comes from fontconfig's fallback for the emoji's characters (the Noto colour
// emoji font on Debian); without such a face the image stays mostly empty.

#include "emojis/database/Emoji.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/runtime/Geometry.hpp"

#include <cstdint>
#include <optional>

namespace emojis {

class EmojiDrawing final {
public:
    EmojiDrawing() = delete;

    // The font size is fontSize, or inHeidth when none is given; the image is 160 x 160
    // whatever inHeidth is.
    static plat::CGImageRef draw(const Emoji& emoji, std::int64_t inHeidth,
                                 std::optional<plat::CGFloat> fontSize);
};

} // namespace emojis
