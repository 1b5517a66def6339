/*
 * Expands a list of providers into emoji types read from fonts, asset trees and sprite-map
 * folders. The container's factory functions only put the list together; the reading happens in
 * factor(). That method gathers types in provider order, drops those without pictures, removes
 * repeated codes and sorts last, and this sequence decides which of two equal codes survives. A
 * folder or file that cannot be used is logged and skipped, and its siblings are still read.
 */
#include "emojis/sources/EmojiTypeProvider.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/SpriteMapBasename.hpp"
#include "emojis/sources/AssetSourzeAppleColorEmoji.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/AssetSourzeSpriteMap.hpp"
#include "platform/foundation/FileError.hpp"
#include "platform/runtime/TextForms.hpp"
#include "tolvane/console/StringRegex.hpp"
#include "tolvane/system/DirectoryIterators.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/URLTolvane.hpp"
#include "tolvane/values/SequenceExtensions.hpp"

#include <algorithm>
#include <charconv>

namespace emojis {

const plat::Logger& typeManagerLogger() {
    // Created at the first call and shared from then on, so all users log under the same category.
    static const plat::Logger log = emojisLogger("TypeManager");
    return log;
}

namespace {

const plat::Logger& log() {
    return typeManagerLogger();
}

// An optional sign, then one or more ASCII digits and nothing else, within 64 bits.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    // from_chars accepts a leading "-" but no "+", so a plus sign is stepped over. "+72" and "072"
    // both give 72, which means that folders with these names under one brand produce equal codes.
    const char* first = text.front() == '+' ? text.data() + 1 : text.data();
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// No picture has a height of zero or less; such a type would only break its painters.
bool usableHeight(std::int64_t heidth, const plat::URL& named) {
    if (heidth > 0)
        return true;
    log().error("☢️ %{public}s names no positive height; skipped.", named.path());
    return false;
}

// The sub-folders, sorted by name, hidden ones included; nothing (with an error line) when the
// folder cannot be listed.
std::optional<std::vector<plat::URL>> subfolders(const plat::URL& folder, std::string_view what) {
    std::vector<plat::URL> children;
    try {
        children = tz::Fm()->contentsOfDirectory(folder);
    } catch (const plat::FileError& error) {
        log().error("☢️ Cannot list the %{public}s %{public}s: %{public}s", what, folder.path(),
                    error.localizedDescription());
        // No value means the folder could not be listed and the error is already logged. An empty
        // vector means it was listed but has no sub-folders, which the caller may want to report
        // itself.
        return std::nullopt;
    }
    std::vector<plat::URL> folders;
    // Plain files are dropped without a line, and the order of the listing is kept.
    for (auto& child : children)
        if (tz::tzIsDirectory(*tz::Fm(), child))
            folders.push_back(std::move(child));
    return folders;
}

std::optional<EmojiType> heightFolderType(const Brand& brand, std::int64_t heidth,
                                          const plat::URL& folder) {
    // The directory source reports an unusable folder by throwing. Both expected errors are turned
    // into "no type" here, so that one bad height folder does not end the walk over the others;
    // other exceptions pass through.
    try {
        return EmojiType(EmojiType::Code(brand, heidth), AssetSourze::Dir(folder));
    } catch (const AssetSourze::Dir::DirEnumeratorError&) {
        log().error("☢️ Skipping the height dir %{public}s: it holds no visible file.",
                    folder.path());
    } catch (const plat::FileError& error) {
        log().error("☢️ Skipping the height dir %{public}s: %{public}s", folder.path(),
                    error.localizedDescription());
    }
    return std::nullopt;
}

// Appends one Apple type for each pixel size the font offers; sizes 64 and 160, for example, would
// give Apple_64 and Apple_160.
void expandFont(const std::optional<plat::CTFontDescriptor>& descriptor,
                std::vector<EmojiType>& types, std::optional<AppleColorEmojiFontBridge>& bridge) {
    auto made = AppleColorEmojiFontBridge::make(descriptor);
    // Returns before touching the output parameters, so a font that fails keeps the bridge of an
    // earlier one.
    if (!made)
        return;
    // Set before the loop, so the bridge is reported even for a font that lists no sizes.
    bridge = made;
    for (const std::int64_t ppem : made->ace().ppems())
        types.emplace_back(EmojiType::Code(Brand::Apple(), ppem),
                           AssetSourze::AppleColorEmoji(*made, ppem));
}

} // namespace

EmojiTypeProviderContainer
EmojiTypeProviderContainer::from(const std::vector<plat::URL>& imagesBaseDirs,
                                 const std::vector<plat::URL>& spriteMapBaseDirs,
                                 const std::vector<EmojiType>& direct,
                                 const std::optional<plat::CTFontDescriptor>& appleFontDescriptor) {
    // The order of this list is also the priority between equal codes: font, asset trees, sprite
    // maps, then ready-made types. If the font yields Apple_160, a folder Apple/160 is counted as
    // its duplicate.
    std::vector<EmojiTypeProvider> providers{
        EmojiTypeProvider::appleColorEmoji(appleFontDescriptor)};
    for (const auto& url : imagesBaseDirs)
        providers.push_back(EmojiTypeProvider::emojiAssetsDirectory(url));
    for (const auto& url : spriteMapBaseDirs)
        providers.push_back(EmojiTypeProvider::spriteMaps(url));
    for (const auto& type : direct)
        providers.push_back(EmojiTypeProvider::existingEmojiType(type));
    return EmojiTypeProviderContainer(std::move(providers));
}

EmojiTypeProviderContainer EmojiTypeProviderContainer::fromDirs(
    const std::vector<plat::URL>& dirs, const std::vector<EmojiType>& direct,
    const std::optional<plat::CTFontDescriptor>& appleFontDescriptor) {
    // The same list is passed twice because one folder may hold both brand folders and sprite-map
    // files. All asset trees still come before all sprite maps, so a picture folder in the last
    // directory wins over a sheet in the first.
    return from(dirs, dirs, direct, appleFontDescriptor);
}

EmojiTypeProviderContainer EmojiTypeProviderContainer::fromDirStrings(
    const std::vector<std::string>& dirStrings, const std::vector<EmojiType>& direct,
    const std::optional<plat::CTFontDescriptor>& appleFontDescriptor) {
    std::vector<plat::URL> dirs;
    for (const auto& text : dirStrings)
        dirs.push_back(tz::makeFileUrl(text));
    return fromDirs(dirs, direct, appleFontDescriptor);
}

EmojiTypeProviderContainer::Factored EmojiTypeProviderContainer::factor() const {
    Factored result;
    // Collects in provider order and must stay in that order until the duplicates are removed.
    std::vector<EmojiType> types;
    for (const auto& provider : array) {
        switch (provider.kind()) {
        case EmojiTypeProvider::Case::appleColorEmoji:
            expandFont(provider.fontDescriptor(), types, result.bridge);
            break;
        case EmojiTypeProvider::Case::emojiAssetsDirectory:
            for (auto& type : _parseEmojiAssetsTree(provider.url()))
                types.push_back(std::move(type));
            break;
        case EmojiTypeProvider::Case::spriteMaps:
            for (auto& type : _parseSpriteMaps(provider.url()))
                types.push_back(std::move(type));
            break;
        case EmojiTypeProvider::Case::existingEmojiType:
            // Copies the type, since the provider has to keep its own for the next call of
            // factor().
            types.push_back(provider.emojiType());
            break;
        }
    }
    // A type without a single picture (a sprite-map sheet refused by the reader, a folder of
    // other files) would register a brand that draws nothing, and could become the default
    // one; nor may it hide a type of the same code that has pictures.
    std::erase_if(types, [](const EmojiType& type) {
        if (type.source().count() > 0)
            return false;
        log().error("☢️ The type %s has no picture (%s); it is not registered.",
                    type.code().value(), type.source().info());
        return true;
    });
    // Taken after the empty types are gone, so these appear neither in the types nor among the
    // duplicates. erase_if keeps the order of the rest, on which the rule that the first one wins
    // depends.
    std::vector<EmojiType::Code> codes;
    codes.reserve(types.size());
    for (const auto& type : types)
        codes.push_back(type.code());
    // There is no value when all codes differ. With Apple_160, Twemoji_72, Apple_160 the
    // duplicates are one Apple_160, and the types keep the first two entries.
    if (auto duplicates = tz::duplicates_nil(codes)) {
        std::vector<std::string> values;
        for (const auto& code : *duplicates)
            values.push_back(code.value());
        log().error("☢️ Found duplicate types! %s", plat::describe(values));
        result.duplicates = std::move(*duplicates);
        types = tz::makeUniqArray(types);
    }
    // Sorting comes last because it would lose the provider order that settles duplicates. All
    // codes differ by now, so it does not matter that std::sort may swap equal elements.
    std::sort(types.begin(), types.end(), EmojiType::Sort::byBrandAndSize);
    result.types = std::move(types);
    return result;
}

std::vector<EmojiType> EmojiTypeProviderContainer::_parseEmojiAssetsTree(const plat::URL& root) {
    std::vector<EmojiType> types;
    // Tested before listing, so that a missing root yields no types without the error line that
    // subfolders() would write.
    if (!tz::fileExistsAndIsDirectory(*tz::Fm(), root))
        return types;
    const auto brandFolders = subfolders(root, "asset folder");
    if (!brandFolders)
        return types;
    for (const auto& brandFolder : *brandFolders) {
        const std::string brandName = brandFolder.lastPathComponent();
        // The listing includes hidden folders, so a root that is a Git checkout would otherwise
        // offer its repository data as a brand.
        if (brandName == ".git")
            continue;
        const auto heightFolders = subfolders(brandFolder, "brand dir");
        if (!heightFolders)
            continue;
        if (heightFolders->empty()) {
            log().error("☢️ Brand dir does not contain any subdirs: %s", brandFolder.path());
            continue;
        }
        const Brand brand(brandName);
        for (const auto& heightFolder : *heightFolders) {
            const std::string name = heightFolder.lastPathComponent();
            const auto heidth = decimalInteger(name);
            // "72px" gets an info line and "svg" none; in both cases the walk goes on with the
            // next height folder.
            if (!heidth) {
                if (name != "svg")
                    log().info("Strange dir %s while parsing for assets.", heightFolder.path());
                continue;
            }
            // "0" and "-72" are valid integers and pass the parser, so the range needs this test
            // of its own.
            if (!usableHeight(*heidth, heightFolder))
                continue;
            // No type means the reason has been logged already, so nothing is reported again here.
            if (auto type = heightFolderType(brand, *heidth, heightFolder))
                types.push_back(std::move(*type));
        }
    }
    return types;
}

std::vector<EmojiType> EmojiTypeProviderContainer::_parseSpriteMaps(const plat::URL& folder) {
    std::vector<EmojiType> types;
    // The walk would print a line for a folder it cannot open; a missing folder is no news.
    if (!tz::fileExistsAndIsDirectory(*tz::Fm(), folder))
        return types;
    const auto files = tz::urlIteratorForFiles(*tz::Fm(), folder, std::nullopt, false, {"png"});
    if (!files)
        return types;
    for (const auto& file : files->all()) {
        const std::string name = file.lastPathComponent();
        // One set of sheets is registered once, through its first plane. MoTwemoji_72.0.png is
        // taken, while MoTwemoji_72.1.png is passed over without a line, as is any other PNG.
        if (!name.ends_with(SpriteMapBasename::SuffixFirstPlane))
            continue;
        // The two groups are the brand and the height: MoTwemoji_72.0.png gives "Twemoji" and
        // "72", hence Twemoji_72. A height too large for 64 bits ends in the same error line as a
        // name that does not match.
        const auto groups = tz::tzMatch(name, SpriteMapBasename::RegEx, 2);
        const auto heidth = groups ? decimalInteger((*groups)[1]) : std::nullopt;
        if (!heidth) {
            log().error("Invalid file (regex not matching) %s in = %s", name, folder.path());
            continue;
        }
        if (!usableHeight(*heidth, file))
            continue;
        // Only the plane-0 file is handed over. A set that turns out to have no pictures is still
        // added here and is removed later in factor(), by its count of zero.
        types.emplace_back(EmojiType::Code(Brand((*groups)[0]), *heidth),
                           AssetSourze::SpriteMap(file));
    }
    return types;
}

} // namespace emojis
