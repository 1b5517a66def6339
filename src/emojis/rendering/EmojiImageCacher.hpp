#pragma once
// The process's cache of emoji pictures for the painters that draw on the CPU: one cache of
// NSImages and one of CGImages, both keyed "<type code>-<identifier's file name>"
// (Apple_160-1f44d-1f3fd), each holding at most 5000 entries and a total cost of 13,429,760
// (an entry costs width × height / 100, so the count limit binds first for emoji sizes).
//
// An identifier the source has no image for is asked of the source again at every call;
// nothing negative is cached. A source that says it has an image and then delivers none gets
// one error line per key and caches nothing. Safe from any thread: the caches lock only while
// they change, never while a source makes a picture (two threads missing one key may both make
// it; the later one is kept).
//
// The most recently made cacher is the process's current one, through which image(eid, type)
// and cgImage(eid, type) reach it; it is set and read atomically and lives until the process
// ends or a newer cacher replaces it.

#include "emojis/database/EmojiIdentifier.hpp"
#include "emojis/sources/EmojiType.hpp"
#include "platform/foundation/NSCache.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/NSImage.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace emojis {

class EmojiImageCacher final {
public:
    static constexpr std::int64_t countLimit = 5000;
    static constexpr std::int64_t totalCostLimit = 13'429'760;

    // A new cacher, which becomes the current one.
    static std::shared_ptr<EmojiImageCacher> make();
    // The current cacher; nullptr before the first was made.
    static std::shared_ptr<EmojiImageCacher> current();

    plat::NSImageRef image(const EmojiIdentifier& eid, const EmojiType& type);
    plat::CGImageRef cgImage(const EmojiIdentifier& eid, const EmojiType& type);

    // "Apple_160-1f600".
    static std::string key(const EmojiIdentifier& eid, const EmojiType& type);

    plat::NSCache<std::string, plat::NSImage> cache1;
    plat::NSCache<std::string, plat::CGImage> cache2;

    struct PrivateTag {};
    explicit EmojiImageCacher(PrivateTag);

private:
    // True the first time a key is reported for each cache.
    bool firstReport(const std::string& key, bool cg);

    std::mutex reportedMutex_;
    std::unordered_set<std::string> reported_;
};

// The current cacher's picture of the identifier in the type. Asking before any cacher exists
// is a programming error and stops the program.
plat::NSImageRef image(const EmojiIdentifier& eid, const EmojiType& forType);
plat::CGImageRef cgImage(const EmojiIdentifier& eid, const EmojiType& forType);

} // namespace emojis
