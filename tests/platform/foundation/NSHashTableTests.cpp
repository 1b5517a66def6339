/*
 * Checks that a weak NSHashTable tells objects apart by identity, lists them in the order of
 * adding and does not extend their lives.
 */
#include "platform/foundation/NSHashTable.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Thing {
    int id = 0;
};

using Table = plat::NSHashTable<Thing>;

std::vector<int> ids(Table& table) {
    std::vector<int> out;
    for (const auto& thing : table.allObjects())
        out.push_back(thing->id);
    return out;
}

TEST(NSHashTableTest, HoldsEachObjectOnceInTheOrderOfAdding) {
    auto table = Table::weakObjectsHashTable();
    auto a = std::make_shared<Thing>(Thing{1});
    auto b = std::make_shared<Thing>(Thing{2});
    auto twin = std::make_shared<Thing>(Thing{1}); // equal, but another object
    table->add(b);
    table->add(a);
    table->add(b);
    table->add(twin);
    // The second add of b neither duplicates nor moves it; twin stays because only its address
    // differs from a.
    EXPECT_EQ(ids(*table), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(table->contains(twin));
    table->remove(twin);
    // Removing an object that is no longer held does nothing.
    table->remove(twin);
    EXPECT_FALSE(table->contains(twin));
    EXPECT_EQ(ids(*table), (std::vector<int>{2, 1}));
    // A null is ignored: the count below stays 2.
    table->add(nullptr);
    EXPECT_FALSE(table->contains(nullptr));
    EXPECT_EQ(table->count(), 2u);
}

TEST(NSHashTableTest, KeepsNothingAlive) {
    auto table = Table::weakObjectsHashTable();
    auto a = std::make_shared<Thing>(Thing{1});
    std::weak_ptr<Thing> watched = a;
    table->add(a);
    // The temporary pointer is the sole owner and dies with this statement, so the listing must
    // skip its entry.
    table->add(std::make_shared<Thing>(Thing{2})); // nobody owns it
    EXPECT_EQ(ids(*table), std::vector<int>{1});
    a.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(table->count(), 0u);
}

} // namespace
