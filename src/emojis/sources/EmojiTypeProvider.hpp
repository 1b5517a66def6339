#pragma once
// Where emoji types come from, and their expansion into the sorted list of types without
// duplicate codes.
//
// An asset tree is a root of brand folders (the folder's name is the brand; ".git" is skipped)
// holding height folders (a decimal number, "+72" and "072" included; "svg" is skipped
// silently, any other name with an info line), each a folder of PNG files read as an
// image-directory source: EmojiAssets/Twemoji/72/1f600.png is U+1F600 of Twemoji_72. A
// sprite-map folder holds plane-0 files named Mo<brand>_<height>.0.png directly inside it.
// Listings are sorted by name, so the first of two equal codes is the same from run to run.
//
// Damaged trees cost only their own part, each with one line: a root or brand folder that
// cannot be listed (a missing root is silent), a brand folder without sub-folders, a height
// folder that makes no source (empty, only hidden files, unreadable), a height that is no
// positive number, a plane-0 name that does not fit the pattern. A font whose bridge cannot be
// built yields no types and leaves a bridge built by an earlier font provider in place. A type
// whose source has no picture at all (a sprite-map set the reader refuses) is not registered,
// with one line; its sheets are read at the expansion for that.

#include "emojis/sources/AppleColorEmojiFontBridge.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CTFont.hpp"
#include "platform/log/Logger.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace emojis {

// The type manager's logger, shared by the provider expansion.
const plat::Logger& typeManagerLogger();

class EmojiTypeProvider {
public:
    enum class Case { appleColorEmoji, emojiAssetsDirectory, spriteMaps, existingEmojiType };

    // None means the installed "Apple Color Emoji" font.
    static EmojiTypeProvider
    appleColorEmoji(const std::optional<plat::CTFontDescriptor>& descriptor) {
        if (descriptor)
            return EmojiTypeProvider(Case::appleColorEmoji, *descriptor);
        return EmojiTypeProvider(Case::appleColorEmoji, std::monostate{});
    }
    static EmojiTypeProvider emojiAssetsDirectory(plat::URL root) {
        return EmojiTypeProvider(Case::emojiAssetsDirectory, std::move(root));
    }
    static EmojiTypeProvider spriteMaps(plat::URL folder) {
        return EmojiTypeProvider(Case::spriteMaps, std::move(folder));
    }
    static EmojiTypeProvider existingEmojiType(EmojiType type) {
        return EmojiTypeProvider(Case::existingEmojiType, std::move(type));
    }

    Case kind() const { return kind_; }
    // The payload of appleColorEmoji; of the two folder cases; of existingEmojiType.
    std::optional<plat::CTFontDescriptor> fontDescriptor() const {
        if (const auto* descriptor = std::get_if<plat::CTFontDescriptor>(&payload_))
            return *descriptor;
        return std::nullopt;
    }
    const plat::URL& url() const { return std::get<plat::URL>(payload_); }
    const EmojiType& emojiType() const { return std::get<EmojiType>(payload_); }

private:
    // No descriptor is held as monostate.
    using Payload = std::variant<std::monostate, plat::CTFontDescriptor, plat::URL, EmojiType>;
    EmojiTypeProvider(Case kind, Payload payload)
        : kind_(kind)
        , payload_(std::move(payload)) {}
    Case kind_;
    Payload payload_;
};

struct EmojiTypeProviderContainer {
    std::vector<EmojiTypeProvider> array;

    EmojiTypeProviderContainer() = default;
    explicit EmojiTypeProviderContainer(std::vector<EmojiTypeProvider> array)
        : array(std::move(array)) {}

    // The font provider always comes first (also without a descriptor), then one provider per
    // folder and type, in that order.
    static EmojiTypeProviderContainer
    from(const std::vector<plat::URL>& imagesBaseDirs,
         const std::vector<plat::URL>& spriteMapBaseDirs, const std::vector<EmojiType>& direct,
         const std::optional<plat::CTFontDescriptor>& appleFontDescriptor);
    // Each folder both as an asset tree and as a sprite-map folder.
    static EmojiTypeProviderContainer
    fromDirs(const std::vector<plat::URL>& dirs, const std::vector<EmojiType>& direct,
             const std::optional<plat::CTFontDescriptor>& appleFontDescriptor);
    // Paths as makeFileUrl reads them ("~" and "~/" are the home folder).
    static EmojiTypeProviderContainer
    fromDirStrings(const std::vector<std::string>& dirStrings, const std::vector<EmojiType>& direct,
                   const std::optional<plat::CTFontDescriptor>& appleFontDescriptor);

    struct Factored {
        // Without duplicate codes (the first of each wins, in provider order), sorted by brand
        // name, then height.
        std::vector<EmojiType> types;
        // Every later occurrence of a code, in order.
        std::vector<EmojiType::Code> duplicates;
        // Of the last font provider whose font could be read.
        std::optional<AppleColorEmojiFontBridge> bridge;
    };

    // Reads the folders and fonts again at every call.
    Factored factor() const;

    static std::vector<EmojiType> _parseEmojiAssetsTree(const plat::URL& root);
    static std::vector<EmojiType> _parseSpriteMaps(const plat::URL& folder);
};

} // namespace emojis
