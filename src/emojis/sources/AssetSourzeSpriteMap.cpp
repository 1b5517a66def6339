/*
 * Answers for a sprite-map set by fetching the map from a shared cache on each request and passing
 * the question on to it. A failed fetch sets a flag that turns later requests into empty answers.
 * The identifier lists need more care, because they go out by reference while the map that
 * supplied them may leave the cache; they are held in a mutex-guarded block that copies of the
 * source share, flag included.
 */
#include "emojis/sources/AssetSourzeSpriteMap.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "tolvane/graphics/NSImageTolvane.hpp"

namespace emojis::AssetSourze {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("AssetSourze.SpriteMap");
    return log;
}

const std::vector<EmojiIdentifier>& noEids() {
    static const std::vector<EmojiIdentifier> none;
    return none;
}

const std::unordered_set<EmojiIdentifier>& noEidsSet() {
    static const std::unordered_set<EmojiIdentifier> none;
    return none;
}

} // namespace

SpriteMap::SpriteMap(plat::URL url)
    : url_(std::move(url))
    , info_("SpriteMap " + url_.path())
    , code_("sm_" + url_.lastPathComponent())
    , lists_(std::make_shared<Lists>()) {}

std::optional<emojis::SpriteMap> SpriteMap::_cachedSpriteMap(const plat::URL& url) {
    return SpriteMapMruCache::si().spriteMap(url);
}

std::optional<emojis::SpriteMap> SpriteMap::spriteMap() const {
    {
        // The lock covers only the flag and is released before the cache is asked, so a load does
        // not hold up other users of the lists.
        const std::lock_guard lock(lists_->mutex);
        if (lists_->broken)
            return std::nullopt;
    }
    auto map = _cachedSpriteMap(url_);
    if (!map) {
        const std::lock_guard lock(lists_->mutex);
        // Several threads may fail at the same time, since the fetch runs unlocked; testing the
        // flag again leaves a single log line.
        if (!lists_->broken) {
            lists_->broken = true;
            logger().error("Cannot create SpriteMap from %s", url_.description());
        }
    }
    return map;
}

std::pair<const std::vector<EmojiIdentifier>*, const std::unordered_set<EmojiIdentifier>*>
SpriteMap::listsFor(const emojis::SpriteMap& map) const {
    Lists& lists = *lists_;
    const std::lock_guard lock(lists.mutex);
    const auto& current = map.sharedEids();
    // Pointers are compared first, which avoids going through the contents on every call. The weak
    // pointer yields null once its list is gone, so a new list at the same address is not mistaken
    // for the old one.
    if (lists.eids != current && lists.comparedEids.lock() != current) {
        // Say list A was handed out. A reload with an equal list B only notes B and keeps A; a
        // reload with a different list C retires A and its set, then hands out C.
        if (lists.eids && *lists.eids == *current) {
            lists.comparedEids = current;
        } else {
            if (lists.eids) {
                lists.retired.push_back(lists.eids);
                lists.retired.push_back(lists.eids_set);
            }
            lists.eids = current;
            lists.eids_set = std::make_shared<const std::unordered_set<EmojiIdentifier>>(
                current->begin(), current->end());
        }
    }
    // These pointers outlive the lock and the caller's map because the shared block owns both
    // lists.
    return {lists.eids.get(), lists.eids_set.get()};
}

const std::vector<EmojiIdentifier>& SpriteMap::eids() const {
    const auto map = spriteMap();
    return map ? *listsFor(*map).first : noEids();
}

const std::unordered_set<EmojiIdentifier>& SpriteMap::eids_set() const {
    const auto map = spriteMap();
    return map ? *listsFor(*map).second : noEidsSet();
}

// Counts from the map itself, which spares building the identifier set.
std::int64_t SpriteMap::count() const {
    const auto map = spriteMap();
    return map ? static_cast<std::int64_t>(map->eids().size()) : 0;
}

const std::vector<std::string>& SpriteMap::excessFilenames() const {
    static const std::vector<std::string> none;
    return none;
}

bool SpriteMap::hasImage(const EmojiIdentifier& eid) const {
    const auto map = spriteMap();
    return map && map->contains(eid);
}

plat::CGImageRef SpriteMap::cgImage(const EmojiIdentifier& eid) const {
    const auto map = spriteMap();
    return map ? map->cgImageFor(eid) : nullptr;
}

plat::NSImageRef SpriteMap::image(const EmojiIdentifier& eid) const {
    const auto map = spriteMap();
    return map ? map->nsImageFor(eid) : nullptr;
}

plat::URL SpriteMap::url(const EmojiIdentifier&) const {
    throw AssetSourceError::assetsNotStoredAsIndividualFiles();
}

// Encodes the tile as a new PNG on each call.
std::optional<plat::Data> SpriteMap::pngData(const EmojiIdentifier& eid) const {
    const auto image = this->image(eid);
    if (!image)
        return std::nullopt;
    return tz::tzPngImageData(*image);
}

} // namespace emojis::AssetSourze
