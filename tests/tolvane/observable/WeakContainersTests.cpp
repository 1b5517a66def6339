/*
 * Checks containers that refer to objects without keeping them alive, and a list of listeners tied
 * to owners. The tests hold objects in local shared_ptr variables and reset those to let an object
 * die, then look at what the container still stores and what it shows. The array keeps a dead box
 * in its place and reads it as null, the collection hides dead objects and drops them on reading,
 * and the fountain skips listeners whose owner is gone. Index checks follow the same split between
 * stored boxes and live objects.
 */
#include "tolvane/observable/Fountain.hpp"
#include "tolvane/observable/WeakArray.hpp"
#include "tolvane/observable/WeakCollection.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Thing {
    std::string name;
};

using Things = std::vector<std::shared_ptr<Thing>>;

// The caller gets the sole reference. Passed straight into a weak container, the object dies at
// the end of that statement, which several tests rely on.
std::shared_ptr<Thing> thing(std::string name) {
    return std::make_shared<Thing>(Thing{std::move(name)});
}

// The names of the objects, "-" for a dead box.
template <class Range>
std::string names(Range&& range) {
    // Works for both containers: the array yields null for a dead box, shown as "-", while the
    // collection yields live objects alone.
    std::string out;
    for (const auto& object : range)
        out += (out.empty() ? "" : " ") + (object ? object->name : std::string("-"));
    return out;
}

// WeakBox and WeakArray ---------------------------------------------------------------------

TEST(WeakArrayTest, ADeadBoxStaysUntilRemoved) {
    auto a = thing("a");
    auto b = thing("b");
    auto c = thing("c");
    tz::WeakArray<Thing> array(Things{a, b, c});
    // The array has no share in the object, so this destroys it and leaves its box in the middle.
    b.reset();
    EXPECT_EQ(array.count(), 3);
    EXPECT_FALSE(array.isEmpty());
    EXPECT_EQ(array[1], nullptr);
    EXPECT_EQ(names(array), "a - c");

    const auto copy = array; // shares the boxes
    // The predicate rejects nothing, yet the dead box goes. The predicate takes a reference to an
    // object, so there is nothing to ask it about an empty box.
    array.removeAllWhere([](const Thing&) { return false; });
    EXPECT_EQ(names(array), "a c");
    EXPECT_EQ(names(copy), "a - c");
    // The surviving box for "c" is the same box in both, at index 2 in the copy and at index 1
    // here.
    EXPECT_EQ(copy.items()[2], array.items()[1]);

    array.removeAllWhere([](const Thing& t) { return t.name == "a"; });
    EXPECT_EQ(names(array), "c");
}

TEST(WeakArrayTest, RemovingAndAppending) {
    auto a = thing("a");
    tz::WeakArray<Thing> array;
    EXPECT_TRUE(array.isEmpty());
    array.append(a);
    array.append(a); // a second box
    {
        // This object dies at the closing brace, so the array then ends with a dead box.
        auto b = thing("b");
        array.append(b);
    }
    // Null here means that the object was gone, not that nothing happened: the box is removed and
    // the count falls from 3 to 2.
    EXPECT_EQ(array.removeAt(2), nullptr);
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.removeAt(0), a);
    // The second box for the same object is still listed, and it goes dead with this last
    // reference.
    a.reset();
    EXPECT_EQ(names(array), "-");
    array.removeAll();
    EXPECT_TRUE(array.isEmpty());
}

TEST(WeakArrayTest, APredicateThatThrowsRemovesNothing) {
    auto a = thing("a");
    auto b = thing("b");
    tz::WeakArray<Thing> array(Things{a, nullptr, b});
    // The predicate accepts "a" before it throws at "b". Neither "a" nor the dead box between them
    // may be gone afterwards, so removal has to wait until the whole array has been judged.
    EXPECT_THROW(array.removeAllWhere([](const Thing& t) {
        if (t.name == "b")
            throw std::runtime_error("no");
        return true;
    }),
                 std::runtime_error);
    EXPECT_EQ(names(array), "a - b");
}

