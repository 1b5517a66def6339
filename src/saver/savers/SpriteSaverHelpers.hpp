#pragma once
// What the view factories of the sprite savers share (the brand: SaverFactoryHelpers).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "emojis/database/Brand.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "saver/metal/EmojiProvider.hpp"

namespace floxwyn {

// The emoji provider of a sprite saver's canvas: the enabled bags of the chosen codes (all
// enabled bags when none of them is), the brand's sacks of those bags (at least its all-images
// sack), shuffled, walked by a legged-sacks provider of the given thickness. The managers must
// carry bag and sack managers (a stop otherwise).
std::shared_ptr<EmojiProvider> shuffledSacksProvider(const emojis::EmojiManagers& emojiManagers,
                                                     const std::vector<std::string>& bagCodes,
                                                     const emojis::Brand& brand,
                                                     std::size_t thickness);

} // namespace floxwyn
