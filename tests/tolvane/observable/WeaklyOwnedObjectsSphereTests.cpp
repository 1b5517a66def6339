/*
 * Checks the list of observers that an observed array calls on insertion, where an observer lasts
 * as long as its owner. logInsertions registers an observer that writes to a shared log, and the
 * order of the lines shows who was called, when, and with what content. The tests change the list
 * or the array from inside a notification, release owners at various moments, and copy the list.
 * The last one uses the list on its own, without an array.
 */
#include "tolvane/observable/Kerray.hpp"
#include "tolvane/observable/WeaklyOwnedObjectsSphere.hpp"

#include "ObservableTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace observable_test;
using Kerray = tz::Kerray<Item>;
using Observer = tz::KerrayObserver<Item>;
using Lines = std::vector<std::string>;

// Logs "<who>: inserted <element> into <content>".
std::shared_ptr<Observer> logInsertions(Kerray& kerray, const std::shared_ptr<const void>& owner,
                                        std::string who, Log& log) {
    // The name is captured by value, but the log by reference, so the log must outlive the calls.
    // The owner is not captured, which leaves its lifetime to the test.
    return kerray.observers.createNew(owner, [who, &log](Observer& o) {
        o.inserted = [who, &log](Kerray& k, std::int64_t, const Item& e) {
            log.add(who + ": inserted " + e.name + " into " + names(k.array()));
        };
    });
}

// Steps an iterator to its null end, so the result is what a notification would visit, not the
// number of stored entries.
std::size_t liveCount(const tz::WeaklyOwnedObjectsSphere<Observer>& sphere) {
    std::size_t n = 0;
    auto it = sphere.makeIterator();
    while (it.next())
        ++n;
    return n;
}

TEST(WeaklyOwnedObjectsSphereTest, ObserversAreCalledInRegistrationOrder) {
    auto kerray = Kerray::make();
    kerray->append({"a", 0}); // nobody to call
    Log log;
    auto owner = std::make_shared<int>(0);
    logInsertions(*kerray, owner, "first", log);
    logInsertions(*kerray, owner, "second", log); // the same owner twice
    // Has no closure at all: the append must pass over it, though it counts as live below.
    const auto silent = kerray->observers.createNew(owner);
    kerray->append({"b", 0});
    EXPECT_EQ(log.take(), (Lines{"first: inserted b into a b", "second: inserted b into a b"}));
    EXPECT_FALSE(silent->inserted);
    EXPECT_EQ(liveCount(kerray->observers), 3u);
}

TEST(WeaklyOwnedObjectsSphereTest, ADeadOwnerIsSkippedAtOnceAndPurgedAtTheNextRegistration) {
    auto kerray = Kerray::make();
    Log log;
    auto keeper = std::make_shared<int>(0);
    auto leaver = std::make_shared<int>(0);
    // Kept weakly, so that the test can see when the list itself lets go of the observer.
    std::weak_ptr<Observer> leaversObserver = logInsertions(*kerray, leaver, "leaver", log);
    logInsertions(*kerray, keeper, "keeper", log);
    leaver.reset();
    kerray->append({"a", 0});
    EXPECT_EQ(log.take(), Lines{"keeper: inserted a into a"});
    EXPECT_FALSE(leaversObserver.expired()); // still listed
    // Registering anyone triggers the purge, and the observer of the dead owner is destroyed here.
    // The two left both belong to the keeper.
    kerray->observers.createNew(keeper);
    EXPECT_TRUE(leaversObserver.expired());
    EXPECT_EQ(liveCount(kerray->observers), 2u);
}

