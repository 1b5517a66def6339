#pragma once
// The bundle of emoji managers handed to every saver and to the settings sheet; copies share
// the managers. The saver brain fills every field. A bundle made empty (tests of other parts)
// offers no brands, bags or dramas; the font line needs a font manager.

#include <memory>

#include "emojis/catalogues/EmojiBagManager.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/rendering/ArtworkManager.hpp"
#include "emojis/rendering/EmojiFontManager.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/SacksManager.hpp"
#include "emojis/sources/TypeManager.hpp"

namespace emojis {

struct EmojiManagers {
    std::shared_ptr<const EmojiInfoManager> eim;
    std::shared_ptr<const TypeManager> tm;
    std::shared_ptr<const EmojiBagManager> bm;
    std::shared_ptr<const EmojiDramaManager> dm;
    std::shared_ptr<MetalManager> metalManager;
    // Optional: nullptr when absent. The font manager loads letters on first use.
    std::shared_ptr<EmojiFontManager> fm;
    std::shared_ptr<const ArtworkManager> am;
    std::shared_ptr<const SacksManager> sm;
};

} // namespace emojis
