#pragma once
// The most recently used sprite-map sets, keyed by the URL of plane 0 (URL equality: two
// spellings of one path are two keys), most recent first.
//
// A hit costs a URL comparison (or a short scan and a move) and a copy of a value that shares
// its tables. A miss first drops the least recently used entry when the list holds the
// threshold or more, then loads; a failed load is not remembered. So the list holds at most
// max(threshold, 1) entries, lowering the threshold does not shrink it at once, and a failed
// load with a full list leaves it one shorter.
//
// One lock guards the list and the threshold, and a load runs under it: image sources ask from
// several threads, and a set is loaded once however many ask for it at the same time.

#include "emojis/rendering/SpriteMap.hpp"
#include "platform/foundation/URL.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace emojis {

class SpriteMapMruCache {
public:
    // The shared instance, made on first use with the threshold 0.
    static SpriteMapMruCache& si();

    SpriteMapMruCache();
    virtual ~SpriteMapMruCache() = default;
    SpriteMapMruCache(const SpriteMapMruCache&) = delete;
    SpriteMapMruCache& operator=(const SpriteMapMruCache&) = delete;

    virtual std::int64_t maximumNumberOfCachedSpriteMaps() const;
    virtual void setMaximumNumberOfCachedSpriteMaps(std::int64_t maximum);
    // The set of the plane-0 file, or nothing when it cannot be loaded (the loader logs why).
    virtual std::optional<SpriteMap> spriteMap(const plat::URL& url);

    // The cached URLs, most recent first.
    std::vector<plat::URL> cachedURLs() const;

private:
    struct Entry {
        plat::URL url;
        SpriteMap sm;
    };

    mutable std::mutex mutex_;
    std::int64_t maximumNumberOfCachedSpriteMaps_ = 0;
    std::vector<Entry> mruCache_;
};

} // namespace emojis
