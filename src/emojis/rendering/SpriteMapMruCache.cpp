/*
 * Answers requests for sprite-map sets from a list ordered by last use, going to the loader on a
 * miss while the mutex stays held. A hit moves its entry to the front, so the back is the one to
 * drop. Callers get the set by value and never a reference into the list.
 */
#include "emojis/rendering/SpriteMapMruCache.hpp"

#include "emojis/rendering/SpriteMapPersistence.hpp"
#include "tolvane/values/ArrayMoves.hpp"

#include <algorithm>

namespace emojis {

SpriteMapMruCache& SpriteMapMruCache::si() {
    static SpriteMapMruCache shared;
    return shared;
}

SpriteMapMruCache::SpriteMapMruCache() = default;

std::int64_t SpriteMapMruCache::maximumNumberOfCachedSpriteMaps() const {
    const std::lock_guard lock(mutex_);
    return maximumNumberOfCachedSpriteMaps_;
}

void SpriteMapMruCache::setMaximumNumberOfCachedSpriteMaps(std::int64_t maximum) {
    const std::lock_guard lock(mutex_);
    maximumNumberOfCachedSpriteMaps_ = maximum;
}

std::optional<SpriteMap> SpriteMapMruCache::spriteMap(const plat::URL& url) {
    const std::lock_guard lock(mutex_);
    if (!mruCache_.empty()) {
        if (mruCache_.front().url == url)
            return mruCache_.front().sm;
        // The front was compared above, so the scan starts at the second entry; the list is not
        // empty here, which keeps begin() + 1 valid.
        const auto found = std::find_if(mruCache_.begin() + 1, mruCache_.end(),
                                        [&url](const Entry& entry) { return entry.url == url; });
        if (found != mruCache_.end())
            return tz::moveToIndex(mruCache_, found - mruCache_.begin(), 0).sm;
        // With a threshold of 2 and two entries, the older goes before the load, so the list lets
        // go of it before the new set is decoded.
        if (static_cast<std::int64_t>(mruCache_.size()) >= maximumNumberOfCachedSpriteMaps_)
            mruCache_.pop_back();
    }
    auto loaded = SpriteMapPersistence::loadSpriteMap(url);
    if (loaded)
        mruCache_.insert(mruCache_.begin(), Entry{url, *loaded});
    return loaded;
}

std::vector<plat::URL> SpriteMapMruCache::cachedURLs() const {
    const std::lock_guard lock(mutex_);
    std::vector<plat::URL> urls;
    for (const auto& entry : mruCache_)
        urls.push_back(entry.url);
    return urls;
}

} // namespace emojis
