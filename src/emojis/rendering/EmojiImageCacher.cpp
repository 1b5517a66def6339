/*
 * Serves emoji pictures from two caches and has the emoji type's source make those that are
 * absent. Both lookups take the same path: ask the source whether it has the picture, look in the
 * cache, have the source make it, then store it with a cost. The free functions at the end run
 * these lookups on the current cacher. One mutex guards the pointer to that cacher and another the
 * set of reported keys, and neither is held while a source works.
 */
#include "emojis/rendering/EmojiImageCacher.hpp"

#include "emojis/database/EmojisLog.hpp"
#include "platform/runtime/Fatal.hpp"

#include <cmath>
#include <utility>

namespace emojis {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = emojisLogger("EmojiImageCacher");
    return log;
}

struct Current {
    std::mutex mutex;
    std::shared_ptr<EmojiImageCacher> cacher;
};

// Never destroyed: painters may still ask while the exit handlers run.
Current& currentSlot() {
    static auto* slot = new Current();
    return *slot;
}

std::int64_t truncated(double value) {
    // The range checks come before the cast because converting NaN or an out-of-range double to an
    // integer is undefined. NaN, infinities and negative sizes become 0; 72.9 becomes 72.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    if (value >= 4.0e9)
        return 4'000'000'000;
    return static_cast<std::int64_t>(value);
}

std::int64_t costOf(std::int64_t width, std::int64_t height) {
    // Integer division drops the remainder: 160 x 160 costs 256, while 9 x 9 costs 0 and is held
    // back by the count limit alone.
    return width * height / 100;
}

} // namespace

EmojiImageCacher::EmojiImageCacher(PrivateTag) {
    // The limits apply to each cache separately, so the two together may hold twice the count and
    // cost.
    cache1.setName("WombrelImageCache1");
    cache1.setCountLimit(countLimit);
    cache1.setTotalCostLimit(totalCostLimit);
    cache2.setName("WombrelImageCache2");
    cache2.setCountLimit(countLimit);
    cache2.setTotalCostLimit(totalCostLimit);
}

std::shared_ptr<EmojiImageCacher> EmojiImageCacher::make() {
    auto cacher = std::make_shared<EmojiImageCacher>(PrivateTag{});
    auto& slot = currentSlot();
    // The cacher it replaces is released outside the lock.
    std::shared_ptr<EmojiImageCacher> previous;
    {
        std::lock_guard lock(slot.mutex);
        previous = std::exchange(slot.cacher, cacher);
    }
    return cacher;
}

std::shared_ptr<EmojiImageCacher> EmojiImageCacher::current() {
    auto& slot = currentSlot();
    std::lock_guard lock(slot.mutex);
    // The returned copy is made before the guard unlocks, so it cannot collide with the exchange
    // in make().
    return slot.cacher;
}

std::string EmojiImageCacher::key(const EmojiIdentifier& eid, const EmojiType& type) {
    return type.code().value() + "-" + eid.filename();
}

bool EmojiImageCacher::firstReport(const std::string& key, bool cg) {
    std::lock_guard lock(reportedMutex_);
    // One set serves both caches; the prefix keeps their reports apart, so a key can be reported
    // once as "ns:" and once as "cg:". The insertion itself tells whether the key is new, which
    // leaves no gap between test and insert.
    return reported_.insert((cg ? "cg:" : "ns:") + key).second;
}

plat::NSImageRef EmojiImageCacher::image(const EmojiIdentifier& eid, const EmojiType& type) {
    // The source is asked before the cache, so a picture it no longer claims to have is not
    // returned even if it is still cached.
    if (!type.source().hasImage(eid))
        return nullptr;
    const std::string cacheKey = key(eid, type);
    if (auto cached = cache1.object(cacheKey))
        return cached;
    auto made = type.source().image(eid);
    if (!made) {
        if (firstReport(cacheKey, false))
            logger().error("☢️ %{public}s has an image for %{public}s but delivers none",
                           type.code().value(), eid.description());
        return nullptr;
    }
    const auto size = made->size();
    // The cost is fixed here from the size at the time of storing; NSImage sizes are fractional
    // and need truncating first.
    cache1.setObject(made, cacheKey, costOf(truncated(size.width), truncated(size.height)));
    return made;
}

plat::CGImageRef EmojiImageCacher::cgImage(const EmojiIdentifier& eid, const EmojiType& type) {
    if (!type.source().hasImage(eid))
        return nullptr;
    const std::string cacheKey = key(eid, type);
    if (auto cached = cache2.object(cacheKey))
        return cached;
    auto made = type.source().cgImage(eid);
    if (!made) {
        if (firstReport(cacheKey, true))
            logger().error("☢️ %{public}s has a CGImage for %{public}s but delivers none",
                           type.code().value(), eid.description());
        return nullptr;
    }
    // Reached only with a picture in hand, so a failed attempt is tried again at the next call.
    // The cost comes from whole pixel counts.
    cache2.setObject(made, cacheKey,
                     costOf(static_cast<std::int64_t>(made->width()),
                            static_cast<std::int64_t>(made->height())));
    return made;
}

namespace {

// Held for the call, so a newer cacher replacing it meanwhile does not end it.
std::shared_ptr<EmojiImageCacher> currentOrStop() {
    auto cacher = EmojiImageCacher::current();
    if (!cacher)
        plat::fatalError("An emoji image was asked for before any EmojiImageCacher exists");
    return cacher;
}

} // namespace

plat::NSImageRef image(const EmojiIdentifier& eid, const EmojiType& forType) {
    // The temporary shared pointer lives until the end of this full expression, which covers the
    // whole lookup.
    return currentOrStop()->image(eid, forType);
}

plat::CGImageRef cgImage(const EmojiIdentifier& eid, const EmojiType& forType) {
    return currentOrStop()->cgImage(eid, forType);
}

} // namespace emojis
