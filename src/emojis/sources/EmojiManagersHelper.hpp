#pragma once
// Builds the whole managers bundle from a catalogue folder and type providers, for tools that
// use the library (the saver brain assembles its own). Every step runs on the caller's thread;
// errors of reading "bases.json" pass on, and the steps that stop the program (no GPU, a font
// catalogue without "basefontbold", an unlistable folder) stop it here too.

#include "emojis/database/Brand.hpp"
#include "emojis/database/EmojiInfo3.hpp"
#include "emojis/rendering/MetalManager.hpp"
#include "emojis/sources/EmojiManagers.hpp"
#include "emojis/sources/EmojiTypeProvider.hpp"
#include "platform/foundation/URL.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace emojis {

// Apple, Twemoji, NotoEmoji.
const std::vector<Brand>& TestWorldBrands();

struct EmojiManagersHelper {
    enum class OptionalManagers { sacks, artwork, font };

    // The container's providers, no optional managers.
    static EmojiManagers createEmojiManagers(const plat::URL& jsonFiles,
                                             const EmojiTypeProviderContainer& providers);
    // Each optional manager is built once however often it is named.
    static EmojiManagers createEmojiManagers(const plat::URL& jsonFiles,
                                             const std::vector<EmojiTypeProvider>& providers,
                                             const std::vector<OptionalManagers>& optionalManagers);

    static std::shared_ptr<const EmojiInfoManager>
    createEmojiInfoManager(const plat::URL& jsonFiles);
    // "bases.json" of the folder, expanded with its skin-toned variants.
    static std::vector<EmojiInfo3> createEmojiInfos(const plat::URL& jsonFiles);
    static std::shared_ptr<const EmojiBagManager>
    createEmojiBagManager(const plat::URL& fromEmojiBagsDir);
    // One asset-tree provider per folder, no world brands, default brand Apple.
    static std::shared_ptr<const TypeManager>
    createTypeManager(const std::vector<plat::URL>& fromEmojiAssetsBaseDirs);

    // The texture configuration the factory gives its texture manager: assets version 65, the
    // emoji font's head-table date ("NOAPPLE" without a font) and three probe identifiers.
    static MetalManager::EmojisConfiguration emojisConfiguration(const TypeManager& tm);
    // Each brand representative's source under its brand.
    static std::unordered_map<Brand, AnyAssetSource> brand2source(const TypeManager& tm);
    // Over the system's default GPU (none stops the program with "no metal device"), without
    // shader library or disk cache.
    static std::shared_ptr<MetalManager> createMetalManager(const TypeManager& tm);

    // The tool's caches subfolder.
    static constexpr const char* cachesSubDir = "com.floxwyn.emojis-tool";
};

} // namespace emojis
