#pragma once
// The outside emoji artwork brands, whether or not this machine has their pictures.

#include "emojis/database/Brand.hpp"

#include <vector>

namespace floxwyn {

// Apple, OpenMoji, JoyPixels, Twemoji, NotoEmoji.
const std::vector<emojis::Brand>& WorldBrands();

} // namespace floxwyn