TEST(WeakBoxTest, ReadsNothingOnceTheObjectIsGone) {
    auto a = thing("a");
    auto box = tz::WeakBox<Thing>::make(a);
    EXPECT_EQ(box->content(), a);
    a.reset();
    EXPECT_EQ(box->content(), nullptr);
    auto b = thing("b");
    // A box whose object died can be given another one.
    box->setContent(b);
    EXPECT_EQ(box->content()->name, "b");
    box->setContent(nullptr);
    EXPECT_TRUE(box->isEmpty());
}

// WeakCollection ----------------------------------------------------------------------------

TEST(WeakCollectionTest, ShowsOnlyTheLiveObjectsAndDropsTheDeadOnReading) {
    auto a = thing("a");
    auto b = thing("b");
    auto c = thing("c");
    auto collection = tz::WeakCollection<Thing>::make({a, b, c});
    b.reset();
    EXPECT_EQ(collection->weakContainers().size(), 3u); // nothing dropped yet
    // This read drops the dead container, so the list of containers shrinks from 3 to 2.
    EXPECT_EQ(collection->count(), 2);
    // Positions count live objects: with "b" gone, "c" is at 1.
    EXPECT_EQ(collection->at(1), c);
    EXPECT_EQ(collection->weakContainers().size(), 2u);
    EXPECT_EQ(names(*collection), "a c");
}

TEST(WeakCollectionTest, AnObjectNobodyOwnsIsGoneAtOnce) {
    auto collection = tz::WeakCollection<Thing>::make();
    // The temporary list owns the object, so it is gone once this statement ends, though its
    // container is stored.
    collection->appendContentsOf(Things{thing("x")});
    EXPECT_EQ(collection->weakContainers().size(), 1u);
    EXPECT_TRUE(collection->isEmpty());
    EXPECT_EQ(collection->count(), 0);
}

TEST(WeakCollectionTest, AnIteratorKeepsItsObjectsAlive) {
    auto a = thing("a");
    // Observes the object without owning it, to tell whether the iterator does.
    std::weak_ptr<Thing> watched = a;
    auto collection = tz::WeakCollection<Thing>::make({a});
    auto it = collection->makeIterator();
    a.reset();
    EXPECT_FALSE(watched.expired());
    // An assertion rather than an expectation, because the next line dereferences the iterator.
    ASSERT_FALSE(it == std::default_sentinel);
    EXPECT_EQ((*it)->name, "a");
    EXPECT_TRUE(++it == std::default_sentinel);
    // Assigning an empty iterator lets go of whatever the old one held, and then nothing owns the
    // object.
    it = {};
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(collection->isEmpty());
}

// The operations build on one another, so a changed step shifts the expected names of all later
// ones.
TEST(WeakCollectionTest, ListOperations) {
    auto a = thing("a");
    auto b = thing("b");
    auto c = thing("c");
    auto d = thing("d");
    auto collection = tz::WeakCollection<Thing>::make({a, b});
    collection->append(d);
    // The list is "a b d" at this point, so index 2 puts "c" before "d".
    collection->insert(c, 2);
    EXPECT_EQ(names(*collection), "a b c d");
    EXPECT_EQ(collection->removeAt(1), b);
    EXPECT_EQ(names(*collection), "a c d");
    // The same object may be listed more than once.
    collection->insertContentsOf(Things{b, b}, 0);
    EXPECT_EQ(names(*collection), "b b a c d");
    // Takes both "b" entries off the front, so the next call removes and returns "a" and leaves "c
    // d".
    collection->removeFirst(2);
    EXPECT_EQ(collection->removeFirst(), a);
    // The upper bound is exclusive: 0 to 1 covers "c" alone, and two objects take its place.
    collection->replaceSubrange(0, 1, Things{a, b});
    EXPECT_EQ(names(*collection), "a b d");
    // Covers index 1 alone, so "b" goes and "a d" remains.
    collection->removeSubrange(1, 2);
    EXPECT_EQ(names(*collection), "a d");
    collection->removeAllWhere([](const Thing& t) { return t.name == "a"; });
    EXPECT_EQ(names(*collection), "d");
    collection->removeAll();
    EXPECT_TRUE(collection->isEmpty());
    EXPECT_EQ(names(*tz::WeakCollection<Thing>::repeating(c, 3)), "c c c");
}

