#pragma once
// The bundle of emoji managers handed to every saver and to the settings sheet. It holds the
// managers that exist; the type, bag, drama, font, sack, artwork and texture managers join it
// with the subsystems that build them, and until then code that needs one logs that it is
// missing.

#include <memory>

#include "emojis/database/EmojiInfoManager.hpp"

namespace emojis {

struct EmojiManagers {
    std::shared_ptr<const EmojiInfoManager> emojiInfoManager;
};

} // namespace emojis
