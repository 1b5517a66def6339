// The most-recently-used cache of sprite-map sets: its order, its evictions, what a hit costs,
// and concurrent callers.

#include "emojis/rendering/SpriteMapMruCache.hpp"
#include "emojis/rendering/SpriteMapTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace emojis {
namespace {

using namespace emojis::testing;
namespace fs = std::filesystem;

// Sets A, B, C, D ... in one folder, each one plane whose Title is its name and a generation.
class Sets {
public:
    // Builds the address of plane 0 without looking at the disk, so a test can also ask for a set
    // that was never written or has been removed.
    plat::URL url(const std::string& name) const {
        return fileURL(scratch_.path() / ("Mo" + name + "_4.0.png"));
    }
    // Writing a name again replaces its files under the same URL with a new Title, such as "A2"
    // after "A1". The Title a cache returns thus tells whether it read the files again or answered
    // from memory.
    plat::URL write(const std::string& name, int generation = 1) const {
        return writeOnePlaneSet(scratch_, "Mo" + name + "_4", someEids(3),
                                name + std::to_string(generation));
    }
    void remove(const std::string& name) const {
        fs::remove(scratch_.path() / ("Mo" + name + "_4.0.png"));
    }
    // The brand name of the cache's answer, or "none".
    static std::string brandOf(const std::optional<SpriteMap>& map) {
        return map ? map->brandName() : "none";
    }
    // Gives the names in the cache's own order, most recent first. In "MoA_4.0.png" the underscore
    // is at index 3, so substr(2, 1) gives "A".
    std::vector<std::string> names(const SpriteMapMruCache& cache) const {
        std::vector<std::string> names;
        for (const auto& url : cache.cachedURLs()) {
            const auto file = url.lastPathComponent();
            names.push_back(file.substr(2, file.find('_') - 2));
        }
        return names;
    }

private:
    // The folder goes away with this object, so a test declares its Sets before the cache that
    // reads from it.
    ScratchFolder scratch_;
};

using Names = std::vector<std::string>;

TEST(SpriteMapCache, ThresholdThreeKeepsTheThreeMostRecentAndAHitReadsNoFile) {
    Sets sets;
    for (const char* name : {"A", "B", "C", "D"})
        sets.write(name);
    SpriteMapMruCache cache;
    EXPECT_EQ(cache.maximumNumberOfCachedSpriteMaps(), 0);
    cache.setMaximumNumberOfCachedSpriteMaps(3);
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url(name))), std::string(name) + "1");
    // Loading D made a fourth set, so A, the least recently used, was dropped.
    EXPECT_EQ(sets.names(cache), (Names{"D", "C", "B"}));

    // B's files are gone: only the cache can answer.
    for (const char* name : {"B", "C", "D"})
        sets.remove(name);
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("B"))), "B1");
    // The hit moved B to the front. That is why the next load drops C and not B.
    EXPECT_EQ(sets.names(cache), (Names{"B", "D", "C"}));
    // A was evicted, so it is read again: its new generation shows.
    sets.write("A", 2);
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("A"))), "A2");
    EXPECT_EQ(sets.names(cache), (Names{"A", "B", "D"}));
}

TEST(SpriteMapCache, ThresholdZeroStillKeepsTheLastSet) {
    Sets sets;
    sets.write("A"), sets.write("B");
    SpriteMapMruCache cache;
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("A"))), "A1");
    EXPECT_EQ(sets.names(cache), (Names{"A"}));
    // The file now says "A2". The cache does not notice, because a hit does not look at the file.
    sets.write("A", 2);
    // Two in a row: the second is a hit.
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("A"))), "A1");
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("B"))), "B1");
    // Even at threshold zero the newest set stays, but loading B pushed A out.
    EXPECT_EQ(sets.names(cache), (Names{"B"}));
    // A, B, A: three loads.
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("A"))), "A2");
    EXPECT_EQ(sets.names(cache), (Names{"A"}));
}

