// The cache's limits, its least-recently-used eviction, and its use from several threads.

#include "platform/foundation/NSCache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Thing {
    explicit Thing(int value)
        : value(value) {}
    ~Thing() {
        if (onDestroy)
            onDestroy();
    }
    int value;
    std::function<void()> onDestroy;
};

using Cache = plat::NSCache<std::string, Thing>;

std::shared_ptr<Thing> thing(int value) {
    return std::make_shared<Thing>(value);
}

// The keys still held, of those asked for; asking refreshes them in the order given.
std::vector<std::string> held(Cache& cache, const std::vector<std::string>& keys) {
    std::vector<std::string> found;
    for (const auto& key : keys)
        if (cache.object(key))
            found.push_back(key);
    return found;
}

TEST(NSCacheTest, KeepsNameLimitsAndEntries) {
    Cache cache;
    cache.setName("Things");
    EXPECT_EQ(cache.name(), "Things");
    EXPECT_EQ(cache.countLimit(), 0);
    EXPECT_EQ(cache.totalCostLimit(), 0);
    EXPECT_EQ(cache.object("a"), nullptr);
    cache.setObject(thing(1), "a", 10);
    cache.setObject(thing(2), "b");
    ASSERT_NE(cache.object("a"), nullptr);
    EXPECT_EQ(cache.object("a")->value, 1);
    EXPECT_EQ(cache.object("b")->value, 2);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.totalCost(), 10);
    // Replacing counts the new cost only.
    cache.setObject(thing(3), "a", 4);
    EXPECT_EQ(cache.object("a")->value, 3);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.totalCost(), 4);
    cache.removeObject("a");
    EXPECT_EQ(cache.object("a"), nullptr);
    EXPECT_EQ(cache.totalCost(), 0);
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0);
}

TEST(NSCacheTest, TheCountLimitEvictsTheLeastRecentlyUsed) {
    Cache cache;
    cache.setCountLimit(3);
    for (const char* key : {"a", "b", "c"})
        cache.setObject(thing(0), key);
    // Reading a makes b the least recently used.
    ASSERT_NE(cache.object("a"), nullptr);
    cache.setObject(thing(0), "d");
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(held(cache, {"a", "b", "c", "d"}), (std::vector<std::string>{"a", "c", "d"}));
    // Lowering the limit evicts at once, least recent (a) first.
    cache.setCountLimit(2);
    EXPECT_EQ(held(cache, {"a", "c", "d"}), (std::vector<std::string>{"c", "d"}));
}

TEST(NSCacheTest, TheCostLimitEvictsUntilTheTotalFits) {
    Cache cache;
    cache.setTotalCostLimit(100);
    cache.setObject(thing(0), "a", 40);
    cache.setObject(thing(0), "b", 40);
    cache.setObject(thing(0), "c", 10);
    EXPECT_EQ(cache.totalCost(), 90);
    // 90 + 50 is over: a goes; 100 fits.
    cache.setObject(thing(0), "d", 50);
    EXPECT_EQ(held(cache, {"a", "b", "c", "d"}), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(cache.totalCost(), 100);
    // An entry costlier than the limit empties the cache and is not kept itself.
    cache.setObject(thing(0), "huge", 101);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0);
    // Negative costs count as nothing.
    cache.setObject(thing(0), "free", -5);
    EXPECT_EQ(cache.totalCost(), 0);
    EXPECT_EQ(cache.count(), 1);
}

TEST(NSCacheTest, EvictedObjectsAreReleasedOutsideTheLock) {
    Cache cache;
    cache.setCountLimit(1);
    auto first = thing(1);
    std::int64_t seenCount = -1;
    // A destructor that asks the cache would deadlock if it ran under the lock.
    first->onDestroy = [&] { seenCount = cache.count(); };
    cache.setObject(std::move(first), "a");
    cache.setObject(thing(2), "b");
    EXPECT_EQ(seenCount, 1);
    auto replaced = thing(3);
    replaced->onDestroy = [&] { seenCount = cache.count() + 10; };
    cache.setObject(std::move(replaced), "b");
    cache.setObject(thing(4), "b");
    EXPECT_EQ(seenCount, 11);
}

TEST(NSCacheTest, ManyThreadsKeepTheLimitsAndFindWhatTheySet) {
    Cache cache;
    cache.setCountLimit(50);
    cache.setTotalCostLimit(400);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i % 97);
                if (auto found = cache.object(key); found && found->value != i % 97)
                    ++wrong;
                cache.setObject(thing(i % 97), key, i % 13);
                if (cache.count() > 50 || cache.totalCost() > 400)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.count(), 50);
    EXPECT_LE(cache.totalCost(), 400);
}

} // namespace
