/*
 * Serves the images of one strike size of the emoji font as an asset source. Image requests build
 * on each other: cgImage asks image, which decodes what pngData gives, so a missing picture passes
 * up the chain as null.
 */
#include "emojis/sources/AssetSourzeAppleColorEmoji.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Fatal.hpp"

namespace emojis::AssetSourze {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AssetSourze.AppleColorEmoji");
    return log;
}

} // namespace

AppleColorEmoji::AppleColorEmoji(AppleColorEmojiFontBridge bridge, std::int64_t size)
    : info_("AppleColorEmoji " + std::to_string(size))
    , code_("ace_" + std::to_string(size))
    , bridge_(std::move(bridge))
    , ppem_(size) {
    // A strike stores its pixels per em in 16 bits, so 65535 is the largest size that could match
    // and 65536 stops the program. 0 is accepted.
    plat::precondition(size >= 0 && size <= 65535, "AssetSourze.AppleColorEmoji: no strike can "
                                                   "have " +
                                                       std::to_string(size) + " pixels per em");
}

// Null has two causes: an identifier without PNG data is passed over silently, while data that
// does not decode is logged with its size in bytes.
plat::NSImageRef AppleColorEmoji::image(const EmojiIdentifier& eid) const {
    const auto bytes = pngData(eid);
    if (!bytes)
        return nullptr;
    auto image = plat::NSImage::fromData(*bytes);
    if (!image)
        logger().error("☢️ The %ld-pixel image of %{public}s in the emoji font does not decode "
                       "(%ld bytes).",
                       ppem_, eid.description(), static_cast<std::int64_t>(bytes->count()));
    return image;
}

plat::CGImageRef AppleColorEmoji::cgImage(const EmojiIdentifier& eid) const {
    // A decoding failure is already logged by image, so none is added here.
    const auto picture = image(eid);
    return picture ? picture->cgImage() : nullptr;
}

plat::URL AppleColorEmoji::url(const EmojiIdentifier&) const {
    throw AssetSourceError::assetsNotStoredAsIndividualFiles();
}

} // namespace emojis::AssetSourze