TEST(SpriteMapCache, AFailedLoadEvictsFirstAndIsNotRemembered) {
    Sets sets;
    for (const char* name : {"A", "B", "C"})
        sets.write(name);
    SpriteMapMruCache cache;
    cache.setMaximumNumberOfCachedSpriteMaps(3);
    for (const char* name : {"A", "B", "C"})
        cache.spriteMap(sets.url(name));
    {
        plat::LogCapture capture;
        // The list is full with C, B, A. Room is made before the load is tried, so A is gone even
        // though X brings nothing in, and two sets remain.
        EXPECT_FALSE(cache.spriteMap(sets.url("X")));
        EXPECT_EQ(revealed(capture), (std::vector<std::string>{"texturesCount == 0"}));
    }
    EXPECT_EQ(sets.names(cache), (Names{"C", "B"}));
    // Written now, X loads at the next request.
    sets.write("X");
    EXPECT_EQ(Sets::brandOf(cache.spriteMap(sets.url("X"))), "X1");
    // Two sets plus X make three, so this load evicts nothing. That it loads at all shows the
    // earlier failure was not kept.
    EXPECT_EQ(sets.names(cache), (Names{"X", "C", "B"}));
}

TEST(SpriteMapCache, LoweringTheThresholdDoesNotShrinkTheListAtOnce) {
    Sets sets;
    for (const char* name : {"A", "B", "C", "D", "E"})
        sets.write(name);
    SpriteMapMruCache cache;
    cache.setMaximumNumberOfCachedSpriteMaps(3);
    for (const char* name : {"A", "B", "C"})
        cache.spriteMap(sets.url(name));
    cache.setMaximumNumberOfCachedSpriteMaps(1);
    // Setting the threshold leaves the list alone; three sets remain although one is now the
    // limit.
    EXPECT_EQ(sets.names(cache), (Names{"C", "B", "A"}));
    // A miss drops one set, here A, and adds one. The list therefore stays at three and does not
    // fall to the new limit.
    cache.spriteMap(sets.url("D"));
    EXPECT_EQ(sets.names(cache), (Names{"D", "C", "B"}));
    cache.spriteMap(sets.url("B")); // a hit moves, evicts nothing
    EXPECT_EQ(sets.names(cache), (Names{"B", "D", "C"}));
    cache.spriteMap(sets.url("E"));
    // The hit on B moved it ahead of D and C, so C is the one that E replaces.
    EXPECT_EQ(sets.names(cache), (Names{"E", "B", "D"}));
}

TEST(SpriteMapCache, URLsAreKeysByTheirText) {
    Sets sets;
    const auto url = sets.write("A");
    SpriteMapMruCache cache;
    cache.setMaximumNumberOfCachedSpriteMaps(3);
    cache.spriteMap(url);
    // The extra "." leads to the same file, but joining paths does not remove it, so the text
    // differs. The set is loaded a second time and both URLs stand in the list.
    const auto dotted = fileURL(fs::path(url.path()).parent_path() / "." / "MoA_4.0.png");
    cache.spriteMap(dotted);
    EXPECT_EQ(cache.cachedURLs(), (std::vector<plat::URL>{dotted, url}));
}

TEST(SpriteMapCache, TheSharedInstanceStartsAtThresholdZero) {
    // Two calls must give the same object. The other tests here build caches of their own; one
    // that changed the shared threshold would upset the next check when run in the same process.
    EXPECT_EQ(&SpriteMapMruCache::si(), &SpriteMapMruCache::si());
    EXPECT_EQ(SpriteMapMruCache::si().maximumNumberOfCachedSpriteMaps(), 0);
}

TEST(SpriteMapCache, ThreadsAskingForThreeSetsAtOnceGetTheirOwnMaps) {
    Sets sets;
    const Names names{"A", "B", "C"};
    for (const auto& name : names)
        sets.write(name);
    SpriteMapMruCache cache;
    cache.setMaximumNumberOfCachedSpriteMaps(2); // so the threads keep evicting each other
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            // The threads start one set apart and go round the three in step, with room for two,
            // so loads, hits and evictions mix. With i = 0, thread 0 asks for A and thread 1 for
            // B.
            for (int i = 0; i < 150; ++i) {
                const auto& name = names[static_cast<std::size_t>((i + t) % 3)];
                const auto map = cache.spriteMap(sets.url(name));
                // The null test comes first so that a failed load is counted and not dereferenced.
                // Title and pixel are both compared, to catch a map whose text and image belong to
                // different sets.
                if (!map || map->brandName() != name + "1" ||
                    map->cgImageFor(EmojiIdentifier({0x1F602}))->pixel(0, 0) != tileColor(2))
                    ++wrong;
            }
        });
    // The threads hold the cache, the names and the counter by reference, so they must end before
    // the test returns. The counter is read after that too.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(cache.cachedURLs().size(), 2u);
}

} // namespace
} // namespace emojis
