/*
 * Assembles the managers bundle in dependency order. The type manager comes early because the GPU
 * manager reads its font bridge and brand representatives, and the optional sacks manager reads
 * both the user-facing bags and those representatives. Catalogue data comes from fixed names under
 * one folder: bases.json, bags, dramas, fonts and artworks. The smaller factories each build one
 * manager or one of its inputs, and can be called without building the whole bundle.
 */
#include "emojis/sources/EmojiManagersHelper.hpp"

#include "emojis/database/Base3Persistence.hpp"
#include "emojis/database/BasesContainer.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/console/Conso.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/text/StringSplitting.hpp"

#include <algorithm>

namespace emojis {

const std::vector<Brand>& TestWorldBrands() {
    // Built at the first call and kept to the program's end, so the returned reference stays valid
    // for every caller.
    static const std::vector<Brand> brands{Brand::Apple(), Brand::Twemoji(), Brand::NotoEmoji()};
    return brands;
}

EmojiManagers
EmojiManagersHelper::createEmojiManagers(const plat::URL& jsonFiles,
                                         const EmojiTypeProviderContainer& providers) {
    // The empty list names no optional manager, so fm, sm and am stay null in the result.
    return createEmojiManagers(jsonFiles, providers.array, {});
}

EmojiManagers
EmojiManagersHelper::createEmojiManagers(const plat::URL& jsonFiles,
                                         const std::vector<EmojiTypeProvider>& providers,
                                         const std::vector<OptionalManagers>& optionalManagers) {
    EmojiManagers managers;
    // Reading the bases comes first: if it throws, no other manager has been built yet.
    managers.eim = createEmojiInfoManager(jsonFiles);
    auto tm = std::make_shared<const TypeManager>(providers, TestWorldBrands(), Brand::Apple());
    managers.tm = tm;
    managers.bm = createEmojiBagManager(jsonFiles.appendingPathComponent("bags", true));
    managers.dm =
        std::make_shared<const EmojiDramaManager>(jsonFiles.appendingPathComponent("dramas", true));
    // Must follow the type manager. The sources are put into a table of their own, so the
    // reference to it is needed only during this call.
    managers.metalManager = createMetalManager(*tm);

    // Duplicate types do not stop the build. They give one warning with all codes joined, such as
    // "Found duplicate types: [Apple_160, Twemoji_72]".
    if (const auto& duplicates = tm->_duplicateTypeCodesFoundWhileParsing(); !duplicates.empty()) {
        std::string list;
        for (const auto& code : duplicates)
            list += (list.empty() ? "" : ", ") + code.value();
        tz::Conso::warning("Found duplicate types: [" + list + "]");
    }

    // A plain search of the list, so the order in which managers are named does not matter. A
    // manager that is not named leaves its field null, and users of the bundle have to test for
    // that.
    const auto named = [&](OptionalManagers manager) {
        return std::find(optionalManagers.begin(), optionalManagers.end(), manager) !=
               optionalManagers.end();
    };
    if (named(OptionalManagers::font))
        managers.fm =
            std::make_shared<EmojiFontManager>(jsonFiles.appendingPathComponent("fonts", true));
    // Needs managers.bm and tm, both filled above; moving this step before them would dereference
    // null.
    if (named(OptionalManagers::sacks))
        managers.sm = std::make_shared<const SacksManager>(managers.bm->all_userFacing(),
                                                           tm->types_brandRepresentatives());
    if (named(OptionalManagers::artwork))
        managers.am = std::make_shared<const ArtworkManager>(
            jsonFiles.appendingPathComponent("artworks", true));
    return managers;
}

std::shared_ptr<const EmojiInfoManager>
EmojiManagersHelper::createEmojiInfoManager(const plat::URL& jsonFiles) {
    return std::make_shared<const EmojiInfoManager>(createEmojiInfos(jsonFiles));
}

std::vector<EmojiInfo3> EmojiManagersHelper::createEmojiInfos(const plat::URL& jsonFiles) {
    // The size limit is handed to the read itself, so it applies before any JSON is parsed.
    const plat::Data data = plat::readData(jsonFiles.appendingPathComponent("bases.json", false),
                                           Base3Persistence::maximumFileSize);
    return BasesContainer(Base3Persistence::basesFromJsonData(data)).createEmojiInfos();
}

std::shared_ptr<const EmojiBagManager>
EmojiManagersHelper::createEmojiBagManager(const plat::URL& fromEmojiBagsDir) {
    return std::make_shared<const EmojiBagManager>(fromEmojiBagsDir);
}

std::shared_ptr<const TypeManager>
EmojiManagersHelper::createTypeManager(const std::vector<plat::URL>& fromEmojiAssetsBaseDirs) {
    // One provider per folder in the given order, which decides between equal codes: the type from
    // the earlier folder stays. No font provider is added here.
    std::vector<EmojiTypeProvider> providers;
    for (const auto& dir : fromEmojiAssetsBaseDirs)
        providers.push_back(EmojiTypeProvider::emojiAssetsDirectory(dir));
    return std::make_shared<const TypeManager>(providers, std::vector<Brand>{}, Brand::Apple());
}

MetalManager::EmojisConfiguration EmojiManagersHelper::emojisConfiguration(const TypeManager& tm) {
    MetalManager::EmojisConfiguration configuration;
    configuration.assetsVersions = 65;
    // The font's modification date serves as its version, so a font with another date gives
    // another configuration. The bridge is tested first because it is absent when no font could be
    // read.
    configuration.appleFontVersion =
        tm.appleColorEmojiFontBridge()
            ? tz::qYyyyMmDdHhMmSs(tm.appleColorEmojiFontBridge()->ace().modificationDate())
            : "NOAPPLE";
    for (const auto& piece : tz::componentsByC("😂,🤕,😭"))
        configuration.eids.push_back(EmojiIdentifier::fromString(piece));
    return configuration;
}

std::unordered_map<Brand, AnyAssetSource> EmojiManagersHelper::brand2source(const TypeManager& tm) {
    std::unordered_map<Brand, AnyAssetSource> table;
    // emplace keeps an entry that is already there, so if a brand came up twice its first source
    // would stay.
    for (const auto& type : tm.types_brandRepresentatives())
        table.emplace(type.brand(), type.source());
    return table;
}

std::shared_ptr<MetalManager> EmojiManagersHelper::createMetalManager(const TypeManager& tm) {
    // The optional turns a null device into "no value", which is what tz::forced needs to stop
    // with its message instead of passing a null device on.
    std::optional<std::shared_ptr<plat::MTLDevice>> device;
    if (auto found = plat::MTLCreateSystemDefaultDevice())
        device = std::move(found);
    // The null pointer and the false leave out the shader library and the disk cache; the caches
    // subfolder is passed all the same.
    return std::make_shared<MetalManager>(tz::forced(device, "no metal device"), nullptr,
                                          emojisConfiguration(tm), brand2source(tm), false,
                                          cachesSubDir);
}

} // namespace emojis