TEST(WeaklyOwnedObjectsSphereTest, ANestedChangeReachesEveryoneBeforeTheOuterOneGoesOn) {
    auto kerray = Kerray::make();
    Log log;
    auto owner = std::make_shared<int>(0);
    logInsertions(*kerray, owner, "A", log);
    kerray->observers.createNew(owner, [&log](Observer& o) {
        o.inserted = [&log](Kerray& k, std::int64_t, const Item& e) {
            log.add("B: inserted " + e.name + " into " + names(k.array()));
            // Without this condition the insertion of "y" would cause another one, and so on
            // without end.
            if (e.name == "x")
                k.append({"y", 0});
        };
    });
    logInsertions(*kerray, owner, "C", log);
    kerray->append({"x", 0});
    // "C" hears of "y" before "x", and both of its lines show "x y", because the nested insertion
    // is complete before the outer notification reaches it.
    EXPECT_EQ(log.take(), (Lines{"A: inserted x into x", "B: inserted x into x",
                                 "A: inserted y into x y", "B: inserted y into x y",
                                 "C: inserted y into x y", "C: inserted x into x y"}));
    // Numbered in the order they were made, reported depth-first.
    EXPECT_EQ(kerray->changeCount(), 2u);
}

TEST(WeaklyOwnedObjectsSphereTest, RegistrationsAndDeparturesDuringANotification) {
    auto kerray = Kerray::make();
    Log log;
    auto owner = std::make_shared<int>(0);
    auto goner = std::make_shared<int>(0);
    kerray->observers.createNew(owner, [&](Observer& o) {
        o.inserted = [&](Kerray& k, std::int64_t, const Item& e) {
            log.add("A: inserted " + e.name);
            // Limits the departure and the registration to the first insertion; otherwise "b"
            // would register yet another observer.
            if (e.name == "a") {
                // The observer of this owner is next in line, and it must be skipped within the
                // notification already running.
                goner.reset();
                // The new observer must not hear of "a", whose notification was under way when it
                // joined. Its first line is for "b".
                logInsertions(k, owner, "late", log);
            }
        };
    });
    logInsertions(*kerray, goner, "goner", log);
    kerray->append({"a", 0});
    kerray->append({"b", 0});
    EXPECT_EQ(log.take(), (Lines{"A: inserted a", "A: inserted b", "late: inserted b into a b"}));
}

TEST(WeaklyOwnedObjectsSphereTest, AClosureMayClearItselfOrReleaseItsOwner) {
    auto kerray = Kerray::make();
    Log log;
    auto owner = std::make_shared<std::string>("owner");
    // Filled when createNew returns. The closure captures the variable by reference, so it reads
    // the finished pointer when it is called.
    Observer* self = nullptr;
    self = kerray->observers
               .createNew(owner,
                          [&](Observer& o) {
                              // The text is stored in the closure itself, so reading it after the
                              // closure has been cleared shows whether the running call works on
                              // something that still exists.
                              o.inserted = [&, text = std::string(64, 'x')](Kerray&, std::int64_t,
                                                                            const Item& e) {
                                  self->inserted = nullptr; // destroys the stored closure
                                  owner.reset();
                                  log.add(e.name + " " + text.substr(0, 3)); // captures intact
                              };
                          })
               .get();
    kerray->append({"a", 0});
    // Adds no line: the closure has been cleared and the owner is gone.
    kerray->append({"b", 0});
    EXPECT_EQ(log.take(), Lines{"a xxx"});
}

TEST(WeaklyOwnedObjectsSphereTest, ACopySharesTheObserversListedBeforeIt) {
    tz::WeaklyOwnedObjectsSphere<Observer> sphere;
    auto owner = std::make_shared<int>(0);
    const auto shared = sphere.createNew(owner);
    auto copy = sphere;
    // Registered in the copy alone, so the first list still has one observer and the copy has two.
    copy.createNew(owner);
    EXPECT_EQ(liveCount(sphere), 1u);
    EXPECT_EQ(liveCount(copy), 2u);
    // Both lists hold the same observer object, not a duplicate of it.
    EXPECT_EQ(copy.makeIterator().next(), shared);
    // Takes an observer that was made beforehand, where createNew makes and lists it in one step.
    sphere.append(Observer::make(owner));
    EXPECT_EQ(liveCount(sphere), 2u);
}

} // namespace
