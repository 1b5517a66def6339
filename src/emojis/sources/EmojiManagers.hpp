#pragma once
// The bundle of emoji managers handed to every saver and to the settings sheet; copies share
// the managers. It holds the managers that exist; the bag, drama, font, sack and artwork
// managers join it with the subsystems that build them, and until then code that needs one logs
// that it is missing. A bundle without a type manager (tests of other parts) offers no brands.

#include <memory>

#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/TypeManager.hpp"

namespace emojis {

struct EmojiManagers {
    std::shared_ptr<const EmojiInfoManager> emojiInfoManager;
    std::shared_ptr<const TypeManager> tm;
    std::shared_ptr<MetalManager> metalManager;
};

} // namespace emojis