using WeakCollectionDeathTest = ::testing::Test;

TEST_F(WeakCollectionDeathTest, RemovingFromAnEmptyCollectionStops) {
    auto empty = tz::WeakCollection<Thing>::make();
    EXPECT_DEATH(empty->removeFirst(), "Can't remove first element from an empty collection");
    // Holds one container and no live object, which separates the checks that count objects from
    // those that count containers.
    auto dead = tz::WeakCollection<Thing>::make({thing("gone")});
    EXPECT_DEATH(dead->removeFirst(), "Can't remove first element from an empty collection");
    // One removal is already too many, because the dead object does not count.
    EXPECT_DEATH(dead->removeFirst(1),
                 "Can't remove more items from a collection than it contains");
    EXPECT_DEATH((void)dead->at(0), "Index 0 out of range for 0 live objects");
    // Ranges are checked against the containers, of which there is one. The earlier statements ran
    // in child processes, so nothing they did to the collection shows here.
    EXPECT_DEATH(dead->replaceSubrange(0, 2, Things{}),
                 "Range 0..<2 out of range for 1 containers");
}

using WeakArrayDeathTest = ::testing::Test;

TEST_F(WeakArrayDeathTest, APositionOutsideStops) {
    // The object is dead after this line, but its box still counts, so index 1 is the first one
    // outside.
    tz::WeakArray<Thing> array(Things{thing("a")});
    EXPECT_DEATH(array.removeAt(1), "Index 1 out of range for 1 boxes");
    EXPECT_DEATH((void)array.at(-1), "Index -1 out of range for 1 boxes");
}

// Fountain -----------------------------------------------------------------------------------

using Fountain = tz::Fountain<int>;

// Calls each listener with the value; returns how many were called.
int broadcast(Fountain& fountain, int value) {
    // Counts actual calls, so a listener that the iteration skips does not add to the result.
    int called = 0;
    for (const auto& listener : fountain) {
        listener->block(value);
        ++called;
    }
    return called;
}

TEST(FountainTest, ListenersInTheOrderOfAdding) {
    auto fountain = Fountain::make();
    EXPECT_EQ(broadcast(*fountain, 0), 0);
    std::vector<std::string> heard;
    auto a = thing("a");
    auto b = thing("b");
    // The closures refer to the local list, which must exist whenever a listener is called. The
    // flag false leaves dead listeners where they are.
    fountain->add(a, false, [&](const int& v) { heard.push_back("a1 " + std::to_string(v)); });
    fountain->add(b, false, [&](const int& v) { heard.push_back("b " + std::to_string(v)); });
    fountain->add(a, false, [&](const int& v) { heard.push_back("a2 " + std::to_string(v)); });
    EXPECT_EQ(broadcast(*fountain, 7), 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1 7", "b 7", "a2 7"}));

    // Removes both listeners of this owner, the first and the third, and leaves the one of "b".
    fountain->remove(a);
    EXPECT_EQ(fountain->array().size(), 1u);
    b.reset();
    EXPECT_EQ(broadcast(*fountain, 8), 0);
    EXPECT_EQ(fountain->array().size(), 1u); // skipped, still listed
}

TEST(FountainTest, DeadListenersAreDropped) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the closures in the table capture nothing.
        void (*drop)(Fountain&, const std::shared_ptr<Thing>& other);
        // Listeners stored afterwards, from one living and one dead at the start. Purging leaves
        // 1, adding with purge gives 2 - 1 + 1 = 2, and adding without it gives 3.
        std::size_t left;
    };
    const Case cases[] = {
        {"purge", [](Fountain& f, const std::shared_ptr<Thing>&) { f.purgeDeallocedListeners(); },
         1},
        {"removal of an object without listeners",
         [](Fountain& f, const std::shared_ptr<Thing>& other) { f.remove(other); }, 1},
        {"adding with purge",
         [](Fountain& f, const std::shared_ptr<Thing>& other) {
             f.add(other, true, [](const int&) {});
         },
         2},
        {"adding without purge",
         [](Fountain& f, const std::shared_ptr<Thing>& other) {
             f.add(other, false, [](const int&) {});
         },
         3},
    };
    for (const auto& c : cases) {
        auto fountain = Fountain::make();
        auto a = thing("a");
        auto other = thing("other");
        fountain->add(a, false, [](const int&) {});
        // The owner is a temporary, so this listener is dead before the case begins.
        fountain->add(thing("dead"), false, [](const int&) {});
        c.drop(*fountain, other);
        EXPECT_EQ(fountain->array().size(), c.left) << c.what;
    }
}

