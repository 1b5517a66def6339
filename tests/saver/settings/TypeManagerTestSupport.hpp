#pragma once
// Type managers for the settings tests: placeholder tiles registered under any brand and
// height, so no file or font is read.

#include "emojis/database/EmojiHelper.hpp"
#include "emojis/sources/AssetSourzeVospel.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "emojis/sources/TypeManager.hpp"
#include "saver/canvas/WorldBrands.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace floxwyn::testing {

// One type per (brand, height), over the same three placeholder tiles.
inline std::shared_ptr<const emojis::TypeManager>
placeholderTypeManager(const std::vector<std::pair<std::string, std::int64_t>>& codes) {
    const auto tiles = emojis::EmojiHelper::emojisFrom_seperatedString("😀,🐳,🍅", ",");
    std::vector<emojis::EmojiTypeProvider> providers;
    for (const auto& [brand, heidth] : codes)
        providers.push_back(emojis::EmojiTypeProvider::existingEmojiType(
            emojis::EmojiType(emojis::EmojiType::Code(emojis::Brand(brand), heidth),
                              emojis::AssetSourze::Vospel(tiles, heidth))));
    return std::make_shared<const emojis::TypeManager>(providers, WorldBrands(),
                                                       emojis::Brand::Apple());
}

inline emojis::EmojiManagers
managersWithTypes(const std::vector<std::pair<std::string, std::int64_t>>& codes) {
    emojis::EmojiManagers managers;
    managers.tm = placeholderTypeManager(codes);
    return managers;
}

} // namespace floxwyn::testing
