/*
 * Checks a table of values attached to objects held by shared_ptr and looked up by the pair of
 * object and key address. The tests store std::any values, read them back with any_cast, and
 * follow what replaces, clears or outlives them. The functions take no table as an argument, so
 * the lifetime test measures against the count at its own start rather than against zero.
 */
#include "platform/runtime/AssociatedObjects.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The addresses serve as keys, not the contents: both chars hold 0, yet &keyA and &keyB must find
// different values.
const char keyA = 0;
const char keyB = 0;

struct Object {
    int payload = 0;
};

// Counts how many of its copies are alive, to see when the table lets go of a value.
struct Tracked {
    std::shared_ptr<int> alive;
};

TEST(AssociatedObjects, AttachReadReplaceAndRemove) {
    auto object = std::make_shared<Object>();
    EXPECT_FALSE(plat::getAssociatedObject(object, &keyA).has_value());
    plat::setAssociatedObject(object, &keyA, 42);
    plat::setAssociatedObject(object, &keyB, std::string("b"));
    EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(object, &keyA)), 42);
    EXPECT_EQ(std::any_cast<std::string>(plat::getAssociatedObject(object, &keyB)), "b");
    plat::setAssociatedObject(object, &keyA, 43);
    EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(object, &keyA)), 43);
    // Storing an empty std::any clears this one key; keyB keeps its value until
    // removeAssociatedObjects drops the rest.
    plat::setAssociatedObject(object, &keyA, std::any());
    EXPECT_FALSE(plat::getAssociatedObject(object, &keyA).has_value());
    EXPECT_TRUE(plat::getAssociatedObject(object, &keyB).has_value());
    plat::removeAssociatedObjects(object);
    EXPECT_FALSE(plat::getAssociatedObject(object, &keyB).has_value());
}

TEST(AssociatedObjects, ObjectsAndKeysAreSeparate) {
    auto first = std::make_shared<Object>();
    auto second = std::make_shared<Object>();
    plat::setAssociatedObject(first, &keyA, 1);
    plat::setAssociatedObject(second, &keyA, 2);
    EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(first, &keyA)), 1);
    EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(second, &keyA)), 2);
    EXPECT_FALSE(plat::getAssociatedObject(first, &keyB).has_value());
    // An aliasing pointer to a member shares the owner, so it sees the same values.
    std::shared_ptr<int> member(first, &first->payload);
    EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(member, &keyA)), 1);
    // An empty pointer owns nothing and simply reads as having no value.
    EXPECT_FALSE(plat::getAssociatedObject(std::shared_ptr<Object>(), &keyA).has_value());
}

TEST(AssociatedObjects, ValuesGoAwayWithTheObject) {
    const std::size_t before = plat::associatedObjectCount();
    auto alive = std::make_shared<int>(0);
    {
        auto object = std::make_shared<Object>();
        plat::setAssociatedObject(object, &keyA, Tracked{alive});
        // One reference is the local alive, the other sits in the stored Tracked; temporaries made
        // on the way are gone by now.
        EXPECT_EQ(alive.use_count(), 2);
        EXPECT_EQ(plat::associatedObjectCount(), before + 1);
    }
    // The end of the last owner alone must drop the entry, with no call to
    // removeAssociatedObjects.
    EXPECT_EQ(plat::associatedObjectCount(), before);
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(AssociatedObjects, ANewObjectNeverSeesADeadObjectsValues) {
    for (int i = 0; i < 50; ++i) {
        // The object of the previous pass is already freed, so the allocator may hand out the same
        // address again. A table that went by address alone could then show the value i - 1 here.
        auto object = std::make_shared<Object>();
        EXPECT_FALSE(plat::getAssociatedObject(object, &keyA).has_value());
        plat::setAssociatedObject(object, &keyA, i);
    }
}

TEST(AssociatedObjects, ThreadsAttachConcurrently) {
    auto object = std::make_shared<Object>();
    std::vector<std::thread> threads;
    // Eight element addresses give each thread a key of its own, and static storage lets the
    // lambda use the array without capturing it.
    static const char keys[8] = {};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([object, t] {
            for (int i = 0; i < 200; ++i) {
                plat::setAssociatedObject(object, &keys[t], i);
                // A short-lived object in each pass makes entries come and go while the other
                // threads use the table.
                auto scratch = std::make_shared<Object>();
                plat::setAssociatedObject(scratch, &keys[t], i);
                EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(object, &keys[t])), i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 199 is the last i of the 200 passes.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(std::any_cast<int>(plat::getAssociatedObject(object, &keys[t])), 199);
}

} // namespace