TEST(FountainTest, IterationSeesListenersAddedOnTheWayAndSkipsNobodyOnARemoval) {
    auto fountain = Fountain::make();
    std::vector<std::string> heard;
    auto owners =
        std::vector<std::shared_ptr<Thing>>{thing("a"), thing("b"), thing("c"), thing("d")};
    // Created outside the closure, because an owner made inside it would be dead before its
    // listener could be reached.
    auto added = thing("added");
    // a removes itself and the dead listener before it, so that the array shrinks under the
    // running iteration; b adds a listener.
    fountain->add(thing("dead"), false, [](const int&) {});
    fountain->add(owners[0], false, [&](const int&) {
        heard.push_back("a");
        // The removal drops the dead listener as well, so five entries become three while the
        // iteration stands at the second. Going on by plain index would skip "b" and "c".
        fountain->remove(owners[0]);
    });
    fountain->add(owners[1], false, [&](const int&) {
        heard.push_back("b");
        // Appended behind "d", so the running iteration still reaches it and calls it last.
        fountain->add(added, false, [&](const int&) { heard.push_back("added"); });
    });
    fountain->add(owners[2], false, [&](const int&) { heard.push_back("c"); });
    fountain->add(owners[3], false, [&](const int&) {
        heard.push_back("d");
        // The dead listener already went when "a" removed itself. The purge therefore finds
        // nothing, and the iteration must still go on to the added listener.
        fountain->purgeDeallocedListeners();
    });
    // The four living owners and the listener added on the way make five.
    EXPECT_EQ(broadcast(*fountain, 1), 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c", "d", "added"}));

    // The iterator holds the fountain.
    std::weak_ptr<Fountain> watched = fountain;
    auto it = fountain->makeIterator();
    // Gives up the test's own reference, so what keeps the fountain alive from here is the
    // iterator.
    fountain.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_NE(it.next(), nullptr);
}

TEST(FountainTest, AListenerWhoseOwnerDiesDuringTheIterationIsPassedOver) {
    auto fountain = Fountain::make();
    std::vector<std::string> heard;
    auto a = thing("a");
    auto b = thing("b");
    fountain->add(a, false, [&](const int&) {
        heard.push_back("a");
        // The listener for "b" is still ahead at this moment, so the iterator must check the owner
        // when it gets there, not when it starts.
        b.reset();
    });
    fountain->add(b, false, [&](const int&) { heard.push_back("b"); });
    auto it = fountain->makeIterator();
    // Null ends the walk, so an owner that has died has to be stepped over inside next and not
    // returned as null.
    while (const auto listener = it.next())
        listener->block(0);
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
}

} // namespace
